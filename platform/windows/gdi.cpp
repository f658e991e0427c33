// GDI objects (pens, brushes, fonts, bitmaps, regions) and the drawing functions for lines, shapes,
// fills and blits.
#include "platform/windows/gdi_p.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// Object bookkeeping.

void HoldObject(TGdiObject* object) {
    // Selections counts how many contexts hold the object; SelectInto raises it here and lowers it
    // through ReleaseObject. A null object is ignored, so an empty slot needs no test by the
    // caller.
    if (object) ++object->Selections;
}

// Ends one selection and finishes a deletion that DeleteObject had to put off. An object selected
// into two contexts and then deleted drops from 2 to 1 on the first release and stays alive; the
// second release brings it to 0 and frees it. The caller must not use the pointer after a release
// that may be the last.
void ReleaseObject(TGdiObject* object) {
    if (!object) return;
    if (object->Selections > 0) --object->Selections;
    if (object->Selections == 0 && object->DeletePending && !object->Stock) delete object;
}

// Linear search by squared RGB distance, at most 3 × 255² = 195075, so int is wide enough. The
// strict comparison keeps the lowest index on a tie: in the default 256-colour table white occurs
// at 15 and again at 231, and the answer is 15. An empty table also gives 0, so callers must know
// the table has entries before they index it with the result.
int TGdiBitmap::NearestIndex(QRgb rgb) const {
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < ColorTable.size(); ++i) {
        QRgb c = ColorTable[i];
        int dr = qRed(c) - qRed(rgb), dg = qGreen(c) - qGreen(rgb), db = qBlue(c) - qBlue(rgb);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------------
// Stock objects.

namespace {

// The flag is what keeps a shared object alive: DeleteObject and ReleaseObject both refuse to free
// an object that carries it.
template <class T> T* MakeStock(T* object) {
    object->Stock = true;
    return object;
}

// Keeps only the three colour bytes of the COLORREF and raises negative widths to 0. Width 0 is
// kept as given, and ThinPen later treats it like 1.
TGdiPen* NewPen(int style, int width, COLORREF color) {
    auto* p = new TGdiPen;
    p->Style = style;
    p->Width = std::max(width, 0);
    p->Color = color & 0xFFFFFF;
    return p;
}

TGdiBrush* NewSolidBrush(COLORREF color) {
    auto* b = new TGdiBrush;
    b->Style = BS_SOLID;
    b->Color = color & 0xFFFFFF;
    return b;
}

} // namespace

// The pens are built on the first call and shared by later callers. An index that is no pen gives
// null, which GetStockObject relies on to go on to the next kind of object.
HPEN StockPen(int index) {
    static TGdiPen* white = MakeStock(NewPen(PS_SOLID, 1, RGB(255, 255, 255)));
    static TGdiPen* black = MakeStock(NewPen(PS_SOLID, 1, RGB(0, 0, 0)));
    static TGdiPen* none = MakeStock(NewPen(PS_NULL, 1, 0));
    switch (index) {
    case WHITE_PEN:
        return white;
    case BLACK_PEN:
        return black;
    case NULL_PEN:
        return none;
    default:
        return nullptr;
    }
}

HBRUSH StockBrush(int index) {
    // The array is filled once, in the order of the stock constants, because the constant itself
    // is the subscript below. Reordering the colours would hand out the wrong brushes.
    static std::array<TGdiBrush*, 6> brushes = [] {
        std::array<TGdiBrush*, 6> b{};
        const COLORREF colors[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                    RGB(64, 64, 64), RGB(0, 0, 0)};
        for (int i = 0; i < 5; ++i)
            b[i] = MakeStock(NewSolidBrush(colors[i]));
        b[5] = MakeStock(new TGdiBrush);
        b[5]->Style = BS_NULL;
        return b;
    }();
    // This range test has to come before the subscript, since GetStockObject passes in pen, font
    // and palette indices as well.
    if (index < WHITE_BRUSH || index > NULL_BRUSH) return nullptr;
    return brushes[index];
}

// Asks each family in turn and takes the first non-null answer. This works because the stock
// constants share one number range without overlaps and each lookup rejects the indices of the
// others.
HGDIOBJ GetStockObject(int index) {
    if (HBRUSH b = StockBrush(index)) return b;
    if (HPEN p = StockPen(index)) return p;
    if (HFONT f = StockFont(index)) return f;
    if (index == DEFAULT_PALETTE) {
        static TGdiPalette* palette = [] {
            auto* p = MakeStock(new TGdiPalette);
            const QRgb vga[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
            // The table holds bare RGB values, so the opaque alpha byte is added as each entry is
            // stored.
            for (QRgb c : vga)
                p->Entries.push_back(0xFF000000 | c);
            return p;
        }();
        return palette;
    }
    return nullptr;
}
HBRUSH GetStockBrush(int index) {
    return StockBrush(index);
}
HPEN GetStockPen(int index) {
    return StockPen(index);
}
HFONT GetStockFont(int index) {
    return StockFont(index);
}

// ---------------------------------------------------------------------------------------------------
// Creation.

HPEN CreatePen(int style, int width, COLORREF color) {
    // An unknown style becomes a solid pen instead of an error. PS_NULL lies inside the accepted
    // range and passes through, and the drawing functions test for it.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
    return NewPen(style, width, color);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return NewSolidBrush(color);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    auto* b = new TGdiBrush;
    b->Style = BS_HATCHED;
    // A hatch outside the known range is moved to the nearest end, so HatchPattern meets only
    // styles it has a case for.
    b->Hatch = std::clamp(hatch, int(HS_HORIZONTAL), int(HS_DIAGCROSS));
    b->Color = color & 0xFFFFFF;
    return b;
}

// The brush keeps an image of its own and no link to the bitmap handle, so the caller may delete
// the bitmap afterwards. A bitmap without pixels gives null, as there would be nothing to tile.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    if (!bitmap || bitmap->Image.isNull()) return nullptr;
    auto* b = new TGdiBrush;
    b->Style = BS_PATTERN;
    // Reading through BitmapImage flushes painting still pending on the bitmap, so the pattern
    // includes the latest drawing.
    b->Pattern = BitmapImage(bitmap).convertToFormat(QImage::Format_RGB32);
    b->MonoPattern = bitmap->Monochrome();
    if (b->MonoPattern) {
        // Keep the pattern as indices (black = 0, white = 1) so it can take the context's colours.
        for (int y = 0; y < b->Pattern.height(); ++y)
            for (int x = 0; x < b->Pattern.width(); ++x)
                b->Pattern.setPixel(x, y,
                                    bitmap->NearestIndex(b->Pattern.pixel(x, y)) ? 0xFFFFFFFF : 0xFF000000);
    }
    return b;
}

// The meaning of lbHatch depends on the style: a hatch number for BS_HATCHED, a bitmap handle for
// BS_PATTERN. The style must therefore be right before the cast is made. Styles without a case of
// their own become solid brushes in lbColor.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_NULL: {
        auto* b = new TGdiBrush;
        b->Style = BS_NULL;
        return b;
    }
    case BS_HATCHED:
        return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default:
        return CreateSolidBrush(lb->lbColor);
    }
}

