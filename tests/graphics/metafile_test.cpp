// Metafiles: files written by libuemf's own writer (independent of ours) load, report their size and
// draw the expected pixels; ours load again equal; damaged files raise and change nothing.
#include "common.h"

#include <uemf.h>
#include <uwmf.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

using namespace tavrin;

namespace {

// Green is full (0, 255, 0) here, not the (0, 128, 0) of clGreen. The colours are compared exactly
// with the pixels drawn.
constexpr COLORREF White = RGB(255, 255, 255), Black = RGB(0, 0, 0), Red = RGB(255, 0, 0),
                   Green = RGB(0, 255, 0), Blue = RGB(0, 0, 255), Yellow = RGB(255, 255, 0),
                   Magenta = RGB(255, 0, 255), Cyan = RGB(0, 255, 255), Orange = RGB(255, 128, 0),
                   Navy = RGB(0, 0, 128), Olive = RGB(128, 128, 0);

// Goes channel by channel into libuemf's own colour struct, so nothing depends on the two types
// having the same layout.
U_COLORREF C(COLORREF c) {
    return colorref3_set(uint8_t(GetRValue(c)), uint8_t(GetGValue(c)), uint8_t(GetBValue(c)));
}

// A 24-bit DIB of one colour: header and pixels, as blit records carry them.
struct TDib {
    // Has no colour table behind it, since 24-bit pixels carry their colours themselves.
    std::vector<uint8_t> Info; // BITMAPINFOHEADER
    std::vector<uint8_t> Pixels;
};
TDib SolidDib(int w, int h, COLORREF c) {
    TDib d;
    U_BITMAPINFOHEADER bih = bitmapinfoheader_set(w, h, 1, 24, U_BI_RGB, 0, 0, 0, 0, 0);
    d.Info.resize(sizeof bih);
    std::memcpy(d.Info.data(), &bih, sizeof bih);
    // Rows are padded to four bytes: a width of 2 needs 6 bytes and takes 8, a width of 20 takes
    // exactly 60.
    int row = ((w * 24 + 31) / 32) * 4;
    d.Pixels.assign(size_t(row * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // DIB pixels are stored blue, green, red. With one colour throughout it does not
            // matter that the rows run from the bottom up.
            uint8_t* p = d.Pixels.data() + y * row + x * 3;
            p[0] = uint8_t(GetBValue(c));
            p[1] = uint8_t(GetGValue(c));
            p[2] = uint8_t(GetRValue(c));
        }
    return d;
}

// ---------------------------------------------------------------------------------------------------
// An EMF of 200 × 100 pixels (96 per inch) written with libuemf, with every record kind we play.

class TEmfFile {
public:
    // Opens the file and puts the header in as first record. The records are gathered in FTrack
    // until Finish, which must be called to get a complete file.
    explicit TEmfFile(const std::string& name) {
        emf_start(name.c_str(), 100000, 100000, &FTrack);
        emf_htable_create(64, 64, &FHandles);
        U_RECTL bounds{0, 0, 199, 99};
        U_RECTL frame{0, 0, 5292, 2646}; // 200 × 100 pixels in 0.01 mm
        // The device is 960 pixels over 254 mm, which is 96 per inch. By that the frame of 52.92
        // mm comes to 200 pixels and 26.46 mm to 100.
        Add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, U_SIZEL{960, 960}, U_SIZEL{254, 254}, 0));
    }
    // Takes over the record: the last argument makes emf_append free it once copied, so it must
    // come from malloc or calloc and not be used again. The ASSERT needs a void method and leaves
    // only Add, not the test that called it.
    void Add(char* record) { ASSERT_EQ(emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), FTrack, 1), 0); }
    // Creates the brush and selects it at once, so the shapes that follow are filled with it. The
    // handle returned is for Delete.
    uint32_t Brush(COLORREF c, uint32_t style = U_BS_SOLID, uint32_t hatch = 0) {
        uint32_t ih;
        Add(createbrushindirect_set(&ih, FHandles, logbrush_set(style, C(c), hatch)));
        Add(selectobject_set(ih, FHandles));
        return ih;
    }
    uint32_t Pen(COLORREF c, int width, uint32_t style = U_PS_SOLID) {
        uint32_t ih;
        Add(createpen_set(&ih, FHandles, logpen_set(style, U_POINT{width, 0}, C(c))));
        Add(selectobject_set(ih, FHandles));
        return ih;
    }
    // Works on a copy of the handle, so the caller's variable still holds the old number. That
    // slot can be given to a later object, so the number must not be used again.
    void Delete(uint32_t ih) { Add(deleteobject_set(&ih, FHandles)); }
    // A negative height asks for the height of the characters rather than of the line cell. The
    // font stays selected for the rest of the file, and no handle is returned.
    void Font(int height) {
        uint16_t* face = U_Utf8ToUtf16le("DejaVu Sans", 0, nullptr);
        U_LOGFONT lf = logfont_set(height, 0, 0, 0, U_FW_NORMAL, 0, 0, 0, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS,
                                   U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH, face);
        // The name has been copied into the LOGFONT by now, so the UTF-16 buffer can go.
        std::free(face);
        uint32_t ih;
        Add(extcreatefontindirectw_set(&ih, FHandles, reinterpret_cast<const char*>(&lf), nullptr));
        Add(selectobject_set(ih, FHandles));
    }
    // The order matters: the end record goes in first, emf_finish then completes the header from
    // the track and the handle table and writes the file, and only after that are the two freed.
    // The object can take no more records.
    void Finish() {
        Add(U_EMREOF_set(0, nullptr, FTrack));
        emf_finish(FTrack, FHandles);
        emf_free(&FTrack);
        emf_htable_free(&FHandles);
    }

private:
    // Both are held from the constructor to Finish, which frees them; there is no destructor to do
    // it.
    EMFTRACK* FTrack = nullptr;
    EMFHANDLES* FHandles = nullptr;
};

U_RECTL R(int l, int t, int r, int b) {
    return U_RECTL{l, t, r, b};
}
U_POINTL P(int x, int y) {
    return U_POINTL{x, y};
}

