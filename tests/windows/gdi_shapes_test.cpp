// Poly-polygons with their fill modes, round rectangles, arcs, chords and pies: pixels read back.
#include "platform/windows/gdi_p.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace tavrin;

namespace {

constexpr COLORREF Back = RGB(192, 192, 192), Ink = RGB(0, 0, 255), Line = RGB(255, 0, 0);

class Shapes : public ::testing::Test {
protected:
    void SetUp() override {
        Image = QImage(60, 60, QImage::Format_RGB32);
        Image.fill(ColorRefToRgb(Back));
        DC = CreateSurfaceDC(&Image, nullptr, QPoint(0, 0), Image.rect());
        Brush = CreateSolidBrush(Ink);
        Pen = CreatePen(PS_SOLID, 1, Line);
        SelectObject(DC, Brush);
        SelectObject(DC, Pen);
    }
    void TearDown() override {
        DestroySurfaceDC(DC);
        DeleteObject(Brush);
        DeleteObject(Pen);
    }
    COLORREF At(int x, int y) {
        FlushSurface(&Image);
        return RgbToColorRef(Image.pixel(x, y));
    }
    QRect InkBounds() {
        FlushSurface(&Image);
        QRect r;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (RgbToColorRef(Image.pixel(x, y)) != Back) r |= QRect(x, y, 1, 1);
        return r;
    }
    QImage Image;
    HDC DC = nullptr;
    HBRUSH Brush = nullptr;
    HPEN Pen = nullptr;
};

// An outer square and an inner one running the same way round: even-odd leaves the inner one out,
// non-zero winding fills it.
TEST_F(Shapes, PolyPolygonFillsByItsFillMode) {
    const POINT points[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {20, 20}, {40, 20}, {40, 40}, {20, 40}};
    const int counts[] = {4, 4};
    EXPECT_EQ(GetPolyFillMode(DC), ALTERNATE);
    ASSERT_TRUE(PolyPolygon(DC, points, counts, 2));
    EXPECT_EQ(At(15, 15), Ink) << "between the outlines";
    EXPECT_EQ(At(30, 30), Back) << "the hole";
    EXPECT_EQ(At(10, 30), Line) << "outer outline";
    EXPECT_EQ(At(20, 30), Line) << "inner outline";

    int saved = SaveDC(DC);
    EXPECT_EQ(SetPolyFillMode(DC, WINDING), ALTERNATE);
    ASSERT_TRUE(PolyPolygon(DC, points, counts, 2));
    EXPECT_EQ(At(30, 30), Ink) << "winding fills the inner square";
    RestoreDC(DC, saved);
    EXPECT_EQ(GetPolyFillMode(DC), ALTERNATE) << "the fill mode is part of the saved state";
    EXPECT_EQ(SetPolyFillMode(DC, 7), 0) << "an unknown mode is refused";
    EXPECT_FALSE(PolyPolygon(DC, points, counts, 0));
}

TEST_F(Shapes, RoundRectRoundsItsCornersInsideTheBox) {
    ASSERT_TRUE(RoundRect(DC, 10, 10, 50, 40, 16, 16));
    EXPECT_EQ(InkBounds(), QRect(QPoint(10, 10), QPoint(49, 39))) << "right and bottom edges outside";
    EXPECT_EQ(At(30, 25), Ink);
    EXPECT_EQ(At(10, 10), Back) << "the corner is cut";
    EXPECT_EQ(At(30, 10), Line) << "a straight edge";
}

// Counter-clockwise from the first ray to the second, as the classic functions draw.
TEST_F(Shapes, PieChordAndArcRunCounterClockwise) {
    // Right ray to top ray: the upper right quarter.
    ASSERT_TRUE(Pie(DC, 0, 0, 40, 40, 40, 20, 20, 0));
    EXPECT_EQ(At(28, 12), Ink) << "upper right";
    EXPECT_EQ(At(12, 28), Back) << "lower left";
    EXPECT_EQ(At(12, 12), Back) << "upper left";

    FlushSurface(&Image);
    Image.fill(ColorRefToRgb(Back));
    // Right ray to left ray: the upper half closed by its chord.
    ASSERT_TRUE(Chord(DC, 0, 0, 40, 40, 40, 20, 0, 20));
    EXPECT_EQ(At(20, 8), Ink);
    EXPECT_EQ(At(20, 30), Back);

    FlushSurface(&Image);
    Image.fill(ColorRefToRgb(Back));
    // The same rays the other way round: the lower half, and only its curve.
    ASSERT_TRUE(Arc(DC, 0, 0, 40, 40, 0, 20, 40, 20));
    EXPECT_EQ(At(20, 20), Back) << "an arc is not filled";
    QRect ink = InkBounds();
    EXPECT_GE(ink.top(), 18) << "only the lower half";
    EXPECT_GE(ink.bottom(), 37);
}

TEST_F(Shapes, ThinXorOutlinesUndoThemselves) {
    QImage before = Image.copy();
    SelectObject(DC, GetStockBrush(NULL_BRUSH));
    SetROP2(DC, R2_XORPEN);
    RoundRect(DC, 5, 5, 45, 35, 12, 12);
    Pie(DC, 5, 5, 45, 45, 45, 25, 25, 5);
    EXPECT_NE(InkBounds(), QRect());
    RoundRect(DC, 5, 5, 45, 35, 12, 12);
    Pie(DC, 5, 5, 45, 45, 45, 25, 25, 5);
    FlushSurface(&Image);
    EXPECT_EQ(Image, before);
}

} // namespace