namespace {

// The order matters: index 0 is black and index 1 white. CreateBitmap uses a source bit directly
// as the index, and the monochrome code elsewhere tests NearestIndex for zero to tell the two
// apart.
QVector<QRgb> MonoTable() {
    return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
}

QVector<QRgb> Vga16Table() {
    const QRgb vga[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    QVector<QRgb> t;
    for (QRgb c : vga)
        t.push_back(0xFF000000 | c);
    return t;
}

// 16 VGA colours, a 6 × 6 × 6 colour cube, then greys.
QVector<QRgb> Default256Table() {
    // Keeps the 16 VGA colours at the front, so the 4-bit indices mean the same colours in an
    // 8-bit bitmap with the default table.
    QVector<QRgb> t = Vga16Table();
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                t.push_back(qRgb(r * 51, g * 51, b * 51));
    while (t.size() < 256) {
        // The table already holds 16 + 216 = 232 entries when this loop starts, so i runs from 0
        // to 23 and the greys go from 8 to 238 in steps of 10.
        int i = int(t.size()) - 232;
        int v = 8 + i * 10;
        t.push_back(qRgb(std::min(v, 255), std::min(v, 255), std::min(v, 255)));
    }
    return t;
}

} // namespace

// Pixels are kept as 32-bit RGB whatever the bit count says; BitCount and ColorTable only record
// what the bitmap stands for and which colours it may hold. A width or height of 0 leaves Image
// null, and code that reads pixels must allow for that.
HBITMAP NewBitmap(int width, int height, int bitCount, const QVector<QRgb>& colorTable) {
    auto* b = new TGdiBitmap;
    b->BitCount = bitCount;
    // Above 8 bits a table passed by the caller is dropped, and an empty ColorTable then marks a
    // true-colour bitmap. SetPixel uses this to decide whether a colour has to be matched.
    if (bitCount <= 8) {
        b->ColorTable = colorTable;
        if (b->ColorTable.isEmpty())
            b->ColorTable = bitCount == 1 ? MonoTable() : bitCount == 4 ? Vga16Table() : Default256Table();
    }
    if (width > 0 && height > 0) {
        b->Image = QImage(width, height, QImage::Format_RGB32);
        QRgb white = b->ColorTable.isEmpty() ? qRgb(255, 255, 255) : b->ColorTable.back();
        // New bitmaps start white, or the table's nearest colour to white, so that even untouched
        // pixels of a palette bitmap are colours from its table.
        b->Image.fill(b->ColorTable.isEmpty() ? white : b->ColorTable[b->NearestIndex(qRgb(255, 255, 255))]);
    }
    return b;
}

// Duplicates the pixels and the format fields only. Selection count, stock flag and pending
// deletion stay at the new object's own defaults, so a copy of a stock or selected bitmap can be
// deleted straight away.
HBITMAP CopyBitmap(HBITMAP bitmap) {
    if (!bitmap) return nullptr;
    auto* b = new TGdiBitmap;
    b->Image = BitmapImage(bitmap).copy();
    b->BitCount = bitmap->BitCount;
    b->Rgb565 = bitmap->Rgb565;
    b->HasAlpha = bitmap->HasAlpha;
    b->ColorTable = bitmap->ColorTable;
    return b;
}

// The flush comes first because a context's painter stays active between drawing calls and may
// still have work for this image. The bitmap must not be null, and the reference is good only
// while the bitmap lives.
const QImage& BitmapImage(HBITMAP bitmap) {
    FlushSurface(&bitmap->Image);
    return bitmap->Image;
}

// Flushes before the image is handed out, so that earlier painting is in place before the caller
// changes pixels directly. Painting done after this call needs another flush.
QImage& BitmapImageForWriting(HBITMAP bitmap) {
    FlushSurface(&bitmap->Image);
    return bitmap->Image;
}

// Unpacks packed device rows, first row at the top, into the 32-bit image. Negative sizes, more
// than one plane or an unlisted depth give null; without bits, or with a zero size, the result is
// simply the fresh bitmap from NewBitmap.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0 || planes != 1) return nullptr;
    int bpp = int(bitsPerPixel);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    HBITMAP b = NewBitmap(width, height, bpp);
    if (!bits || width == 0 || height == 0) return b;
    const auto* src = static_cast<const uint8_t*>(bits);
    // Rounds the row's bits up to whole 16-bit words: 10 pixels at 1 bit take 2 bytes, and 3
    // pixels at 24 bits need 9 bytes but occupy 10. The cast to size_t keeps the product from
    // overflowing int on wide rows.
    size_t stride = ((size_t(width) * bpp + 15) / 16) * 2; // device bitmaps pad rows to 16 bits
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = src + stride * y;
        auto* out = reinterpret_cast<QRgb*>(b->Image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (bpp) {
            case 1:
                // The leftmost pixel is the highest bit. Pixel 0 is bit 7 of byte 0, and pixel 9
                // is bit 6 of byte 1.
                out[x] = b->ColorTable[(row[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                // The high half of each byte is the left pixel: an even x shifts down by 4, an odd
                // x takes the low half as it is.
                out[x] = b->ColorTable[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15];
                break;
            case 8:
                // No range test is needed: NewBitmap was given no table here, so the default one
                // has 256 entries, enough for each byte value.
                out[x] = b->ColorTable[row[x]];
                break;
            case 16: {
                // Low byte first, then five bits each of red, green and blue with the top bit
                // ignored. Multiplying by 255 before dividing by 31 stretches the range fully: 31
                // becomes 255 and 16 becomes 131.
                int v = row[2 * x] | (row[2 * x + 1] << 8);
                out[x] = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            case 24:
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            case 32:
                // Bytes are stored blue, green, red. The fourth one is skipped, and qRgb makes the
                // pixel opaque.
                out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                break;
            }
        }
    }
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (width < 0 || height < 0) return nullptr;
    // A memory context answers with the depth and table of its selected bitmap, so asking one that
    // holds a monochrome bitmap gives another monochrome bitmap. Other contexts go by the device's
    // colour depth.
    if (dc && dc->ContextKind == TDeviceContext::Kind::Memory && dc->Bitmap)
        return NewBitmap(width, height, dc->Bitmap->BitCount, dc->Bitmap->ColorTable);
    return NewBitmap(width, height, GetDeviceCaps(dc, BITSPIXEL));
}

// The edges may come in either order. Right and bottom lie outside the region: 0, 0, 10, 10
// contains x = 9 but not x = 10. Equal edges give an empty region, which is still a valid object
// for the caller to delete.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* r = new TGdiRegion;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    r->Region = QRegion(left, top, right - left, bottom - top);
    return r;
}
HRGN CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->Left, r->Top, r->Right, r->Bottom) : nullptr;
}

// The result is computed before it is assigned, so dest may be the same region as a or b. On an
// error dest is left as it was. The return value describes the result: empty, one rectangle or
// several. Only RGN_COPY may leave b null.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    if (!dest || !a || (mode != RGN_COPY && !b)) return ERROR;
    switch (mode) {
    case RGN_AND:
        dest->Region = a->Region & b->Region;
        break;
    case RGN_OR:
        dest->Region = a->Region | b->Region;
        break;
    case RGN_XOR:
        dest->Region = a->Region ^ b->Region;
        break;
    case RGN_DIFF:
        dest->Region = a->Region - b->Region;
        break;
    case RGN_COPY:
        dest->Region = a->Region;
        break;
    default:
        return ERROR;
    }
    if (dest->Region.isEmpty()) return NULLREGION;
    return dest->Region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    return rgn && rgn->Region.contains(QPoint(x, y));
}

// ---------------------------------------------------------------------------------------------------
// Selection and deletion.

namespace {

// The new object is held before the old one is released. When both are the same object with a
// deletion pending, the opposite order would drop its count to 0 and free it while it is being
// selected again.
template <class T> T* SelectInto(T*& slot, T* object) {
    T* old = slot;
    HoldObject(object);
    slot = object;
    ReleaseObject(old);
    return old;
}

} // namespace

HPEN SelectObject(HDC dc, HPEN pen) {
    if (!dc || !pen) return nullptr;
    return SelectInto(dc->Pen, pen);
}
HBRUSH SelectObject(HDC dc, HBRUSH brush) {
    if (!dc || !brush) return nullptr;
    return SelectInto(dc->Brush, brush);
}
HFONT SelectObject(HDC dc, HFONT font) {
    if (!dc || !font) return nullptr;
    return SelectInto(dc->Font, font);
}
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    if (!dc || !bitmap) return nullptr;
    return SelectBitmap(dc, bitmap);
}
// Picks the typed overload from ObjectKind. The static casts are unchecked, so ObjectKind has to
// agree with the object's real class. The null test comes first because the switch reads the
// object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!object) return nullptr;
    switch (object->ObjectKind) {
    case TGdiObject::Kind::Pen:
        return SelectObject(dc, static_cast<HPEN>(object));
    case TGdiObject::Kind::Brush:
        return SelectObject(dc, static_cast<HBRUSH>(object));
    case TGdiObject::Kind::Font:
        return SelectObject(dc, static_cast<HFONT>(object));
    case TGdiObject::Kind::Bitmap:
        return SelectObject(dc, static_cast<HBITMAP>(object));
    case TGdiObject::Kind::Region:
        // Win32 makes the region the clip and answers with the region kind; there is no object to return.
        SelectClipRgn(dc, static_cast<HRGN>(object));
        return nullptr;
    case TGdiObject::Kind::Palette:
        return nullptr;
    }
    return nullptr;
}

