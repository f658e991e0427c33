// Window procedures and messages: replacing a window's procedure, procedures made from methods, the
// order of creation, destruction and positioning messages, queued messages, timers, modal loops and
// exceptions that must not reach Qt.
#include "user_support.h"

#include "platform/rtl/sysutils.h"

#include <QApplication>

using namespace tavrin;

using namespace user_test;

namespace {

// The procedure both replacements below hand messages on to. A WNDPROC is a bare function pointer
// with no room for state, so it is kept here, and a test has to set it for its own window before
// messages arrive.
WNDPROC OldEditProc = nullptr;
std::vector<UINT> Swallowed;

// A replacement procedure that takes the keyboard and passes everything else on.
LRESULT SwallowKeys(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_KEYDOWN || m == WM_CHAR) {
        Swallowed.push_back(m);
        // Returning without calling the old procedure is what keeps the key from the edit box.
        return 0;
    }
    return CallWindowProcA(OldEditProc, h, m, w, l);
}

std::vector<unsigned> CharBytes;

// Unlike SwallowKeys this one only listens: the character is recorded and still passed on, so the
// edit box takes the text.
LRESULT SeeChars(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CHAR) CharBytes.push_back(unsigned(w));
    return CallWindowProcA(OldEditProc, h, m, w, l);
}

// Looks up the procedure a class was registered with, so that a test can tell whether a window
// still uses its original one.
WNDPROC ClassProc(const char* name) {
    WNDCLASSA wc;
    EXPECT_TRUE(GetClassInfoA(nullptr, name, &wc));
    return wc.lpfnWndProc;
}

} // namespace