// Draws each kind of record into its own cell of a 20-pixel grid, so one pixel per cell tells
// whether that record was played.
void WriteEmfScene(const std::string& name) {
    TEmfFile f(name);
    U_RECTL all = R(0, 0, 199, 99);
    // Text must leave its ground alone, and the null pen selected next keeps outlines out of the
    // cells, so a pixel shows nothing but the brush.
    f.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    f.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN | 0x80000000));
    uint32_t b = f.Brush(Red);
    f.Add(U_EMRRECTANGLE_set(R(0, 0, 20, 20)));
    f.Delete(b);
    b = f.Brush(Green);
    f.Add(U_EMRELLIPSE_set(R(20, 0, 40, 20)));
    f.Delete(b);
    b = f.Brush(Blue);
    // The slanted edge runs from (60, 0) to (40, 20). The point (43, 3) lies inside it and (57,
    // 17) outside.
    U_POINT16 tri[3] = {{40, 0}, {60, 0}, {40, 20}};
    f.Add(U_EMRPOLYGON16_set(all, 3, tri));
    f.Delete(b);
    b = f.Brush(Yellow);
    // Both rings run the same way round, so the winding rule would fill the middle. Under the
    // alternate rule (70, 10) lies within two rings and stays empty.
    f.Add(U_EMRSETPOLYFILLMODE_set(U_ALTERNATE));
    U_POINTL rings[8] = {{60, 0}, {80, 0}, {80, 20}, {60, 20}, {65, 5}, {75, 5}, {75, 15}, {65, 15}};
    uint32_t counts[2] = {4, 4};
    f.Add(U_EMRPOLYPOLYGON_set(all, 2, counts, 8, rings));
    f.Delete(b);
    b = f.Brush(Magenta);
    // The corner ellipse is 10 × 10, so the corners are rounded with radius 5 and the pixel at
    // (80, 0) stays white.
    f.Add(U_EMRROUNDRECT_set(R(80, 0, 100, 20), U_SIZEL{10, 10}));
    f.Delete(b);
    b = f.Brush(Cyan);
    // A quarter: counter-clockwise from the ray to the right to the ray upwards.
    f.Add(U_EMRPIE_set(R(100, 0, 120, 20), P(120, 10), P(110, 0)));
    f.Delete(b);
    b = f.Brush(Orange);
    // The upper half.
    f.Add(U_EMRCHORD_set(R(120, 0, 140, 20), P(140, 10), P(120, 10)));
    f.Delete(b);
    // Pens and lines.
    uint32_t p = f.Pen(Black, 3);
    U_POINTL line[2] = {{0, 30}, {40, 30}};
    f.Add(U_EMRPOLYLINE_set(all, 2, line));
    f.Delete(p);
    p = f.Pen(Red, 1);
    f.Add(U_EMRMOVETOEX_set(P(0, 40)));
    f.Add(U_EMRLINETO_set(P(40, 40)));
    // Start and end lie on the same ray, which makes the arc a whole ellipse. An arc is not
    // filled, so its centre must stay white.
    f.Add(U_EMRARC_set(R(40, 25, 60, 45), P(60, 35), P(60, 35)));
    f.Delete(p);
    // The red pen has just been deleted, and the rectangles further down must again have no
    // outline.
    f.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN | 0x80000000));
    // Text, wide and 8-bit.
    f.Font(-16);
    f.Add(U_EMRSETTEXTCOLOR_set(C(Blue)));
    f.Add(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
    uint16_t* text = U_Utf8ToUtf16le("HH", 0, nullptr);
    // The two advances serve both text records, so they are freed only after the second.
    uint32_t* dx = dx_set(-16, U_FW_NORMAL, 2);
    char* emrtext = emrtext_set(P(62, 25), 2, 2, text, U_ETO_NONE, R(0, 0, -1, -1), dx);
    f.Add(U_EMREXTTEXTOUTW_set(all, U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(emrtext)));
    std::free(emrtext);
    std::free(text);
    f.Add(U_EMRSETTEXTCOLOR_set(C(Navy)));
    char hh[] = "HH";
    // The third argument is the number of bytes in a character: 2 for the wide text above, 1 for
    // this one.
    emrtext = emrtext_set(P(82, 25), 2, 1, hh, U_ETO_NONE, R(0, 0, -1, -1), dx);
    f.Add(U_EMREXTTEXTOUTA_set(all, U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(emrtext)));
    std::free(emrtext);
    std::free(dx);
    // Bitmaps: a 2 × 2 green DIB stretched over a cell, a 20 × 20 olive one copied, a pattern blit.
    TDib green = SolidDib(2, 2, Green);
    f.Add(U_EMRSTRETCHDIBITS_set(all, P(100, 25), P(20, 20), P(0, 0), P(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY,
                                 reinterpret_cast<PU_BITMAPINFO>(green.Info.data()), uint32_t(green.Pixels.size()),
                                 reinterpret_cast<char*>(green.Pixels.data())));
    // Drawn at its own size, so this cell depends on the copy alone and not on any scaling.
    TDib olive = SolidDib(20, 20, Olive);
    U_XFORM identity = xform_set(1, 0, 0, 1, 0, 0);
    f.Add(U_EMRBITBLT_set(all, P(120, 25), P(20, 20), P(0, 0), identity, C(White), U_DIB_RGB_COLORS, U_SRCCOPY,
                          reinterpret_cast<PU_BITMAPINFO>(olive.Info.data()), uint32_t(olive.Pixels.size()),
                          reinterpret_cast<char*>(olive.Pixels.data())));
    f.Add(U_EMRSTRETCHBLT_set(all, P(160, 60), P(20, 20), P(0, 0), P(2, 2), identity, C(White), U_DIB_RGB_COLORS,
                              U_SRCCOPY, reinterpret_cast<PU_BITMAPINFO>(green.Info.data()),
                              uint32_t(green.Pixels.size()), reinterpret_cast<char*>(green.Pixels.data())));
    b = f.Brush(Orange);
    // There is no source bitmap: PATCOPY fills the target with the selected brush, here orange.
    f.Add(U_EMRBITBLT_set(all, P(140, 25), P(20, 20), P(0, 0), identity, C(White), U_DIB_RGB_COLORS, U_PATCOPY,
                          nullptr, 0, nullptr));
    f.Delete(b);
    // Clipping inside a saved state: only the left half of the red rectangle shows.
    f.Add(U_EMRSAVEDC_set());
    // Cuts at column 170, halfway through the rectangle drawn next: (165, 35) must be red and
    // (175, 35) still white.
    f.Add(U_EMRINTERSECTCLIPRECT_set(R(160, 25, 170, 45)));
    b = f.Brush(Red);
    f.Add(U_EMRRECTANGLE_set(R(160, 25, 180, 45)));
    f.Delete(b);
    // -1 restores the state saved last. It drops the clip, which the blue rectangle would
    // otherwise fall outside of.
    f.Add(U_EMRRESTOREDC_set(-1));
    // The restore ended the clip: this one shows whole.
    b = f.Brush(Blue);
    f.Add(U_EMRRECTANGLE_set(R(180, 25, 200, 45)));
    f.Delete(b);
    // Map mode, window and viewport: 10 logical units become 20 pixels from (0, 60).
    f.Add(U_EMRSAVEDC_set());
    // Must come before the two extents, which count only in a mode that lets them be set.
    f.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    f.Add(U_EMRSETWINDOWORGEX_set(P(0, 0)));
    f.Add(U_EMRSETWINDOWEXTEX_set(U_SIZEL{10, 10}));
    f.Add(U_EMRSETVIEWPORTORGEX_set(P(0, 60)));
    f.Add(U_EMRSETVIEWPORTEXTEX_set(U_SIZEL{20, 20}));
    b = f.Brush(Magenta);
    // Scaled by 2 and moved down by 60, it covers (0, 60) to (20, 80). Unscaled it would end at
    // (10, 70) and miss the point (18, 78).
    f.Add(U_EMRRECTANGLE_set(R(0, 0, 10, 10)));
    f.Delete(b);
    f.Add(U_EMRRESTOREDC_set(-1));
    // A world transform doubling from (20, 60).
    f.Add(U_EMRSAVEDC_set());
    f.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 20, 60)));
    b = f.Brush(Cyan);
    // x becomes 2x + 20 and y becomes 2y + 60, so it fills (20, 60) to (40, 80), the cell beside
    // the one before.
    f.Add(U_EMRRECTANGLE_set(R(0, 0, 10, 10)));
    f.Delete(b);
    f.Add(U_EMRRESTOREDC_set(-1));
    // A mix: R2_NOTCOPYPEN draws the pen's inverse.
    f.Add(U_EMRSETROP2_set(U_R2_NOTCOPYPEN));
    // White inverted is black. A player that ignored the mix would draw white on white, and (50,
    // 70) would show it.
    p = f.Pen(White, 5);
    U_POINTL mix[2] = {{42, 70}, {58, 70}};
    f.Add(U_EMRPOLYLINE_set(all, 2, mix));
    f.Delete(p);
    // Put back so that what follows is drawn with its own colours.
    f.Add(U_EMRSETROP2_set(U_R2_COPYPEN));
    f.Add(U_EMRSETPIXELV_set(P(190, 90), C(Red)));
    // A record of a kind no one knows, and one we do not play: both passed over.
    auto* unknown = static_cast<char*>(std::calloc(1, 12));
    // The type, the size in bytes and one word of content. The size is what lets a reader step
    // over a type it does not play.
    uint32_t fields[3] = {119, 12, 0};
    std::memcpy(unknown, fields, 12);
    f.Add(unknown);
    f.Add(U_EMRCOMMENT_set(4, "note"));
    f.Finish();
}