// A stock object reports success and stays. A selected one is only marked, because a context still
// points to it, and ReleaseObject frees it when the last selection ends. The rest are freed at
// once. The delete goes through the base class, which therefore needs a virtual destructor.
BOOL DeleteObject(HGDIOBJ object) {
    if (!object) return false;
    if (object->Stock) return true;
    if (object->Selections > 0) {
        object->DeletePending = true;
        return true;
    }
    delete object;
    return true;
}
// The cast selects the base-class overload, where the work is done. Without it the call would
// resolve to this same function and recurse without end; the same holds for the overloads below.
BOOL DeleteObject(HPEN pen) {
    return DeleteObject(static_cast<HGDIOBJ>(pen));
}
BOOL DeleteObject(HBRUSH brush) {
    return DeleteObject(static_cast<HGDIOBJ>(brush));
}
BOOL DeleteObject(HFONT font) {
    return DeleteObject(static_cast<HGDIOBJ>(font));
}
BOOL DeleteObject(HBITMAP bitmap) {
    return DeleteObject(static_cast<HGDIOBJ>(bitmap));
}
BOOL DeleteObject(HRGN region) {
    return DeleteObject(static_cast<HGDIOBJ>(region));
}
BOOL DeleteObject(HPALETTE palette) {
    return DeleteObject(static_cast<HGDIOBJ>(palette));
}

// Returns the context's own pointer without raising Selections, so the caller gets no hold on the
// object and it may go away once something else is selected.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->Pen;
    case OBJ_BRUSH:
        return dc->Brush;
    case OBJ_FONT:
        return dc->Font;
    case OBJ_BITMAP:
        return dc->Bitmap;
    case OBJ_PAL:
        return dc->Palette;
    default:
        return nullptr;
    }
}

// Reports the format the bitmap stands for, not the 32-bit image behind it. The row size uses the
// same 16-bit padding as CreateBitmap: 10 pixels at 24 bits give 30 bytes. bmBits is null because
// no pixels in that format exist in memory.
BOOL GetBitmapInfo(HBITMAP bitmap, BITMAP* info) {
    if (!bitmap || !info) return false;
    info->bmType = 0;
    info->bmWidth = bitmap->Width();
    info->bmHeight = bitmap->Height();
    info->bmWidthBytes = ((bitmap->Width() * bitmap->BitCount + 15) / 16) * 2;
    info->bmPlanes = 1;
    info->bmBitsPixel = WORD(bitmap->BitCount);
    info->bmBits = nullptr;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Drawing helpers.

namespace {

// The context's painter for one drawing call. It stays active afterwards: whoever reads the pixels
// flushes the image first (FlushSurface).
struct TDrawing {
    explicit TDrawing(HDC dc) : P(dc->Painter()) {}
    QPainter& P;
};

// Tells whether there is a surface with pixels to draw on. The shape and fill functions answer
// success without drawing when there is none, while SetPixel and GetPixel return CLR_INVALID.
bool Drawable(HDC dc) {
    return dc && dc->Target && !dc->Target->isNull();
}

// Sets the painter's composition for a pen or brush mix; false when the mix leaves the surface alone.
// R2_BLACK and R2_WHITE replace the colour instead.
bool SetMix(QPainter& p, int rop2, QColor& color) {
    // Source-over is the starting mode and stays in force for R2_COPYPEN, for unknown codes, and
    // for black and white, which work by changing the caller's colour. Callers must therefore
    // build their pen or fill from the colour after this call, not before.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop2) {
    case R2_BLACK:
        color = Qt::black;
        break;
    case R2_WHITE:
        color = Qt::white;
        break;
    case R2_NOTMERGEPEN:
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    case R2_MASKNOTPEN:
        mode = QPainter::RasterOp_NotSourceAndDestination;
        break;
    case R2_NOTCOPYPEN:
        mode = QPainter::RasterOp_NotSource;
        break;
    case R2_MASKPENNOT:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case R2_NOT:
        mode = QPainter::RasterOp_NotDestination;
        break;
    case R2_XORPEN:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case R2_NOTMASKPEN:
        mode = QPainter::RasterOp_NotSourceOrNotDestination;
        break;
    case R2_MASKPEN:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case R2_NOTXORPEN:
        mode = QPainter::RasterOp_NotSourceXorDestination;
        break;
    case R2_NOP:
        // Leaves before the mode is set, so the painter still has the mode of some earlier call. A
        // caller that gets false has to skip its drawing.
        return false;
    case R2_MERGENOTPEN:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case R2_MERGEPENNOT:
        mode = QPainter::RasterOp_SourceOrNotDestination;
        break;
    case R2_MERGEPEN:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    default:
        break;
    }
    // Set even for the plain mode, because the painter outlives a single call and could still
    // carry, say, the XOR mode of the last one.
    p.setCompositionMode(mode);
    return true;
}

// Builds one 8 × 8 tile. The diagonals run from corner to corner, so they join up when the tile
// repeats: pixel (7, 7) of one tile meets (0, 0) of the next. The format has alpha because the
// gaps may have to be transparent.
QImage HatchPattern(int hatch, QRgb fore, QRgb back) {
    QImage img(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool h = y == 3, v = x == 3, f = x == y, b = x + y == 7;
            bool on = false;
            switch (hatch) {
            case HS_HORIZONTAL:
                on = h;
                break;
            case HS_VERTICAL:
                on = v;
                break;
            case HS_FDIAGONAL:
                on = f;
                break;
            case HS_BDIAGONAL:
                on = b;
                break;
            case HS_CROSS:
                on = h || v;
                break;
            case HS_DIAGCROSS:
                on = f || b;
                break;
            }
            img.setPixel(x, y, on ? fore : back);
        }
    return img;
}

// The Qt brush that paints with a GDI brush in this context. Hatches and monochrome patterns take the
// context's background colour, or leave the gaps alone in TRANSPARENT mode.
QBrush QtBrush(HDC dc, HBRUSH brush) {
    if (!brush || brush->Style == BS_NULL) return Qt::NoBrush;
    QBrush result;
    switch (brush->Style) {
    case BS_SOLID:
        return QBrush(ColorRefToQColor(brush->Color));
    case BS_HATCHED: {
        // A fully transparent gap colour lets the surface show through under source-over, which is
        // how TRANSPARENT mode leaves the gaps alone.
        QRgb back = dc->BkMode == OPAQUE ? ColorRefToRgb(dc->BkColor) : qRgba(0, 0, 0, 0);
        result = QBrush(HatchPattern(brush->Hatch, ColorRefToRgb(brush->Color), back));
        break;
    }
    case BS_PATTERN: {
        if (!brush->MonoPattern) {
            result = QBrush(brush->Pattern);
            break;
        }
        // Recolours a copy, because the brush's own pattern must stay black and white: the
        // context's colours can change between calls, and the same brush may be used in several
        // contexts. Black pixels take the text colour and white ones the background colour.
        QImage img = brush->Pattern.copy();
        QRgb fore = ColorRefToRgb(dc->TextColor), back = ColorRefToRgb(dc->BkColor);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRed(img.pixel(x, y)) ? back : fore);
        result = QBrush(img);
        break;
    }
    default:
        return Qt::NoBrush;
    }
    return result;
}

void AlignBrush(HDC dc, QPainter& p) {
    // BrushOrg is a device position, while the painter wants a logical one, and a logical point
    // lands at itself plus ViewportOrg. With BrushOrg 0 and ViewportOrg 10 the origin becomes -10,
    // which is device 0 again, so patterns stay put when the viewport moves.
    p.setBrushOrigin(dc->BrushOrg - dc->ViewportOrg);
}

