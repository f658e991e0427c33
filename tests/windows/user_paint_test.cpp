// Painting: contexts on the backing image at any time, update regions with and without erasing,
// WM_PAINT clipped to what was invalidated, the non-client area and scroll bars.
#include "user_support.h"

using namespace tavrin;

using namespace user_test;

namespace {

// Reads a pixel by client coordinates. The backing image covers the whole window with its frame,
// so the client offset is added; the alpha byte is masked off, leaving 0xRRGGBB to compare with.
QRgb PixelAt(HWND h, int x, int y) {
    QImage* image = WindowBackingImage(h);
    QPoint o = h->ClientOffset();
    return image->pixel(o.x() + x, o.y() + y) & 0xFFFFFF;
}

// A window that paints its whole client area in one colour on every WM_PAINT.
struct TPainter {
    COLORREF Color = RGB(255, 255, 255);
    int Paints = 0;
    QRect Painted;
    // Returns true only for the target's own WM_PAINT, which then counts as handled; everything
    // else is left to the usual processing.
    bool Answer(HWND h, HWND target, UINT m) {
        if (h != target || m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT all;
        // The fill covers the whole client area and ignores rcPaint on purpose of the checks: if
        // only part of the window changes, the context did the clipping.
        GetClientRect(h, &all);
        HBRUSH brush = CreateSolidBrush(Color);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        // Keeps the rectangle that BeginPaint reported, so a test can compare it with what it
        // invalidated.
        Painted = QRect(ps.rcPaint.Left, ps.rcPaint.Top, ps.rcPaint.Width(), ps.rcPaint.Height());
        EndPaint(h, &ps);
        ++Paints;
        return true;
    }
};

} // namespace

TEST_F(TWindowsTest, AnXorLineDrawnTwiceOutsidePaintingLeavesThePixelsAsTheyWere) {
    HWND w = Child("Recorder", 0, 10, 10, 120, 80);
    // Lets the first painting finish, so that it cannot change the image after the copy is taken.
    Pump();
    QImage before = *WindowBackingImage(w);
    auto line = [&] {
        HDC dc = GetDC(w);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HPEN old = SelectObject(dc, pen);
        // Xor with a white pen inverts each pixel: white becomes black, and the second pass turns
        // it back to white.
        int mode = SetROP2(dc, R2_XORPEN);
        MoveToEx(dc, 40, 0, nullptr);
        LineTo(dc, 40, 80);
        SetROP2(dc, mode);
        // The pen must be out of the context before it is deleted, so the old one is selected back
        // first.
        SelectObject(dc, old);
        DeleteObject(pen);
        ReleaseDC(w, dc);
    };
    line();
    // Drawn at once into the backing image, no paint message needed.
    EXPECT_EQ(PixelAt(w, 40, 10), 0x000000u);
    EXPECT_EQ(PixelAt(w, 41, 10), 0xFFFFFFu);
    line();
    EXPECT_EQ(*WindowBackingImage(w), before);
}

TEST_F(TWindowsTest, InvalidatingWithoutEraseRepaintsOnlyTheAskedRectangle) {
    HWND w = Child("Recorder", 0, 10, 10, 120, 80);
    TPainter painter;
    Answer() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) { return painter.Answer(h, w, m); };
    // A new window is invalid as a whole. Painting it white now leaves only the rectangle asked
    // for below.
    UpdateWindow(w);
    ASSERT_EQ(painter.Paints, 1);
    EXPECT_EQ(PixelAt(w, 60, 40), 0xFFFFFFu);

