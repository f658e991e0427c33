// Drawing functions on a backing image: pixels read back and compared with the classic rules.
#include "platform/windows/gdi_p.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

// A surface context on its own image, as the window manager makes them.
class Surface : public ::testing::Test {
protected:
    // Starts again with a fresh image and context. The old context goes first, because it draws
    // into the image about to be replaced. A pen, raster operation, clip or origin set on it is
    // gone afterwards, so tests call this before they select anything.
    void Make(int w, int h, QRgb fill = 0xFFC0C0C0) {
        if (DC) DestroySurfaceDC(DC);
        Image = QImage(w, h, QImage::Format_RGB32);
        Image.fill(fill);
        DC = CreateSurfaceDC(&Image, nullptr, QPoint(0, 0), Image.rect());
    }
    void SetUp() override { Make(64, 40); }
    // Runs before the fixture's members are destroyed, so the context is released while its image
    // still exists.
    void TearDown() override { DestroySurfaceDC(DC); }
    // Image pixels hold red in the high colour byte and a COLORREF holds it in the lowest, so
    // values are converted before they are compared with RGB(). The point must lie inside the
    // image.
    COLORREF At(int x, int y) const { return RgbToColorRef(Image.pixel(x, y)); }
    // Pixels of a row that differ from `background`.
    std::vector<int> Marked(int y, COLORREF background) const {
        std::vector<int> xs;
        for (int x = 0; x < Image.width(); ++x)
            if (At(x, y) != background) xs.push_back(x);
        return xs;
    }
    // The smallest rectangle around the pixels that differ from the background. It starts as a
    // null rectangle, which adds nothing to a union, and stays null when nothing was drawn.
    QRect InkBounds(COLORREF background) const {
        QRect r;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (At(x, y) != background) r |= QRect(x, y, 1, 1);
        return r;
    }
    // The context keeps the address of this member, so Make assigns a new image to it and the
    // address stays the same.
    QImage Image;
    HDC DC = nullptr;
};

// The colour Make fills with by default, so a pixel equal to it counts as untouched.
constexpr COLORREF Face = RGB(192, 192, 192);