// Fills a rectangle (logical coordinates) with a brush through the given mix.
void FillWithBrush(HDC dc, QPainter& p, const QRect& r, HBRUSH brush, int rop2) {
    // An empty rectangle includes one with a negative width or height. Rectangle counts on this
    // when its border leaves no room for an interior.
    if (r.isEmpty() || !brush || brush->Style == BS_NULL) return;
    if (brush->Style == BS_SOLID) {
        // The common case, without making a QBrush.
        QColor c = ColorRefToQColor(brush->Color);
        if (SetMix(p, rop2, c)) p.fillRect(r, c);
        return;
    }
    QBrush b = QtBrush(dc, brush);
    if (b.style() == Qt::SolidPattern) {
        QColor c = b.color();
        if (!SetMix(p, rop2, c)) return;
        p.fillRect(r, c);
    } else {
        // A pattern brings its own pixels, so the colour that SetMix may replace has no use here;
        // only the mode and the skip for R2_NOP matter.
        QColor dummy;
        if (!SetMix(p, rop2, dummy)) return;
        AlignBrush(dc, p);
        p.fillRect(r, b);
    }
}

// What a context can draw on: its drawable bounds on the target image, in logical coordinates
// (inclusive; wide, as origins come from typed positions). A superset of what the clip lets through:
// the painter clips the rest.
struct TDrawableBounds {
    explicit TDrawableBounds(HDC dc) {
        const QRect device = dc->Bounds & QRect(-dc->Origin, dc->Target->size());
        Left = int64_t(device.left()) - dc->ViewportOrg.x();
        Top = int64_t(device.top()) - dc->ViewportOrg.y();
        Right = int64_t(device.right()) - dc->ViewportOrg.x();
        Bottom = int64_t(device.bottom()) - dc->ViewportOrg.y();
    }
    bool Contains(int64_t x, int64_t y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }

    int64_t Left, Top, Right, Bottom;
};

// The pixels of a one-pixel path that can be seen, in order, each with its place along the whole path
// (dashes run on through the parts that cannot be seen). Only pixels inside the drawable bounds are
// kept, so a path whose ends lie anywhere in the range of int costs what the target shows.
struct TThinPath {
    explicit TThinPath(HDC dc) : Bounds(dc) {}
    // The pixels of the one-pixel line from a to b, excluding b, as Win32 draws them (Bresenham).
    void Line(QPoint a, QPoint b);

    TDrawableBounds Bounds;
    std::vector<QPoint> Pixels;
    std::vector<int64_t> Places; // of Pixels[i]: how many pixels of the path come before it
    int64_t Length = 0;          // pixels of the path so far, seen or not
};

