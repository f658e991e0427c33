// Graphics (the abstract graphic, bitmaps), pictures and the registry of picture file formats.
#include "platform/graphics/graphics.h"
#include "platform/windows/gdi_p.h"

#include <QPainter>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// TGraphic

void TGraphic::SetModified(bool value) {
    // Setting the flag goes through Changed and so tells listeners; clearing it is silent.
    if (value)
        Changed(this);
    else
        FModified = false;
}

void TGraphic::SetTransparent(bool value) {
    if (FTransparent == value) return;
    FTransparent = value;
    Changed(this);
}

// The one place that sets the flag and raises OnChange. The event gets this graphic as its sender,
// whatever object was passed in.
void TGraphic::Changed(TObject*) {
    FModified = true;
    OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EFOpenError(Format(SFOpenError, {fileName}));
    LoadFromStream(in);
}

void TGraphic::SaveToFile(const std::string& fileName) {
    // Encode first, so a graphic that cannot save itself leaves no half-written file behind.
    std::ostringstream buffer(std::ios::binary);
    SaveToStream(buffer);
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) throw EFCreateError(Format(SFCreateError, {fileName}));
    const std::string bytes = buffer.str();
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw EWriteError(SWriteError);
}

// ---------------------------------------------------------------------------------------------------
// TBitmap and its canvas

// The canvas of a bitmap: a memory context with the bitmap selected, made when first drawn on. Drawing
// marks the bitmap changed.
class TBitmapCanvas : public TCanvas {
    T_CLASS(TBitmapCanvas, TCanvas)
public:
    TBitmapCanvas() = default;
    // The canvas refers to its bitmap without owning it. A canvas made without one never gets a
    // context.
    explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    ~TBitmapCanvas() override { FreeContext(); }

    // Gives the context back before the bitmap's pixels change hands.
    void FreeContext() {
        HDC dc = CurrentHandle();
        if (!dc) return;
        // The canvas lets go of the handle first, so it is not left holding a context that has
        // been deleted. The next use of the canvas can make a new one through CreateHandle.
        SetHandle(nullptr);
        DeleteDC(dc); // deselects the bitmap
    }

protected:
    void CreateHandle() override {
        if (!FBitmap) return;
        // A bitmap without an image gets an empty 24-bit one, so that there is something to select
        // into the context.
        if (!FBitmap->FHandle) FBitmap->FHandle = NewBitmap(0, 0, 24);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, FBitmap->FHandle);
        SetHandle(dc);
    }
    void Changed() override {
        inherited::Changed();
        if (FBitmap) FBitmap->Changed(FBitmap);
    }

private:
    TBitmap* FBitmap = nullptr;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // The canvas goes first, because its context may still have the bitmap selected.
    FCanvas.reset();
    if (FHandle) DeleteObject(FHandle);
    if (FPalette) DeleteObject(FPalette);
}

// Made from the colour table on first request and kept until the image is replaced. The bitmap
// owns it, so callers must not delete it. Without an image, or above 8 bits per pixel, no palette
// is made.
HPALETTE TBitmap::Palette() const {
    if (!FPalette && FHandle && FHandle->BitCount <= 8) {
        FPalette = new TGdiPalette;
        FPalette->Entries = FHandle->ColorTable;
    }
    return FPalette;
}

