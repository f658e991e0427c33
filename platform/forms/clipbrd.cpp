#include "platform/forms/clipbrd.h"

#include "platform/graphics/graphics.h"
#include "platform/windows/gdi_p.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <sstream>
#include <vector>

namespace tavrin {

namespace {

// Our own bitmaps travel as their .bmp file too, so depth and colour table survive the trip.
const QString BitmapMime = QStringLiteral("image/bmp");
const QString QtImageMime = QStringLiteral("application/x-qt-image");

QClipboard* SystemClipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw EClipboardException(SCannotOpenClipboard);
    return QGuiApplication::clipboard();
}

bool IsEnhMetafileMime(const QString& f) {
    return f == QLatin1String("image/emf") || f == QLatin1String("image/x-emf");
}
bool IsMetafileMime(const QString& f) {
    return f == QLatin1String("image/wmf") || f == QLatin1String("image/x-wmf");
}
bool IsImageMime(const QString& f) {
    return (f.startsWith(QLatin1String("image/")) && !IsEnhMetafileMime(f) && !IsMetafileMime(f)) ||
           f == QtImageMime;
}

// Bits per pixel of a .bmp file (Windows or OS/2 header); 0 when it is too short to tell.
int BmpBitCount(const QByteArray& bytes) {
    constexpr int fileHeader = 14;
    if (bytes.size() < fileHeader + 4) return 0;
    auto byte = [&](int i) { return unsigned(uint8_t(bytes[i])); };
    unsigned headerSize = byte(14) | byte(15) << 8 | byte(16) << 16 | byte(17) << 24;
    int at = headerSize == 12 ? fileHeader + 10 : fileHeader + 14;
    if (bytes.size() < at + 2) return 0;
    return int(byte(at) | byte(at + 1) << 8);
}

QImage QtImage(const QMimeData& data) {
    if (data.hasImage()) return qvariant_cast<QImage>(data.imageData());
    return {};
}

bool HasColorTable(const QMimeData& data) {
    if (data.hasFormat(BitmapMime)) {
        int bits = BmpBitCount(data.data(BitmapMime));
        return bits > 0 && bits <= 8;
    }
    return QtImage(data).colorCount() > 0;
}

std::vector<UINT> FormatList(const QMimeData* data) {
    std::vector<UINT> formats;
    if (!data) return formats;
    auto add = [&](UINT f) {
        if (std::find(formats.begin(), formats.end(), f) == formats.end()) formats.push_back(f);
    };
    for (const QString& f : data->formats()) {
        if (IsEnhMetafileMime(f)) {
            add(CF_ENHMETAFILE);
        } else if (IsMetafileMime(f)) {
            add(CF_METAFILEPICT);
        } else if (IsImageMime(f)) {
            bool first = std::find(formats.begin(), formats.end(), UINT(CF_BITMAP)) == formats.end();
            add(CF_BITMAP);
            if (first && HasColorTable(*data)) add(CF_PALETTE);
        } else if (f == QLatin1String("text/plain") || f.startsWith(QLatin1String("text/plain;"))) {
            add(CF_TEXT);
        }
    }
    return formats;
}

std::unique_ptr<TBitmap> BitmapFromBmp(const QByteArray& bytes) {
    auto bitmap = std::make_unique<TBitmap>();
    std::istringstream in(bytes.toStdString());
    bitmap->LoadFromStream(in);
    return bitmap;
}

// The clipboard's image as a bitmap: our .bmp bytes when there, else any image another program put.
std::unique_ptr<TBitmap> ClipboardBitmap(const QMimeData& data) {
    if (data.hasFormat(BitmapMime)) return BitmapFromBmp(data.data(BitmapMime));
    QImage image = QtImage(data);
    if (image.isNull()) {
        for (const QString& f : data.formats())
            if (IsImageMime(f) && f != QtImageMime) {
                image = QImage::fromData(data.data(f));
                if (!image.isNull()) break;
            }
    }
    if (image.isNull()) throw EInvalidGraphic(SInvalidClipFmt);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) throw EInvalidGraphic(SInvalidBitmap);
    return BitmapFromBmp(bmp);
}

std::vector<uint8_t> Bytes(const QByteArray& b) {
    return std::vector<uint8_t>(b.begin(), b.end());
}

// The clipboard's metafile of that kind (enhanced or old style); null when it has none.
std::unique_ptr<TMetafile> ClipboardMetafile(const QMimeData& data, bool enhanced) {
    for (const QString& f : data.formats())
        if (enhanced ? IsEnhMetafileMime(f) : IsMetafileMime(f)) {
            auto metafile = std::make_unique<TMetafile>();
            metafile->LoadFromBytes(Bytes(data.data(f))); // damaged data raise before anything changes
            return metafile;
        }
    return nullptr;
}

// A bitmap rendering of a metafile for programs that take no metafiles: at its size, within a bound
// that keeps a huge frame from asking for a huge image.
QImage MetafileImage(TMetafile& metafile) {
    constexpr int MaxSide = 4096;
    int w = metafile.Width(), h = metafile.Height();
    if (w <= 0 || h <= 0) return {};
    if (w > MaxSide || h > MaxSide) {
        double k = double(MaxSide) / std::max(w, h);
        w = std::max(1, int(w * k));
        h = std::max(1, int(h * k));
    }
    TBitmap b;
    b.SetSize(w, h);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect{0, 0, w, h});
    b.Canvas()->StretchDraw(TRect{0, 0, w, h}, &metafile);
    return BitmapImage(b.Handle()).copy();
}