TEST_F(TWindowsTest, ReplacedProcedureTakesKeysBeforeTheEditAndGivesThemBackWhenRemoved) {
    HWND edit = Child("EDIT", ES_AUTOHSCROLL, 10, 10, 120, 20, 1, "abc");
    SetFocus(edit);
    Swallowed.clear();
    // SetWindowProc returns the procedure it replaces. For a fresh window that is the one of its
    // class, and it must be kept, both to pass messages on and to restore it later.
    OldEditProc = SetWindowProc(edit, SwallowKeys);
    EXPECT_EQ(OldEditProc, ClassProc("EDIT"));
    EXPECT_EQ(GetWindowProc(edit), SwallowKeys);

    Key(edit, Qt::Key_X, "x");
    EXPECT_EQ(TextOf(edit), "abc");
    // One keystroke gives two messages, the key and its character. Both have to be taken, since
    // the character is what would type the letter.
    EXPECT_EQ(Swallowed, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
    // Everything else still reaches the edit box through the old procedure.
    SetWindowTextA(edit, "def");
    EXPECT_EQ(TextOf(edit), "def");

    EXPECT_EQ(SetWindowProc(edit, OldEditProc), SwallowKeys);
    Key(edit, Qt::Key_X, "x");
    // The letter lands in front, as setting the text left the caret at the start.
    EXPECT_EQ(TextOf(edit), "xdef");
    EXPECT_EQ(Swallowed.size(), 2u);
}

TEST_F(TWindowsTest, ACharacterBeyondAsciiArrivesAsOneCharMessagePerUtf8Byte) {
    struct TCase {
        const char* Name;
        std::function<void(HWND)> Type;
    };
    // Text can come as a key event without a key code or as a commit from an input method. Both
    // routes must give the same messages.
    const TCase cases[] = {
        {"key press", [](HWND e) { Key(e, 0, QString::fromUtf8("国")); }},
        {"input method", [](HWND e) { Commit(e, QString::fromUtf8("国")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HWND edit = Child("EDIT", ES_AUTOHSCROLL, 10, 10, 120, 20, 1, "");
        SetFocus(edit);
        OldEditProc = SetWindowProc(edit, SeeChars);
        CharBytes.clear();
        c.Type(edit);
        // The character is U+56FD. Its 16 bits split into groups of 4, 6 and 6, which with the
        // UTF-8 marker bits give 0xE5, 0x9B and 0xBD.
        EXPECT_EQ(CharBytes, (std::vector<unsigned>{0xE5, 0x9B, 0xBD}));
        // The edit box has to join the three bytes back into one character instead of storing
        // three.
        EXPECT_EQ(TextOf(edit), "国");
        DestroyWindow(edit);
    }
}

namespace {

// Answers each message with the number it has seen so far, so a result tells which object was
// called and how often.
struct THandler {
    std::vector<UINT> Seen;
    void WndProc(TMessage& m) {
        Seen.push_back(m.Msg);
        m.Result = LRESULT(Seen.size());
    }
};

} // namespace

TEST(ObjectInstances, EachIsItsOwnProcedureCallingItsOwnObject) {
    THandler a, b;
    // A bound method needs an object as well as code, which a plain WNDPROC cannot hold.
    // MakeObjectInstance therefore hands out a different pointer for each binding, and the object
    // must live as long as its pointer is in use.
    WNDPROC pa = MakeObjectInstance(MethodOf<&THandler::WndProc>(&a));
    WNDPROC pb = MakeObjectInstance(MethodOf<&THandler::WndProc>(&b));
    EXPECT_NE(pa, pb);
    EXPECT_EQ(CallWindowProcA(pa, nullptr, WM_USER, 0, 0), 1);
    EXPECT_EQ(CallWindowProcA(pb, nullptr, WM_USER + 1, 0, 0), 1);
    // The second call on the first object gives 2. The call on the other object in between did not
    // count, so the two are kept apart.
    EXPECT_EQ(CallWindowProcA(pa, nullptr, WM_USER + 2, 0, 0), 2);
    EXPECT_EQ(a.Seen, (std::vector<UINT>{WM_USER, WM_USER + 2}));
    EXPECT_EQ(b.Seen, (std::vector<UINT>{WM_USER + 1}));
    FreeObjectInstance(pa);
    // The slot is free for the next one.
    WNDPROC pc = MakeObjectInstance(MethodOf<&THandler::WndProc>(&b));
    EXPECT_EQ(pc, pa);
    FreeObjectInstance(pb);
    FreeObjectInstance(pc);
}

TEST_F(TWindowsTest, CreationSendsItsMessagesInOrderWithTheCreationParameter) {
    int param = 0;
    void* given = nullptr;
    Answer() = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
        // The CREATESTRUCTA belongs to the sender and is only good during the message, so the
        // parameter is copied out here.
        if (m == WM_CREATE) given = reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams;
        return false;
    };
    Log().clear();
    // For a child window the menu argument carries the control id, which is why 42 can be read
    // back and looked up on the form below.
    HWND w = CreateWindowExA(0, "Recorder", "Hello", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, Form,
                             reinterpret_cast<HMENU>(intptr_t(42)), nullptr, &param);
    ASSERT_TRUE(w);
    std::vector<UINT> order;
    // Hit tests are not part of creation, so they must not shift the positions compared below.
    for (auto& m : Log())
        if (m.Window == w && m.Msg != WM_NCHITTEST) order.push_back(m.Msg);
    // The checks below reach into the first six entries, so a shorter list has to end the test
    // here.
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(std::vector<UINT>(order.begin(), order.begin() + 5),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(order[5], WM_SHOWWINDOW);
    EXPECT_EQ(given, &param);
    EXPECT_EQ(TextOf(w), "Hello");
    EXPECT_EQ(GetDlgCtrlID(w), 42);
    EXPECT_EQ(GetDlgItem(Form, 42), w);
    EXPECT_EQ(GetParent(w), Form);
}

TEST_F(TWindowsTest, DestroyingTellsParentsFirstThenFreesChildrenFirst) {
    HWND child = Child("Recorder", 0, 0, 0, 50, 50);
    HWND grandchild = CreateWindowExA(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child, nullptr,
                                      nullptr, nullptr);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(child));
    std::vector<std::pair<HWND, UINT>> order;
    for (auto& m : Log())
        if (m.Msg == WM_DESTROY || m.Msg == WM_NCDESTROY) order.emplace_back(m.Window, m.Msg);
    // WM_DESTROY runs from the parent down while the children still exist. WM_NCDESTROY comes from
    // the bottom up, so a window is the last of its subtree to go.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{child, WM_DESTROY},
                                                         {grandchild, WM_DESTROY},
                                                         {grandchild, WM_NCDESTROY},
                                                         {child, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_EQ(SendMessageA(child, WM_USER, 0, 0), 0); // a dead handle takes nothing
}

TEST_F(TWindowsTest, AWindowMayDestroyItselfWhileHandlingAMessage) {
    HWND w = Child("Recorder", 0, 0, 0, 50, 50);
    // The window is gone before SendMessageA returns, so the code delivering the message must not
    // touch it after its procedure comes back.
    EXPECT_EQ(SendMessageA(w, WM_CLOSE, 0, 0), 0); // DefWindowProc destroys it
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(TWindowsTest, SetWindowPosReportsChangesAndOnlyChanges) {
    HWND w = Child("Recorder", 0, 10, 10, 50, 40);
    Log().clear();
    SetWindowPos(w, nullptr, 20, 15, 60, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(MessagesOf(w, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    RECT r;
    GetWindowRect(w, &r);
    POINT origin{0, 0};
    ClientToScreen(Form, &origin);
    // GetWindowRect answers in screen coordinates, so the form's client origin is added. The right
    // edge is 20 + 60 = 80 and the bottom 15 + 40 = 55.
    EXPECT_EQ(r, (RECT{origin.X + 20, origin.Y + 15, origin.X + 80, origin.Y + 55}));

    Log().clear();
    // The same call again changes nothing. The window is still asked, because the question comes
    // before the comparison, but no report follows.
    SetWindowPos(w, nullptr, 20, 15, 60, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(MessagesOf(w, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING}));

    // WM_WINDOWPOSCHANGING may change the request; a move alone sends no WM_SIZE.
    Answer() = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (h == w && m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->x = 33;
        return false;
    };
    Log().clear();
    // SWP_NOSIZE makes the two zeros meaningless. The request asks for x = 25, the hook turns it
    // into 33, and y stays 15.
    SetWindowPos(w, nullptr, 25, 15, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(MessagesOf(w, {WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_MOVE}));
    POINT p{0, 0};
    MapWindowPoints(w, Form, &p, 1);
    EXPECT_EQ(p, (POINT{33, 15}));
}

TEST_F(TWindowsTest, ShowWindowTellsTheWindowAndReportsThePreviousState) {
    HWND w = CreateWindowExA(0, "Recorder", "", WS_CHILD, 0, 0, 20, 20, Form, nullptr, nullptr, nullptr);
    EXPECT_FALSE(IsWindowVisible(w));
    Log().clear();
    // The result is whether the window was visible before, not whether the call worked, so the
    // first showing returns false.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(MessagesOf(w, {WM_SHOWWINDOW}).size(), 1u);
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    // Visible means visible up the whole chain.
    ShowWindow(w, SW_SHOW);
    ShowWindow(Form, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(w));
    // Hiding the form leaves the child's own style bit alone. IsWindowVisible has to look at the
    // parents as well, and the child shows again with the form.
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(TWindowsTest, PostedMessagesArriveFromTheEventLoopInOrder) {
    HWND w = Child("Recorder", 0, 0, 0, 20, 20);
    Log().clear();
    for (UINT i = 0; i < 3; ++i)
        PostMessageA(w, WM_USER + i, i, 0);
    // Posting only queues; nothing may reach the procedure before the event loop runs.
    EXPECT_TRUE(MessagesOf(w, {WM_USER, WM_USER + 1, WM_USER + 2}).empty());
    // Waiting for the last of the three is enough, as the next check fails if an earlier one is
    // absent or out of place.
    EXPECT_TRUE(WaitUntil([&] { return CountOf(w, WM_USER + 2) == 1; }));
    EXPECT_EQ(MessagesOf(w, {WM_USER, WM_USER + 1, WM_USER + 2}),
              (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2}));
    // A window destroyed before its turn gets nothing.
    PostMessageA(w, WM_USER + 5, 0, 0);
    // The message is still queued when its window goes, so delivery has to check that the target
    // exists.
    DestroyWindow(w);
    Pump();
    EXPECT_EQ(CountOf(w, WM_USER + 5), 0);
}

TEST_F(TWindowsTest, TimersTickWithTheirIdUntilKilled) {
    HWND w = Child("Recorder", 0, 0, 0, 20, 20);
    Log().clear();
    // Counts the ticks of one timer; WM_TIMER carries the timer's id in wParam.
    auto ticks = [&](UINT_PTR id) {
        return int(std::count_if(Log().begin(), Log().end(), [&](auto& m) {
            return m.Window == w && m.Msg == WM_TIMER && m.WParam == id;
        }));
    };
    ASSERT_EQ(SetTimer(w, 7, 15, nullptr), 7u);
    EXPECT_TRUE(WaitUntil([&] { return ticks(7) >= 2; }));
    EXPECT_TRUE(KillTimer(w, 7));
    // The second call finds no such timer and says so.
    EXPECT_FALSE(KillTimer(w, 7));
    int after = ticks(7);
    // Another timer of the same period as the clock: while it ticks three times, the killed one is quiet.
    SetTimer(w, 8, 15, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return ticks(8) >= 3; }));
    EXPECT_EQ(ticks(7), after);
    KillTimer(w, 8);
}

namespace {

std::vector<std::string> Caught;

// An exception_ptr cannot be inspected directly, so it is thrown again to sort it by type.
// Anything other than Exception is still recorded, as "?", so it counts in the tests.
void CatchException(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Exception& x) {
        Caught.push_back(x.Message());
    } catch (...) {
        Caught.push_back("?");
    }
}

} // namespace

TEST_F(TWindowsTest, AnExceptionFromAProcedureReachesTheHandlerNotQt) {
    HWND w = Child("Recorder", 0, 0, 0, 100, 100);
    Answer() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) -> bool {
        if (h == w && m == WM_LBUTTONDOWN) throw Exception("Invalid property value");
        return false;
    };
    Caught.clear();
    // The handler is set for the whole program, not for this window, so the old one is put back at
    // the end.
    TExceptionHandler old = SetExceptionHandler(CatchException);
    Press(w, {10, 10}, 1000);
    Release(w, {10, 10}, 1010);
    EXPECT_EQ(Caught, (std::vector<std::string>{"Invalid property value"}));
    // The program goes on: the next input is delivered as usual.
    Log().clear();
    Press(w, {10, 10}, 5000);
    // The press comes 4000 ms after the first, too late for a double click. It is a plain
    // WM_LBUTTONDOWN again, and the hook throws a second time.
    EXPECT_EQ(Caught.size(), 2u);
    Release(w, {10, 10}, 5010);
    EXPECT_EQ(CountOf(w, WM_LBUTTONUP), 1);
    // Code that sends a message itself gets the exception.
    EXPECT_THROW(SendMessageA(w, WM_LBUTTONDOWN, 0, 0), Exception);
    SetExceptionHandler(old);
}

TEST_F(TWindowsTest, AModalLoopDisablesTheOtherWindowsWhileItRuns) {
    // The dialog has no owner, so disabling the form cannot depend on the two being related.
    HWND dialog = CreateWindowExA(0, "Recorder", "Dialog", WS_POPUP | WS_VISIBLE, 100, 100, 100, 80, nullptr,
                                  nullptr, nullptr, nullptr);
    bool done = false;
    bool formEnabledInside = true;
    Answer() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (h == dialog && m == WM_USER) {
            // The state has to be sampled while the loop runs, since the form is enabled again
            // once the loop returns.
            formEnabledInside = IsWindowEnabled(Form);
            done = true;
        }
        return false;
    };
    // Posted before the loop starts and delivered by it. The hook then sets done, which lets the
    // loop end; without this message it would keep waiting.
    PostMessageA(dialog, WM_USER, 0, 0);
    RunModalLoop(dialog, done);
    EXPECT_TRUE(done);
    EXPECT_FALSE(formEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(Form));
    DestroyWindow(dialog);
}

TEST_F(TWindowsTest, WindowLongsHoldStylesIdsAndUserData) {
    HWND w = Child("Recorder", WS_BORDER, 0, 0, 20, 20, 5);
    EXPECT_EQ(GetWindowLongA(w, GWL_ID), 5);
    SetWindowLongA(w, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongA(w, GWLP_USERDATA), 1234);
    Log().clear();
    LONG_PTR old = SetWindowLongA(w, GWL_STYLE, GetWindowLongA(w, GWL_STYLE) & ~WS_BORDER);
    EXPECT_TRUE(old & WS_BORDER);
    EXPECT_EQ(MessagesOf(w, {WM_STYLECHANGING, WM_STYLECHANGED}),
              (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    // The frame follows the style when told.
    RECT c;
    GetClientRect(w, &c);
    // The style no longer has the border, but the client area is still 20 - 2 * 1 = 18 wide,
    // because changing the style alone does not recompute the frame.
    EXPECT_EQ(c.Right, 18);
    // The flags make the four zeros and the missing sibling irrelevant, so the call does nothing
    // but recompute the frame.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    GetClientRect(w, &c);
    EXPECT_EQ(c.Right, 20);
}
