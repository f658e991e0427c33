// What the list does to the edited window and the hooked control while it is shown, and that every way
// of closing gives both their own procedures back.
#include "tests/popctrls/popup_fixture.h"

#include "platform/forms/controls.h"

using namespace tavrin;

using namespace popup_test;

namespace {

// Counts what reaches the edited window's procedure in front of the list's hook.
struct TSeen {
    // Static because a window procedure is a plain function with no object behind it. The list
    // therefore outlives each test, and SetUp has to clear it.
    static inline std::vector<UINT> Messages;
    // The procedure that Proc replaced and passes on to. Null means there is nothing to put back,
    // which TearDown checks.
    static inline WNDPROC Next = nullptr;
    // Records the message before passing it on, so it is counted even when its handling destroys
    // the window.
    static LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
        Messages.push_back(msg);
        return CallWindowProcA(Next, h, msg, w, l);
    }
    static int Count(UINT msg) { return int(std::count(Messages.begin(), Messages.end(), msg)); }
};

// Puts TSeen::Proc on the edit's window before any list is shown, so the list's hook goes on top
// of it. A message missing from TSeen::Messages was kept back by the list.
class HookTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        FillColours();
        TSeen::Messages.clear();
        // A procedure of the window's own, under the list's hook: what it sees is what the window sees.
        TSeen::Next = reinterpret_cast<WNDPROC>(
            SetWindowLongA(Edit->Handle(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&TSeen::Proc)));
        // Read after TSeen::Proc went in, so the "original" that a close must bring back is
        // TSeen::Proc and not the procedure kept in Next.
        OriginalProc = EditProc();
        OriginalControlProc = Edit->WindowProc();
    }
    void TearDown() override {
        // The list's hook was installed last, so it comes off first; only then is TSeen::Proc
        // taken out from under it. List is null when a test has deleted it itself.
        if (List) List->CloseUp(false);
        if (TSeen::Next) SetWindowLongA(Edit->Handle(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(TSeen::Next));
        PopupTest::TearDown();
    }
    // Compares both procedures with the values taken before the list was shown. It also works
    // after the list has been deleted, when only the edit's side can be checked.
    void ExpectOriginals() {
        EXPECT_EQ(EditProc(), OriginalProc);
        EXPECT_EQ(Edit->WindowProc(), OriginalControlProc);
        if (List) {
            EXPECT_EQ(List->HookWindow(), nullptr);
            EXPECT_EQ(List->HookControl(), nullptr);
        }
    }
    WNDPROC OriginalProc = nullptr;
    TWndMethod OriginalControlProc;
};

// Checks the keys from both sides: TSeen must not have them, and the list must have acted on them.
// The counts are taken before Return, while the hook is still in place.
TEST_F(HookTest, WhileShownTheEditNeverSeesKeysAndCharacters) {
    DropDown();
    ASSERT_TRUE(List->Shown());
    EXPECT_NE(EditProc(), OriginalProc);
    EXPECT_NE(Edit->WindowProc(), OriginalControlProc);
    Key(Edit->Handle(), Qt::Key_Down);
    Key(Edit->Handle(), Qt::Key_Down);
    Type(Edit->Handle(), "cln");
    EXPECT_EQ(TSeen::Count(WM_KEYDOWN), 0);
    EXPECT_EQ(TSeen::Count(WM_CHAR), 0);
    EXPECT_GT(TSeen::Count(WM_KEYUP), 0) << "what the list does not take goes on";
    EXPECT_EQ(List->SearchText(), "cln");
    EXPECT_EQ(List->ItemIndex(), 4) << "the search found clNavy";
    EXPECT_EQ(Edit->Text(), "");
    Key(Edit->Handle(), Qt::Key_Return, "\r");
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(Edit->Text(), "clNavy");
    ExpectOriginals();
    Type(Edit->Handle(), "x");
    EXPECT_EQ(Edit->Text(), "clNavyx") << "after the close the edit has its keys again";
}