void PutMetafile(QMimeData& data, TMetafile& metafile) {
    if (metafile.Empty()) return;
    std::vector<uint8_t> emf = metafile.EnhancedBytes();
    data.setData(QStringLiteral("image/emf"), QByteArray(reinterpret_cast<const char*>(emf.data()), qsizetype(emf.size())));
    QImage image = MetafileImage(metafile);
    if (!image.isNull()) data.setImageData(image);
}

void PutBitmap(QMimeData& data, TBitmap& bitmap) {
    if (bitmap.Empty() || !bitmap.Handle()) return;
    std::ostringstream out;
    bitmap.SaveToStream(out);
    std::string bytes = out.str();
    data.setData(BitmapMime, QByteArray(bytes.data(), qsizetype(bytes.size())));
    // Other programs get the pixels as an image; a palette bitmap as an indexed one.
    const TGdiBitmap* gdi = bitmap.Handle();
    QImage image = BitmapImage(bitmap.Handle()).copy();
    if (gdi->BitCount <= 8 && !gdi->ColorTable.isEmpty())
        image = image.convertToFormat(QImage::Format_Indexed8, gdi->ColorTable);
    data.setImageData(image);
}

} // namespace

// ---------------------------------------------------------------------------------------------------

struct TClipboard::TPending {
    // While open and changed: the content that appears at the outermost Close.
    std::unique_ptr<QMimeData> Data;

    const QMimeData* Current() const { return Data ? Data.get() : SystemClipboard()->mimeData(); }
};

TClipboard::TClipboard() : FPending(std::make_unique<TPending>()) {}
TClipboard::~TClipboard() = default;

void TClipboard::Open() {
    SystemClipboard();
    ++FOpenRefCount;
}

void TClipboard::Close() {
    if (FOpenRefCount == 0) return;
    if (--FOpenRefCount > 0 || !FPending->Data) return;
    // The system clipboard takes ownership of the data.
    SystemClipboard()->setMimeData(FPending->Data.release());
}

void TClipboard::BeginChange() {
    Open();
    // The first change after opening starts from an empty clipboard.
    if (!FPending->Data) FPending->Data = std::make_unique<QMimeData>();
}

void TClipboard::EndChange() {
    Close();
}

void TClipboard::Clear() {
    BeginChange();
    FPending->Data = std::make_unique<QMimeData>();
    EndChange();
}

bool TClipboard::HasFormat(UINT format) const {
    std::vector<UINT> formats = FormatList(FPending->Current());
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

int TClipboard::FormatCount() const {
    return int(FormatList(FPending->Current()).size());
}

UINT TClipboard::Formats(int index) const {
    std::vector<UINT> formats = FormatList(FPending->Current());
    if (index < 0 || index >= int(formats.size())) throw EListError(Format(SListIndexError, {index}));
    return formats[size_t(index)];
}

std::string TClipboard::AsText() const {
    const QMimeData* data = FPending->Current();
    return data && data->hasText() ? data->text().toUtf8().toStdString() : std::string();
}

void TClipboard::SetAsText(const std::string& value) {
    BeginChange();
    FPending->Data->setText(QString::fromUtf8(value.data(), qsizetype(value.size())));
    EndChange();
}

void TClipboard::Assign(TPersistent* source) {
    TGraphic* graphic = nullptr;
    if (!source) {
        Clear();
        return;
    }
    if (auto* picture = dynamic_cast<TPicture*>(source))
        graphic = picture->Graphic();
    else if (auto* g = dynamic_cast<TGraphic*>(source))
        graphic = g;
    else
        return inherited::Assign(source);

    Open();
    try {
        Clear(); // inside Open: the content being built is now empty
        if (auto* bitmap = dynamic_cast<TBitmap*>(graphic))
            PutBitmap(*FPending->Data, *bitmap);
        else if (auto* metafile = dynamic_cast<TMetafile*>(graphic))
            PutMetafile(*FPending->Data, *metafile);
        else if (Is<TIcon>(graphic))
            throw EInvalidGraphic(SIconToClipboard);
        else if (graphic)
            throw EInvalidGraphic(SUnknownClipboardFormat);
    } catch (...) {
        // Whatever failed, the clipboard is left empty rather than half-filled.
        FPending->Data = std::make_unique<QMimeData>();
        Close();
        throw;
    }
    Close();
}

void TClipboard::AssignTo(TPersistent* dest) {
    auto* picture = dynamic_cast<TPicture*>(dest);
    auto* bitmap = dynamic_cast<TBitmap*>(dest);
    auto* metafile = dynamic_cast<TMetafile*>(dest);
    if (!picture && !bitmap && !metafile) return inherited::AssignTo(dest);
    const QMimeData* data = FPending->Current();
    for (UINT format : FormatList(data)) {
        // The first format of the clipboard's order that the destination can hold is loaded whole
        // before the destination changes.
        std::unique_ptr<TGraphic> loaded;
        if (format == CF_BITMAP && !metafile)
            loaded = ClipboardBitmap(*data);
        else if (format == CF_ENHMETAFILE || format == CF_METAFILEPICT)
            loaded = ClipboardMetafile(*data, format == CF_ENHMETAFILE);
        if (!loaded) continue;
        if (picture)
            picture->Assign(loaded.get());
        else if (bitmap)
            bitmap->Assign(loaded.get());
        else
            metafile->Assign(loaded.get());
        return;
    }
    throw EInvalidGraphic(SInvalidClipFmt);
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}

} // namespace tavrin
