/*
 * Keeps equally sized images cut from bitmap strips and draws them in a normal or a disabled look.
 * Add and AddMasked differ in how they decide that a strip pixel is masked; both hand that test to
 * AddStrip, which appends entries of the current FWidth × FHeight. Draw then uses an entry's
 * premultiplied copy or its cached silhouettes, while GetBitmap reads the plain pixels. Entries
 * keep the size they were cut with, so a new width or height has to empty the list.
 */
#include "platform/graphics/imglist.h"
#include "platform/windows/gdi_p.h"

#include <QImage>

#include <vector>

namespace tavrin {

// Each image in ARGB32: alpha 0 on masked pixels, which keep their colour for GetBitmap; beside it
// the same premultiplied, as drawing wants it (alpha is only ever 0 or 255, so the pixels drawn are
// the same), and the silhouettes of its disabled look, made on first use for the colours they had.
struct TImageList::TImages {
    struct TEntry {
        explicit TEntry(QImage pixels)
            : Pixels(std::move(pixels)), Drawn(Pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied)) {}
        // Must stay declared before Drawn: members are initialised in declaration order, and Drawn
        // is converted from this one after the parameter has been moved from.
        QImage Pixels;
        QImage Drawn;
        // Slot 0 is the highlight, slot 1 the shadow. The colour counts only once the Silhouette
        // of the same slot is not null.
        QRgb SilhouetteColor[2] = {0, 0};
        QImage Silhouette[2];
    };
    std::vector<TEntry> List;
};

void TImageList::DeclareProperties(TPublish<TImageList>& p) {
    p.Property("Height", &TImageList::Height, &TImageList::SetHeight)
        .Property("Width", &TImageList::Width, &TImageList::SetWidth);
}

TImageList::TImageList(TComponent* owner) : TComponent(owner), FImages(std::make_unique<TImages>()) {}
TImageList::~TImageList() = default;

int TImageList::Count() const {
    return int(FImages->List.size());
}

void TImageList::SetWidth(int value) {
    // Zero and negative sizes are ignored, which keeps AddStrip's division by the width valid.
    if (value <= 0 || value == FWidth) return;
    FWidth = value;
    Clear();
}

void TImageList::SetHeight(int value) {
    if (value <= 0 || value == FHeight) return;
    FHeight = value;
    Clear();
}

void TImageList::Clear() {
    // An empty list raises no change event, so resizing one is silent too.
    if (FImages->List.empty()) return;
    FImages->List.clear();
    Changed();
}

void TImageList::Delete(int index) {
    // Unlike Draw and GetBitmap, which return quietly, a bad index raises here. Images after the
    // deleted one move down by one index.
    if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, {index}));
    FImages->List.erase(FImages->List.begin() + index);
    Changed();
}

namespace {

// Cuts a strip into images of w × h; `transparent(x, y)` tells which pixels of the strip are masked.
template <class List, class Masked>
int AddStrip(List& list, const QImage& strip, int w, int h, Masked transparent) {
    if (strip.isNull()) return -1;
    // Only whole blocks count: a strip 50 wide cut at 16 gives 3 images and its last 2 columns are
    // dropped.
    int count = strip.width() / w;
    if (count == 0) return -1;
    int first = int(list.size());
    for (int i = 0; i < count; ++i) {
        QImage img(w, h, QImage::Format_ARGB32);
        // When the strip is lower than h, the rows below it stay transparent black.
        img.fill(0);
        for (int y = 0; y < h && y < strip.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                int sx = i * w + x;
                QRgb c = strip.pixel(sx, y) | 0xFF000000;
                out[x] = transparent(sx, y) ? (c & 0x00FFFFFF) : c;
            }
        }
        list.emplace_back(std::move(img));
    }
    return first;
}

} // namespace