// Takes ownership of the new bitmap and drops what belonged to the old one: context, palette and
// handle. It raises no change event; callers do that once their other fields are set, so listeners
// do not see a half-changed bitmap.
void TBitmap::NewImage(HBITMAP value) {
    if (FCanvas) FCanvas->FreeContext();
    if (FPalette) DeleteObject(FPalette);
    FPalette = nullptr;
    if (FHandle && FHandle != value) DeleteObject(FHandle);
    FHandle = value;
    FWidth = value ? value->Width() : 0;
    FHeight = value ? value->Height() : 0;
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

void TBitmap::SetHandle(HBITMAP value) {
    if (value == FHandle) return;
    NewImage(value);
    // Makes a 24-bit handle report itself as pfDevice. Other depths are read from the handle in
    // PixelFormat.
    if (value) FPixelFormat = pfDevice;
    Changed(this);
}

// Hands the bitmap to the caller, who must delete it from then on. The context is freed first so
// the handle is not still selected in it. No change event is raised.
HBITMAP TBitmap::ReleaseHandle() {
    if (FCanvas) FCanvas->FreeContext();
    HBITMAP h = FHandle;
    FHandle = nullptr;
    FWidth = FHeight = 0;
    return h;
}

// An image with no pixels cannot remember its size, so the fields do. On an empty bitmap,
// SetWidth(10) gives 10 by 0 with a null image; SetHeight(20) then reads the 10 back from FWidth
// and makes 10 by 20.
int TBitmap::Width() const {
    return FHandle && !FHandle->Image.isNull() ? FHandle->Width() : FWidth;
}
int TBitmap::Height() const {
    return FHandle && !FHandle->Image.isNull() ? FHandle->Height() : FHeight;
}

namespace {

// The bits per pixel of a bitmap made in a pixel format; the device's and the custom format are 24.
int BitsOf(TPixelFormat format) {
    switch (format) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    case pf16bit:
        return 16;
    case pf32bit:
        return 32;
    default:
        return 24;
    }
}

} // namespace

// Makes a new bitmap of the same depth and colour table and copies the old pixels to its top left
// corner: growing adds space at the right and bottom, shrinking cuts off, nothing is scaled.
// Negative sizes count as 0, and an unchanged size raises no event.
void TBitmap::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height()) return;
    int bits = FHandle ? FHandle->BitCount : BitsOf(FPixelFormat);
    QVector<QRgb> table;
    if (FHandle) table = FHandle->ColorTable;
    HBITMAP fresh = NewBitmap(width, height, bits, table);
    if (FHandle) {
        fresh->Rgb565 = FHandle->Rgb565;
        fresh->HasAlpha = FHandle->HasAlpha;
        const QImage& old = BitmapImage(FHandle);
        if (!old.isNull() && !fresh->Image.isNull()) {
            QPainter p(&fresh->Image);
            // Copies pixels as they are, alpha included, instead of blending them with the new
            // image.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, old);
        }
    } else {
        // Both 16-bit formats have the same depth; this flag tells 5-6-5 from 5-5-5.
        fresh->Rgb565 = FPixelFormat == pf16bit;
    }
    // Deletes the old bitmap, so it must come after the copying. The sizes are set again below
    // because NewImage takes them from the handle.
    NewImage(fresh);
    FWidth = width;
    FHeight = height;
    Changed(this);
}

void TBitmap::SetWidth(int value) {
    Resize(value, Height());
}
void TBitmap::SetHeight(int value) {
    Resize(Width(), value);
}
void TBitmap::SetSize(int width, int height) {
    Resize(width, height);
}

bool TBitmap::Monochrome() const {
    return FHandle ? FHandle->Monochrome() : FPixelFormat == pf1bit;
}

void TBitmap::SetMonochrome(bool value) {
    if (value == Monochrome()) return;
    SetPixelFormat(value ? pf1bit : pfDevice);
}

TPixelFormat TBitmap::PixelFormat() const {
    if (!FHandle) return FPixelFormat;
    switch (FHandle->BitCount) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 16:
        return FHandle->Rgb565 ? pf16bit : pf15bit;
    case 32:
        return pf32bit;
    default:
        // A 24-bit image can come from either format, so the stored one decides which is reported.
        return FPixelFormat == pfDevice ? pfDevice : pf24bit;
    }
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
    if (value == pfCustom) throw EInvalidGraphic(SInvalidBitmap);
    if (value == PixelFormat()) return;
    // Without an image the format is just remembered, and Resize uses it when it makes the first
    // one.
    FPixelFormat = value;
    if (!FHandle) return;
    int bits = BitsOf(value);
    // Made empty to get the depth's colour table; the converted pixels are put in afterwards.
    HBITMAP fresh = NewBitmap(0, 0, bits);
    fresh->Rgb565 = value == pf16bit;
    fresh->Image = BitmapImage(FHandle).convertToFormat(QImage::Format_RGB32);
    if (bits <= 8) {
        // A palette depth holds only its palette's colours.
        for (int y = 0; y < fresh->Image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(fresh->Image.scanLine(y));
            for (int x = 0; x < fresh->Image.width(); ++x)
                line[x] = fresh->ColorTable[fresh->NearestIndex(line[x])];
        }
    }
    NewImage(fresh);
    Changed(this);
}