// Each step starts from the selection the last one left, so their order matters. The first Down
// goes from no selection to 0, End reaches 15, the last of 16 items, and PageDown from 0 lands on
// 7, the last of the eight rows that show.
TEST_F(HookTest, ArrowKeysPageHomeAndEndMoveTheSelection) {
    DropDown();
    struct TStep {
        int Key;
        int Selected;
    };
    for (TStep s : {TStep{Qt::Key_Down, 0}, TStep{Qt::Key_Down, 1}, TStep{Qt::Key_End, 15},
                    TStep{Qt::Key_Up, 14}, TStep{Qt::Key_Home, 0}, TStep{Qt::Key_PageDown, 7}}) {
        Key(Edit->Handle(), s.Key);
        EXPECT_EQ(List->ItemIndex(), s.Selected) << s.Key;
    }
}

// The messages that reach the window's procedure first and then close the list.
struct TClosingCase {
    const char* Name;
    std::function<void(PopupTest&)> Do;
    UINT Seen;
};

class ClosingMessages : public HookTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(ClosingMessages, ReachTheOldProcedureThenCloseTheList) {
    TEventLog log;
    List->SetOnCloseUp(MethodOf<&TEventLog::CloseUp>(&log));
    DropDown();
    UINT msg = GetParam();
    // The lParam of WM_WINDOWPOSCHANGED points to a WINDOWPOS that handlers read, so it can't be 0
    // like the others. The flags say that nothing moved, resized or changed order, which leaves
    // the message itself as the only cause of the close.
    WINDOWPOS wp{};
    wp.hwnd = Edit->Handle();
    wp.flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    LPARAM lParam = msg == WM_WINDOWPOSCHANGED ? reinterpret_cast<LPARAM>(&wp) : 0;
    // Handled apart because the window is gone afterwards: ExpectOriginals would look at the
    // procedure of a new window, where TSeen::Proc was never installed.
    if (msg == WM_DESTROY) {
        // The real thing: the edit's window goes (the control makes a new one when next asked).
        DestroyWindow(Edit->Handle());
        EXPECT_EQ(TSeen::Count(WM_DESTROY), 1);
        EXPECT_FALSE(List->Shown());
        EXPECT_EQ(log.Events, std::vector<std::string>{"closeup"});
        EXPECT_EQ(List->HookWindow(), nullptr);
        EXPECT_EQ(Edit->WindowProc(), OriginalControlProc);
        // The window that carried TSeen::Proc no longer exists, so TearDown must not write the old
        // procedure into the one that replaces it.
        TSeen::Next = nullptr;
        return;
    }
    SendMessageA(Edit->Handle(), msg, 0, lParam);
    // Exactly one: the hook passes the message on, and does so once, although it closes the list
    // as well.
    EXPECT_EQ(TSeen::Count(msg), 1);
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(List->CloseResult(), 2);
    EXPECT_EQ(log.Events, std::vector<std::string>{"closeup"});
    ExpectOriginals();
}

// Test names must be unique and made of letters and digits, so the messages are spelled out. The
// default branch stands for WM_DESTROY alone; a further message needs a case of its own or its
// name would collide.
INSTANTIATE_TEST_SUITE_P(Table, ClosingMessages,
                         ::testing::Values(WM_KILLFOCUS, WM_WINDOWPOSCHANGED, WM_DESTROY),
                         [](const auto& info) {
                             switch (info.param) {
                             case WM_KILLFOCUS:
                                 return std::string("KillFocus");
                             case WM_WINDOWPOSCHANGED:
                                 return std::string("WindowPosChanged");
                             default:
                                 return std::string("Destroy");
                             }
                         });

TEST_F(HookTest, FocusMovingToAnotherControlCloses) {
    DropDown();
    Other->SetFocus();
    EXPECT_FALSE(List->Shown());
    ExpectOriginals();
}

TEST_F(HookTest, MovingTheEditCloses) {
    DropDown();
    // A real move, in contrast to the bare message that ClosingMessages sends with nothing
    // changed.
    Edit->SetLeft(Edit->Left() + 5);
    EXPECT_FALSE(List->Shown());
    ExpectOriginals();
}

