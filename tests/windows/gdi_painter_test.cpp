// A context keeps its painter between drawing calls: what one call changes must not reach the next,
// changes of clip and origin must reach it, and the pixels must be there for whoever reads them.
#include "platform/windows/gdi_p.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

constexpr COLORREF Face = RGB(192, 192, 192);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr COLORREF Green = RGB(0, 255, 0);

class LivePainter : public ::testing::Test {
protected:
    void SetUp() override {
        Image = QImage(64, 40, QImage::Format_RGB32);
        Image.fill(0xFFC0C0C0);
        DC = CreateSurfaceDC(&Image, nullptr, QPoint(0, 0), Image.rect());
    }
    void TearDown() override {
        DestroySurfaceDC(DC);
        for (HBRUSH b : Brushes)
            DeleteObject(b);
    }
    COLORREF At(int x, int y) const { return RgbToColorRef(Image.pixel(x, y)); }
    HBRUSH Brush(COLORREF c) {
        Brushes.push_back(CreateSolidBrush(c));
        return Brushes.back();
    }
    void Fill(HDC dc, RECT r, COLORREF c) { FillRect(dc, &r, Brush(c)); }
    // Pixels of the whole image that are not `c`.
    int CountOther(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                n += At(x, y) != c;
        return n;
    }

    QImage Image;
    HDC DC = nullptr;
    std::vector<HBRUSH> Brushes;
};