TColor TBitmap::TransparentColor() const {
    if (FTransparentMode == tmFixed) return FTransparentColor;
    if (Empty() || !FHandle || FHandle->Image.isNull()) return clDefault;
    // In automatic mode the bottom left pixel gives the colour, so drawing over that pixel changes
    // what is transparent.
    QRgb c = BitmapImage(FHandle).pixel(0, Height() - 1);
    return TColor(int32_t(RgbToColorRef(c)));
}

// The colour also sets the mode: clDefault means automatic, any other value fixed. Nothing happens
// if both already match.
void TBitmap::SetTransparentColor(TColor value) {
    if (FTransparentColor == value && FTransparentMode == (value == clDefault ? tmAuto : tmFixed)) return;
    FTransparentColor = value;
    FTransparentMode = value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
    if (FTransparentMode == value) return;
    if (value == tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(TransparentColor());
}

void TBitmap::Assign(TPersistent* source) {
    if (!source) {
        NewImage(nullptr);
        Changed(this);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(source)) {
        if (b == this) return;
        NewImage(b->FHandle ? CopyBitmap(b->FHandle) : nullptr);
        // Copied separately because NewImage sets both to 0 when the source has no handle, though
        // the source may still have a size.
        FWidth = b->FWidth;
        FHeight = b->FHeight;
        FPixelFormat = b->FPixelFormat;
        FTransparentColor = b->FTransparentColor;
        FTransparentMode = b->FTransparentMode;
        TGraphic::SetTransparent(b->Transparent());
        Changed(this);
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(source)) {
        // Another kind of graphic: draw it at its size on white.
        NewImage(nullptr);
        FPixelFormat = pfDevice;
        // The old image is gone by now, so Resize starts from a fresh 24-bit one. For a graphic of
        // size 0 by 0 it returns without an event, which the call to Changed below still raises.
        Resize(g->Width(), g->Height());
        if (!g->Empty()) Canvas()->Draw(0, 0, g);
        Changed(this);
        return;
    }
    inherited::Assign(source);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
    if (Empty() || !FHandle) return;
    HDC dest = canvas->Handle();
    if (Transparent()) {
        // Leave out the transparent colour's pixels.
        QImage img = BitmapImage(FHandle).convertToFormat(QImage::Format_ARGB32);
        // The comparison ignores alpha, so the key is cut to its 24 colour bits. Matching pixels
        // become 0, which is fully transparent.
        QRgb key = ColorRefToRgb(ColorToRGB(TransparentColor())) & 0xFFFFFF;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
        }
        DrawImageOnDC(dest, QRect(r.Left, r.Top, r.Width(), r.Height()), img);
        return;
    }
    HDC src = Canvas()->Handle();
    COLORREF text = 0, back = 0;
    bool mono = Monochrome();
    if (mono) {
        // A monochrome bitmap shows black and white whatever colours the destination has selected.
        text = SetTextColor(dest, RGB(0, 0, 0));
        back = SetBkColor(dest, RGB(255, 255, 255));
    }
    StretchBlt(dest, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, Width(), Height(),
               DWORD(canvas->CopyMode()));
    if (mono) {
        // The destination's own colours go back, as the context belongs to the caller.
        SetTextColor(dest, text);
        SetBkColor(dest, back);
    }
}

void TBitmap::Changed(TObject* sender) {
    TGraphic::Changed(sender);
}