TEST_F(HookTest, APressOnAnotherControlOfTheFormClosesThroughCancelMode) {
    TEventLog log;
    List->SetOnCloseUp(MethodOf<&TEventLog::CloseUp>(&log));
    List->SetOnCancelMode(MethodOf<&TEventLog::CancelMode>(&log));
    DropDown();
    ASSERT_EQ(Form->ActiveControl(), Edit);
    Press(Other->Handle(), QPoint(5, 5));
    Release(Other->Handle(), QPoint(5, 5));
    EXPECT_FALSE(List->Shown());
    // An assertion rather than an expectation, since the next lines index the first two events.
    // More may follow; what counts is that the handler is asked before the list closes.
    ASSERT_GE(log.Events.size(), 2u) << testing::PrintToString(log.Events);
    EXPECT_EQ(log.Events[0], "cancelmode");
    EXPECT_EQ(log.Events[1], "closeup");
    ExpectOriginals();
}

TEST_F(HookTest, OnCancelModeAnsweringFalseKeepsTheListOpen) {
    TEventLog log;
    log.CanClose = false;
    List->SetOnCancelMode(MethodOf<&TEventLog::CancelMode>(&log));
    DropDown();
    TMessage m{CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Other), 0};
    // While the list is shown this is the list's own hook, called directly. The message's lParam
    // carries the control that was pressed.
    Edit->WindowProc()(m);
    EXPECT_TRUE(List->Shown());
    EXPECT_EQ(log.Events, std::vector<std::string>{"cancelmode"});
}

// For these two controls the list does not even ask OnCancelMode: the log stays empty, unlike a
// refusal, which leaves one "cancelmode" entry.
TEST_F(HookTest, CancelModeFromTheHookedControlOrTheListKeepsItOpen) {
    TEventLog log;
    List->SetOnCancelMode(MethodOf<&TEventLog::CancelMode>(&log));
    DropDown();
    for (TControl* pressed : {static_cast<TControl*>(Edit), static_cast<TControl*>(List)}) {
        Edit->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(pressed));
        EXPECT_TRUE(List->Shown());
    }
    EXPECT_TRUE(log.Events.empty());
    // And a real press on the edit itself.
    Press(Edit->Handle(), QPoint(5, 5));
    Release(Edit->Handle(), QPoint(5, 5));
    EXPECT_TRUE(List->Shown());
}

TEST_F(HookTest, CancelModeStillReachesTheControlsOwnHandler) {
    struct TTap {
        TWndMethod Next;
        int CancelModes = 0;
        void Proc(TMessage& m) {
            if (m.Msg == CM_CANCELMODE) ++CancelModes;
            Next(m);
        }
    } tap;
    tap.Next = Edit->WindowProc();
    Edit->SetWindowProc(MethodOf<&TTap::Proc>(&tap));
    // The tap now counts as the control's own procedure, so the value from SetUp is out of date
    // and ExpectOriginals must compare with this one.
    OriginalControlProc = Edit->WindowProc();
    DropDown();
    Edit->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Other));
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(tap.CancelModes, 1);
    ExpectOriginals();
    // The tap is a local, so it has to come off before the test returns; otherwise the edit would
    // go on calling an object that no longer exists.
    Edit->SetWindowProc(tap.Next);
}

TEST_F(HookTest, AClickOnAnItemChoosesIt) {
    TEventLog log;
    List->SetOnCloseUp(MethodOf<&TEventLog::CloseUp>(&log));
    DropDown();
    HWND h = List->Handle();
    // Rows are 16 pixels high, so y = 2 * 16 + 5 = 37 falls in the row from 32 to 47, which is
    // item 2, clGreen.
    Press(h, QPoint(20, 2 * 16 + 5));
    EXPECT_TRUE(List->Shown()) << "the press selects";
    EXPECT_EQ(List->ItemIndex(), 2);
    Release(h, QPoint(20, 2 * 16 + 5));
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(List->ChosenText(), "clGreen");
    EXPECT_EQ(Edit->Text(), "clGreen");
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(log.Events, std::vector<std::string>{"closeup"});
    ExpectOriginals();
}