// The pixels the scene must show, one reason each.
struct TExpect {
    int X, Y;
    COLORREF Color;
    // Used only in the message of a failed check.
    const char* What;
};
// The stretched test looks for the same points at twice their coordinates, so a new point must lie
// clear of edges at both sizes.
const TExpect EmfScene[] = {
    {10, 10, Red, "rectangle"},
    {30, 10, Green, "ellipse"},
    {21, 1, White, "outside the ellipse"},
    {43, 3, Blue, "polygon"},
    {57, 17, White, "outside the polygon"},
    {62, 2, Yellow, "poly-polygon"},
    {70, 10, White, "the poly-polygon's hole"},
    {90, 10, Magenta, "round rectangle"},
    {80, 0, White, "the round rectangle's corner"},
    {114, 6, Cyan, "pie"},
    {106, 14, White, "outside the pie's quarter"},
    {130, 5, Orange, "chord"},
    {130, 15, White, "below the chord"},
    {20, 30, Black, "wide polyline"},
    {20, 41, White, "below the thin line"},
    {20, 40, Red, "line to"},
    {110, 35, Green, "stretched DIB"},
    {130, 35, Olive, "bit-blitted DIB"},
    {150, 35, Orange, "pattern blit"},
    {165, 35, Red, "inside the clip"},
    {175, 35, White, "clipped away"},
    {190, 35, Blue, "after the restore"},
    {18, 78, Magenta, "anisotropic window and viewport"},
    {21, 81, White, "beyond the scaled rectangle"},
    {38, 78, Cyan, "world transform"},
    {50, 70, Black, "inverted pen"},
    {170, 70, Green, "stretch blit"},
    {190, 90, Red, "pixel"},
};

// For text and curves, where the exact pixels depend on the font or the rasterizer: one pixel of
// exactly this colour is enough. QRect's right and bottom are inside the rectangle, hence the <=
// in both loops.
bool HasColorIn(TBitmap& b, QRect r, COLORREF c) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (PixelOf(b, x, y) == c) return true;
    return false;
}

// The metafile drawn at its size on white.
std::unique_ptr<TBitmap> Render(TMetafile& m, int w = 0, int h = 0) {
    // Sizes of 0 mean the metafile's own. A width chooses StretchDraw, so the two ways of drawing
    // share this helper, and the white fill makes whatever is not drawn read as White.
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w ? w : m.Width(), h ? h : m.Height());
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(TRect{0, 0, b->Width(), b->Height()});
    if (w)
        b->Canvas()->StretchDraw(TRect{0, 0, w, h}, &m);
    else
        b->Canvas()->Draw(0, 0, &m);
    return b;
}

// Uses EXPECT and not ASSERT, so one run names every point that is wrong.
void ExpectScene(TBitmap& b, std::span<const TExpect> scene) {
    for (const TExpect& e : scene)
        EXPECT_EQ(PixelOf(b, e.X, e.Y), e.Color) << e.What << " at " << e.X << "," << e.Y;
}