int TImageList::Add(TBitmap* image, TBitmap* mask) {
    if (!image || image->Empty()) return -1;
    QImage strip = BitmapImage(image->Handle()).convertToFormat(QImage::Format_RGB32);
    QImage maskImage;
    if (mask && !mask->Empty()) maskImage = BitmapImage(mask->Handle()).convertToFormat(QImage::Format_RGB32);
    int first = AddStrip(FImages->List, strip, FWidth, FHeight, [&](int x, int y) {
        // Gray 128 and above counts as white. Pixels beyond the edge of a smaller mask are opaque.
        return !maskImage.isNull() && maskImage.valid(x, y) && qGray(maskImage.pixel(x, y)) >= 128;
    });
    if (first >= 0) Changed();
    return first;
}

int TImageList::AddMasked(TBitmap* image, TColor maskColor) {
    if (!image || image->Empty()) return -1;
    QImage strip = BitmapImage(image->Handle()).convertToFormat(QImage::Format_RGB32);
    // The pixel's colour is turned into a COLORREF here and back into a QRgb for the key, so it
    // matches the pixel it came from.
    if (maskColor == clDefault)
        maskColor = TColor(int32_t(RgbToColorRef(strip.pixel(0, strip.height() - 1))));
    const QRgb key = ColorRefToRgb(ColorToRGB(maskColor)) & 0xFFFFFF;
    int first = AddStrip(FImages->List, strip, FWidth, FHeight,
                         [&](int x, int y) { return (strip.pixel(x, y) & 0xFFFFFF) == key; });
    if (first >= 0) Changed();
    return first;
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
    if (!canvas || index < 0 || index >= Count()) return;
    auto& entry = FImages->List[size_t(index)];
    HDC dc = canvas->Handle();
    if (enabled) {
        DrawImageOnDC(dc, QRect(x, y, FWidth, FHeight), entry.Drawn);
        return;
    }
    // Disabled: the image's dark pixels embossed, a highlight one pixel down and right under a shadow.
    auto silhouette = [&](int which, COLORREF color) -> const QImage& {
        const QRgb c = ColorRefToRgb(color) | 0xFF000000;
        QImage& s = entry.Silhouette[which];
        if (!s.isNull() && entry.SilhouetteColor[which] == c) return s;
        const QImage& img = entry.Pixels;
        s = QImage(img.size(), QImage::Format_ARGB32_Premultiplied);
        s.fill(0);
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx) {
                QRgb p = img.pixel(xx, yy);
                // Light pixels leave no mark: silver (192, 192, 192) has gray 192 and vanishes, a
                // mid gray of 128 is drawn.
                if (qAlpha(p) && qGray(p) < 192) s.setPixel(xx, yy, c);
            }
        entry.SilhouetteColor[which] = c;
        return s;
    };
    // Drawn first so that the shadow covers it where they overlap. It reaches one pixel past the
    // image's box at the right and bottom.
    DrawImageOnDC(dc, QRect(x + 1, y + 1, FWidth, FHeight), silhouette(0, GetSysColor(COLOR_BTNHIGHLIGHT)));
    DrawImageOnDC(dc, QRect(x, y, FWidth, FHeight), silhouette(1, GetSysColor(COLOR_BTNSHADOW)));
}

void TImageList::GetBitmap(int index, TBitmap* image) {
    if (!image || index < 0 || index >= Count()) return;
    const QImage& img = FImages->List[size_t(index)].Pixels;
    HBITMAP b = NewBitmap(FWidth, FHeight, 24);
    b->Image = img.convertToFormat(QImage::Format_RGB32);
    // Masked pixels are stored with alpha 0; writing the stored colour with full alpha makes them
    // visible, so 0x00FF00FF becomes 0xFFFF00FF.
    for (int y = 0; y < b->Image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(b->Image.scanLine(y));
        for (int x = 0; x < b->Image.width(); ++x)
            line[x] = (img.pixel(x, y) & 0xFFFFFF) | 0xFF000000;
    }
    image->SetHandle(b);
}

} // namespace tavrin