TEST_F(HookTest, AReleaseOnTheListsEdgeDoesNotChoose) {
    DropDown();
    // Gives the list something to choose, so that staying open is due to the position and not to a
    // missing selection.
    List->SetItemIndex(1);
    // One point on each edge, with the other coordinate well inside, so a single failing
    // comparison shows up by itself.
    for (TPoint p : {TPoint{0, 20}, TPoint{20, 0}, TPoint{List->Width(), 20}, TPoint{20, List->Height()}}) {
        TMessage m{WM_LBUTTONUP, 0, MAKELPARAM(p.X, p.Y), 0};
        List->Perform(m.Msg, m.WParam, m.LParam);
        EXPECT_TRUE(List->Shown()) << p.X << "," << p.Y;
    }
    List->Perform(WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_FALSE(List->Shown()) << "any button chooses";
    EXPECT_EQ(List->ChosenText(), "clMaroon");
}

// A point is inside when 0 < x < width and 0 < y < height. So 1 and w - 1 are in, while 0 and w
// are already out.
TEST_F(HookTest, PtInListIsStrictOnAllFourEdges) {
    DropDown();
    int w = List->Width(), h = List->Height();
    struct TCase {
        int X, Y;
        bool In;
    };
    for (TCase c : {TCase{1, 1, true}, TCase{w - 1, h - 1, true}, TCase{0, 5, false}, TCase{5, 0, false},
                    TCase{w, 5, false}, TCase{5, h, false}, TCase{-1, 5, false}, TCase{5, h + 1, false}})
        EXPECT_EQ(List->PtInList(c.X, c.Y), c.In) << c.X << "," << c.Y;
}

TEST_F(HookTest, ADestroyedShownListLeavesBothProceduresIntact) {
    TEventLog log;
    List->SetOnCloseUp(MethodOf<&TEventLog::CloseUp>(&log));
    DropDown();
    // Proves that the hook was really on; without it the check after the delete would pass even if
    // nothing had been hooked.
    ASSERT_NE(Edit->WindowProc(), OriginalControlProc);
    delete List;
    // TearDown and ExpectOriginals both test this pointer before they use the list.
    List = nullptr;
    ExpectOriginals();
    EXPECT_TRUE(log.Events.empty()) << "no event from a list being destroyed";
    // The control and its window still work, and nothing calls into the freed list.
    Edit->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Other));
    Type(Edit->Handle(), "ok");
    EXPECT_EQ(Edit->Text(), "ok");
}

TEST_F(HookTest, AHookedControlFreedWhileShownIsForgottenAndTheListCloses) {
    TEventLog log;
    List->SetOnCloseUp(MethodOf<&TEventLog::CloseUp>(&log));
    // The hooked control is another than the edited window's.
    List->PopupAt(Other, Edit->Handle(), TPoint{10, 10}, 0, 100, 8 * 16 + 2);
    ASSERT_EQ(List->HookControl(), Other);
    delete Other;
    Other = nullptr;
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(List->HookControl(), nullptr);
    // Only the window's procedure is compared: the edit's control procedure was not the hooked one
    // here, and the hooked control is gone.
    EXPECT_EQ(EditProc(), OriginalProc);
    EXPECT_EQ(log.Events, std::vector<std::string>{"closeup"});
}

TEST_F(HookTest, AFreedPendingControlIsForgotten) {
    List->SetPendingControl(Other);
    delete Other;
    Other = nullptr;
    EXPECT_EQ(List->PendingControl(), nullptr);
    // With the pending control forgotten there is nothing to pop up for, so the call must leave
    // the list hidden.
    List->DelayedPopup();
    EXPECT_FALSE(List->Shown());
}

// One list goes through all five closes, so this also shows that hooking works again after each
// way of unhooking.
TEST_F(HookTest, AfterEveryCloseBothProceduresAreTheOriginals) {
    std::vector<std::function<void()>> closes = {
        [&] { List->CloseUp(true); }, [&] { List->CloseUp(false); }, [&] { Chars("\r"); },
        [&] { Chars("\x1b"); },       [&] { Other->SetFocus(); },
    };
    for (size_t i = 0; i < closes.size(); ++i) {
        SCOPED_TRACE(i);
        // Starts each round with the focus in the edit, whatever the close before it did, so the
        // closes can be reordered or added to.
        Edit->SetFocus();
        DropDown();
        ASSERT_TRUE(List->Shown());
        closes[i]();
        EXPECT_FALSE(List->Shown());
        ExpectOriginals();
    }
}

// Dialog keys are the form's before the window's procedure, hooked or not.
TEST_F(HookTest, TabMovesTheFocusOnAndClosesTheList) {
    Edit->SetTabOrder(TTabOrder(0));
    Other->SetTabOrder(TTabOrder(1));
    DropDown();
    Key(Edit->Handle(), Qt::Key_Tab, "\t");
    EXPECT_EQ(Form->ActiveControl(), Other);
    EXPECT_FALSE(List->Shown()) << "the edit lost the focus";
    ExpectOriginals();
}

