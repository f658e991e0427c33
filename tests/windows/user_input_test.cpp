// Input: Qt's mouse and keyboard turned into messages, double clicks decided by the layer, capture,
// focus, the key state and the pointer, cursors chosen through WM_SETCURSOR.
#include "user_support.h"

#include <QApplication>

using namespace tavrin;

using namespace user_test;

namespace {

// Reduces the log to the six button messages of one window. Moves, hit tests and cursor questions
// that come along with a click are left out, so the tests can compare whole sequences exactly.
std::vector<UINT> MouseButtons(HWND h) {
    return MessagesOf(
        h, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK});
}

} // namespace

TEST_F(TWindowsTest, DoubleClicksAreDecidedByTimeDistanceButtonAndClass) {
    struct TCase {
        const char* Name;
        const char* Class;
        quint64 Gap; // ms between the two presses
        int Dx;      // pixels the second press is away from the first
        Qt::MouseButton Second;
        std::vector<UINT> Expected;
    };
    // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN,
    // not in addition to it. Both releases are still reported.
    const std::vector<UINT> twice{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    const std::vector<UINT> two{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    const TCase cases[] = {
        {"quick and still", "Recorder", 200, 0, Qt::LeftButton, twice},
        {"within the rectangle", "Recorder", 200, 2, Qt::LeftButton, twice},
        {"at the time limit", "Recorder", 500, 0, Qt::LeftButton, twice},
        {"too far", "Recorder", 200, 3, Qt::LeftButton, two},
        {"too slow", "Recorder", 501, 0, Qt::LeftButton, two},
        {"class without CS_DBLCLKS", "RecorderNoDbl", 100, 0, Qt::LeftButton, two},
        {"another button",
         "Recorder",
         100,
         0,
         Qt::RightButton,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}},
    };
    quint64 t = 100000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HWND w = Child(c.Class, 0, 10, 10, 100, 100);
        Log().clear();
        // The clock jumps 10000 ms per case, far beyond the longest gap of 501 ms, so the first
        // press of a case cannot pair with the last press of the case before it.
        t += 10000;
        Press(w, {20, 20}, t);
        Release(w, {20, 20}, t + 10);
        // The gap runs from press to press, not from the release at t + 10. A second press at t +
        // 500 still pairs and one at t + 501 does not; likewise 2 pixels are near enough and 3 are
        // too far.
        Press(w, {20 + c.Dx, 20}, t + c.Gap, c.Second);
        Release(w, {20 + c.Dx, 20}, t + c.Gap + 10, c.Second);
        EXPECT_EQ(MouseButtons(w), c.Expected);
        // The next case puts its window at the same place, so this one has to go first.
        DestroyWindow(w);
    }
}