TEST(MetafileEmf, FileFromLibuemfLoadsWithItsSizeAndDrawsEveryRecord) {
    TempDir dir;
    WriteEmfScene(dir.File("scene.emf"));
    TMetafile m;
    m.LoadFromFile(dir.File("scene.emf"));
    EXPECT_TRUE(m.Enhanced());
    EXPECT_EQ(m.Width(), 200);
    EXPECT_EQ(m.Height(), 100);
    auto b = Render(m);
    ExpectScene(*b, EmfScene);
    EXPECT_TRUE(HasColorIn(*b, QRect(62, 25, 18, 18), Blue)) << "wide text";
    EXPECT_TRUE(HasColorIn(*b, QRect(82, 25, 18, 18), Navy)) << "8-bit text";
    EXPECT_TRUE(HasColorIn(*b, QRect(40, 25, 21, 3), Red)) << "arc's top";
    EXPECT_EQ(PixelOf(*b, 50, 35), White) << "inside the arc";
}

TEST(MetafileEmf, StretchDrawScalesTheRecords) {
    TempDir dir;
    WriteEmfScene(dir.File("scene.emf"));
    TMetafile m;
    m.LoadFromFile(dir.File("scene.emf"));
    // Twice the size both ways: the magenta point at (18, 78) is looked for at (36, 156).
    auto b = Render(m, 400, 200);
    for (const TExpect& e : EmfScene)
        EXPECT_EQ(PixelOf(*b, 2 * e.X, 2 * e.Y), e.Color) << e.What;
}

// ---------------------------------------------------------------------------------------------------
// WMF, with and without the placeable header.

class TWmfFile {
public:
    // The placeable header is the only one that states a size. Without it the window extent set
    // below, 200 × 100, is what gives the picture its size.
    TWmfFile(const std::string& name, bool placeable) {
        wmf_start(name.c_str(), 100000, 100000, &FTrack);
        wmf_htable_create(64, 64, &FHandles);
        // 200 / 96 inches at 96 units per inch is 200 units again, so both variants must report
        // the same 200 × 100.
        U_PAIRF size{200.0f / 96, 100.0f / 96}; // inches
        // The header goes in by its own function rather than through Add, and must be there before
        // any record.
        wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(placeable ? &size : nullptr, 96)), FTrack, 1);
        Add(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
        Add(U_WMRSETWINDOWORG_set(U_POINT16{0, 0}));
        // With the extent equal to the picture's size one logical unit is one pixel, so the scene
        // can use the coordinates of the EMF one.
        Add(U_WMRSETWINDOWEXT_set(U_POINT16{200, 100}));
    }
    // As in TEmfFile, the record is freed once appended, and a failed check leaves only this
    // method.
    void Add(char* record) { ASSERT_EQ(wmf_append(reinterpret_cast<U_METARECORD*>(record), FTrack, 1), 0); }
    uint32_t Brush(COLORREF c) {
        uint32_t ih;
        Add(wcreatebrushindirect_set(&ih, FHandles, U_WLOGBRUSH_set(U_BS_SOLID, C(c), 0)));
        Add(wselectobject_set(ih, FHandles));
        return ih;
    }
    // For shapes that must show their line alone.
    uint32_t NullBrush() {
        uint32_t ih;
        Add(wcreatebrushindirect_set(&ih, FHandles, U_WLOGBRUSH_set(U_BS_NULL, C(0), 0)));
        Add(wselectobject_set(ih, FHandles));
        return ih;
    }
    uint32_t Pen(COLORREF c, int width, uint16_t style = U_PS_SOLID) {
        uint32_t ih;
        Add(wcreatepenindirect_set(&ih, FHandles, U_PEN_set(style, uint16_t(width), C(c))));
        Add(wselectobject_set(ih, FHandles));
        return ih;
    }
    void Delete(uint32_t ih) { Add(wdeleteobject_set(&ih, FHandles)); }
    void Font(int height) {
        U_FONT* uf = U_FONT_set(int16_t(height), 0, 0, 0, U_FW_NORMAL, 0, 0, 0, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS,
                                U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH,
                                const_cast<char*>("DejaVu Sans"));
        uint32_t ih;
        Add(wcreatefontindirect_set(&ih, FHandles, uf));
        // The font block is a separate allocation that the record has copied, so it is freed here
        // and not by Add.
        std::free(uf);
        Add(wselectobject_set(ih, FHandles));
    }
    // Completes the header and writes the file before the track and the handle table are freed.
    // Without this call the file is not complete.
    void Finish() {
        Add(U_WMREOF_set());
        wmf_finish(FTrack);
        wmf_free(&FTrack);
        wmf_htable_free(&FHandles);
    }

private:
    WMFTRACK* FTrack = nullptr;
    WMFHANDLES* FHandles = nullptr;
};