void TBitmap::LoadFromStream(std::istream& stream) {
    // The header first: a damaged or oversized one is refused before the rest is read, and no more is
    // read than the header says the file holds.
    std::vector<uint8_t> bytes;
    ReadStreamBytes(stream, bytes, BitmapHeadBytes);
    if (!bytes.empty()) {
        const size_t needs = BitmapFileNeeds(bytes.data(), bytes.size());
        if (needs > bytes.size()) ReadStreamBytes(stream, bytes, needs - bytes.size());
    }
    if (bytes.empty()) {
        // An empty stream is an empty bitmap, as an empty bitmap saves to nothing.
        NewImage(nullptr);
        Changed(this);
        return;
    }
    HBITMAP loaded = ReadBitmapFile(bytes.data(), bytes.size(), true); // raises before anything changes
    NewImage(loaded);
    FPixelFormat = pf24bit; // what a 24-bit file reports; other depths report themselves
    Changed(this);
}

void TBitmap::SaveToStream(std::ostream& stream) {
    // An empty bitmap writes nothing, which LoadFromStream reads back as an empty bitmap.
    if (Empty() || !FHandle) return;
    std::vector<uint8_t> bytes = WriteBitmapFile(FHandle);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!stream) throw EWriteError(SWriteError);
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
    HBITMAP loaded = LoadBitmapA(instance, name.c_str());
    if (!loaded) throw EInvalidGraphic(SInvalidBitmap);
    // Goes through SetHandle, so a 24-bit resource reports pfDevice, whereas one loaded from a
    // stream reports pf24bit.
    SetHandle(loaded);
}

// ---------------------------------------------------------------------------------------------------
// File formats

namespace {

struct TFileFormat {
    std::string Extension; // lower case, without the full stop
    std::string Description;
    TGraphicClass GraphicClass;
};

// Changes A to Z alone and ignores the locale, so the bytes of other UTF-8 characters stay as they
// are.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Newest registration first. The platform's formats are registered once, before any other, in the
// order wmf, emf, ico, bmp.
std::vector<TFileFormat>& FileFormats() {
    static std::vector<TFileFormat> formats = [] {
        std::vector<TFileFormat> list;
        auto add = [&](const char* ext, const char* description, TGraphicClass cls) {
            // Inserting at the front leaves the list as bmp, ico, emf, wmf. Searches take the
            // first match, so a later registration wins over an earlier one for the same
            // extension.
            list.insert(list.begin(), TFileFormat{ext, description, cls});
        };
        add("wmf", SVMetafiles, TMetafile::StaticClass());
        add("emf", SVEnhMetafiles, TMetafile::StaticClass());
        add("ico", SVIcons, TIcon::StaticClass());
        add("bmp", SVBitmaps, TBitmap::StaticClass());
        return list;
    }();
    return formats;
}

} // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicClass graphicClass) {
    // Refused here, because LoadFromFile later creates an instance of the class and treats it as a
    // TGraphic.
    if (!graphicClass || !graphicClass->InheritsFrom(TGraphic::StaticClass()))
        throw EInvalidGraphic(
            Format(SInvalidPropertyType, {graphicClass ? graphicClass->ClassName() : "nil"}));
    std::string ext = LowerAscii(extension);
    // Both ".JPG" and "jpg" end up as "jpg", the form LoadFromFile looks up.
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    auto& formats = FileFormats();
    formats.insert(formats.begin(), TFileFormat{ext, description, graphicClass});
}

// Builds a file dialog filter of description and pattern pairs separated by bars. With two or more
// formats, a combined entry comes first: for TMetafile with the built-in formats its pattern is
// "*.emf;*.wmf". No class, or no match, gives an empty string.
std::string GraphicFilter(TGraphicClass graphicClass) {
    std::string entries, patterns;
    int count = 0;
    for (const auto& f : FileFormats()) {
        if (!graphicClass || !f.GraphicClass->InheritsFrom(graphicClass)) continue;
        std::string pattern = "*." + f.Extension;
        if (count > 0) {
            entries += '|';
            patterns += ';';
        }
        entries += f.Description + " (" + pattern + ")|" + pattern;
        patterns += pattern;
        ++count;
    }
    if (count >= 2) return std::string(SVAllFilter) + " (" + patterns + ")|" + patterns + "|" + entries;
    return entries;
}