TEST_F(TWindowsTest, AThirdQuickPressStartsAfreshAndPressesOnAnotherWindowAreNoPair) {
    HWND a = Child("Recorder", 0, 10, 10, 50, 50);
    HWND b = Child("Recorder", 0, 60, 10, 50, 50);
    Log().clear();
    quint64 t = 900000;
    for (int i = 0; i < 3; ++i) {
        // The presses fall at t, t + 50 and t + 100, each close enough to pair with the one
        // before. The third is still expected as a plain WM_LBUTTONDOWN, because a press that
        // completed a double click cannot also open the next one.
        Press(a, {5, 5}, t + 50 * i);
        Release(a, {5, 5}, t + 50 * i + 10);
    }
    EXPECT_EQ(MouseButtons(a), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                  WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // This comes 100 ms after the last press on the first window, which was a plain one and could
    // have opened a pair. On another window it has to count as a first press.
    Press(b, {5, 5}, t + 200);
    EXPECT_EQ(MouseButtons(b), (std::vector<UINT>{WM_LBUTTONDOWN}));
    Release(b, {5, 5}, t + 210);
    // The time of each press is there for the class library's own pairings across windows.
    EXPECT_EQ(GetMessageTime(), LONG(t + 210));
}

TEST_F(TWindowsTest, MouseMessagesCarryClientCoordinatesAndTheButtonsAndKeysHeld) {
    HWND w = Child("Recorder", WS_BORDER, 10, 10, 100, 100);
    Log().clear();
    // The point is in client coordinates although the window has a border, and the expected lParam
    // is the same 7, 9. The frame must therefore not leak into the reported position.
    Mouse(w, QEvent::MouseButtonPress, {7, 9}, Qt::LeftButton, Qt::LeftButton, 5000, Qt::ShiftModifier);
    // A move changes no button, so the button argument is NoButton while the left one stays in the
    // set of held buttons.
    Mouse(w, QEvent::MouseMove, {8, 12}, Qt::NoButton, Qt::LeftButton, 5010, Qt::ShiftModifier);
    // Gives the first matching message of this window. When there is none it returns an empty
    // record, so a missing message shows up as failed comparisons instead of a crash.
    auto find = [&](UINT msg) {
        for (auto& m : Log())
            if (m.Window == w && m.Msg == msg) return m;
        return TLogged{};
    };
    TLogged down = find(WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(down.LParam), 7);
    EXPECT_EQ(GET_Y_LPARAM(down.LParam), 9);
    // The wParam of a press includes the button just pressed. The comparison is exact, so a stray
    // flag fails it too.
    EXPECT_EQ(down.WParam, WPARAM(MK_LBUTTON | MK_SHIFT));
    TLogged move = find(WM_MOUSEMOVE);
    EXPECT_EQ(GET_Y_LPARAM(move.LParam), 12);
    // GetKeyState sets the top bit of its result while a key or button is down, which makes the
    // value negative. Hence the sign checks here and after the release.
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    POINT p;
    GetCursorPos(&p);
    // GetCursorPos answers in screen coordinates, so the client point of the last move is
    // converted before comparing.
    POINT expected{8, 12};
    ClientToScreen(w, &expected);
    EXPECT_EQ(p, expected);
    Release(w, {8, 12}, 5020);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    // Every move first asks the window for its cursor, naming the hit and the message.
    TLogged setCursor = find(WM_SETCURSOR);
    EXPECT_EQ(reinterpret_cast<HWND>(setCursor.WParam), w);
    EXPECT_EQ(LOWORD(setCursor.LParam), HTCLIENT);
}

TEST_F(TWindowsTest, WhileCapturedEveryMouseMessageGoesToTheCaptureInItsCoordinates) {
    HWND a = Child("Recorder", 0, 10, 10, 50, 50);
    HWND b = Child("Recorder", 0, 200, 100, 50, 50);
    // SetCapture returns the previous holder: nullptr here, and the first window when the second
    // one takes over below.
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    Log().clear();
    // The move is aimed at the second window, but the window holding the capture has to receive
    // it.
    Move(b, {5, 6}, 1000);
    EXPECT_EQ(CountOf(b, WM_MOUSEMOVE), 0);
    ASSERT_EQ(CountOf(a, WM_MOUSEMOVE), 1);
    for (auto& m : Log()) {
        if (m.Window == a && m.Msg == WM_MOUSEMOVE) {
            // Neither window has a frame, so point 5, 6 of the window at 200, 100 is 195, 96 as
            // seen from the window at 10, 10. Such a point may lie outside the capturing window.
            EXPECT_EQ(GET_X_LPARAM(m.LParam), 200 - 10 + 5);
            EXPECT_EQ(GET_Y_LPARAM(m.LParam), 100 - 10 + 6);
        }
    }
    // No cursor questions while captured: the capture decides.
    EXPECT_EQ(CountOf(a, WM_SETCURSOR) + CountOf(b, WM_SETCURSOR), 0);

    Log().clear();
    EXPECT_EQ(SetCapture(b), a);
    ASSERT_EQ(CountOf(a, WM_CAPTURECHANGED), 1);
    for (auto& m : Log()) {
        if (m.Window == a && m.Msg == WM_CAPTURECHANGED) {
            // The loser is told who takes over: lParam holds the new capture window.
            EXPECT_EQ(reinterpret_cast<HWND>(m.LParam), b);
        }
    }
    Log().clear();
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(CountOf(b, WM_CAPTURECHANGED), 1);
    // With the capture gone, the same move goes to the window under the pointer again.
    Move(b, {5, 6}, 1100);
    EXPECT_EQ(CountOf(b, WM_MOUSEMOVE), 1);
}

TEST_F(TWindowsTest, FocusMovesWithKillFocusThenSetFocusNamingEachOther) {
    HWND a = Child("Recorder", 0, 0, 0, 20, 20);
    HWND b = Child("Recorder", 0, 30, 0, 20, 20);
    SetFocus(a);
    Log().clear();
    // SetFocus returns the window that had the focus. In the messages, WM_KILLFOCUS names the
    // window that gains it and WM_SETFOCUS the one that lost it.
    EXPECT_EQ(SetFocus(b), a);
    // The log was cleared after the first SetFocus, so these two messages are the complete
    // exchange, with nothing sent to other logged windows.
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].Window, a);
    EXPECT_EQ(Log()[0].Msg, WM_KILLFOCUS);
    EXPECT_EQ(reinterpret_cast<HWND>(Log()[0].WParam), b);
    EXPECT_EQ(Log()[1].Window, b);
    EXPECT_EQ(Log()[1].Msg, WM_SETFOCUS);
    EXPECT_EQ(reinterpret_cast<HWND>(Log()[1].WParam), a);
    EXPECT_EQ(GetFocus(), b);
    // Qt's focus follows, so input methods and keys go to the same widget.
    EXPECT_EQ(WindowWidget(Form)->focusWidget(), WindowWidget(b));
    // Hiding the focused window gives the focus back to its parent.
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetFocus(), Form);
}