// Old-style records hold 16-bit coordinates, so larger values would be cut. The scene stays within
// 200.
U_RECT16 R16(int l, int t, int r, int b) {
    return U_RECT16{int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}
U_POINT16 P16(int x, int y) {
    return U_POINT16{int16_t(x), int16_t(y)};
}

void WriteWmfScene(const std::string& name, bool placeable) {
    TWmfFile f(name, placeable);
    f.Add(U_WMRSETBKMODE_set(U_TRANSPARENT));
    // Here the null pen is an object made in the file, not a stock one as in the EMF scene, so it
    // has to be deleted and made again around the lines.
    uint32_t nopen = f.Pen(Black, 0, U_PS_NULL);
    uint32_t b = f.Brush(Red);
    f.Add(U_WMRRECTANGLE_set(R16(0, 0, 20, 20)));
    f.Delete(b);
    b = f.Brush(Green);
    f.Add(U_WMRELLIPSE_set(R16(20, 0, 40, 20)));
    f.Delete(b);
    b = f.Brush(Blue);
    U_POINT16 tri[3] = {{40, 0}, {60, 0}, {40, 20}};
    f.Add(U_WMRPOLYGON_set(3, tri));
    f.Delete(b);
    b = f.Brush(Yellow);
    f.Add(U_WMRSETPOLYFILLMODE_set(U_ALTERNATE));
    U_POINT16 rings[8] = {{60, 0}, {80, 0}, {80, 20}, {60, 20}, {65, 5}, {75, 5}, {75, 15}, {65, 15}};
    uint16_t counts[2] = {4, 4};
    f.Add(U_WMRPOLYPOLYGON_set(2, counts, rings));
    f.Delete(b);
    b = f.Brush(Magenta);
    f.Add(U_WMRROUNDRECT_set(10, 10, R16(80, 0, 100, 20)));
    f.Delete(b);
    b = f.Brush(Cyan);
    // The two ray points come first and the box last, the reverse of the EMF call. The quarter is
    // the same one.
    f.Add(U_WMRPIE_set(P16(120, 10), P16(110, 0), R16(100, 0, 120, 20)));
    f.Delete(b);
    b = f.Brush(Orange);
    f.Add(U_WMRCHORD_set(P16(140, 10), P16(120, 10), R16(120, 0, 140, 20)));
    f.Delete(b);
    f.Delete(nopen);
    uint32_t p = f.Pen(Black, 3);
    U_POINT16 line[2] = {{0, 30}, {40, 30}};
    f.Add(U_WMRPOLYLINE_set(2, line));
    f.Delete(p);
    p = f.Pen(Red, 1);
    f.Add(U_WMRMOVETO_set(P16(0, 40)));
    f.Add(U_WMRLINETO_set(P16(40, 40)));
    // Keeps the inside of the arc empty, whatever brush was selected before; the test looks for
    // white at its centre.
    uint32_t nb = f.NullBrush();
    f.Add(U_WMRARC_set(P16(60, 35), P16(60, 35), R16(40, 25, 60, 45)));
    f.Delete(nb);
    f.Delete(p);
    nopen = f.Pen(Black, 0, U_PS_NULL);
    // Text.
    f.Font(-16);
    f.Add(U_WMRSETTEXTCOLOR_set(C(Blue)));
    // No advances are given, so the spacing is left to the font, unlike in the EMF scene.
    f.Add(U_WMREXTTEXTOUT_set(P16(62, 25), 2, 0, "HH", nullptr, R16(0, 0, 0, 0)));
    f.Add(U_WMRSETTEXTCOLOR_set(C(Navy)));
    f.Add(U_WMRTEXTOUT_set(P16(82, 25), const_cast<char*>("HH")));
    // Bitmaps.
    TDib green = SolidDib(2, 2, Green);
    f.Add(U_WMRSTRETCHDIB_set(P16(100, 25), P16(20, 20), P16(0, 0), P16(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY,
                              reinterpret_cast<const U_BITMAPINFO*>(green.Info.data()), uint32_t(green.Pixels.size()),
                              reinterpret_cast<const char*>(green.Pixels.data())));
    TDib olive = SolidDib(20, 20, Olive);
    f.Add(U_WMRDIBBITBLT_set(P16(120, 25), P16(20, 20), P16(0, 0), U_SRCCOPY,
                             reinterpret_cast<const U_BITMAPINFO*>(olive.Info.data()), uint32_t(olive.Pixels.size()),
                             reinterpret_cast<const char*>(olive.Pixels.data())));
    f.Add(U_WMRDIBSTRETCHBLT_set(P16(160, 60), P16(20, 20), P16(0, 0), P16(2, 2), U_SRCCOPY,
                                 reinterpret_cast<const U_BITMAPINFO*>(green.Info.data()),
                                 uint32_t(green.Pixels.size()), reinterpret_cast<const char*>(green.Pixels.data())));
    b = f.Brush(Orange);
    // Old-style files have a record of their own for a blit without a source. It fills with the
    // selected brush.
    f.Add(U_WMRPATBLT_set(P16(140, 25), P16(20, 20), U_PATCOPY));
    f.Delete(b);
    // Clipping.
    f.Add(U_WMRSAVEDC_set());
    f.Add(U_WMRINTERSECTCLIPRECT_set(R16(160, 25, 170, 45)));
    b = f.Brush(Red);
    f.Add(U_WMRRECTANGLE_set(R16(160, 25, 180, 45)));
    f.Delete(b);
    f.Add(U_WMRRESTOREDC_set(-1));
    b = f.Brush(Blue);
    f.Add(U_WMRRECTANGLE_set(R16(180, 25, 200, 45)));
    f.Delete(b);
    // The window: 10 logical units over 20 pixels, from logical (-10, -30) at (0, 60).
    f.Add(U_WMRSAVEDC_set());
    // The window becomes 100 × 50 units over 200 × 100 pixels, a factor of 2. Logical y 0 lies 30
    // units below the origin, at pixel 60, so the rectangle covers (0, 60) to (20, 80).
    f.Add(U_WMRSETWINDOWORG_set(P16(0, -30)));
    f.Add(U_WMRSETWINDOWEXT_set(P16(100, 50)));
    b = f.Brush(Magenta);
    f.Add(U_WMRRECTANGLE_set(R16(0, 0, 10, 10)));
    f.Delete(b);
    f.Add(U_WMRRESTOREDC_set(-1));
    f.Add(U_WMRSETROP2_set(U_R2_NOTCOPYPEN));
    f.Delete(nopen);
    p = f.Pen(White, 5);
    U_POINT16 mix[2] = {{42, 70}, {58, 70}};
    f.Add(U_WMRPOLYLINE_set(2, mix));
    f.Delete(p);
    f.Add(U_WMRSETROP2_set(U_R2_COPYPEN));
    f.Add(U_WMRSETPIXEL_set(C(Red), P16(190, 90)));
    // A record of a kind no one knows: passed over.
    auto* unknown = static_cast<char*>(std::calloc(1, 6));
    // The size comes first and counts 16-bit words, low half and then high half: 3 words are the 6
    // bytes allocated. The type follows.
    uint16_t words[3] = {3, 0, 0x0177};
    std::memcpy(unknown, words, 6);
    f.Add(unknown);
    f.Finish();
}

// The cells of the EMF scene, without the one for the world transform, which this scene does not
// draw, and with fewer points just outside the shapes.
const TExpect WmfScene[] = {
    {10, 10, Red, "rectangle"},
    {30, 10, Green, "ellipse"},
    {21, 1, White, "outside the ellipse"},
    {43, 3, Blue, "polygon"},
    {62, 2, Yellow, "poly-polygon"},
    {70, 10, White, "the poly-polygon's hole"},
    {90, 10, Magenta, "round rectangle"},
    {114, 6, Cyan, "pie"},
    {106, 14, White, "outside the pie's quarter"},
    {130, 5, Orange, "chord"},
    {130, 15, White, "below the chord"},
    {20, 30, Black, "wide polyline"},
    {20, 40, Red, "line to"},
    {110, 35, Green, "stretched DIB"},
    {130, 35, Olive, "bit-blitted DIB"},
    {150, 35, Orange, "pattern blit"},
    {165, 35, Red, "inside the clip"},
    {175, 35, White, "clipped away"},
    {190, 35, Blue, "after the restore"},
    {18, 78, Magenta, "window origin and extent"},
    {21, 81, White, "beyond the scaled rectangle"},
    {50, 70, Black, "inverted pen"},
    {170, 70, Green, "stretch blit"},
    {190, 90, Red, "pixel"},
};

// The parameter says whether the file gets the placeable header.
class MetafileWmf : public ::testing::TestWithParam<bool> {};

TEST_P(MetafileWmf, FileFromLibuemfLoadsWithItsSizeAndDrawsEveryRecord) {
    TempDir dir;
    WriteWmfScene(dir.File("scene.wmf"), GetParam());
    TMetafile m;
    m.LoadFromFile(dir.File("scene.wmf"));
    EXPECT_FALSE(m.Enhanced());
    // Comes from the placeable box in one run and from the window extent in the other.
    EXPECT_EQ(m.Width(), 200);
    EXPECT_EQ(m.Height(), 100);
    auto b = Render(m);
    ExpectScene(*b, WmfScene);
    EXPECT_TRUE(HasColorIn(*b, QRect(62, 25, 18, 18), Blue)) << "extended text";
    EXPECT_TRUE(HasColorIn(*b, QRect(82, 25, 18, 18), Navy)) << "text";
    EXPECT_TRUE(HasColorIn(*b, QRect(40, 25, 21, 3), Red)) << "arc's top";
    EXPECT_EQ(PixelOf(*b, 50, 35), White) << "inside the arc";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutPlaceableHeader, MetafileWmf, ::testing::Bool());

// ---------------------------------------------------------------------------------------------------
// Ours written and read again.

TEST(MetafileSave, EachKindSavedAsEitherLoadsAgainEqual) {
    TempDir dir;
    WriteEmfScene(dir.File("scene.emf"));
    WriteWmfScene(dir.File("scene.wmf"), true);
    struct TCase {
        const char* From;
        const char* To;
        // Belongs to the file read, not to the one written: a conversion must keep the picture of
        // its source.
        std::span<const TExpect> Scene;
    } cases[] = {
        {"scene.emf", "again.emf", EmfScene},
        {"scene.emf", "again.wmf", EmfScene},
        {"scene.wmf", "again.wmf", WmfScene},
        {"scene.wmf", "again.emf", WmfScene},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.From) + " -> " + c.To);
        TMetafile m;
        m.LoadFromFile(dir.File(c.From));
        bool enhanced = m.Enhanced();
        m.SaveToFile(dir.File(c.To));
        EXPECT_EQ(m.Enhanced(), enhanced) << "saving under another name keeps the kind";
        TMetafile again;
        again.LoadFromFile(dir.File(c.To));
        // The kind must follow the extension saved under, even where the metafile in memory is of
        // the other kind.
        EXPECT_EQ(again.Enhanced(), std::string(c.To).ends_with(".emf"));
        EXPECT_EQ(again.Width(), m.Width());
        EXPECT_EQ(again.Height(), m.Height());
        auto first = Render(m), second = Render(again);
        ExpectScene(*second, c.Scene);
        // Both "scene." and "again." have six characters, so this compares the extensions. Only a
        // file that was not converted can be expected to match byte for byte.
        if (std::string(c.From).substr(6) == std::string(c.To).substr(6)) {
            EXPECT_EQ(dir.Read(c.From), dir.Read(c.To)) << "the same kind is written back as it came";
        }
    }
}