// The first k in [0, n) with f(k) >= v, or n; f does not decrease.
template <class F> int64_t FirstAtLeast(int64_t n, int64_t v, F f) {
    int64_t lo = 0, hi = n;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (f(mid) >= v)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void TThinPath::Line(QPoint a, QPoint b) {
    // The classic loop, from a, with err = dx + dy:
    //   e2 = 2 * err; if (e2 >= dy) { err += dy; x += sx; } if (e2 <= dx) { err += dx; y += sy; }
    // steps the longer axis every time, so it draws n = max(dx, -dy) pixels, and after k steps the shorter
    // axis has moved minor(k) = floor((2 * shorter * k + n) / (2 * n)). The pixels inside the bounds
    // are one run of k (both coordinates move one way), found by search; the loop starts at the first
    // of them with the error term it would have there, so the pixels are the loop's own.
    const int64_t dx = std::abs(int64_t(b.x()) - a.x()), dy = -std::abs(int64_t(b.y()) - a.y());
    const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    const int64_t n = std::max(dx, -dy);
    if (n == 0) return;
    const bool xMajor = dx >= -dy;
    const int64_t shorter = xMajor ? -dy : dx;
    auto minor = [&](int64_t k) { return int64_t((__int128(2) * shorter * k + n) / (2 * n)); };
    auto along = [&](int64_t k) { return xMajor ? k : minor(k); };  // steps taken along x after k
    auto across = [&](int64_t k) { return xMajor ? minor(k) : k; }; // and along y
    // The steps that keep one coordinate, at a + s * steps(k), inside [low, high].
    int64_t first = 0, last = n; // [first, last)
    auto keep = [&](int64_t origin, int s, int64_t low, int64_t high, auto steps) {
        const int64_t from = s > 0 ? low - origin : origin - high, to = s > 0 ? high - origin : origin - low;
        first = std::max(first, FirstAtLeast(n, from, steps));
        last = std::min(last, FirstAtLeast(n, to + 1, steps));
    };
    if (!Bounds.Contains(a.x(), a.y()) || !Bounds.Contains(b.x(), b.y())) {
        keep(a.x(), sx, Bounds.Left, Bounds.Right, along);
        keep(a.y(), sy, Bounds.Top, Bounds.Bottom, across);
    }
    if (first < last) {
        int64_t x = a.x() + sx * along(first), y = a.y() + sy * across(first);
        int64_t err = int64_t(__int128(dx) * (1 + across(first)) + __int128(dy) * (1 + along(first)));
        Pixels.reserve(Pixels.size() + size_t(last - first));
        for (int64_t k = first; k < last; ++k) {
            Pixels.emplace_back(int(x), int(y));
            Places.push_back(Length + k);
            const int64_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    Length += n;
}

// The on/off run lengths of a cosmetic pen style; empty for a solid line.
std::vector<int> DashPattern(int style) {
    // Entries alternate between on and off, starting with on. Each list needs an even number of
    // entries, since DrawThinPath wraps to the first one and tells on from off by whether the
    // position is even.
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// A straight run of pixels shorter than this is plotted point by point with its neighbours.
constexpr size_t MinFilledRun = 8;
// Qt's raster engine hands a fill of 96 scan lines or more to its thread pool, which for a one-pixel
// column costs far more than the pixels: tall columns are filled in pieces below that.
constexpr int ColumnPiece = 95;

// The length of the row or column of adjacent pixels starting at pts[i], stepping the same way.
size_t RunAt(const std::vector<QPoint>& pts, size_t i) {
    if (i + 1 >= pts.size()) return 1;
    const QPoint step = pts[i + 1] - pts[i];
    if (std::abs(step.x()) + std::abs(step.y()) != 1) return 1;
    size_t n = 2;
    while (i + n < pts.size() && pts[i + n] - pts[i + n - 1] == step)
        ++n;
    return n;
}

// Fills a straight row or column of pixels, [a, b] both included, with the mixed colour: tall columns in
// pieces (see ColumnPiece).
void FillRun(QPainter& p, QPoint a, QPoint b, QColor color) {
    const QRect run(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                    QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    if (run.width() == 1)
        for (int y = run.top(); y <= run.bottom(); y += ColumnPiece)
            p.fillRect(QRect(run.left(), y, 1, std::min(ColumnPiece, run.bottom() + 1 - y)), color);
    else
        p.fillRect(run, color);
}

void PlotPoints(QPainter& p, const std::vector<QPoint>& pts, QColor color, int rop2) {
    if (pts.empty()) return;
    if (!SetMix(p, rop2, color)) return;
    // Rows and columns of pixels (straight lines, the sides of frames, the steep or flat stretches of
    // slanted lines) are filled as rectangles, the rest drawn as points. Every listed pixel is still
    // mixed exactly once, so XOR and the other mixes come out as with points alone.
    bool penSet = false;
    size_t pending = 0; // the first of the points not yet drawn
    auto drawPending = [&](size_t end) {
        if (end == pending) return;
        if (!penSet) {
            QPen pen(color);
            pen.setWidth(1);
            pen.setCosmetic(true);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            penSet = true;
        }
        p.drawPoints(pts.data() + pending, int(end - pending));
    };
    for (size_t i = 0; i < pts.size();) {
        const size_t n = RunAt(pts, i);
        if (n < MinFilledRun) {
            i += n;
            continue;
        }
        drawPending(i);
        FillRun(p, pts[i], pts[i + n - 1], color);
        i += n;
        pending = i;
    }
    drawPending(pts.size());
}

// Whether XOR drawing on the context may flip the image's bits itself: an opaque 32-bit image (windows'
// backing images), whose colour bits Qt's XOR mix flips the same way, under a painter that only
// translates.
bool DirectXor(HDC dc, QPainter& p) {
    return dc->Rop2 == R2_XORPEN && dc->Target->format() == QImage::Format_RGB32 &&
           p.transform().type() <= QTransform::TxTranslate;
}

// XORs the pixels of r (logical coordinates) inside the painter's clip with rgb: what the painter's XOR
// fill does, without a scan line handed through the raster engine for each row of a column.
void XorRect(HDC dc, QPainter& p, const QRect& r, QRgb rgb) {
    QImage& image = *dc->Target;
    const QRect target = r.translated(int(p.transform().dx()), int(p.transform().dy())) & image.rect();
    if (target.isEmpty()) return;
    const quint32 bits = rgb & 0x00FFFFFF;
    uchar* const first = image.bits(); // the painter's own buffer: no copy while it paints
    const qsizetype stride = image.bytesPerLine();
    for (const QRect& clip : dc->ImageClip()) {
        const QRect part = clip & target;
        if (part.isEmpty()) continue;
        uchar* line = first + part.top() * stride + part.left() * qsizetype(sizeof(quint32));
        if (part.width() == 1) {
            // A column: one pixel a line.
            for (int n = part.height(); n > 0; --n, line += stride)
                *reinterpret_cast<quint32*>(line) ^= bits;
            continue;
        }
        for (int n = part.height(); n > 0; --n, line += stride) {
            auto* row = reinterpret_cast<quint32*>(line);
            for (int x = 0; x < part.width(); ++x)
                row[x] ^= bits;
        }
    }
}

// A solid one-pixel segment from a to b (b excluded) that is a row or a column, filled without a list of
// its pixels: its part inside the drawable bounds (wide arithmetic, the ends being anywhere in the range
// of int), the pixels the list would have held. False for a slanted segment.
bool FillStraightSegment(HDC dc, const TDrawableBounds& bounds, QPainter& p, QPoint a, QPoint b, QColor color,
                         bool direct) {
    if (a.x() != b.x() && a.y() != b.y()) return false;
    if (a == b) return true;
    int64_t x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    // b is not drawn: the last pixel is the one before it.
    if (x1 == x2)
        y2 += y1 < y2 ? -1 : 1;
    else
        x2 += x1 < x2 ? -1 : 1;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, bounds.Left);
    y1 = std::max(y1, bounds.Top);
    x2 = std::min(x2, bounds.Right);
    y2 = std::min(y2, bounds.Bottom);
    if (x1 > x2 || y1 > y2) return true;
    const QPoint from{int(x1), int(y1)}, to{int(x2), int(y2)};
    if (direct)
        XorRect(dc, p, QRect(from, to), color.rgb());
    else
        FillRun(p, from, to, color);
    return true;
}

// Draws one-pixel segments (each end point excluded) with the context's solid pen: rows and columns
// filled straight away, the pixels of slanted ones plotted together. forEach(segment) calls
// segment(a, b) for every segment.
template <class ForEach> void DrawSolidSegments(HDC dc, QPainter& p, ForEach forEach) {
    QColor color = ColorRefToQColor(dc->Pen->Color);
    if (!SetMix(p, dc->Rop2, color)) return;
    const bool direct = DirectXor(dc, p);
    TThinPath slanted(dc);
    forEach([&](QPoint a, QPoint b) {
        if (!FillStraightSegment(dc, slanted.Bounds, p, a, b, color, direct)) slanted.Line(a, b);
    });
    PlotPoints(p, slanted.Pixels, ColorRefToQColor(dc->Pen->Color), dc->Rop2);
}

// Draws a path of one-pixel segments with the context's pen: each pixel once, the dash pattern
// running on along the path, gaps filled with the background colour in OPAQUE mode.
void DrawThinPath(HDC dc, QPainter& p, const TThinPath& path) {
    HPEN pen = dc->Pen;
    std::vector<int> dashes = DashPattern(pen->Style);
    if (dashes.empty()) {
        PlotPoints(p, path.Pixels, ColorRefToQColor(pen->Color), dc->Rop2);
        return;
    }
    int period = 0;
    for (int d : dashes)
        period += d;
    std::vector<QPoint> on, off;
    for (size_t i = 0; i < path.Pixels.size(); ++i) {
        // The run the pixel's place falls in; even runs are dashes, odd ones gaps.
        int at = int(path.Places[i] % period);
        size_t run = 0;
        while (at >= dashes[run])
            at -= dashes[run++];
        (run % 2 == 0 ? on : off).push_back(path.Pixels[i]);
    }
    PlotPoints(p, on, ColorRefToQColor(pen->Color), dc->Rop2);
    if (dc->BkMode == OPAQUE) PlotPoints(p, off, ColorRefToQColor(dc->BkColor), dc->Rop2);
}

// Decides between the two ways of drawing: widths 0 and 1 are plotted pixel by pixel with dashes,
// wider pens go to the Qt painter.
bool ThinPen(HPEN pen) {
    return pen->Width <= 1;
}

// Wide pens are solid whatever their style, with round ends and joins.
QPen WidePen(HPEN pen) {
    QPen q(ColorRefToQColor(pen->Color), pen->Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return q;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Lines and shapes.

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc) return false;
    // The old position is handed out before it is overwritten, so the caller can restore it later.
    if (previous) *previous = dc->PenPos;
    dc->PenPos = {x, y};
    return true;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
    if (!dc || !position) return false;
    *position = dc->PenPos;
    return true;
}

BOOL LineTo(HDC dc, int x, int y) {
    if (!dc) return false;
    QPoint a(dc->PenPos.X, dc->PenPos.Y), b(x, y);
    dc->PenPos = {x, y};
    if (!Drawable(dc) || !dc->Pen || dc->Pen->Style == PS_NULL) return true;
    TDrawing d(dc);
    if (ThinPen(dc->Pen) && DashPattern(dc->Pen->Style).empty()) {
        DrawSolidSegments(dc, d.P, [&](auto segment) { segment(a, b); });
    } else if (ThinPen(dc->Pen)) {
        TThinPath path(dc);
        path.Line(a, b);
        DrawThinPath(dc, d.P, path);
    } else {
        QPen pen = WidePen(dc->Pen);
        QColor c = pen.color();
        if (!SetMix(d.P, dc->Rop2, c)) return true;
        pen.setColor(c);
        d.P.setPen(pen);
        d.P.drawLine(a, b);
    }
    return true;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    if (!dc || !points || count < 2) return false;
    POINT saved = dc->PenPos;
    if (!Drawable(dc) || !dc->Pen || dc->Pen->Style == PS_NULL) return true;
    if (ThinPen(dc->Pen)) {
        TThinPath path(dc);
        for (int i = 1; i < count; ++i)
            path.Line(QPoint(points[i - 1].X, points[i - 1].Y), QPoint(points[i].X, points[i].Y));
        TDrawing d(dc);
        DrawThinPath(dc, d.P, path);
    } else {
        for (int i = 1; i < count; ++i) {
            MoveToEx(dc, points[i - 1].X, points[i - 1].Y, nullptr);
            LineTo(dc, points[i].X, points[i].Y);
        }
    }
    dc->PenPos = saved;
    return true;
}

BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD count) {
    if (!dc || !points || !counts) return false;
    for (DWORD i = 0; i < count; ++i)
        if (counts[i] < 2) return false;
    if (!Drawable(dc) || !dc->Pen || dc->Pen->Style == PS_NULL) return true;
    if (!ThinPen(dc->Pen) || !DashPattern(dc->Pen->Style).empty()) {
        // Each polyline starts its own dash pattern.
        for (DWORD i = 0; i < count; points += counts[i], ++i)
            Polyline(dc, points, int(counts[i]));
        return true;
    }
    // A solid pen draws every segment of every polyline in one go.
    TDrawing d(dc);
    DrawSolidSegments(dc, d.P, [&](auto segment) {
        for (DWORD i = 0; i < count; points += counts[i], ++i)
            for (DWORD j = 1; j < counts[i]; ++j)
                segment(QPoint(points[j - 1].X, points[j - 1].Y), QPoint(points[j].X, points[j].Y));
    });
    return true;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return false;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (!Drawable(dc)) return true;
    TDrawing d(dc);
    HPEN pen = dc->Pen;
    if (!pen || pen->Style == PS_NULL) {
        // Without a pen Win32 fills one pixel less in each direction.
        FillWithBrush(dc, d.P, QRect(left, top, right - left - 1, bottom - top - 1), dc->Brush, dc->Rop2);
        return true;
    }
    int w = std::max(1, pen->Width);
    FillWithBrush(dc, d.P, QRect(left + w, top + w, right - left - 2 * w, bottom - top - 2 * w), dc->Brush,
                  dc->Rop2);
    if (w == 1) {
        // The frame's pixels in order, each once, so that a dashed frame runs round and XOR frames undo.
        TThinPath path(dc);
        path.Line({left, top}, {right - 1, top});
        path.Line({right - 1, top}, {right - 1, bottom - 1});
        path.Line({right - 1, bottom - 1}, {left, bottom - 1});
        path.Line({left, bottom - 1}, {left, top});
        if (right - left == 1 || bottom - top == 1) {
            // One pixel wide or high: the edges run over each other; each pixel once, top-left first,
            // its place its distance from the corner.
            std::vector<QPoint>& px = path.Pixels;
            if (right - left == 1 && bottom - top == 1) {
                px.clear();
                if (path.Bounds.Contains(left, top)) px.emplace_back(left, top);
            }
            std::sort(px.begin(), px.end(),
                      [](QPoint a, QPoint b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
            px.erase(std::unique(px.begin(), px.end()), px.end());
            path.Places.resize(px.size());
            for (size_t i = 0; i < px.size(); ++i)
                path.Places[i] = (int64_t(px[i].x()) - left) + (int64_t(px[i].y()) - top);
        }
        DrawThinPath(dc, d.P, path);
    } else {
        // Wide pens: a solid frame w pixels thick inside the rectangle.
        QColor c = ColorRefToQColor(pen->Color);
        if (!SetMix(d.P, dc->Rop2, c)) return true;
        int width = right - left, height = bottom - top;
        d.P.fillRect(QRect(left, top, width, std::min(w, height)), c);
        if (height > w)
            d.P.fillRect(QRect(left, std::max(top + w, bottom - w), width, std::min(w, height - w)), c);
        int inner = height - 2 * w;
        if (inner > 0) {
            d.P.fillRect(QRect(left, top + w, std::min(w, width), inner), c);
            if (width > w)
                d.P.fillRect(QRect(std::max(left + w, right - w), top + w, std::min(w, width - w), inner), c);
        }
    }
    return true;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return false;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (!Drawable(dc) || right - left < 1 || bottom - top < 1) return true;
    TDrawing d(dc);
    // One less in each direction, because the outline reaches a pixel beyond the rectangle given
    // to Qt; right and bottom thus stay outside the shape.
    QRect r(left, top, right - left - 1, bottom - top - 1);
    QBrush brush = QtBrush(dc, dc->Brush);
    QColor penColor = dc->Pen ? ColorRefToQColor(dc->Pen->Color) : QColor(Qt::black);
    QColor brushColor = brush.color();
    // Fill and outline are drawn by one drawEllipse call and so share one mix; R2_NOP skips both.
    if (!SetMix(d.P, dc->Rop2, brush.style() == Qt::SolidPattern ? brushColor : penColor)) return true;
    if (brush.style() == Qt::SolidPattern) brush.setColor(brushColor);
    AlignBrush(dc, d.P);
    d.P.setBrush(brush);
    if (!dc->Pen || dc->Pen->Style == PS_NULL) {
        d.P.setPen(Qt::NoPen);
    } else {
        QPen pen = ThinPen(dc->Pen) ? QPen(penColor, 1) : WidePen(dc->Pen);
        pen.setColor(penColor);
        if (ThinPen(dc->Pen)) pen.setCosmetic(true);
        d.P.setPen(pen);
    }
    d.P.drawEllipse(r);
    return true;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    if (!dc || !points || count < 2) return false;
    if (!Drawable(dc)) return true;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].X, points[i].Y);
    TDrawing d(dc);
    QBrush brush = QtBrush(dc, dc->Brush);
    if (brush.style() != Qt::NoBrush) {
        QColor c = brush.color();
        if (SetMix(d.P, dc->Rop2, c)) {
            if (brush.style() == Qt::SolidPattern) brush.setColor(c);
            AlignBrush(dc, d.P);
            d.P.setPen(Qt::NoPen);
            d.P.setBrush(brush);
            d.P.drawPolygon(poly, dc->PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        }
    }
    if (dc->Pen && dc->Pen->Style != PS_NULL) {
        if (ThinPen(dc->Pen)) {
            TThinPath path(dc);
            for (int i = 0; i < count; ++i)
                path.Line(poly[i], poly[(i + 1) % count]);
            DrawThinPath(dc, d.P, path);
        } else {
            QPen pen = WidePen(dc->Pen);
            QColor c = pen.color();
            if (SetMix(d.P, dc->Rop2, c)) {
                pen.setColor(c);
                d.P.setPen(pen);
                d.P.setBrush(Qt::NoBrush);
                d.P.drawPolygon(poly);
            }
        }
    }
    return true;
}

namespace {

// Fills `fill` with the brush and outlines each of `outlines` with the pen (closed ones closed), as the
// shape functions below draw: thin pens pixel by pixel so dashes and XOR mixes behave as on lines.
void FillAndOutline(HDC dc, const QPainterPath& fill, const std::vector<QPolygonF>& outlines, bool closed) {
    TDrawing d(dc);
    if (!fill.isEmpty()) {
        QBrush brush = QtBrush(dc, dc->Brush);
        QColor c = brush.color();
        if (brush.style() != Qt::NoBrush && SetMix(d.P, dc->Rop2, c)) {
            if (brush.style() == Qt::SolidPattern) brush.setColor(c);
            AlignBrush(dc, d.P);
            d.P.setPen(Qt::NoPen);
            d.P.setBrush(brush);
            d.P.drawPath(fill);
        }
    }
    if (!dc->Pen || dc->Pen->Style == PS_NULL) return;
    if (ThinPen(dc->Pen)) {
        TThinPath path(dc);
        for (const QPolygonF& poly : outlines) {
            int n = int(poly.size());
            for (int i = 0; i + 1 < n; ++i)
                path.Line(poly[i].toPoint(), poly[i + 1].toPoint());
            if (closed && n > 1) path.Line(poly[n - 1].toPoint(), poly[0].toPoint());
        }
        DrawThinPath(dc, d.P, path);
        return;
    }
    QPen pen = WidePen(dc->Pen);
    QColor c = pen.color();
    if (!SetMix(d.P, dc->Rop2, c)) return;
    pen.setColor(c);
    d.P.setPen(pen);
    d.P.setBrush(Qt::NoBrush);
    for (const QPolygonF& poly : outlines)
        if (closed)
            d.P.drawPolygon(poly);
        else
            d.P.drawPolyline(poly);
}

// The angle (degrees, counter-clockwise with y downwards) of the ray from the centre of `box` towards p.
double RayAngle(const QRectF& box, int x, int y) {
    // Dividing by the box size turns the ellipse into a circle before the angle is taken. In a box
    // of 100 × 50 centred on (50, 25), the point (100, 0) gives 0.5 and 0.5, thus 45 degrees, the
    // angle that Qt's arc functions expect. An empty box or a point on the centre gives 0, the ray
    // to the right.
    QPointF c = box.center();
    if (box.width() <= 0 || box.height() <= 0) return 0;
    // Measured on the ellipse stretched to a circle, as the ray meets the ellipse.
    double dx = (x - c.x()) / box.width(), dy = (c.y() - y) / box.height();
    if (dx == 0 && dy == 0) return 0;
    return std::atan2(dy, dx) * 180.0 / M_PI;
}

// Open is the bare curve without a fill, Chord joins its ends with a straight line, and Pie joins
// them through the centre.
enum class TArcKind { Open, Chord, Pie };

BOOL ArcShape(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2,
              TArcKind kind) {
    if (!dc) return false;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    // At least two pixels are needed each way, because the box below is one smaller and RayAngle
    // finds no direction in a box without extent.
    if (!Drawable(dc) || right - left < 2 || bottom - top < 2) return true;
    QRectF box(left, top, right - left - 1, bottom - top - 1);
    double start = RayAngle(box, x1, y1), end = RayAngle(box, x2, y2);
    double sweep = end - start;
    // Rays at 170 and -170 degrees differ by -340, which becomes a sweep of 20 across the left
    // side.
    if (sweep <= 0) sweep += 360; // always counter-clockwise; equal rays make the whole ellipse
    QPainterPath curve;
    // Moves to the start of the arc first; otherwise arcTo would draw a line to it from the path's
    // initial position.
    curve.arcMoveTo(box, start);
    curve.arcTo(box, start, sweep);
    QPainterPath fill;
    if (kind == TArcKind::Pie) {
        // Here the joining line is wanted: arcTo connects the centre to the start of the arc,
        // which is the first radius, and closing the path draws the second.
        fill.moveTo(box.center());
        fill.arcTo(box, start, sweep);
        fill.closeSubpath();
    } else if (kind == TArcKind::Chord) {
        fill = curve;
        fill.closeSubpath();
    }
    std::vector<QPolygonF> outlines;
    for (const QPolygonF& poly : (kind == TArcKind::Open ? curve : fill).toSubpathPolygons())
        outlines.push_back(poly);
    if (kind == TArcKind::Open) fill = QPainterPath();
    FillAndOutline(dc, fill, outlines, kind != TArcKind::Open);
    return true;
}

} // namespace

BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons) {
    if (!dc || !points || !counts || polygons < 1) return false;
    if (!Drawable(dc)) return true;
    QPainterPath fill;
    // All polygons go into one path, so the fill rule works across them: in ALTERNATE mode a
    // polygon inside another cuts a hole.
    fill.setFillRule(dc->PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    std::vector<QPolygonF> outlines;
    const POINT* p = points;
    for (int i = 0; i < polygons; ++i) {
        // Nothing has been painted at this point, so a polygon with too few points makes the whole
        // call fail without leaving half a drawing.
        if (counts[i] < 2) return false;
        QPolygonF poly;
        // The pointer p is not reset between polygons, since their points follow each other in one
        // array and counts tells only where each ends.
        for (int k = 0; k < counts[i]; ++k, ++p)
            poly << QPointF(p->X, p->Y);
        fill.addPolygon(poly);
        fill.closeSubpath();
        outlines.push_back(std::move(poly));
    }
    FillAndOutline(dc, fill, outlines, true);
    return true;
}

int SetPolyFillMode(HDC dc, int mode) {
    // A bad mode changes nothing and returns 0; otherwise the previous mode is returned so that
    // the caller can restore it.
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    int old = dc->PolyFillMode;
    dc->PolyFillMode = mode;
    return old;
}

int GetPolyFillMode(HDC dc) {
    return dc ? dc->PolyFillMode : 0;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    if (!dc) return false;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (!Drawable(dc) || right - left < 1 || bottom - top < 1) return true;
    QRectF box(left, top, right - left - 1, bottom - top - 1);
    double rx = std::min(std::abs(width) / 2.0, box.width() / 2),
           ry = std::min(std::abs(height) / 2.0, box.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, rx, ry);
    std::vector<QPolygonF> outlines;
    for (const QPolygonF& poly : shape.toSubpathPolygons())
        outlines.push_back(poly);
    FillAndOutline(dc, shape, outlines, true);
    return true;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
    return ArcShape(dc, left, top, right, bottom, x1, y1, x2, y2, TArcKind::Open);
}
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
    return ArcShape(dc, left, top, right, bottom, x1, y1, x2, y2, TArcKind::Chord);
}
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
    return ArcShape(dc, left, top, right, bottom, x1, y1, x2, y2, TArcKind::Pie);
}

namespace {
QRect ToQRect(const RECT& r) {
    // Passes sizes rather than edges, because QRect's own right and bottom are inclusive while
    // those of a RECT are not.
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}
} // namespace

int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
    if (!dc || !r || !brush) return 0;
    if (!Drawable(dc)) return 1;
    TDrawing d(dc);
    // Uses plain copying whatever mix is set in the context. A RECT with reversed edges gives an
    // empty rectangle and draws nothing, but still counts as success.
    FillWithBrush(dc, d.P, ToQRect(*r), brush, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
    if (!dc || !r || !brush) return 0;
    if (!Drawable(dc) || r->Right <= r->Left || r->Bottom <= r->Top) return 1;
    TDrawing d(dc);
    int w = r->Right - r->Left, h = r->Bottom - r->Top;
    // The frame is four strips that do not overlap: full-width rows at top and bottom, and columns
    // between them. The tests on h and w leave out strips that would repeat an earlier one, so a
    // frame one row high is a single strip.
    FillWithBrush(dc, d.P, QRect(r->Left, r->Top, w, 1), brush, R2_COPYPEN);
    if (h > 1) FillWithBrush(dc, d.P, QRect(r->Left, r->Bottom - 1, w, 1), brush, R2_COPYPEN);
    if (h > 2) {
        FillWithBrush(dc, d.P, QRect(r->Left, r->Top + 1, 1, h - 2), brush, R2_COPYPEN);
        if (w > 1) FillWithBrush(dc, d.P, QRect(r->Right - 1, r->Top + 1, 1, h - 2), brush, R2_COPYPEN);
    }
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* r) {
    if (!dc || !r) return false;
    // Reversed edges give negative sizes here, which PatBlt turns round, so such a rectangle is
    // still inverted, unlike in FillRect.
    return PatBlt(dc, r->Left, r->Top, r->Right - r->Left, r->Bottom - r->Top, DSTINVERT);
}

BOOL DrawFocusRect(HDC dc, const RECT* r) {
    if (!dc || !r) return false;
    if (!Drawable(dc) || r->Right <= r->Left || r->Bottom <= r->Top) return true;
    std::vector<QPoint> px;
    // Wide, and only where the context can draw: a focus rectangle may be as large as a typed size.
    const TDrawableBounds bounds(dc);
    const int64_t l = r->Left, t = r->Top, rr = int64_t(r->Right) - 1, b = int64_t(r->Bottom) - 1;
    auto dot = [&](int64_t x, int64_t y) {
        if (((x + y) & 1) == 0 && bounds.Contains(x, y)) px.emplace_back(int(x), int(y));
    };
    const int64_t x0 = std::max(l, bounds.Left), x1 = std::min(rr, bounds.Right);
    for (int64_t x = x0; x <= x1; ++x)
        dot(x, t);
    if (b > t)
        for (int64_t x = x0; x <= x1; ++x)
            dot(x, b);
    for (int64_t y = std::max(t + 1, bounds.Top), y1 = std::min(b - 1, bounds.Bottom); y <= y1; ++y) {
        dot(l, y);
        if (rr > l) dot(rr, y);
    }
    TDrawing d(dc);
    PlotPoints(d.P, px, Qt::white, R2_XORPEN);
    return true;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    if (!Drawable(dc)) return CLR_INVALID;
    // Works without the painter and so has to apply shift and clipping itself. A logical point
    // plus ViewportOrg is a device point, which is tested against the visible region; adding
    // Origin then gives the place in the image.
    QPoint device = QPoint(x, y) + dc->ViewportOrg;
    if (!dc->VisibleRegion().contains(device)) return CLR_INVALID;
    QImage& img = *dc->Target;
    // Painting still pending has to reach the image before the pixel is written, or it could land
    // on top of it later.
    FlushSurface(&img);
    QPoint at = device + dc->Origin;
    if (!img.valid(at)) return CLR_INVALID;
    QRgb rgb = ColorRefToRgb(color);
    if (dc->Bitmap && !dc->Bitmap->ColorTable.isEmpty())
        rgb =
            dc->Bitmap->ColorTable[dc->Bitmap->NearestIndex(rgb)]; // a palette bitmap holds only its colours
    img.setPixel(at, rgb | 0xFF000000);
    // Returns the colour actually stored, which in a palette bitmap may differ from the one asked
    // for.
    return RgbToColorRef(rgb);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    if (!Drawable(dc)) return CLR_INVALID;
    QPoint device = QPoint(x, y) + dc->ViewportOrg;
    if (!dc->VisibleRegion().contains(device)) return CLR_INVALID;
    const QImage& img = *dc->Target;
    // Without the flush the pixel could be older than the last drawing call. The point takes the
    // same two steps as in SetPixel, so both address the same pixel.
    FlushSurface(&img);
    QPoint at = device + dc->Origin;
    if (!img.valid(at)) return CLR_INVALID;
    return RgbToColorRef(img.pixel(at));
}

// ---------------------------------------------------------------------------------------------------
// Block transfers.

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (!dc) return false;
    // A negative size extends to the left or upwards from the given point: x = 10 with width -4
    // covers columns 6 to 9.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    if (!Drawable(dc) || width == 0 || height == 0) return true;
    TDrawing d(dc);
    QRect r(x, y, width, height);
    switch (rop) {
    case BLACKNESS:
        // Each case sets the mode again, either here or inside FillWithBrush, because the painter
        // keeps the one from the previous call.
        d.P.setCompositionMode(QPainter::CompositionMode_Source);
        d.P.fillRect(r, Qt::black);
        break;
    case WHITENESS:
        d.P.setCompositionMode(QPainter::CompositionMode_Source);
        d.P.fillRect(r, Qt::white);
        break;
    case PATCOPY:
        FillWithBrush(dc, d.P, r, dc->Brush, R2_COPYPEN);
        break;
    case PATINVERT:
        FillWithBrush(dc, d.P, r, dc->Brush, R2_XORPEN);
        break;
    case DSTINVERT:
        // This mode ignores the source, so the black passed to fillRect has no influence on the
        // result.
        d.P.setCompositionMode(QPainter::RasterOp_NotDestination);
        d.P.fillRect(r, Qt::black);
        break;
    default:
        return false;
    }
    return true;
}

namespace {

bool IsMonoMemory(HDC dc) {
    // A depth of one bit counts only for a bitmap in a memory context, as only there does the
    // context draw on its own bitmap.
    return dc && dc->ContextKind == TDeviceContext::Kind::Memory && dc->Bitmap && dc->Bitmap->Monochrome();
}

// A 1-bit bitmap whose two colours are other than black and white (one read from a file or pasted)
// blits in its own colours, as a device-independent bitmap does; only a black-and-white one is a mask.
bool IsColouredOneBit(HDC dc) {
    const QVector<QRgb>& table = dc->Bitmap->ColorTable;
    auto rgb = [](QRgb c) { return c & 0xFFFFFF; };
    return !table.isEmpty() && !(table.size() == 2 && rgb(table[0]) == 0 && rgb(table[1]) == 0xFFFFFF);
}

// The source block in 32-bit colour as the destination will see it: monochrome sources take the
// destination's text (0) and background (1) colours; colour copied into a monochrome bitmap turns
// into white where it has the source's background colour and black elsewhere.
QImage SourceBlock(HDC dest, HDC src, QRect srcRect) {
    const QImage& img = *src->Target;
    FlushSurface(&img);
    QImage block =
        img.copy(srcRect.translated(src->Origin + src->ViewportOrg)).convertToFormat(QImage::Format_RGB32);
    if (IsMonoMemory(src) && !IsMonoMemory(dest) && !IsColouredOneBit(src)) {
        QRgb fore = ColorRefToRgb(dest->TextColor) | 0xFF000000,
             back = ColorRefToRgb(dest->BkColor) | 0xFF000000;
        for (int y = 0; y < block.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(block.scanLine(y));
            for (int x = 0; x < block.width(); ++x)
                line[x] = src->Bitmap->NearestIndex(line[x]) ? back : fore;
        }
    } else if (IsMonoMemory(dest) && !IsMonoMemory(src)) {
        QRgb key = ColorRefToRgb(src->BkColor) & 0xFFFFFF;
        for (int y = 0; y < block.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(block.scanLine(y));
            for (int x = 0; x < block.width(); ++x)
                line[x] = (line[x] & 0xFFFFFF) == key ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    return block;
}

// Translates a transfer code into a Qt mode. An unlisted code gives false and leaves mode unset,
// so the caller must not go on to draw with it.
bool BlitMode(DWORD rop, QPainter::CompositionMode& mode) {
    switch (rop) {
    case SRCCOPY:
        mode = QPainter::CompositionMode_Source;
        return true;
    case SRCPAINT:
        mode = QPainter::RasterOp_SourceOrDestination;
        return true;
    case SRCAND:
        mode = QPainter::RasterOp_SourceAndDestination;
        return true;
    case SRCINVERT:
        mode = QPainter::RasterOp_SourceXorDestination;
        return true;
    case SRCERASE:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        return true;
    case NOTSRCCOPY:
        mode = QPainter::RasterOp_NotSource;
        return true;
    case NOTSRCERASE:
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        return true;
    case MERGEPAINT:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        return true;
    default:
        return false;
    }
}

} // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
    if (!dest) return false;
    // These codes use no source pixels and are sent on before src is looked at, so src may be null
    // for them.
    switch (rop) {
    case BLACKNESS:
    case WHITENESS:
    case PATCOPY:
    case PATINVERT:
    case DSTINVERT:
        return PatBlt(dest, x, y, width, height, rop);
    default:
        break;
    }
    if (!src || !Drawable(src)) return false;
    if (!Drawable(dest) || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return true;
    // Worked out before the signs are removed below. The image is flipped only when the signs
    // differ: a width of -20 from a source width of 20 mirrors it, while -20 from -20 does not.
    bool mirrorX = (width < 0) != (srcWidth < 0), mirrorY = (height < 0) != (srcHeight < 0);
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    if (srcWidth < 0) {
        srcX += srcWidth;
        srcWidth = -srcWidth;
    }
    if (srcHeight < 0) {
        srcY += srcHeight;
        srcHeight = -srcHeight;
    }
    // Taken after the source rectangle has been given positive sizes, so that it starts at its top
    // left corner.
    QImage block = SourceBlock(dest, src, QRect(srcX, srcY, srcWidth, srcHeight));
    if (mirrorX || mirrorY) block = block.mirrored(mirrorX, mirrorY);
    if (rop == MERGECOPY) {
        // Source AND the brush's colour (solid brushes).
        QRgb pattern = dest->Brush ? ColorRefToRgb(dest->Brush->Color) : 0xFFFFFFFF;
        for (int yy = 0; yy < block.height(); ++yy) {
            auto* line = reinterpret_cast<QRgb*>(block.scanLine(yy));
            for (int xx = 0; xx < block.width(); ++xx)
                line[xx] = (line[xx] & pattern) | 0xFF000000;
        }
        // The brush is already mixed into the block, so a plain copy remains to be done; BlitMode
        // has no entry for MERGECOPY itself.
        rop = SRCCOPY;
    }
    QPainter::CompositionMode mode;
    if (!BlitMode(rop, mode)) return false;
    TDrawing d(dest);
    d.P.setCompositionMode(mode);
    QRect target(x, y, width, height);
    // Equal sizes are drawn at a point, which leaves scaling out of it; otherwise the block is
    // stretched to fill the target.
    if (target.size() == block.size())
        d.P.drawImage(target.topLeft(), block);
    else
        d.P.drawImage(target, block);
    return true;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    // Passing the same width and height for both sides means no scaling, and negative sizes cancel
    // out, so the picture is moved but not mirrored.
    return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

void DrawImageOnDC(HDC dc, const QRect& dest, const QImage& image) {
    if (!Drawable(dc) || dest.isEmpty() || image.isNull()) return;
    TDrawing d(dc);
    // Source-over lets the image's alpha take effect, unlike SRCCOPY, which overwrites. It has to
    // be set here because an earlier call may have left another mode in the painter.
    d.P.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (dest.size() == image.size())
        d.P.drawImage(dest.topLeft(), image);
    else
        d.P.drawImage(dest, image);
}

} // namespace tavrin