TEST(SystemColors, ClassicSchemeOneEntryPerIndex) {
    struct Case {
        int Index;
        COLORREF Color;
    };
    const Case cases[] = {
        {COLOR_BTNFACE, RGB(0xC0, 0xC0, 0xC0)},
        {COLOR_WINDOW, RGB(0xFF, 0xFF, 0xFF)},
        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, RGB(0, 0, 0x80)},
        {COLOR_HIGHLIGHTTEXT, RGB(0xFF, 0xFF, 0xFF)},
        {COLOR_INFOBK, RGB(0xFF, 0xFF, 0xE1)},
        {COLOR_INFOTEXT, RGB(0, 0, 0)},
        {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
        {COLOR_BTNSHADOW, RGB(0x80, 0x80, 0x80)},
        {COLOR_BTNHIGHLIGHT, RGB(0xFF, 0xFF, 0xFF)},
        {COLOR_3DLIGHT, RGB(0xC0, 0xC0, 0xC0)},
        {COLOR_GRAYTEXT, RGB(0x80, 0x80, 0x80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        EXPECT_EQ(GetSysColor(c.Index), c.Color);
        HBRUSH b = GetSysColorBrush(c.Index);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Color, c.Color);
        EXPECT_TRUE(DeleteObject(b)); // stock: stays usable
        EXPECT_EQ(GetSysColorBrush(c.Index), b);
    }
    // The count is one past the last valid index, which has no brush.
    EXPECT_EQ(GetSysColorBrush(SystemColorCount), nullptr);
}

TEST(SystemMetrics, ClassicValues) {
    const std::pair<int, int> cases[] = {{SM_CXVSCROLL, 16},  {SM_CYHSCROLL, 16},  {SM_CXBORDER, 1},
                                         {SM_CYBORDER, 1},    {SM_CXEDGE, 2},      {SM_CYEDGE, 2},
                                         {SM_CXCURSOR, 32},   {SM_CYCURSOR, 32},   {SM_CXDOUBLECLK, 4},
                                         {SM_CYDOUBLECLK, 4}, {SM_DBCSENABLED, 1}, {SM_CXSMICON, 16}};
    for (auto [index, value] : cases)
        EXPECT_EQ(GetSystemMetrics(index), value) << index;
    // The screen size depends on the machine, so it is only required to be positive, while the
    // resolution is fixed at 96 even without a context.
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
}

// Rectangles include their left and top edges and exclude the right and bottom ones, so {1, 2, 11,
// 12} holds x from 1 to 10. Negative amounts to InflateRect shrink both sides: 1 across and 2 down
// leave {2, 4, 10, 10}.
TEST(Rects, Helpers) {
    RECT r{};
    SetRect(&r, 1, 2, 11, 12);
    EXPECT_TRUE(PtInRect(&r, {1, 2}));
    EXPECT_FALSE(PtInRect(&r, {11, 5})); // right edge outside
    EXPECT_FALSE(PtInRect(&r, {5, 12}));
    InflateRect(&r, -1, -2);
    EXPECT_EQ(r, (RECT{2, 4, 10, 10}));
    OffsetRect(&r, 3, -4);
    EXPECT_EQ(r, (RECT{5, 0, 13, 6}));
    RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, c{};
    EXPECT_TRUE(IntersectRect(&c, &a, &b));
    EXPECT_EQ(c, (RECT{5, 5, 10, 10}));
    RECT far{30, 30, 40, 40};
    // Without an overlap the result is emptied too, so the earlier intersection does not linger in
    // c.
    EXPECT_FALSE(IntersectRect(&c, &a, &far));
    EXPECT_TRUE(IsRectEmpty(&c));
    EXPECT_TRUE(UnionRect(&c, &a, &b));
    EXPECT_EQ(c, (RECT{0, 0, 20, 20}));
    EXPECT_TRUE(EqualRect(&a, &a));
    EXPECT_FALSE(EqualRect(&a, &b));
}

// XOR with the same pen is its own inverse, and the order of the lines does not matter, so pixels
// where lines cross come back as well. This holds only if both passes touch exactly the same
// pixels.
TEST_F(Surface, XorLineTwiceRestoresEveryPixel) {
    // A scene with several colours under the line.
    for (int x = 0; x < Image.width(); ++x)
        for (int y = 0; y < Image.height(); ++y)
            Image.setPixel(x, y, qRgb(x * 4, y * 6, (x * y) & 0xFF));
    // copy() gives the snapshot pixels of its own, so drawing into Image cannot change it.
    const QImage before = Image.copy();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN old = SelectObject(DC, pen);
    SetROP2(DC, R2_XORPEN);
    const POINT lines[][2] = {{{5, 0}, {5, 40}}, {{0, 3}, {63, 37}}, {{60, 2}, {2, 30}}};
    for (const auto& l : lines) {
        MoveToEx(DC, l[0].X, l[0].Y, nullptr);
        LineTo(DC, l[1].X, l[1].Y);
    }
    EXPECT_NE(Image, before);
    // Only the first line passes through (5, 10). The other two cross column 5 near rows 6 and 29,
    // so this pixel is inverted exactly once.
    EXPECT_EQ(RgbToColorRef(Image.pixel(5, 10)), RgbToColorRef(before.pixel(5, 10)) ^ 0xFFFFFF);
    for (const auto& l : lines) {
        MoveToEx(DC, l[0].X, l[0].Y, nullptr);
        LineTo(DC, l[1].X, l[1].Y);
    }
    EXPECT_EQ(Image, before);
    SelectObject(DC, old);
    DeleteObject(pen);
}

// Every pixel of a one-pixel line from a to b, b excluded, stepped as Win32 does.
std::vector<QPoint> Bresenham(QPoint a, QPoint b) {
    // The reference that LineTo is compared with. dy is kept negative, and err tells how far the
    // path has strayed from the ideal line. From (40, 60) to (47, 64), dx is 7, dy is -4 and err
    // starts at 3. Then e2 is 6, which passes both tests, so the next point is (41, 61) and err is
    // 6. Now e2 is 12, which passes only the first test, giving (42, 61). Equal end points give an
    // empty list.
    std::vector<QPoint> out;
    const int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    for (QPoint p = a; p != b;) {
        out.push_back(p);
        // Taken once per step, so that the change the x step makes to err does not affect the
        // decision about y.
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, p.rx() += sx;
        if (e2 <= dx) err += dx, p.ry() += sy;
    }
    return out;
}

TEST_F(Surface, XorLinesMixEachOfTheirPixelsOnceInEveryDirection) {
    // Rows and columns (both ways, taller than a fill piece, partly or wholly off the surface), steep and
    // flat slants with long straight stretches, and short ones drawn point by point.
    Make(140, 260);
    // The image is 260 rows high, so the row is masked to fit a colour byte.
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            Image.setPixel(x, y, qRgb(x, y & 0xFF, (x * y) & 0xFF));
    // The last but one case starts and ends at the same point and so must draw nothing. The cases
    // at x = 150 and from y = 300 to 270 lie wholly outside the 140 × 260 image.
    const struct {
        QPoint A, B;
    } cases[] = {
        {{5, 0}, {5, 250}},    {{7, 250}, {7, 3}},     {{0, 9}, {139, 9}},    {{139, 11}, {0, 11}},
        {{9, -50}, {9, 400}},  {{-30, 13}, {200, 13}}, {{150, 5}, {150, 90}}, {{11, 300}, {11, 270}},
        {{20, 20}, {23, 240}}, {{20, 30}, {130, 33}},  {{130, 40}, {20, 52}}, {{40, 60}, {47, 64}},
        {{60, 70}, {61, 71}},  {{70, 80}, {70, 81}},   {{80, 90}, {80, 90}},  {{100, 255}, {90, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.A.x() << ", " << c.A.y() << ") to (" << c.B.x() << ", " << c.B.y() << ")");
        // Built from the image as it is now, with the points off the surface skipped, so the
        // reference clips just as the context has to.
        QImage expected = Image.copy();
        for (const QPoint p : Bresenham(c.A, c.B))
            if (expected.rect().contains(p)) expected.setPixel(p, expected.pixel(p) ^ 0xFFFFFF);
        const QImage before = Image.copy();
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HPEN old = SelectObject(DC, pen);
        SetROP2(DC, R2_XORPEN);
        MoveToEx(DC, c.A.x(), c.A.y(), nullptr);
        LineTo(DC, c.B.x(), c.B.y());
        EXPECT_EQ(Image, expected);
        // Twice more through one call: the line is drawn and erased again.
        const POINT ends[] = {{c.A.x(), c.A.y()}, {c.B.x(), c.B.y()}, {c.A.x(), c.A.y()}, {c.B.x(), c.B.y()}};
        // Two separate polylines of two points. A single one of four points would also draw the
        // way back from B to A and mix those pixels once more.
        const DWORD counts[] = {2, 2};
        PolyPolyline(DC, ends, counts, 2);
        EXPECT_EQ(Image, expected);
        MoveToEx(DC, c.A.x(), c.A.y(), nullptr);
        LineTo(DC, c.B.x(), c.B.y());
        EXPECT_EQ(Image, before);
        SelectObject(DC, old);
        DeleteObject(pen);
    }
}

// The clip is set while the origin is still (0, 0), so the excluded band covers surface rows 10 to
// 19. The origin then moves by (3, 2): logical column 5 lands on surface column 8, and logical row
// 12 on row 14.
TEST_F(Surface, XorRowsAndColumnsKeepToTheClipAndTheOrigin) {
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            Image.setPixel(x, y, qRgb(x * 4, y * 6, 77));
    QImage expected = Image.copy();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 255));
    HPEN old = SelectObject(DC, pen);
    SetROP2(DC, R2_XORPEN);
    ExcludeClipRect(DC, 0, 10, 64, 20);
    SetViewportOrgEx(DC, 3, 2, nullptr);
    // A column and a row through the excluded band, in logical coordinates shifted by the origin.
    MoveToEx(DC, 5, -10, nullptr);
    LineTo(DC, 5, 100);
    MoveToEx(DC, 60, 12, nullptr);
    LineTo(DC, -5, 12);
    // Only the column leaves a trace, above and below the band. The row falls inside it and must
    // change nothing.
    for (int y = 0; y < Image.height(); ++y)
        if (y < 10 || y >= 20) expected.setPixel(8, y, expected.pixel(8, y) ^ 0xFF00FF);
    EXPECT_EQ(Image, expected);
    SetViewportOrgEx(DC, 0, 0, nullptr);
    SelectObject(DC, old);
    DeleteObject(pen);
}