std::string GraphicExtension(TGraphicClass graphicClass) {
    for (const auto& f : FileFormats())
        if (f.GraphicClass == graphicClass) return f.Extension;
    return std::string();
}

std::string GraphicFileMask(TGraphicClass graphicClass) {
    std::string mask;
    for (const auto& f : FileFormats()) {
        if (!graphicClass || !f.GraphicClass->InheritsFrom(graphicClass)) continue;
        if (!mask.empty()) mask += ';';
        mask += "*." + f.Extension;
    }
    return mask;
}

// ---------------------------------------------------------------------------------------------------
// TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Takes ownership of a graphic and destroys the old one, so pointers got earlier from Bitmap, Icon
// or Metafile are no longer valid. The event is attached here, after the graphic has been filled,
// so loading or copying it beforehand does not reach the picture; one change is reported at the
// end.
void TPicture::Adopt(std::unique_ptr<TGraphic> graphic) {
    if (graphic) graphic->OnChange = MethodOf<&TPicture::GraphicChanged>(this);
    FGraphic = std::move(graphic);
    Changed(this);
}

void TPicture::SetGraphic(TGraphic* value) {
    if (!value) {
        if (!FGraphic) return;
        Adopt(nullptr);
        return;
    }
    if (value == FGraphic.get()) return;
    // The picture keeps a copy of the same class, and the caller keeps the original. If Assign
    // raises, the picture still has its old graphic.
    std::unique_ptr<TGraphic> copy(As<TGraphic>(value->ClassType()->NewInstance()));
    copy->Assign(value);
    Adopt(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
    // Asking for a bitmap while the picture holds something else discards that and puts an empty
    // bitmap in its place, with a change event. Icon and Metafile do the same for their kinds.
    if (!Is<TBitmap>(FGraphic.get())) Adopt(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(FGraphic.get());
}

TIcon* TPicture::Icon() {
    if (!Is<TIcon>(FGraphic.get())) Adopt(std::make_unique<TIcon>());
    return static_cast<TIcon*>(FGraphic.get());
}

TMetafile* TPicture::Metafile() {
    if (!Is<TMetafile>(FGraphic.get())) Adopt(std::make_unique<TMetafile>());
    return static_cast<TMetafile*>(FGraphic.get());
}

int TPicture::Width() const {
    return FGraphic ? FGraphic->Width() : 0;
}
int TPicture::Height() const {
    return FGraphic ? FGraphic->Height() : 0;
}

void TPicture::LoadFromFile(const std::string& fileName) {
    size_t slash = fileName.find_last_of('/');
    size_t dot = fileName.find_last_of('.');
    std::string ext;
    // The dot must come after the last slash: "/a.b/file" has no extension, while "x.tar.BMP"
    // gives "BMP". The lookup uses lower case, the error message the original spelling.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ext = fileName.substr(dot + 1);
    std::string lower = LowerAscii(ext);
    TGraphicClass cls = nullptr;
    for (const auto& f : FileFormats())
        if (f.Extension == lower) {
            cls = f.GraphicClass;
            break;
        }
    if (!cls) throw EInvalidGraphic(Format(SUnknownExtension, {ext}));
    // Load into a graphic of its own first: the picture changes only once that has worked.
    std::unique_ptr<TGraphic> graphic(As<TGraphic>(cls->NewInstance()));
    graphic->LoadFromFile(fileName);
    Adopt(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& fileName) {
    // A picture without a graphic creates no file.
    if (FGraphic) FGraphic->SaveToFile(fileName);
}

void TPicture::Assign(TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
    } else if (auto* p = dynamic_cast<TPicture*>(source)) {
        if (p != this) SetGraphic(p->Graphic());
    } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
        SetGraphic(g);
    } else {
        inherited::Assign(source);
    }
}

void TPicture::AssignTo(TPersistent* dest) {
    if (auto* g = dynamic_cast<TGraphic*>(dest)) {
        // An empty picture leaves the destination graphic as it was.
        if (FGraphic) g->Assign(FGraphic.get());
        return;
    }
    inherited::AssignTo(dest);
}

void TPicture::Changed(TObject*) {
    OnChange(this);
}

} // namespace tavrin