    painter.Color = RGB(255, 0, 0);
    Log().clear();
    RECT r{10, 20, 30, 35};
    InvalidateRect(w, &r, FALSE);
    // The window is painted from the event loop, once.
    EXPECT_TRUE(WaitUntil([&] { return painter.Paints == 2; }));
    // A further round of events would bring out a repeated paint.
    Pump();
    EXPECT_EQ(painter.Paints, 2);
    // Right and bottom edges are exclusive: 10 to 30 and 20 to 35 make 20 by 15 pixels. The last
    // red pixel is therefore 29, 34, while column 30 and row 35 stay white.
    EXPECT_EQ(painter.Painted, QRect(10, 20, 20, 15));
    EXPECT_EQ(CountOf(w, WM_ERASEBKGND), 0);
    for (auto [x, y, red] : std::vector<std::tuple<int, int, bool>>{{10, 20, true},
                                                                    {29, 34, true},
                                                                    {9, 20, false},
                                                                    {30, 20, false},
                                                                    {10, 35, false},
                                                                    {60, 40, false}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(PixelAt(w, x, y), red ? 0xFF0000u : 0xFFFFFFu);
    }
}

TEST_F(TWindowsTest, InvalidatingWithEraseSendsEraseBackgroundFirstWithThePaintContext) {
    HWND w = Child("Recorder", 0, 10, 10, 120, 80);
    UpdateWindow(w);
    HDC erased = nullptr;
    bool erasedInsidePaint = false;
    Answer() = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (h == w && m == WM_ERASEBKGND) {
            erased = reinterpret_cast<HDC>(wp);
            // The log already holds WM_PAINT when the erase message arrives, so erasing happens
            // while the paint message is being handled, not before it.
            erasedInsidePaint = CountOf(w, WM_PAINT) == 1;
        }
        return false;
    };
    Log().clear();
    // A null rectangle means the whole client area, and TRUE asks for the background to be erased.
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(MessagesOf(w, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_TRUE(erasedInsidePaint);
    EXPECT_NE(erased, nullptr);
    // The default erasing fills with the class background: the window colour.
    EXPECT_EQ(PixelAt(w, 5, 5), GetSysColor(COLOR_WINDOW) & 0xFFFFFFu);
    // Nothing left to paint: UpdateWindow sends nothing more.
    Log().clear();
    UpdateWindow(w);
    EXPECT_EQ(CountOf(w, WM_PAINT), 0);
    RECT u;
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
}

TEST_F(TWindowsTest, ValidatedAreasAreNotPainted) {
    HWND w = Child("Recorder", 0, 10, 10, 120, 80);
    UpdateWindow(w);
    InvalidateRect(w, nullptr, FALSE);
    RECT left{0, 0, 60, 80};
    ValidateRect(w, &left);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
    // Taking columns 0 to 59 out of an area 120 wide leaves 60 to 120 at full height, which is
    // again a plain rectangle.
    EXPECT_EQ(u, (RECT{60, 0, 120, 80}));
    ValidateRect(w, nullptr);
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
}

TEST_F(TWindowsTest, WhatIsDrawnReachesTheScreen) {
    HWND w = Child("Recorder", 0, 10, 10, 120, 80);
    Pump();
    HDC dc = GetDC(w);
    RECT r{0, 0, 20, 20};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &r, blue);
    DeleteObject(blue);
    ReleaseDC(w, dc);
    QImage seen = GrabWindow(Form);
    // The child sits at 10, 10 without a frame, so its client pixel 5, 5 is 15, 15 of the form.
    // The grab goes through the form's own drawing, not just the child's backing image.
    EXPECT_EQ(seen.pixel(10 + 5, 10 + 5) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(TWindowsTest, ContextsHeldOpenOnOneWindowTakeTurnsAndTheirPixelsShowBeforeRelease) {
    HWND w = Child("Recorder", WS_BORDER, 10, 10, 120, 80);
    Pump();
    HDC client = GetDC(w);
    HDC whole = GetWindowDC(w);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 20, 20};
    FillRect(client, &r, blue);
    // The border is one pixel wide, so window pixels 0 to 19 are client pixels -1 to 18. Red
    // covers client pixel 0, 0, but 19, 19 keeps the blue from the client context.
    FillRect(whole, &r, red); // from the window's corner: the border, then the client area
    EXPECT_EQ(PixelAt(w, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(w, 19, 19), 0x0000FFu);
    RECT more{20, 0, 40, 20};
    FillRect(client, &more, red); // the client context again, with its own origin
    EXPECT_EQ(PixelAt(w, 20, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(w, 40, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(w, 19, 19), 0x0000FFu);
    // Shown while both are still held.
    QImage seen = GrabWindow(Form);
    // From the form's corner the client area starts at the child's position plus its frame.
    const QPoint client00 = QPoint(10, 10) + w->ClientOffset();
    EXPECT_EQ(seen.pixel(client00 + QPoint(30, 5)) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(seen.pixel(client00 + QPoint(19, 19)) & 0xFFFFFF, 0x0000FFu);
    ReleaseDC(w, whole);
    // Releasing the other context must leave this one usable, with its origin intact.
    FillRect(client, &r, red);
    ReleaseDC(w, client);
    EXPECT_EQ(PixelAt(w, 19, 19), 0xFF0000u);
    DeleteObject(blue);
    DeleteObject(red);
}

TEST_F(TWindowsTest, BordersAndScrollBarsTakeTheirPlaceOutsideTheClientArea) {
    HWND w = Child("Recorder", WS_BORDER | WS_VSCROLL, 10, 10, 120, 80, 0, "", WS_EX_CLIENTEDGE);
    RECT c;
    GetClientRect(w, &c);
    // The frame takes 3 pixels a side, 1 for the border and 2 for the sunken edge, and the bar
    // takes 16 more on the right. That leaves 98 by 74.
    EXPECT_EQ(c, (RECT{0, 0, 120 - 2 * 3 - 16, 80 - 2 * 3}));
    Pump();
    QImage* image = WindowBackingImage(w);
    // Read straight from the image, because the frame lies outside the client area that PixelAt
    // measures from.
    EXPECT_EQ(image->pixel(0, 0) & 0xFFFFFF, GetSysColor(COLOR_WINDOWFRAME) & 0xFFFFFFu);
    EXPECT_EQ(image->pixel(1, 1) & 0xFFFFFF, GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFFu); // the sunken edge
    // A bar with nothing to scroll goes away and gives its room to the client area.
    SetScrollRange(w, SB_VERT, 0, 0, TRUE);
    EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &c);
    EXPECT_EQ(c.Right, 120 - 6);
    int lo = -1, hi = -1;
    GetScrollRange(w, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, hi);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 95;
    // The highest position is 99 - 10 + 1 = 90, so the requested 95 is cut back. The range is no
    // longer empty, which also brings the bar back and takes its 16 pixels again.
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 90); // the position stops where the last page begins
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &c);
    EXPECT_EQ(c.Right, 120 - 6 - 16);
}

TEST_F(TWindowsTest, ClickingAScrollBarArrowScrollsByALine) {
    HWND w = Child("Recorder", WS_VSCROLL, 10, 10, 120, 80);
    // Gives the bar something to scroll; an empty range would remove it.
    SetScrollRange(w, SB_VERT, 0, 50, TRUE);
    Log().clear();
    // The down arrow is the bottom square of the bar, just right of the client area.
    RECT c;
    GetClientRect(w, &c);
    // The bar is 16 wide, so 8 right of the client edge and 8 up from the bottom is the middle of
    // the arrow. The point lies outside the client area.
    Press(w, {c.Right + 8, c.Bottom - 8}, 1000);
    Release(w, {c.Right + 8, c.Bottom - 8}, 1010);
    std::vector<int> codes;
    for (auto& m : Log())
        if (m.Window == w && m.Msg == WM_VSCROLL) codes.push_back(LOWORD(m.WParam));
    // The press scrolls one line and the release ends the scrolling. The click itself is reported
    // as a non-client press, as the counts below confirm.
    EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(CountOf(w, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(CountOf(w, WM_NCLBUTTONDOWN), 1);
}