TEST_F(Surface, LineExcludesItsEndPointAndMovesThePen) {
    MoveToEx(DC, 2, 5, nullptr);
    LineTo(DC, 10, 5);
    EXPECT_EQ(Marked(5, Face), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    // MoveToEx hands back the position it replaces, which shows where LineTo left the pen: on the
    // end point it did not draw.
    POINT p{};
    MoveToEx(DC, 0, 0, &p);
    EXPECT_EQ(p, (POINT{10, 5}));
}

// The silver face is 192 in each channel. Inverting it gives 255 - 192 = 63, masking it with 255
// leaves 192, and merging it with 63 gives 255, because the two share no bits.
TEST_F(Surface, RasterOperationsOfThePen) {
    struct Case {
        int Rop;
        COLORREF Pen;
        COLORREF Expected; // on the silver face
    };
    const Case cases[] = {
        {R2_COPYPEN, RGB(255, 0, 0), RGB(255, 0, 0)},
        {R2_XORPEN, RGB(255, 255, 255), RGB(63, 63, 63)},
        {R2_NOT, RGB(255, 0, 0), RGB(63, 63, 63)},
        {R2_NOTXORPEN, RGB(0, 0, 0), RGB(63, 63, 63)},
        {R2_BLACK, RGB(255, 0, 0), RGB(0, 0, 0)},
        {R2_WHITE, RGB(255, 0, 0), RGB(255, 255, 255)},
        {R2_NOP, RGB(255, 0, 0), Face},
        {R2_MASKPEN, RGB(255, 0, 0), RGB(192, 0, 0)},
        {R2_MERGEPEN, RGB(0, 0, 63), RGB(192, 192, 255)},
        {R2_NOTCOPYPEN, RGB(255, 0, 0), RGB(0, 255, 255)},
    };
    // Each case draws on a row of its own, so it mixes with untouched silver and not with the
    // result of the case before.
    int y = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rop);
        HPEN pen = CreatePen(PS_SOLID, 1, c.Pen);
        HPEN old = SelectObject(DC, pen);
        SetROP2(DC, c.Rop);
        MoveToEx(DC, 0, y, nullptr);
        LineTo(DC, 4, y);
        EXPECT_EQ(At(1, y), c.Expected);
        // Operations that invert or clear the destination must change the colour bytes only, and
        // leave the pixel opaque.
        EXPECT_EQ(qAlpha(Image.pixel(1, y)), 255);
        SelectObject(DC, old);
        DeleteObject(pen);
        ++y;
    }
}