TEST_F(TWindowsTest, KeysBecomeKeyMessagesWithWin32Parameters) {
    HWND w = Child("Recorder", 0, 0, 0, 20, 20);
    SetFocus(w);
    struct TCase {
        const char* Name;
        int Key;
        QString Text;
        Qt::KeyboardModifiers Mods;
        UINT Down;
        WPARAM Vk;
        // Expected character codes in order of arrival. For an empty list CharMsg is still
        // collected, so a character that should not have come fails the case.
        std::vector<unsigned> Chars;
        UINT CharMsg;
        uint32_t Bits; // bits of lParam that must be set, besides the repeat count
    };
    // The virtual key is 'A' with or without shift; only the character differs. Control with C has
    // no text from Qt, yet must give character 3, the letter's place in the alphabet. Delete is
    // the reverse: Qt supplies "\x7f", which must not become a WM_CHAR. Bits 16 to 23 of lParam
    // hold the scan code, hence the shifts by 16.
    const TCase cases[] = {
        {"letter", Qt::Key_A, "a", Qt::NoModifier, WM_KEYDOWN, 'A', {'a'}, WM_CHAR, 0x1Eu << 16},
        {"shifted letter", Qt::Key_A, "A", Qt::ShiftModifier, WM_KEYDOWN, 'A', {'A'}, WM_CHAR, 0},
        {"control letter", Qt::Key_C, "", Qt::ControlModifier, WM_KEYDOWN, 'C', {3}, WM_CHAR, 0},
        {"alt letter",
         Qt::Key_X,
         "x",
         Qt::AltModifier,
         WM_SYSKEYDOWN,
         'X',
         {'x'},
         WM_SYSCHAR,
         KF_ALTDOWN_BIT},
        {"enter", Qt::Key_Return, "\r", Qt::NoModifier, WM_KEYDOWN, VK_RETURN, {13}, WM_CHAR, 0},
        {"backspace", Qt::Key_Backspace, "\b", Qt::NoModifier, WM_KEYDOWN, VK_BACK, {8}, WM_CHAR, 0},
        {"delete types nothing",
         Qt::Key_Delete,
         "\x7f",
         Qt::NoModifier,
         WM_KEYDOWN,
         VK_DELETE,
         {},
         WM_CHAR,
         KF_EXTENDED_BIT},
        {"arrow",
         Qt::Key_Down,
         "",
         Qt::NoModifier,
         WM_KEYDOWN,
         VK_DOWN,
         {},
         WM_CHAR,
         KF_EXTENDED_BIT | (0x50u << 16)},
        {"function key", Qt::Key_F2, "", Qt::NoModifier, WM_KEYDOWN, VK_F2, {}, WM_CHAR, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Log().clear();
        QKeyEvent down(QEvent::KeyPress, c.Key, c.Mods, c.Text);
        // sendEvent delivers before it returns, so the log can be read right away without running
        // the event loop.
        QCoreApplication::sendEvent(WindowWidget(w), &down);
        std::vector<unsigned> chars;
        bool sawDown = false;
        for (auto& m : Log()) {
            if (m.Msg == c.Down) {
                sawDown = true;
                EXPECT_EQ(m.WParam, c.Vk);
                EXPECT_EQ(m.LParam & 0xFFFF, 1);
                EXPECT_EQ(uint32_t(m.LParam) & c.Bits, c.Bits);
                // A fresh press has both the "was down before" and the "is going up" bit clear;
                // the release below must have both set.
                EXPECT_EQ(uint32_t(m.LParam) & (KF_REPEAT_BIT | KF_UP_BIT), 0u);
            }
            if (m.Msg == c.CharMsg) chars.push_back(unsigned(m.WParam));
        }
        EXPECT_TRUE(sawDown);
        EXPECT_EQ(chars, c.Chars);
        Log().clear();
        QKeyEvent up(QEvent::KeyRelease, c.Key, c.Mods, c.Text);
        QCoreApplication::sendEvent(WindowWidget(w), &up);
        ASSERT_FALSE(Log().empty());
        EXPECT_EQ(Log()[0].Msg, c.Down + 1); // WM_KEYUP / WM_SYSKEYUP
        EXPECT_EQ(uint32_t(Log()[0].LParam) & (KF_REPEAT_BIT | KF_UP_BIT), KF_REPEAT_BIT | KF_UP_BIT);
    }
    // An automatic repeat says the key was down already.
    Log().clear();
    // The last argument marks the event as an automatic repeat. The key A was released in the loop
    // above, so the bit has to come from this mark and not from a key still held.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
    QCoreApplication::sendEvent(WindowWidget(w), &repeat);
    ASSERT_FALSE(Log().empty());
    EXPECT_TRUE(uint32_t(Log()[0].LParam) & KF_REPEAT_BIT);
}

TEST_F(TWindowsTest, KeyStateFollowsPressesAndToggles) {
    HWND w = Child("Recorder", 0, 0, 0, 20, 20);
    SetFocus(w);
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(WindowWidget(w), &shiftDown);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(WindowWidget(w), &shiftUp);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // The low bit is the toggle state. It is read first because the lock may start on or off; the
    // test only asks that one keystroke flips it.
    int toggled = GetKeyState(VK_CAPITAL) & 1;
    Key(w, Qt::Key_CapsLock, "");
    EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, toggled);
    // The toggle must not be mistaken for a held key: after the keystroke the top bit is clear
    // again.
    EXPECT_GE(GetKeyState(VK_CAPITAL), 0);
}

