// Inside the window system: what GDI objects are, for the drawing functions and for the graphics layer
// (bitmaps, image lists). Not for code outside platform/.
#pragma once

#include "platform/windows/dc_p.h"
#include "platform/windows/gdi.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QVector>

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

namespace tavrin {

struct TModule {
    const char* Name;
};

struct TGdiObject {
    enum class Kind { Pen, Brush, Font, Bitmap, Palette, Region };

    explicit TGdiObject(Kind kind) : ObjectKind(kind) {}
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    virtual ~TGdiObject() = default;

    Kind ObjectKind;
    bool Stock = false;         // never freed
    int Selections = 0;         // contexts (and saved context states) holding it
    bool DeletePending = false; // DeleteObject came while it was selected
};

struct TGdiPen : TGdiObject {
    TGdiPen() : TGdiObject(Kind::Pen) {}
    int Style = PS_SOLID;
    int Width = 1;
    COLORREF Color = 0;
};

struct TGdiBitmap;

struct TGdiBrush : TGdiObject {
    TGdiBrush() : TGdiObject(Kind::Brush) {}
    int Style = BS_SOLID;
    int Hatch = HS_HORIZONTAL;
    COLORREF Color = 0;
    QImage Pattern;           // BS_PATTERN: a copy of the bitmap's pixels
    bool MonoPattern = false; // the pattern came from a 1-bit bitmap: 0 = text colour, 1 = background
};

// The resolved face of a LOGFONT with its metrics and the lines already drawn in it, shared by every
// font made from an equal LOGFONT (gdi_text.cpp).
struct TFontFace;

struct TGdiFont : TGdiObject {
    TGdiFont() : TGdiObject(Kind::Font) {}
    LOGFONT Log;
    QFont Font; // resolved once: substituted face, pixel size, style, no antialiasing
    std::shared_ptr<TFontFace> Face;
};

// A bitmap keeps its pixels in a drawable 32-bit image and remembers the depth and colour table it
// was made with, so that a 1-bit or 16-colour bitmap reads, blits and saves as one.
struct TGdiBitmap : TGdiObject {
    TGdiBitmap() : TGdiObject(Kind::Bitmap) {}
    QImage Image;               // Format_RGB32 (Format_ARGB32 when HasAlpha)
    int BitCount = 24;          // 1, 4, 8, 16, 24 or 32
    bool Rgb565 = false;        // 16 bits: 5-6-5 instead of 5-5-5
    bool HasAlpha = false;      // 32 bits with a meaningful alpha channel
    QVector<QRgb> ColorTable;   // 1, 4 and 8 bits: the palette (2, 16 or 256 entries at most)
    HDC SelectedInto = nullptr; // the memory context drawing on it, if any

    int Width() const { return Image.width(); }
    int Height() const { return Image.height(); }
    bool Monochrome() const { return BitCount == 1; }
    // Index of the palette entry nearest to `rgb` (exact when present).
    int NearestIndex(QRgb rgb) const;
};

struct TGdiPalette : TGdiObject {
    TGdiPalette() : TGdiObject(Kind::Palette) {}
    QVector<QRgb> Entries;
};

struct TGdiRegion : TGdiObject {
    TGdiRegion() : TGdiObject(Kind::Region) {}
    QRegion Region;
};

// ---------------------------------------------------------------------------------------------------
// Bitmap files and resources (BITMAPFILEHEADER + DIB), read with full bounds checks.

// The most pixels a picture file may claim (32 Mi: 8192 x 4096, 128 MB as 32-bit pixels). A file that
// claims more raises EInvalidGraphic(SPictureTooLarge) before anything is allocated for it.
constexpr int64_t MaxPicturePixels = int64_t(1) << 25;
// Raises SPictureTooLarge for more than MaxPicturePixels.
void CheckPictureSize(int64_t width, int64_t height);
// The most bytes a .bmp file can need, from its first bytes (file header and DIB header, up to
// BitmapHeadBytes): the rest of a longer stream is never read. Raises SInvalidBitmap for a header that
// is damaged and SPictureTooLarge as above.
constexpr size_t BitmapHeadBytes = 14 + 124;
size_t BitmapFileNeeds(const uint8_t* head, size_t size);
// Appends up to count more bytes of stream to bytes (fewer at its end), in pieces, so that a count a
// header merely claims is not allocated before the bytes are there. A failing stream raises
// EReadError(SReadError).
void ReadStreamBytes(std::istream& stream, std::vector<uint8_t>& bytes, size_t count);
// A bitmap from the bytes of a .bmp file (with its 14-byte file header) or of a bare DIB. Raises
// EInvalidGraphic(SInvalidBitmap) on any damage. The result is not selected anywhere; ownership passes
// to the caller (free it with DeleteObject).
HBITMAP ReadBitmapFile(const uint8_t* data, size_t size, bool withFileHeader = true);
// The .bmp file of a bitmap, in its depth with its colour table (bottom-up, BI_RGB, or BI_BITFIELDS
// for 5-6-5).
std::vector<uint8_t> WriteBitmapFile(HBITMAP bitmap);
// Reads a DIB (header, colour table, pixels) that starts at `data`, for icons too: `height` overrides
// the header's height when not 0 (icons store twice the height), and `pixelsEnd` receives the offset
// just after the pixel rows.
HBITMAP ReadDib(const uint8_t* data, size_t size, int heightOverride, size_t* pixelsEnd);

// A new bitmap of the given size and depth, white (the colour table's last entry for palette depths).
HBITMAP NewBitmap(int width, int height, int bitCount, const QVector<QRgb>& colorTable = {});
// A copy of a bitmap (pixels, depth, colour table), not selected anywhere.
HBITMAP CopyBitmap(HBITMAP bitmap);
// Its pixels, with any drawing in progress on it finished first.
const QImage& BitmapImage(HBITMAP bitmap);
QImage& BitmapImageForWriting(HBITMAP bitmap);

// Draws an image with alpha (source over) into `dest` (logical coordinates), scaled when the sizes
// differ, honouring the context's clip and origin.
void DrawImageOnDC(HDC dc, const QRect& dest, const QImage& image);

// The QColor of a COLORREF.
inline QColor ColorRefToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline QRgb ColorRefToRgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF RgbToColorRef(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Finishes any drawing in progress on `image`, so its pixels can be read or changed directly.
void FlushSurface(const QImage* image);

// Selection bookkeeping: a context (or a saved state) holding an object counts it; an object whose
// DeleteObject came while held is freed when the last holder lets go.
void HoldObject(TGdiObject* object);
void ReleaseObject(TGdiObject* object);
// The fonts every context starts with and the stock objects, made on first use.
HFONT StockFont(int index);
HPEN StockPen(int index);
HBRUSH StockBrush(int index);
// Deselects the memory context's current bitmap and selects `bitmap` (or the context's default 1 × 1
// monochrome bitmap when null). Used by SelectObject and by the bitmap layer.
HBITMAP SelectBitmap(HDC dc, HBITMAP bitmap);

} // namespace tavrin