// The right and bottom edges are excluded, so {2, 2, 8, 6} is outlined from (2, 2) to (7, 5). With
// the null pen, {20, 2, 26, 6} is filled only up to (24, 4). No pen is selected at first, so the
// outline has the context's default black.
TEST_F(Surface, RectangleOutlinesWithPenAndFillsWithBrush) {
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH oldBrush = SelectObject(DC, brush);
    Rectangle(DC, 2, 2, 8, 6);
    EXPECT_EQ(At(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(At(7, 5), RGB(0, 0, 0));
    EXPECT_EQ(At(8, 5), Face); // right edge outside
    EXPECT_EQ(At(3, 3), RGB(0, 0, 255));
    // Without a pen the fill is a pixel smaller each way.
    SelectObject(DC, GetStockPen(NULL_PEN));
    Rectangle(DC, 20, 2, 26, 6);
    EXPECT_EQ(At(20, 2), RGB(0, 0, 255));
    EXPECT_EQ(At(24, 4), RGB(0, 0, 255));
    EXPECT_EQ(At(25, 4), Face);
    SelectObject(DC, oldBrush);
    DeleteObject(brush);
}

TEST_F(Surface, FillFrameInvertAndPatBlt) {
    RECT r{1, 1, 5, 5};
    FillRect(DC, &r, GetStockBrush(BLACK_BRUSH));
    EXPECT_EQ(At(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(At(4, 4), RGB(0, 0, 0));
    EXPECT_EQ(At(5, 5), Face);
    // Inverts the black just filled, hence white.
    InvertRect(DC, &r);
    EXPECT_EQ(At(2, 2), RGB(255, 255, 255));
    RECT f{10, 1, 15, 6};
    FrameRect(DC, &f, GetStockBrush(BLACK_BRUSH));
    EXPECT_EQ(At(10, 1), RGB(0, 0, 0));
    EXPECT_EQ(At(14, 5), RGB(0, 0, 0));
    EXPECT_EQ(At(12, 3), Face);
    PatBlt(DC, 20, 1, 3, 3, BLACKNESS);
    EXPECT_EQ(At(21, 2), RGB(0, 0, 0));
    EXPECT_EQ(At(23, 2), Face);
    PatBlt(DC, 20, 1, 3, 3, WHITENESS);
    EXPECT_EQ(At(21, 2), RGB(255, 255, 255));
    PatBlt(DC, 20, 1, 3, 3, DSTINVERT);
    EXPECT_EQ(At(21, 2), RGB(0, 0, 0));
    SelectObject(DC, GetSysColorBrush(COLOR_HIGHLIGHT));
    PatBlt(DC, 30, 1, 2, 2, PATCOPY);
    EXPECT_EQ(At(30, 1), RGB(0, 0, 0x80));
    // Mixes the brush into the destination by XOR. The area already has the brush's colour, so
    // each channel becomes 0.
    PatBlt(DC, 30, 1, 2, 2, PATINVERT);
    EXPECT_EQ(At(30, 1), RGB(0, 0, 0));
}

// The dots invert what lies under them, so silver 192 turns into 63 on every second pixel of the
// top edge. The second call has to hit the same dots to restore the image.
TEST_F(Surface, FocusRectIsDottedAndUndoesItself) {
    const QImage before = Image.copy();
    RECT r{2, 2, 12, 8};
    DrawFocusRect(DC, &r);
    EXPECT_EQ(At(2, 2), RGB(63, 63, 63));
    EXPECT_EQ(At(3, 2), Face);
    EXPECT_EQ(At(4, 2), RGB(63, 63, 63));
    EXPECT_EQ(At(5, 5), Face); // inside untouched
    DrawFocusRect(DC, &r);
    EXPECT_EQ(Image, before);
}

TEST_F(Surface, ClipExcludesAndIntersects) {
    ExcludeClipRect(DC, 0, 0, 10, 40);
    RECT all{0, 0, 64, 40};
    FillRect(DC, &all, GetStockBrush(BLACK_BRUSH));
    EXPECT_EQ(At(9, 5), Face);
    EXPECT_EQ(At(10, 5), RGB(0, 0, 0));
    RECT box{};
    EXPECT_EQ(GetClipBox(DC, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{10, 0, 64, 40}));
    // The saved state includes the clip. The narrower clip that follows can therefore be dropped
    // by RestoreDC, which brings back the one with the left ten columns excluded.
    int saved = SaveDC(DC);
    IntersectClipRect(DC, 20, 0, 30, 10);
    FillRect(DC, &all, GetStockBrush(WHITE_BRUSH));
    EXPECT_EQ(At(19, 5), RGB(0, 0, 0));
    EXPECT_EQ(At(20, 5), RGB(255, 255, 255));
    EXPECT_EQ(At(20, 10), RGB(0, 0, 0));
    RestoreDC(DC, saved);
    GetClipBox(DC, &box);
    EXPECT_EQ(box, (RECT{10, 0, 64, 40}));
    // A null region removes the clip altogether, so the box grows back to the whole surface.
    SelectClipRgn(DC, nullptr);
    GetClipBox(DC, &box);
    EXPECT_EQ(box, (RECT{0, 0, 64, 40}));
    // Everything excluded: nothing is drawn at all.
    const QImage before = Image.copy();
    // The excluded rectangle is larger than the surface, so nothing of the clip remains, and fills
    // and text alike must leave the pixels alone.
    EXPECT_EQ(ExcludeClipRect(DC, -5, -5, 100, 100), NULLREGION);
    FillRect(DC, &all, GetStockBrush(GRAY_BRUSH));
    RECT t{0, 0, 64, 40};
    DrawTextA(DC, "text", -1, &t, DT_SINGLELINE);
    EXPECT_EQ(Image, before);
}

TEST_F(Surface, ViewportOriginShiftsDrawingAndClip) {
    SetViewportOrgEx(DC, 10, 5, nullptr);
    SetPixel(DC, 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(At(10, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(DC, 0, 0), RGB(255, 0, 0));
    RECT box{};
    GetClipBox(DC, &box);
    // The clip box is reported in logical coordinates: 0 - 10 = -10 and 64 - 10 = 54 across, 0 - 5
    // = -5 and 40 - 5 = 35 down.
    EXPECT_EQ(box, (RECT{-10, -5, 54, 35}));
    // The offset adds to the origin and brings it back to (0, 0), so the red pixel is now read at
    // its surface position.
    OffsetViewportOrgEx(DC, -10, -5, nullptr);
    EXPECT_EQ(GetPixel(DC, 10, 5), RGB(255, 0, 0));
    // Column 64 is one past the right edge, and a point outside the surface has no colour to
    // report.
    EXPECT_EQ(GetPixel(DC, 64, 0), CLR_INVALID);
}

TEST_F(Surface, SurfaceWithOriginAndBoundsDrawsOnlyInside) {
    // A child area at (20, 10) of 10 × 10 on the shared image.
    HDC child = CreateSurfaceDC(&Image, nullptr, QPoint(20, 10), QRect(0, 0, 10, 10));
    RECT all{-50, -50, 100, 100};
    FillRect(child, &all, GetStockBrush(BLACK_BRUSH));
    EXPECT_EQ(InkBounds(Face), QRect(20, 10, 10, 10));
    DestroySurfaceDC(child);
}

TEST_F(Surface, DeletingASelectedObjectWaitsForItsDeselection) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(DC, brush);
    // Reports success although the brush is still selected. The handle must not be used again once
    // another brush has replaced it in the context.
    EXPECT_TRUE(DeleteObject(brush));
    RECT r{0, 0, 2, 2};
    PatBlt(DC, 0, 0, 2, 2, PATCOPY); // still usable while selected
    EXPECT_EQ(At(1, 1), RGB(1, 2, 3));
    SelectObject(DC, GetStockBrush(WHITE_BRUSH)); // frees it (sanitizer build checks the rest)
    FillRect(DC, &r, GetStockBrush(WHITE_BRUSH));
    EXPECT_EQ(At(1, 1), RGB(255, 255, 255));
}

// ---------------------------------------------------------------------------------------------------
// Edges and frame controls.

struct EdgePixel {
    // The position is on the image, and the index names the system colour expected there.
    int X, Y;
    int ColorIndex;
};

TEST_F(Surface, RaisedEdgeWithMiddleHasTheClassicColours) {
    // The fill is a colour that the classic scheme does not use, so a pixel the edge failed to
    // paint cannot pass for a painted one.
    Make(16, 16, 0xFF123456);
    RECT r{0, 0, 16, 16};
    DrawEdge(DC, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    // The dark lines win the two shared corners: (15, 0) and (0, 15) take the dark shadow, and
    // only (0, 0) is light. The inner ring follows the same rule one pixel further in, at (14, 1)
    // and (1, 14).
    const EdgePixel expected[] = {
        {0, 0, COLOR_3DLIGHT},      {7, 0, COLOR_3DLIGHT},      {0, 7, COLOR_3DLIGHT},
        {15, 0, COLOR_3DDKSHADOW},  {15, 7, COLOR_3DDKSHADOW},  {7, 15, COLOR_3DDKSHADOW},
        {0, 15, COLOR_3DDKSHADOW},  {15, 15, COLOR_3DDKSHADOW}, {1, 1, COLOR_BTNHIGHLIGHT},
        {7, 1, COLOR_BTNHIGHLIGHT}, {1, 7, COLOR_BTNHIGHLIGHT}, {14, 1, COLOR_BTNSHADOW},
        {14, 7, COLOR_BTNSHADOW},   {7, 14, COLOR_BTNSHADOW},   {1, 14, COLOR_BTNSHADOW},
        {2, 2, COLOR_BTNFACE},      {13, 13, COLOR_BTNFACE},    {7, 7, COLOR_BTNFACE},
    };
    for (const auto& e : expected)
        EXPECT_EQ(At(e.X, e.Y), GetSysColor(e.ColorIndex)) << e.X << "," << e.Y;
    EXPECT_EQ(r, (RECT{0, 0, 16, 16})); // no BF_ADJUST
}

TEST_F(Surface, EdgeKindsAndFlags) {
    struct Case {
        UINT Edge, Flags;
        int Outer[2], Inner[2]; // top-left, bottom-right colours
    };
    const Case cases[] = {
        {EDGE_SUNKEN, BF_RECT, {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT}, {COLOR_3DDKSHADOW, COLOR_3DLIGHT}},
        {EDGE_ETCHED, BF_RECT, {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT}, {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW}},
        {EDGE_BUMP, BF_RECT, {COLOR_3DLIGHT, COLOR_3DDKSHADOW}, {COLOR_3DDKSHADOW, COLOR_3DLIGHT}},
        {EDGE_RAISED, BF_RECT | BF_FLAT, {COLOR_BTNSHADOW, COLOR_BTNSHADOW}, {COLOR_BTNFACE, COLOR_BTNFACE}},
    };
    for (const auto& c : cases) {
        // Puts the edge and its flags into one number, as two cases may share either of them.
        SCOPED_TRACE(c.Edge * 100000 + c.Flags);
        Make(10, 10, 0xFF123456);
        RECT r{0, 0, 10, 10};
        // BF_ADJUST shrinks the rectangle by the edge drawn, two pixels on each side, so {0, 0,
        // 10, 10} becomes {2, 2, 8, 8}. The pixels are read along row 4, away from the corners,
        // where the left columns show the top-left colours and the right columns the bottom-right
        // ones.
        DrawEdge(DC, &r, c.Edge, c.Flags | BF_ADJUST);
        EXPECT_EQ(At(0, 4), GetSysColor(c.Outer[0]));
        EXPECT_EQ(At(9, 4), GetSysColor(c.Outer[1]));
        EXPECT_EQ(At(1, 4), GetSysColor(c.Inner[0]));
        EXPECT_EQ(At(8, 4), GetSysColor(c.Inner[1]));
        EXPECT_EQ(At(4, 4), RgbToColorRef(0x123456)); // no BF_MIDDLE
        EXPECT_EQ(r, (RECT{2, 2, 8, 8}));
    }
    Make(10, 10, 0xFF123456);
    RECT r{0, 0, 10, 10};
    DrawEdge(DC, &r, EDGE_RAISED, BF_LEFT | BF_TOP); // only the sides asked for
    EXPECT_EQ(At(0, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(At(9, 5), RgbToColorRef(0x123456));
    EXPECT_EQ(At(5, 9), RgbToColorRef(0x123456));
}

// The black pixels of the frame control's arrow.
std::set<std::pair<int, int>> ArrowPixels(const QImage& img) {
    // The outer two pixels on each side are skipped, because a raised edge has its dark shadow
    // there, which is black as well and would be taken for part of the arrow.
    std::set<std::pair<int, int>> px;
    for (int y = 2; y < img.height() - 2; ++y)
        for (int x = 2; x < img.width() - 2; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == 0) px.insert({x, y});
    return px;
}

TEST_F(Surface, ComboButtonRaisedAndPressedFlat) {
    Make(16, 16, 0xFF123456);
    RECT r{0, 0, 16, 16};
    DrawFrameControl(DC, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    EXPECT_EQ(At(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(At(15, 15), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(14, 14), GetSysColor(COLOR_BTNSHADOW));
    auto arrow = ArrowPixels(Image);
    ASSERT_EQ(arrow.size(), 7u + 5 + 3 + 1); // a downward triangle, 7 pixels wide, 4 rows
    // 99 lies beyond the 16-pixel image, so the first arrow pixel replaces it.
    int minX = 99, minY = 99;
    for (auto [x, y] : arrow)
        minX = std::min(minX, x), minY = std::min(minY, y);
    for (int x = minX; x < minX + 7; ++x)
        EXPECT_TRUE(arrow.count({x, minY})); // widest row on top
    // The rows narrow by one pixel at each end, from 7 to 5, 3 and 1, so the tip is three columns
    // in and three rows down.
    EXPECT_TRUE(arrow.count({minX + 3, minY + 3}));

    Make(16, 16, 0xFF123456);
    DrawFrameControl(DC, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_PUSHED | DFCS_FLAT);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(At(i, 0), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(At(15, i), GetSysColor(COLOR_BTNSHADOW));
    }
    EXPECT_EQ(At(1, 1), GetSysColor(COLOR_BTNFACE));
    // Pressing the button moves the whole arrow one pixel right and down without changing its
    // shape.
    std::set<std::pair<int, int>> moved;
    for (auto [x, y] : arrow)
        moved.insert({x + 1, y + 1});
    EXPECT_EQ(ArrowPixels(Image), moved);
}

TEST_F(Surface, ScrollArrowsPointTheirWay) {
    struct Case {
        UINT State;
        int DX, DY; // from the arrow's one-pixel tip towards its wide end
    };
    const Case cases[] = {
        {DFCS_SCROLLUP, 0, 1}, {DFCS_SCROLLDOWN, 0, -1}, {DFCS_SCROLLLEFT, 1, 0}, {DFCS_SCROLLRIGHT, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.State);
        Make(16, 16);
        RECT r{0, 0, 16, 16};
        DrawFrameControl(DC, &r, DFC_SCROLL, c.State);
        auto px = ArrowPixels(Image);
        // Also a precondition for the average below, which divides by 16.
        ASSERT_EQ(px.size(), 16u);
        int sx = 0, sy = 0;
        for (auto [x, y] : px)
            sx += x, sy += y;
        // If an upward arrow has rows of 1, 3, 5 and 7 pixels, its mean row is (0 + 3 + 10 + 21) /
        // 16 = 2.125, while the middle of its box is 1.5. The difference points down, towards the
        // wide end.
        double cx = double(sx) / 16, cy = double(sy) / 16;
        // The centroid of a triangle lies towards its wide end from the bounding box centre.
        QRect box;
        for (auto [x, y] : px)
            box |= QRect(x, y, 1, 1);
        double bx = box.left() + (box.width() - 1) / 2.0, by = box.top() + (box.height() - 1) / 2.0;
        // The dot product is positive only if the offset points along the expected direction. An
        // arrow turned the opposite way gives a negative value.
        EXPECT_GT((cx - bx) * c.DX + (cy - by) * c.DY, 0.0);
    }
}

TEST_F(Surface, CheckBoxShowsItsMark) {
    Make(13, 13, 0xFF123456);
    RECT r{0, 0, 13, 13};
    DrawFrameControl(DC, &r, DFC_BUTTON, DFCS_BUTTONCHECK);
    EXPECT_EQ(At(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(At(6, 6), GetSysColor(COLOR_WINDOW));
    // Drawn over the unchecked box. The mark passes through (6, 7), just below the centre tested
    // before.
    DrawFrameControl(DC, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(At(6, 7), GetSysColor(COLOR_WINDOWTEXT));
}

// ---------------------------------------------------------------------------------------------------
// Block transfers.

TEST_F(Surface, MonochromeSourceTakesTextAndBackgroundColours) {
    const uint8_t bits[] = {0xA0, 0x00, 0x50, 0x00}; // 4 × 2: 1010 / 0101, rows padded to 16 bits
    HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
    HDC mem = CreateCompatibleDC(DC);
    HBITMAP old = SelectObject(mem, mono);
    SetTextColor(DC, RGB(255, 0, 0));
    SetBkColor(DC, RGB(0, 0, 255));
    // The colours come from the destination context, where they were set, and not from the memory
    // context that holds the bitmap.
    BitBlt(DC, 10, 10, 4, 2, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(At(10, 10), RGB(0, 0, 255)); // 1 = background colour
    EXPECT_EQ(At(11, 10), RGB(255, 0, 0)); // 0 = text colour
    EXPECT_EQ(At(10, 11), RGB(255, 0, 0));
    EXPECT_EQ(At(11, 11), RGB(0, 0, 255));
    EXPECT_EQ(At(14, 10), Face);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(mono);
}

TEST_F(Surface, BlitRasterOperations) {
    // Made compatible with the surface and not with mem, which starts with a monochrome bitmap and
    // would yield one that cannot hold the colour.
    HBITMAP colour = CreateCompatibleBitmap(DC, 1, 1);
    HDC mem = CreateCompatibleDC(DC);
    SelectObject(mem, colour);
    SetPixel(mem, 0, 0, RGB(0xF0, 0x0F, 0x33));
    // The destination is 0xC0 in each channel. For green, the source 0x0F gives 0x00 by AND and
    // 0xCF by OR and XOR alike, while for red 0xF0 gives 0xC0, 0xF0 and 0x30.
    const std::pair<DWORD, COLORREF> cases[] = {
        {SRCCOPY, RGB(0xF0, 0x0F, 0x33)},    {SRCAND, RGB(0xC0, 0x00, 0x00)},
        {SRCPAINT, RGB(0xF0, 0xCF, 0xF3)},   {SRCINVERT, RGB(0x30, 0xCF, 0xF3)},
        {NOTSRCCOPY, RGB(0x0F, 0xF0, 0xCC)}, {BLACKNESS, RGB(0, 0, 0)},
    };
    int x = 0;
    for (auto [rop, expected] : cases) {
        // Each operation gets a column of its own, so it combines with the silver face and not
        // with an earlier result.
        BitBlt(DC, x, 0, 1, 1, mem, 0, 0, rop);
        EXPECT_EQ(At(x, 0), expected) << std::hex << rop;
        ++x;
    }
    // Stretching repeats pixels without smoothing.
    StretchBlt(DC, 0, 5, 4, 4, mem, 0, 0, 1, 1, SRCCOPY);
    EXPECT_EQ(At(3, 8), RGB(0xF0, 0x0F, 0x33));
    // The bitmap is still selected, so the context goes first and lets go of it before it is
    // deleted.
    DeleteDC(mem);
    DeleteObject(colour);
}

TEST(MemoryDC, StartsMonochromeAndBitmapsSelectOnce) {
    HDC a = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(a, BITSPIXEL), 1);
    HBITMAP compatible = CreateCompatibleBitmap(a, 8, 8);
    BITMAP info;
    GetBitmapInfo(compatible, &info);
    EXPECT_EQ(info.bmBitsPixel, 1); // compatible with the 1 × 1 monochrome bitmap a fresh context holds
    HBITMAP bmp = CreateBitmap(8, 8, 1, 24, nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    // The result is the bitmap selected before, here the one a fresh context starts with, so a
    // null result means that the selection failed.
    EXPECT_NE(SelectObject(a, bmp), nullptr);
    EXPECT_EQ(SelectObject(b, bmp), nullptr); // already selected into a
    DeleteObject(bmp);                        // deferred until a lets go
    DeleteDC(a);
    DeleteDC(b);
    DeleteObject(compatible);
}

} // namespace