TEST(MetafileSave, StreamWritesTheKindEnhancedSays) {
    TempDir dir;
    WriteEmfScene(dir.File("scene.emf"));
    TMetafile m;
    m.LoadFromFile(dir.File("scene.emf"));
    m.SetEnhanced(false);
    std::ostringstream out;
    m.SaveToStream(out);
    std::string bytes = out.str();
    // The placeable header takes 22 bytes and the ordinary one 18, so anything shorter cannot be a
    // whole file.
    ASSERT_GE(bytes.size(), 40u);
    uint32_t key;
    std::memcpy(&key, bytes.data(), 4);
    EXPECT_EQ(key, 0x9AC6CDD7u) << "an old-style file with the placeable header";
}

TEST(Metafile, AssignCopiesAndEmptyDrawsNothing) {
    TempDir dir;
    WriteEmfScene(dir.File("scene.emf"));
    TMetafile m;
    EXPECT_TRUE(m.Empty());
    EXPECT_EQ(m.Width(), 0);
    m.LoadFromFile(dir.File("scene.emf"));
    TMetafile copy;
    copy.Assign(&m);
    EXPECT_FALSE(copy.Empty());
    EXPECT_EQ(copy.Width(), 200);
    ExpectScene(*Render(copy), EmfScene);
    // Assigning null empties the target; the check on the source shows that the records are not
    // torn away from it.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    EXPECT_FALSE(m.Empty()) << "the source keeps its records";
    TBitmap bitmap;
    EXPECT_THROW(copy.Assign(&bitmap), EConvertError);
}

// ---------------------------------------------------------------------------------------------------
// Damage.

void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    // Overwrites in place and does not grow the data, so four bytes must exist from that position
    // on.
    std::memcpy(d.data() + at, &v, 4);
}

