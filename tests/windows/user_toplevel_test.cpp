// Top-level windows: the Qt window each style makes, activation when shown, owned windows, stacking
// and the window under a point.
#include "user_support.h"

#include <QApplication>

using namespace tavrin;

using namespace user_test;

// None of the styles includes WS_VISIBLE, so the Qt flags are read from windows that were created
// but not shown. Each case pairs the Win32 styles with the Qt window type, the hints that must be
// set and the hints that must be clear; a hint in neither list is not checked.
TEST(TopLevelWindows, StylesChooseTheQtWindowKindAndHints) {
    RegisterRecorders();
    struct TCase {
        const char* Name;
        DWORD Style;
        DWORD ExStyle;
        Qt::WindowType Type;
        Qt::WindowFlags Present;
        Qt::WindowFlags Absent;
    };
    // WS_EX_TOOLWINDOW alone does not settle the type: with a caption the case expects Qt::Tool,
    // with WS_POPUP and only a border Qt::ToolTip.
    const TCase cases[] = {
        {"sizeable form", WS_OVERLAPPEDWINDOW, 0, Qt::Window,
         Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint,
         Qt::FramelessWindowHint},
        {"stay-on-top tool window", WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
         Qt::Tool, Qt::WindowTitleHint | Qt::WindowStaysOnTopHint, Qt::FramelessWindowHint},
        {"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, Qt::Dialog, Qt::WindowTitleHint,
         Qt::WindowMinimizeButtonHint},
        {"borderless form", WS_POPUP, 0, Qt::Window, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint},
        {"drop-down", WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, Qt::ToolTip,
         Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, Qt::WindowTitleHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HWND w = CreateWindowExA(c.ExStyle, "Recorder", "", c.Style, 10, 10, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_TRUE(w);
        QWidget* q = WindowWidget(w);
        EXPECT_TRUE(q->isWindow());
        EXPECT_EQ(q->windowType(), c.Type);
        // Comparing with the whole mask demands every listed hint; a plain non-zero test would
        // pass with just one of them.
        EXPECT_EQ(q->windowFlags() & c.Present, c.Present);
        EXPECT_EQ(q->windowFlags() & c.Absent, Qt::WindowFlags());
        DestroyWindow(w);
    }
}

TEST(TopLevelWindows, BecomingTopmostLaterSetsTheStayOnTopHint) {
    RegisterRecorders();
    HWND w = CreateWindowExA(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros ignored, so only the stacking changes.
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(WindowWidget(w)->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a widget when its window flags are changed, so the window must still be visible
    // after the switch.
    EXPECT_TRUE(WindowWidget(w)->isVisible());
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(WindowWidget(w)->windowFlags() & Qt::WindowStaysOnTopHint);
    DestroyWindow(w);
}

TEST(TopLevelWindows, ShowingActivatesUnlessToldNotTo) {
    RegisterRecorders();
    HWND a = CreateWindowExA(0, "Recorder", "A", WS_OVERLAPPEDWINDOW, 10, 10, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    HWND b = CreateWindowExA(0, "Recorder", "B", WS_OVERLAPPEDWINDOW, 200, 10, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    // The log is shared by all recording windows and keeps growing, so it is emptied here for the
    // WM_ACTIVATE count below to start from zero.
    Log().clear();
    ShowWindow(a, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a); // the default handling of WM_ACTIVATE
    EXPECT_EQ(CountOf(a, WM_ACTIVATE), 1);
    ShowWindow(b, SW_SHOWNA);
    // Queued events are run first, so that a late activation of b would be caught by the next
    // check.
    Pump();
    EXPECT_EQ(GetActiveWindow(), a);
    SetActiveWindow(b);
    EXPECT_EQ(GetActiveWindow(), b);
    // The window losing the activation hears of it, naming the new one.
    bool told = false;
    // The low word of WParam holds the activation state and LParam the other window. Each match
    // overwrites the result, so a's last deactivation decides.
    for (auto& m : Log())
        if (m.Window == a && m.Msg == WM_ACTIVATE && LOWORD(m.WParam) == WA_INACTIVE)
            told = reinterpret_cast<HWND>(m.LParam) == b;
    EXPECT_TRUE(told);
    // Hiding the active window hands the activation on.
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), a);
    // At this point b is hidden, so destroying the active a leaves no visible window of this test
    // to take over.
    DestroyWindow(a);
    DestroyWindow(b);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST(TopLevelWindows, OwnedWindowsGoWithTheirOwnerAndTheTopmostIsFoundFirst) {
    RegisterRecorders();
    HWND owner = CreateWindowExA(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    // Without WS_CHILD the parent argument names an owner. The owned window covers 50 to 149 on
    // both axes, so (60, 60) lies in both windows and (10, 10) only in the owner.
    HWND owned = CreateWindowExA(WS_EX_TOPMOST, "Recorder", "", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100,
                                 owner, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetParent(owned), owner);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    EXPECT_EQ(WindowFromPoint(POINT{60, 60}), owned);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), owner);
    SetActiveWindow(owner); // an ordinary window does not rise above a topmost one
    EXPECT_EQ(WindowFromPoint(POINT{60, 60}), owned);
    // Only the owner is destroyed explicitly; the owned window has to go with it.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
}
