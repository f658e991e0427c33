// One-pixel lines, polylines, polygons and frames reaching far outside the target: what is seen is
// exactly what a target holding the whole shape shows (pixels, dash phase), and the cost is bounded by
// the target, however far the ends lie.
#include "platform/windows/gdi_p.h"
#include "tests/common/memory.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

constexpr QRgb Back = 0xFFC0C0C0;
constexpr COLORREF Ink = RGB(0, 0, 255), Gap = RGB(255, 255, 0);

// A surface context on an image of w × h whose top-left pixel shows logical (x, y).
struct TTarget {
    TTarget(int w, int h, QPoint logical) : Image(w, h, QImage::Format_RGB32) {
        Image.fill(Back);
        DC = CreateSurfaceDC(&Image, nullptr, QPoint(0, 0), Image.rect());
        SetViewportOrgEx(DC, -logical.x(), -logical.y(), nullptr);
        SetBkMode(DC, OPAQUE);
        SetBkColor(DC, Gap);
        SelectObject(DC, GetStockObject(NULL_BRUSH));
    }
    ~TTarget() {
        DestroySurfaceDC(DC);
        if (Pen) DeleteObject(Pen);
    }
    void Use(int style) {
        HPEN pen = CreatePen(style, 1, Ink);
        SelectObject(DC, pen);
        if (Pen) DeleteObject(Pen);
        Pen = pen;
    }
    const QImage& Pixels() {
        FlushSurface(&Image);
        return Image;
    }
    QImage Image;
    HDC DC = nullptr;
    HPEN Pen = nullptr;
};

using TShape = std::function<void(HDC)>;

// The shape drawn on a small target showing logical `window` and on one large enough for all of
// `extent` (logical), compared on the small one's pixels.
void ExpectSameAsWhole(const TShape& draw, QRect extent, QRect window, int style, const std::string& what) {
    extent = extent.adjusted(-2, -2, 2, 2);
    TTarget whole(extent.width(), extent.height(), extent.topLeft());
    TTarget part(window.width(), window.height(), window.topLeft());
    whole.Use(style);
    part.Use(style);
    draw(whole.DC);
    draw(part.DC);
    QImage expected(window.size(), QImage::Format_RGB32);
    expected.fill(Back);
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x) {
            const QPoint at = window.topLeft() + QPoint(x, y) - extent.topLeft();
            if (whole.Pixels().valid(at)) expected.setPixel(x, y, whole.Pixels().pixel(at));
        }
    int differing = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            differing += part.Pixels().pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0) << what << " style " << style;
}

// Deterministic numbers in [low, high].
struct TNumbers {
    uint32_t State = 12345;
    int Next(int low, int high) {
        State = State * 1103515245u + 12345u;
        return low + int((State >> 8) % uint32_t(high - low + 1));
    }
};

const int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
const QRect kWindow(0, 0, 40, 30);

QRect Extent(const std::vector<POINT>& points) {
    QRect r;
    for (const POINT& p : points)
        r |= QRect(p.X, p.Y, 1, 1);
    return r;
}

TEST(FarLines, LinesCutByTheTargetDrawTheWholeLinesPixels) {
    TNumbers n;
    // Every direction, steep and shallow, equal runs (ties of the error term), and ends on every side.
    std::vector<std::pair<POINT, POINT>> lines = {
        {{-50, -50}, {90, 90}},   {{90, 80}, {-50, -60}},  {{-300, 5}, {300, 6}},  {{7, -300}, {8, 300}},
        {{-100, 40}, {140, -10}}, {{20, -200}, {21, 200}}, {{-60, 15}, {100, 15}}, {{12, 200}, {12, -200}},
        {{-81, -27}, {81, 27}},   {{-27, -81}, {27, 81}},
    };
    for (int i = 0; i < 150; ++i)
        lines.push_back({{n.Next(-400, 440), n.Next(-400, 430)}, {n.Next(-400, 440), n.Next(-400, 430)}});
    for (const auto& [a, b] : lines)
        for (int style : kStyles)
            ExpectSameAsWhole(
                [a, b](HDC dc) {
                    MoveToEx(dc, a.X, a.Y, nullptr);
                    LineTo(dc, b.X, b.Y);
                },
                Extent({a, b}), kWindow, style,
                "line (" + std::to_string(a.X) + ", " + std::to_string(a.Y) + ") to (" + std::to_string(b.X) +
                    ", " + std::to_string(b.Y) + ")");
}