TEST_F(LivePainter, WhatOneCallSetsUpIsGoneForTheNext) {
    struct Case {
        std::string Name;
        std::function<void(HDC)> First;
    };
    const Case cases[] = {
        {"DrawText clips to its rectangle",
         [](HDC dc) {
             RECT r{2, 2, 12, 12};
             DrawTextA(dc, "Wide text", -1, &r, DT_SINGLELINE);
         }},
        {"ExtTextOut clips to its rectangle",
         [](HDC dc) {
             RECT r{2, 2, 12, 12};
             ExtTextOutA(dc, 2, 2, ETO_CLIPPED | ETO_OPAQUE, &r, "Wide text", -1, nullptr);
         }},
        {"an XOR line",
         [](HDC dc) {
             SetROP2(dc, R2_XORPEN);
             MoveToEx(dc, 0, 20, nullptr);
             LineTo(dc, 64, 20);
             SetROP2(dc, R2_COPYPEN);
         }},
        {"an inverting block", [](HDC dc) { PatBlt(dc, 0, 0, 10, 10, DSTINVERT); }},
        {"a hatch with its own origin",
         [](HDC dc) {
             HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
             SetBrushOrgEx(dc, 3, 5, nullptr);
             RECT r{0, 0, 20, 20};
             FillRect(dc, &r, hatch);
             SetBrushOrgEx(dc, 0, 0, nullptr);
             DeleteObject(hatch);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Image.fill(0xFFC0C0C0);
        c.First(DC);
        // A block drawn through the context's default source-over mode, then a fill of everything.
        QImage white(64, 40, QImage::Format_ARGB32);
        white.fill(0xFFFFFFFF);
        DrawImageOnDC(DC, QRect(0, 0, 64, 40), white);
        EXPECT_EQ(CountOther(RGB(255, 255, 255)), 0);
        Fill(DC, {0, 0, 64, 40}, Blue);
        EXPECT_EQ(CountOther(Blue), 0);
    }
}

TEST_F(LivePainter, ClipAndOriginChangedBetweenCallsApplyToTheNextCall) {
    Fill(DC, {0, 0, 64, 40}, Red);
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, 20, 0, 30, 10);
    Fill(DC, {0, 0, 64, 40}, Blue);
    EXPECT_EQ(At(19, 5), Red);
    EXPECT_EQ(At(20, 5), Blue);
    EXPECT_EQ(At(29, 9), Blue);
    EXPECT_EQ(At(30, 5), Red);
    // The clip stays where it is on the image; the drawing moves with the origin.
    SetViewportOrgEx(DC, 5, 5, nullptr);
    Fill(DC, {15, 0, 17, 2}, Green); // (20, 5) to (22, 7) on the image
    EXPECT_EQ(At(20, 5), Green);
    EXPECT_EQ(At(21, 6), Green);
    EXPECT_EQ(At(22, 5), Blue);
    Fill(DC, {0, 0, 64, 40}, Face); // only where the moved rectangle meets the clip
    EXPECT_EQ(At(24, 4), Blue);
    EXPECT_EQ(At(25, 5), Face);
    EXPECT_EQ(At(30, 5), Red);
    RestoreDC(DC, saved); // origin and clip back as they were
    Fill(DC, {0, 0, 2, 2}, Green);
    EXPECT_EQ(At(0, 0), Green);
    EXPECT_EQ(At(35, 20), Red);
    ExcludeClipRect(DC, 0, 0, 32, 40);
    Fill(DC, {0, 0, 64, 40}, Blue);
    EXPECT_EQ(At(31, 20), Red);
    EXPECT_EQ(At(32, 20), Blue);
    SelectClipRgn(DC, nullptr);
    Fill(DC, {0, 0, 64, 40}, Green);
    EXPECT_EQ(CountOther(Green), 0);
}

TEST_F(LivePainter, TwoContextsOnOneImageTakeTurns) {
    // A second context for an area at (20, 10) of 10 × 10, as a child window's on a shared image.
    HDC child = CreateSurfaceDC(&Image, nullptr, QPoint(20, 10), QRect(0, 0, 10, 10));
    IntersectClipRect(DC, 0, 0, 32, 40);
    Fill(DC, {0, 0, 64, 40}, Red);
    Fill(child, {-50, -50, 100, 100}, Blue);
    Fill(DC, {25, 0, 64, 40}, Green);
    Fill(child, {0, 0, 2, 2}, Face);
    EXPECT_EQ(At(10, 15), Red);
    EXPECT_EQ(At(20, 15), Blue);
    EXPECT_EQ(At(24, 19), Blue);
    EXPECT_EQ(At(25, 15), Green); // drawn over the child's area: the first context's clip, not the child's
    EXPECT_EQ(At(31, 15), Green);
    EXPECT_EQ(At(32, 15), Face); // the first context's clip holds after the child drew
    EXPECT_EQ(At(20, 10), Face); // the child's own origin
    EXPECT_EQ(At(22, 10), Blue);
    EXPECT_EQ(At(20, 21), Red);
    DestroySurfaceDC(child);
    Fill(DC, {0, 0, 64, 40}, Face);
    EXPECT_EQ(At(31, 39), Face);
}

TEST_F(LivePainter, PixelsAreThereForReadersRightAfterTheCall) {
    Fill(DC, {0, 0, 10, 10}, Red);
    EXPECT_EQ(GetPixel(DC, 5, 5), Red);
    // Copied within the same image while the painter that drew them is live.
    BitBlt(DC, 20, 0, 10, 10, DC, 0, 0, SRCCOPY);
    EXPECT_EQ(At(25, 5), Red);
    EXPECT_EQ(GetPixel(DC, 29, 9), Red);
    // A bitmap drawn on through a memory context, read while still selected and after.
    HDC memory = CreateCompatibleDC(DC);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 24, nullptr);
    HBITMAP old = SelectObject(memory, bitmap);
    Fill(memory, {0, 0, 8, 8}, Blue);
    EXPECT_EQ(RgbToColorRef(BitmapImage(bitmap).pixel(3, 3)), Blue);
    BitBlt(DC, 40, 0, 8, 8, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(At(44, 4), Blue);
    Fill(memory, {0, 0, 4, 8}, Green);
    SetPixel(memory, 7, 7, Red);
    EXPECT_EQ(GetPixel(memory, 0, 0), Green);
    BitBlt(DC, 40, 0, 8, 8, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(At(40, 4), Green);
    EXPECT_EQ(At(44, 4), Blue);
    EXPECT_EQ(At(47, 7), Red);
    Fill(memory, {4, 0, 8, 8}, Face);
    SelectObject(memory, old);
    EXPECT_EQ(RgbToColorRef(BitmapImage(bitmap).pixel(5, 5)), Face);
    EXPECT_EQ(RgbToColorRef(BitmapImage(bitmap).pixel(1, 1)), Green);
    // A pattern brush made from the bitmap takes its pixels as they are now.
    HBRUSH pattern = CreatePatternBrush(bitmap);
    RECT block{0, 20, 8, 28};
    FillRect(DC, &block, pattern);
    EXPECT_EQ(At(1, 21), Green);
    EXPECT_EQ(At(5, 21), Face);
    DeleteObject(pattern);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

} // namespace