TEST(MetafileDamage, DamagedTruncatedAndOversizedFilesRaiseAndChangeNothing) {
    TempDir dir;
    WriteEmfScene(dir.File("scene.emf"));
    WriteWmfScene(dir.File("scene.wmf"), true);
    const std::vector<uint8_t> emf = dir.Read("scene.emf"), wmf = dir.Read("scene.wmf");
    // The second EMF record's place (after the header).
    uint32_t headerSize = U32At(emf, 4);
    struct TCase {
        const char* What;
        // Builds the bytes only when the case runs, each time from a fresh copy, so no damage
        // carries over to another case.
        std::function<std::vector<uint8_t>()> Make;
    } cases[] = {
        {"empty", [] { return std::vector<uint8_t>(); }},
        {"not a metafile", [] { return std::vector<uint8_t>(64, 'x'); }},
        {"EMF cut in the middle", [&] { return std::vector<uint8_t>(emf.begin(), emf.begin() + emf.size() / 2); }},
        {"EMF without its end record",
         [&] {
             auto d = emf;
             // The end record is 20 bytes long. The file size at offset 48 of the header is
             // corrected as well, so the missing record is the only thing wrong.
             d.resize(d.size() - 20);
             Put32(d, 48, uint32_t(d.size()));
             return d;
         }},
        {"EMF record longer than the file",
         [&] {
             auto d = emf;
             // The second field of a record is its size in bytes, here of the first record after
             // the header.
             Put32(d, headerSize + 4, 0x7FFFFFF0);
             return d;
         }},
        {"EMF record of size zero",
         [&] {
             auto d = emf;
             // A reader that advances by the size would stay at this record for ever.
             Put32(d, headerSize + 4, 0);
             return d;
         }},
        {"EMF header claiming more bytes than there are",
         [&] {
             auto d = emf;
             Put32(d, 48, uint32_t(d.size() + 4000));
             return d;
         }},
        {"EMF frame of gigabytes",
         [&] {
             auto d = emf;
             // Offsets 32 and 36 are the right and bottom of the frame, in 0.01 mm.
             Put32(d, 32, 0x7FFFFFFF);
             Put32(d, 36, 0x7FFFFFFF);
             return d;
         }},
        {"EMF polygon claiming more points than it holds",
         [&] {
             auto d = emf;
             // Find the POLYGON16 record and raise its count.
             for (size_t at = headerSize; at + 8 <= d.size(); at += U32At(d, at + 4))
                 if (U32At(d, at) == U_EMR_POLYGON16) {
                     // The count follows the type, the size and the 16 bytes of bounds. 0x10000000
                     // points of 4 bytes would be a gigabyte, while the record holds three.
                     Put32(d, at + 24, 0x10000000);
                     break;
                 }
             return d;
         }},
        {"WMF cut in the middle", [&] { return std::vector<uint8_t>(wmf.begin(), wmf.begin() + wmf.size() / 2); }},
        {"WMF record longer than the file",
         [&] {
             auto d = wmf;
             // The first record starts after the 22-byte placeable header and the 18-byte one. Its
             // size counts 16-bit words, so the claim doubles when turned into bytes.
             Put32(d, 22 + 18, 0x7FFFFFF0);
             return d;
         }},
        {"WMF placeable box of gigabytes",
         [&] {
             auto d = wmf;
             // 65534 units each way. At one unit per inch and 96 pixels per inch that is more than
             // six million pixels a side.
             int16_t box[4] = {-32767, -32767, 32767, 32767};
             std::memcpy(d.data() + 6, box, 8);
             d[14] = 1; // one unit per inch
             d[15] = 0;
             return d;
         }},
        {"WMF polyline claiming more points than it holds",
         [&] {
             auto d = wmf;
             for (size_t at = 22 + 18; at + 6 <= d.size();) {
                 uint32_t words = U32At(d, at);
                 // Keeps this search itself from standing still at a record of size zero.
                 if (words == 0) break;
                 if (U16At(d, at + 4) == 0x0325) {
                     // The count becomes 0x7FFF, 32767 points, in a record that holds two.
                     d[at + 6] = 0xFF;
                     d[at + 7] = 0x7F;
                     break;
                 }
                 at += size_t(words) * 2;
             }
             return d;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TMetafile m;
        // Starts from a good picture, so that a failed load has something to spoil.
        m.LoadFromFile(dir.File("scene.emf"));
        int changes = 0;
        struct TCounter : TObject {
            int* Count;
            void Changed(TObject*) { ++*Count; }
        } counter;
        counter.Count = &changes;
        // Set only after the good load, so any change counted comes from the damaged file.
        m.OnChange = MethodOf<&TCounter::Changed>(&counter);
        std::string file = dir.Write("damaged.emf", c.Make());
        try {
            m.LoadFromFile(file);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), SInvalidMetafile);
        }
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(m.Width(), 200);
        EXPECT_TRUE(m.Enhanced());
        // Size and kind could survive while the records were lost, so the old picture is drawn
        // once more.
        ExpectScene(*Render(m), EmfScene);
    }
}

// Bytes changed at random places: every result either loads and draws, or raises the metafile's own
// error; nothing else escapes, nothing crashes (the sanitizer build checks the reads).
TEST(MetafileDamage, RandomlyChangedFilesLoadAndDrawOrRaise) {
    TempDir dir;
    WriteEmfScene(dir.File("scene.emf"));
    WriteWmfScene(dir.File("placeable.wmf"), true);
    WriteWmfScene(dir.File("bare.wmf"), false);
    // A fixed seed gives the same damage in each run, so a failure can be repeated.
    uint32_t seed = 2024;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (const char* name : {"scene.emf", "placeable.wmf", "bare.wmf"}) {
        const std::vector<uint8_t> good = dir.Read(name);
        int loaded = 0, refused = 0;
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bad = good;
            int changes = 1 + int(next() % 4);
            for (int i = 0; i < changes; ++i) {
                size_t at = next() % bad.size();
                // Takes the top byte, since the low bits of such a generator repeat after a short
                // while.
                bad[at] = uint8_t(next() >> 24);
            }
            // Every tenth round also cuts the file at a random length, which may be 0.
            if (round % 10 == 9) bad.resize(next() % bad.size());
            TMetafile m;
            try {
                m.LoadFromBytes(bad);
            } catch (const EInvalidGraphic& e) {
                EXPECT_STREQ(e.what(), SInvalidMetafile);
                // The metafile is new in each round, so a refused file must leave it empty.
                EXPECT_TRUE(m.Empty());
                ++refused;
                continue;
            }
            ++loaded;
            // A changed header may claim a huge size, so a bitmap of the claimed size is made only
            // up to 250000 pixels. The 50 × 50 drawing after it plays the records of each file
            // that loaded.
            if (m.Width() > 0 && m.Height() > 0 && int64_t(m.Width()) * m.Height() <= 250000) Render(m);
            Render(m, 50, 50);
        }
        // Shows that the damage was neither too mild nor too heavy: both outcomes must occur for
        // each of the three files.
        EXPECT_GT(loaded, 0) << name;
        EXPECT_GT(refused, 0) << name;
    }
}