// Dashes run on along a path through its parts that cannot be seen.
TEST(FarLines, PolylinesPolygonsAndFramesKeepTheirDashesAcrossUnseenParts) {
    {
        // Dots of three on, three off, running round the corner at (4, 5): the fifth and sixth pixels
        // are off, then on again for three.
        TTarget t(10, 10, QPoint(0, 0));
        t.Use(PS_DOT);
        const POINT corner[] = {{0, 5}, {4, 5}, {4, 10}};
        Polyline(t.DC, corner, 3);
        const COLORREF expected[] = {Ink, Ink, Ink, Gap, Gap, Gap, Ink, Ink, Ink};
        const QPoint at[] = {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {4, 6}, {4, 7}, {4, 8}, {4, 9}};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(RgbToColorRef(t.Pixels().pixel(at[i])), expected[i]) << i;
    }
    TNumbers n;
    for (int i = 0; i < 40; ++i) {
        std::vector<POINT> points;
        for (int k = 0; k < 6; ++k)
            points.push_back({n.Next(-300, 340), n.Next(-300, 330)});
        const QRect extent = Extent(points);
        const std::string what = "path " + std::to_string(i);
        for (int style : kStyles) {
            ExpectSameAsWhole([&](HDC dc) { Polyline(dc, points.data(), int(points.size())); }, extent,
                              kWindow, style, "polyline of " + what);
            ExpectSameAsWhole([&](HDC dc) { Polygon(dc, points.data(), int(points.size())); }, extent,
                              kWindow, style, "polygon of " + what);
        }
    }
    // Frames around, across and beside the target, one pixel wide or high among them.
    std::vector<QRect> frames = {{-50, -50, 150, 120}, {-50, 10, 150, 10},  {5, -100, 10, 300},
                                 {-100, 12, 300, 1},   {17, -100, 1, 300},  {20, 20, 1, 1},
                                 {-3, -3, 1, 1},       {-100, -100, 1, 300}};
    for (int i = 0; i < 30; ++i)
        frames.push_back(
            QRect(QPoint(n.Next(-200, 60), n.Next(-200, 50)), QPoint(n.Next(-20, 240), n.Next(-20, 230))));
    for (const QRect& r : frames)
        for (int style : kStyles)
            ExpectSameAsWhole(
                [&](HDC dc) { Rectangle(dc, r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); },
                r, kWindow, style,
                "frame " + std::to_string(r.x()) + ", " + std::to_string(r.y()) + " " +
                    std::to_string(r.width()) + " x " + std::to_string(r.height()));
}

// Lines between ends anywhere in the range of int: the pixels seen are those of a short line of the
// same slope through the same point (whose steps and dash phase match there), and drawing one holds no
// more memory than the target needs.
TEST(FarLines, EndsAtTheLimitsOfIntCostWhatTheTargetShows) {
    {
        // Stepping the whole paths would keep 9 × 10^7 points here (near 1 GB): checked first, so that
        // such a fault shows as a failure rather than as the far lines below taking all memory.
        TPeakGrowth growth;
        TTarget t(40, 30, QPoint(0, 0));
        t.Use(PS_DASH);
        MoveToEx(t.DC, -5000000, -5000000, nullptr);
        LineTo(t.DC, 5000000, 5000000);
        Polyline(t.DC, std::vector<POINT>{{-5000000, 3}, {5000000, 4}, {-5000000, 5}}.data(), 3);
        Rectangle(t.DC, -5000000, -5000000, 5000000, 5000000);
        RECT focus{-5000000, -5000000, 5000000, 5000000};
        DrawFocusRect(t.DC, &focus);
        ASSERT_LT(growth.Bytes(), 64 << 20);
    }
    struct TCase {
        POINT A, B;           // the far line
        POINT ShortA, ShortB; // the same slope and phase, short
        QPoint Window;        // the logical top-left of the target
    };
    // 2 × 10^9 and 2000 steps leave the same remainder in every dash pattern's period (24, 6).
    const TCase cases[] = {
        {{-2000000000, -2000000000}, {2000000000, 2000000000}, {-2000, -2000}, {2000, 2000}, {-20, -15}},
        {{-2000000000, -1000000000}, {2000000000, 1000000000}, {-2000, -1000}, {2000, 1000}, {-20, -15}},
        {{2000000000, -1000000000}, {-2000000000, 1000000000}, {2000, -1000}, {-2000, 1000}, {-20, -15}},
        {{-1000000000, 2000000000}, {1000000000, -2000000000}, {-1000, 2000}, {1000, -2000}, {-20, -15}},
        {{-2000000000, 0}, {2000000000, 0}, {-2000, 0}, {2000, 0}, {-20, -15}},
    };
    for (const TCase& c : cases)
        for (int style : kStyles) {
            TTarget far(40, 30, c.Window), near(40, 30, c.Window);
            far.Use(style);
            near.Use(style);
            MoveToEx(far.DC, c.A.X, c.A.Y, nullptr);
            LineTo(far.DC, c.B.X, c.B.Y);
            MoveToEx(near.DC, c.ShortA.X, c.ShortA.Y, nullptr);
            LineTo(near.DC, c.ShortB.X, c.ShortB.Y);
            EXPECT_EQ(far.Pixels(), near.Pixels()) << c.A.X << ", " << c.A.Y << " style " << style;
            EXPECT_NE(far.Pixels().pixel(20, 15), Back);
        }
    // A target at the far end of the coordinates: the last pixels before the end point.
    TTarget edge(40, 30, QPoint(INT_MAX - 39, INT_MAX - 29));
    edge.Use(PS_SOLID);
    MoveToEx(edge.DC, INT_MIN, INT_MIN, nullptr);
    LineTo(edge.DC, INT_MAX, INT_MAX);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(RgbToColorRef(edge.Pixels().pixel(10 + i, i)), Ink) << i;
    EXPECT_EQ(edge.Pixels().pixel(39, 29), Back) << "the end point is not drawn";
}

} // namespace
