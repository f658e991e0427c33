// Backing images cover only what can be seen: a window of any size costs no more than the screen, and
// what comes into view by moving or scrolling is painted then.
#include "user_support.h"

#include <QGuiApplication>
#include <QScreen>

using namespace tavrin;

using namespace user_test;

namespace {

QSize ScreenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }

// The pixel at a point of h's client area, from the backing image that covers it.
QRgb ClientPixel(HWND h, QPoint client) {
    QImage* image = WindowBackingImage(h);
    QPoint at = client + h->ClientOffset() + h->BackingOrigin();
    if (!image || !image->rect().contains(at)) return 0xFF000000; // not covered: no colour
    return image->pixel(at) & 0xFFFFFF;
}

// Paints the client area white with a red mark at Mark (client coordinates); counts its paints.
struct TMarkPainter {
    QRect Mark;
    int Paints = 0;
    bool Answer(HWND h, HWND target, UINT m) {
        if (h != target || m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        FillRect(dc, &ps.rcPaint, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT mark{Mark.left(), Mark.top(), Mark.right() + 1, Mark.bottom() + 1};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &mark, red);
        DeleteObject(red);
        EndPaint(h, &ps);
        ++Paints;
        return true;
    }
};

} // namespace

TEST_F(TWindowsTest, BackingImagesAreBoundedByWhatCanBeSeen) {
    const struct {
        int X, Y, W, H;
    } cases[] = {{0, 0, 1000000, 200}, {-5, -5, 2147483647, 2147483647}, {10, 10, 30, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.W);
        HWND child = Child("Recorder", 0, c.X, c.Y, c.W, c.H);
        ASSERT_TRUE(child);
        QImage* image = WindowBackingImage(child);
        RECT client;
        GetClientRect(Form, &client);
        EXPECT_LE(image->width(), client.Width());
        EXPECT_LE(image->height(), client.Height());
        RECT r;
        GetClientRect(child, &r);
        EXPECT_EQ(r.Width(), c.W); // the window keeps its size
        EXPECT_EQ(r.Height(), c.H);
        DestroyWindow(child);
    }
    HWND wide = CreateWindowExA(0, "Recorder", "Wide", WS_POPUP | WS_VISIBLE, 20, 20, 1000000, 10000000,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wide);
    Pump();
    const QSize screen = ScreenSize();
    EXPECT_LE(WindowBackingImage(wide)->width(), screen.width());
    EXPECT_LE(WindowBackingImage(wide)->height(), screen.height());
    EXPECT_LE(WindowWidget(wide)->width(), screen.width());
    RECT r;
    GetWindowRect(wide, &r);
    EXPECT_EQ(r, (RECT{20, 20, 1000020, 10000020}));
    DestroyWindow(wide);
}

TEST_F(TWindowsTest, WhatComesIntoViewIsPainted) {
    TMarkPainter painter;
    painter.Mark = QRect(500000, 5, 20, 10);
    HWND child = Child("Recorder", 0, 0, 0, 1000000, 100);
    Answer() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) { return painter.Answer(h, child, m); };
    ASSERT_TRUE(WaitUntil([&] { return painter.Paints > 0; }));
    EXPECT_EQ(ClientPixel(child, {10, 10}), 0xFFFFFFu);
    // Scrolled so that the mark lies 10 pixels into the parent's client area.
    SetWindowPos(child, nullptr, -499990, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return ClientPixel(child, {500005, 10}) == 0xFF0000u; }));
    EXPECT_EQ(ClientPixel(child, {499995, 10}), 0xFFFFFFu);
    // And back: the part seen before is painted again.
    const int paints = painter.Paints;
    SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return painter.Paints > paints; }));
    EXPECT_EQ(ClientPixel(child, {10, 10}), 0xFFFFFFu);
    Answer() = nullptr;

    // A top-level window moved from beyond the screen onto it.
    TMarkPainter top;
    top.Mark = QRect(0, 0, 10, 10);
    HWND away = CreateWindowExA(0, "Recorder", "Away", WS_POPUP | WS_VISIBLE, 100000, 100000, 50, 50, nullptr,
                                nullptr, nullptr, nullptr);
    Answer() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) { return top.Answer(h, away, m); };
    Pump();
    EXPECT_TRUE(WindowBackingImage(away)->isNull());
    SetWindowPos(away, nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return ClientPixel(away, {5, 5}) == 0xFF0000u; }));
    EXPECT_EQ(ClientPixel(away, {20, 20}), 0xFFFFFFu);
    Answer() = nullptr;
    DestroyWindow(away);
}