// Clip rectangles that a mapping carries far beyond the range of int (found by fuzzing): only their
// part over the picture counts, and that part clips as it would.
TEST(MetafileDamage, ClipRectanglesBeyondTheRangeOfIntClipWhereThePictureIs) {
    TempDir dir;
    const struct {
        const char* What;
        bool Exclude;
        COLORREF Expected;
    } cases[] = {{"excluded", true, White}, {"intersected", false, Red}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string name = dir.File(std::string(c.What) + ".emf");
        {
            TEmfFile f(name);
            // One logical unit is 1000 pixels: the clip rectangle reaches 2 × 10^12 pixels out.
            f.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
            f.Add(U_EMRSETWINDOWEXTEX_set(U_SIZEL{1, 1}));
            f.Add(U_EMRSETVIEWPORTEXTEX_set(U_SIZEL{1000, 1000}));
            // The corners themselves still fit in 32 bits; only the mapping by 1000 carries them
            // out of range.
            const U_RECTL far = R(-2000000000, -2000000000, 2000000000, 2000000000);
            // Excluding this area leaves nothing of the picture to draw on, so it stays white.
            // Intersecting with it cuts nothing, so the red shows.
            f.Add(c.Exclude ? U_EMREXCLUDECLIPRECT_set(far) : U_EMRINTERSECTCLIPRECT_set(far));
            f.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN | 0x80000000));
            f.Brush(Red);
            // One unit square is 1000 × 1000 pixels and covers the whole picture of 200 × 100.
            f.Add(U_EMRRECTANGLE_set(R(0, 0, 1, 1)));
            f.Finish();
        }
        TMetafile m;
        m.LoadFromFile(name);
        auto b = Render(m);
        for (QPoint at : {QPoint(0, 0), QPoint(100, 50), QPoint(198, 98)})
            EXPECT_EQ(PixelOf(*b, at.x(), at.y()), c.Expected) << at.x() << ", " << at.y();
    }
}

// ---------------------------------------------------------------------------------------------------
// Pictures of every registered kind.

// An .ico file of one 16 × 16 image, 24 bits, all opaque.
std::vector<uint8_t> IcoFile() {
    std::vector<uint8_t> d;
    auto u16 = [&](uint32_t v) {
        d.push_back(uint8_t(v));
        d.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // 768 bytes of pixels, 64 of mask and the header make 872. A pixel row is 48 bytes and needs
    // no padding, while a mask row is padded from 2 bytes to 4.
    const uint32_t pixels = 16 * 16 * 3, mask = 16 * 4, image = 40 + pixels + mask;
    u16(0), u16(1), u16(1);
    d.push_back(16), d.push_back(16), d.push_back(0), d.push_back(0);
    // The entry ends with the image's byte count and its offset, 22: the 6 bytes of the directory
    // and this one entry of 16.
    u16(1), u16(24), u32(image), u32(22);
    u32(40), u32(16), u32(32), u16(1), u16(24);
    for (int i = 0; i < 6; ++i)
        u32(0);
    d.insert(d.end(), pixels, 0x80);
    d.insert(d.end(), mask, 0);
    return d;
}

TEST(PictureFormats, LoadSaveAndClearOfEveryKind) {
    TempDir dir;
    WriteEmfScene(dir.File("scene.emf"));
    WriteWmfScene(dir.File("scene.wmf"), true);
    TBitmap bmp;
    bmp.SetSize(30, 20);
    bmp.SaveToFile(dir.File("pic.bmp"));
    dir.Write("pic.ico", IcoFile());
    struct TCase {
        std::string File;
        TGraphicClass Class;
        int Width, Height;
    } cases[] = {
        {dir.File("pic.bmp"), TBitmap::StaticClass(), 30, 20},
        {dir.File("pic.ico"), TIcon::StaticClass(), 16, 16},
        {dir.File("scene.emf"), TMetafile::StaticClass(), 200, 100},
        {dir.File("scene.wmf"), TMetafile::StaticClass(), 200, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TPicture p;
        p.LoadFromFile(c.File);
        ASSERT_NE(p.Graphic(), nullptr);
        // Compares the exact class, so a descendant of the expected one would fail.
        EXPECT_EQ(p.Graphic()->ClassType(), c.Class);
        EXPECT_EQ(p.Width(), c.Width);
        EXPECT_EQ(p.Height(), c.Height);
        // The saved file keeps the extension of the one loaded, so it is read back as the same
        // kind.
        std::string ext = c.File.substr(c.File.size() - 3);
        p.SaveToFile(dir.File("saved." + ext));
        TPicture again;
        again.LoadFromFile(dir.File("saved." + ext));
        EXPECT_EQ(again.Width(), c.Width);
        EXPECT_EQ(again.Height(), c.Height);
        p.SetGraphic(nullptr);
        EXPECT_EQ(p.Graphic(), nullptr);
        EXPECT_EQ(p.Width(), 0);
    }
}

TEST(PictureFormats, DamagedMetafileLeavesThePictureItsGraphic) {
    TempDir dir;
    TPicture p;
    // Gives the new picture a bitmap of its own, the graphic that the failed load has to leave in
    // place.
    p.Bitmap()->SetSize(5, 6);
    // The name promises a metafile but the bytes are not one, so the error arises only once a
    // graphic for the new kind is being loaded.
    std::string file = dir.Write("bad.wmf", std::vector<uint8_t>(100, 0x55));
    EXPECT_THROW(p.LoadFromFile(file), EInvalidGraphic);
    ASSERT_TRUE(Is<TBitmap>(p.Graphic()));
    EXPECT_EQ(p.Width(), 5);
}

} // namespace