TEST_F(TWindowsTest, TheCursorIsTheClassCursorUnlessTheWindowChoosesOne) {
    HWND edit = Child("EDIT", 0, 10, 10, 80, 20);
    HWND custom = Child("Recorder", 0, 100, 10, 80, 80);
    // The visible cursor is read from the form's widget, not from the child under the pointer, so
    // this is the widget that has to carry it.
    QWidget* top = WindowWidget(Form);
    Move(edit, {5, 5}, 100);
    EXPECT_EQ(top->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    HCURSOR split = LoadCursorA(nullptr, IDC_SIZEWE);
    // Returning true makes r the result of the message and skips the usual handling, which would
    // put the class cursor back. Other windows and messages get false and are handled as usual.
    Answer() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (h != custom || m != WM_SETCURSOR) return false;
        SetCursor(split);
        r = TRUE;
        return true;
    };
    Move(custom, {5, 5}, 110);
    EXPECT_EQ(top->cursor().shape(), Qt::SizeHorCursor);
    // SetCursor returns the cursor it replaces. It takes effect at once, without waiting for
    // another move.
    EXPECT_EQ(SetCursor(LoadCursorA(nullptr, IDC_ARROW)), split);
    EXPECT_EQ(top->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TWindowsTest, ADisabledChildPassesTheClickToItsParent) {
    HWND child = Child("Recorder", WS_DISABLED, 10, 10, 50, 50);
    Log().clear();
    Press(child, {5, 5}, 1000);
    Release(child, {5, 5}, 1010);
    EXPECT_EQ(CountOf(child, WM_LBUTTONDOWN), 0);
    // The press was addressed to the child, yet the parent logs exactly one and the child none.
    EXPECT_EQ(CountOf(Form, WM_LBUTTONDOWN), 1);
}

TEST_F(TWindowsTest, TheCaretBelongsToOneWindowAndReportsClientCoordinates) {
    HWND w = Child("Recorder", 0, 10, 10, 50, 50);
    POINT p;
    EXPECT_TRUE(CreateCaret(w, nullptr, 1, 12));
    SetCaretPos(7, 3);
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p, (POINT{7, 3}));
    ShowCaret(w);
    QRect shown;
    EXPECT_TRUE(CaretShownOn(w, shown));
    // The rectangle joins the position from SetCaretPos with the 1 by 12 size from CreateCaret, in
    // client coordinates.
    EXPECT_EQ(shown, QRect(7, 3, 1, 12));
    // The caret is drawn over the window, never into what its procedure painted.
    QImage before = *WindowBackingImage(w);
    Pump();
    EXPECT_EQ(*WindowBackingImage(w), before);
    DestroyCaret();
    EXPECT_FALSE(GetCaretPos(&p));
}