TEST_F(HookTest, F1AsksForTheHelpTopicWhileTheListIsShown) {
    // The number has no meaning of its own; it only has to turn up again in LastHelpData.
    Edit->SetHelpContext(4711);
    DropDown();
    Key(Edit->Handle(), Qt::Key_F1);
    EXPECT_EQ(Application->LastHelpData(), 4711);
    EXPECT_TRUE(List->Shown()) << "help leaves the focus where it is";
    Edit->SetHelpContext(0);
}

TEST_F(HookTest, KeysTheEditWantsStillReachTheList) {
    DropDown();
    Key(Edit->Handle(), Qt::Key_Down);
    Key(Edit->Handle(), Qt::Key_Down);
    EXPECT_EQ(List->ItemIndex(), 1);
    Key(Edit->Handle(), Qt::Key_Return, "\r");
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(Edit->Text(), "clMaroon");
    // Counted after the close, so it covers the Return that closed the list too: that key press is
    // not handed on to the edit either.
    EXPECT_EQ(TSeen::Count(WM_KEYDOWN), 0);
}

TEST_F(HookTest, ShownListIsTopLevelAtItsPlaceAndTheEditKeepsTheFocus) {
    DropDown();
    HWND h = List->Handle();
    EXPECT_EQ(GetAncestor(h, GA_PARENT), nullptr);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_FALSE(List->Visible()) << "the control's Visible stays False";
    RECT r;
    GetWindowRect(h, &r);
    TPoint under = Edit->ClientToScreen(TPoint{0, Edit->Height()});
    EXPECT_EQ(r.Left, under.X);
    EXPECT_EQ(r.Top, under.Y);
    EXPECT_EQ(r.Right - r.Left, Edit->Width());
    // Eight rows of 16 pixels and a border of one pixel at top and bottom: 8 * 16 + 2 = 130.
    EXPECT_EQ(r.Bottom - r.Top, 8 * 16 + 2);
    EXPECT_EQ(GetFocus(), Edit->Handle());
    EXPECT_EQ(GetActiveWindow(), Form->Handle());
    EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Compares the whole value, so any extended style beyond these two fails the test, which the
    // single-bit check above would let through.
    EXPECT_EQ(DWORD(GetWindowLongA(h, GWL_EXSTYLE)), DWORD(WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_BORDER);
    EXPECT_EQ(UINT(GetClassLongPtrA(h, GCL_STYLE)), CS_SAVEBITS);
}

TEST_F(HookTest, ShownListDrawsItsItemsAfterLeavingItsParent) {
    DropDown();
    List->SetItemIndex(9);
    QImage before = ClientPixels(List->Handle());
    // GetUpdateRect returns zero once nothing is left to paint, so the pixels are read only after
    // the new selection has been drawn.
    ASSERT_TRUE(WaitUntil([&] {
        RECT r;
        return !GetUpdateRect(List->Handle(), &r, FALSE);
    }));
    QImage image = ClientPixels(List->Handle());
    // Item 9 (clRed) was scrolled into view, selected: the highlight colour fills its row.
    int top = (9 - List->TopIndex()) * 16;
    COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    // Sampled three pixels in from the right, away from the item's text, and halfway down the row.
    // With TopIndex 2 the row starts at (9 - 2) * 16 = 112 and the sample is at y = 120. The mask
    // drops the alpha byte, and qRgb is needed because a COLORREF holds red in its lowest byte.
    EXPECT_EQ(image.pixel(List->ClientWidth() - 3, top + 8) & 0xFFFFFF,
              qRgb(GetRValue(hl), GetGValue(hl), GetBValue(hl)) & 0xFFFFFF);
    COLORREF info = ColorToRGB(clInfoBk);
    // Picks a row that is not selected: y = 2 lies in the first visible row, and if that is the
    // selected one, y = 40 lies in the third.
    int other = top == 0 ? 40 : 2;
    EXPECT_EQ(image.pixel(List->ClientWidth() - 3, other) & 0xFFFFFF,
              qRgb(GetRValue(info), GetGValue(info), GetBValue(info)) & 0xFFFFFF)
        << "the list's own colour, asked of the window it was made under";
}

} // namespace
