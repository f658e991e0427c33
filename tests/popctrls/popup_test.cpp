// Popping up (caret form, point form, delayed), placement, and sending the chosen value.
#include "tests/popctrls/popup_fixture.h"

using namespace tavrin;

using namespace popup_test;

namespace {

// Pos is a point in screen coordinates and Offset the distance from it down to the list's top
// edge. Expected is what AdjustPosition must leave in the point it is given.
struct TPlaceCase {
    const char* Name;
    TPoint Pos;
    int Offset, Width, Height;
    TPoint Expected;
};

// Below is kept while Y + Offset + Height does not exceed the screen height; otherwise the top
// becomes Y - Height and Offset plays no part. At Y = H - 149 the bottom would be H - 149 + 20 +
// 130 = H + 1, one pixel too low, so the list goes above. X works alike: past the right edge it
// moves left by the whole Width.
TEST(PopupPlacement, AdjustPositionTable) {
    auto* list = new TPopupListbox();
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    // The cases mix fixed points near 100 with points counted back from the edges. A screen larger
    // than 400 keeps both kinds apart, so that 100 + 20 + 130 = 250 surely fits below.
    ASSERT_GT(W, 400);
    ASSERT_GT(H, 400);
    const TPlaceCase cases[] = {
        {"Below", {100, 100}, 20, 150, 130, {100, 120}},
        {"NoOffset", {100, 100}, 0, 150, 130, {100, 100}},
        {"BottomEdgeExactlyOnTheScreenEdgeStaysBelow", {100, H - 150}, 20, 150, 130, {100, H - 130}},
        {"OnePixelLowerGoesAbove", {100, H - 149}, 20, 150, 130, {100, H - 149 - 130}},
        {"NearTheBottomAboveTheCaretLine", {100, H - 40}, 16, 150, 130, {100, H - 40 - 130}},
        {"RightEdgeExactlyOnTheScreenEdgeStays", {W - 150, 100}, 20, 150, 130, {W - 150, 120}},
        {"NearTheRightEdgeMovesLeftByItsWidth", {W - 149, 100}, 20, 150, 130, {W - 149 - 150, 120}},
        {"BottomRightCorner", {W - 10, H - 10}, 20, 150, 130, {W - 160, H - 140}},
    };
    for (const TPlaceCase& c : cases) {
        // AdjustPosition changes its argument in place, so it gets a copy and the table stays
        // constant.
        TPoint p = c.Pos;
        list->AdjustPosition(p, c.Offset, c.Width, c.Height);
        EXPECT_EQ(p.X, c.Expected.X) << c.Name;
        EXPECT_EQ(p.Y, c.Expected.Y) << c.Name;
    }
    delete list;
}

TEST_F(PopupTest, PopupAtPlacesTheListBelowTheGivenPoint) {
    FillColours();
    TEventLog log;
    List->SetOnPopup(MethodOf<&TEventLog::Popup>(&log));
    // Client point 0, 0 turned into screen coordinates, because PopupAt places a window and
    // GetWindowRect answers in the same coordinates. The offset of 24 is the edit's height, which
    // puts the list's top right at its lower edge.
    TPoint p = Edit->ClientToScreen(TPoint{0, 0});
    List->PopupAt(Edit, Edit->Handle(), p, 24, 180, 8 * 16 + 2);
    ASSERT_TRUE(List->Shown());
    RECT r;
    GetWindowRect(List->Handle(), &r);
    EXPECT_EQ(TPoint(r.Left, r.Top), TPoint(p.X, p.Y + 24));
    EXPECT_EQ(r.Right - r.Left, 180);
    EXPECT_EQ(r.Bottom - r.Top, 8 * 16 + 2);
    EXPECT_TRUE(log.Events.empty()) << "PopupAt raises no OnPopup";
    // Even without an event the list must remember whom it serves: the hooked window supplies the
    // typed characters and receives the chosen text.
    EXPECT_EQ(List->HookWindow(), Edit->Handle());
    EXPECT_EQ(List->HookControl(), Edit);
}

TEST_F(PopupTest, PopupGoesUnderTheCaretAsWideAsTheWidestItem) {
    // The widest item stands in the middle, so a width taken from the first or the last item alone
    // would fail.
    List->Items()->SetText("a\nthe widest item of all\nmiddle one\n");
    Edit->SetText("some text");
    // Moves the caret away from the start of the text, so that the list's left edge has to follow
    // the caret and not the edit.
    Edit->SetSelStart(4);
    TEventLog log;
    List->SetOnPopup(MethodOf<&TEventLog::Popup>(&log));
    List->Popup(Edit, Edit->Handle());
    ASSERT_TRUE(List->Shown());
    EXPECT_EQ(log.Events, std::vector<std::string>{"popup"});

    // The expected caret height is the height of one three-byte character, measured in the
    // window's DC with the font that DC already has. The count passed is in bytes, hence 3.
    HDC dc = GetWindowDC(Edit->Handle());
    SIZE wide{};
    GetTextExtentPointA(dc, "\xE5\x9B\xBD", 3, &wide);
    ReleaseDC(Edit->Handle(), dc);
    EXPECT_GT(wide.cy, 0);
    EXPECT_EQ(log.PopupCaretHeight, wide.cy);

    // GetCaretPos answers in client coordinates, so the point must be converted before it can be
    // compared with the list's window rectangle.
    POINT caret;
    ASSERT_TRUE(GetCaretPos(&caret));
    ClientToScreen(Edit->Handle(), &caret);
    RECT r;
    GetWindowRect(List->Handle(), &r);
    EXPECT_EQ(r.Left, caret.X);
    EXPECT_EQ(r.Top, caret.Y + wide.cy);

    // The text width has to be measured in the list's own font, which is not the one a fresh
    // screen DC holds. The old font goes back in before the DC is released.
    HDC screen = GetDC(nullptr);
    HFONT old = SelectObject(screen, List->Font()->Handle());
    SIZE widest{};
    GetTextExtentPointA(screen, "the widest item of all", 22, &widest);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // The window is the text's width plus room for a vertical scroll bar, a border on each side
    // and 6 pixels more.
    EXPECT_EQ(r.Right - r.Left,
              widest.cx + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXBORDER) + 6);
    EXPECT_EQ(GetFocus(), Edit->Handle()) << "the edit keeps the focus and its caret";
}

// OnPopup runs before the list is placed and gets the caret height and the position by reference.
// The list then goes to the changed point plus the changed height: 60 + 7 = 67.
TEST_F(PopupTest, OnPopupMayMoveTheList) {
    FillColours();
    struct TMove {
        void Popup(TObject*, int& caretHeight, TPoint& pos) {
            caretHeight = 7;
            pos = TPoint{50, 60};
        }
    } move;
    List->SetOnPopup(MethodOf<&TMove::Popup>(&move));
    List->Popup(Edit, nullptr);
    RECT r;
    GetWindowRect(List->Handle(), &r);
    EXPECT_EQ(TPoint(r.Left, r.Top), TPoint(50, 67));
}

TEST_F(PopupTest, PopupWithoutAWindowUsesTheControlsOwn) {
    FillColours();
    List->Popup(Edit, nullptr);
    ASSERT_TRUE(List->Shown());
    EXPECT_EQ(List->HookWindow(), Edit->Handle());
    // The list has to be closed first, since PopupAt does nothing while it is shown and the check
    // after it would only see the earlier pop-up.
    List->CloseUp(false);
    List->PopupAt(Edit, nullptr, TPoint{10, 10}, 0, 100, 50);
    ASSERT_TRUE(List->Shown());
    EXPECT_EQ(List->HookWindow(), Edit->Handle());
}

TEST_F(PopupTest, PopupsDoNothingWhenShownEmptyOrTheWindowIsHidden) {
    TEventLog log;
    List->SetOnPopup(MethodOf<&TEventLog::Popup>(&log));
    List->SetOnCloseUp(MethodOf<&TEventLog::CloseUp>(&log));
    // Taken before any attempt. Finding the same window procedure afterwards shows that a refused
    // pop-up left the edit unhooked.
    WNDPROC original = EditProc();
    // Empty.
    List->Popup(Edit, nullptr);
    // DropDown goes through PopupAt, so the empty list is tried by both ways of popping up.
    DropDown();
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(EditProc(), original);
    EXPECT_EQ(List->HookControl(), nullptr);
    // The window hidden.
    FillColours();
    Edit->Hide();
    List->Popup(Edit, nullptr);
    List->PopupAt(Edit, Edit->Handle(), TPoint{10, 10}, 0, 100, 50);
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(EditProc(), original);
    // The edit must be visible again, or the next DropDown would be refused as well.
    Edit->Show();
    // Shown already: neither moves it nor raises anything.
    DropDown();
    // Without this the two rectangles below could agree merely because nothing was ever shown.
    ASSERT_TRUE(List->Shown());
    RECT before, after;
    GetWindowRect(List->Handle(), &before);
    List->Popup(Edit, nullptr);
    List->PopupAt(Edit, Edit->Handle(), TPoint{300, 300}, 0, 60, 40);
    GetWindowRect(List->Handle(), &after);
    EXPECT_EQ(TRect(before), TRect(after));
    EXPECT_TRUE(log.Events.empty());
    // A hidden list's CloseUp does nothing and raises nothing.
    List->CloseUp(false);
    // The close just before was a real one and raised OnCloseUp, so its event is dropped before
    // the hidden list is closed again.
    log.Events.clear();
    // Kept because CloseUp(true) asks for another outcome than the last close had; on a hidden
    // list the old result must survive.
    int result = List->CloseResult();
    List->CloseUp(true);
    EXPECT_TRUE(log.Events.empty());
    EXPECT_EQ(List->CloseResult(), result);
}

// CloseResult is 0 before the first close, 1 after a choice and 2 after a cancel. The second round
// cancels after a choice, to show that the earlier text is cleared and not kept.
TEST_F(PopupTest, CloseResultAndChosenTextDescribeTheLastClose) {
    FillColours();
    EXPECT_EQ(List->CloseResult(), 0) << "never closed";
    EXPECT_EQ(List->ChosenText(), "");
    DropDown();
    List->SetItemIndex(2);
    List->CloseUp(true);
    EXPECT_EQ(List->CloseResult(), 1);
    EXPECT_EQ(List->ChosenText(), "clGreen");
    DropDown();
    List->CloseUp(false);
    EXPECT_EQ(List->CloseResult(), 2);
    EXPECT_EQ(List->ChosenText(), "");
}

// --- Sending

TEST_F(PopupTest, KindTwoWithoutAHandlerInsertsACallWithTheCaretBetweenTheParentheses) {
    List->Items()->SetText("Hide\nPaint\nShow\n");
    List->SetKind(2);
    Edit->SetText("obj.Foo + 1");
    Edit->SetSelStart(4);
    // Selects "Foo", which the insertion must replace. "Paint()" is 7 characters long, so it ends
    // at 4 + 7 = 11 and the caret steps back one, to 10, between the parentheses.
    Edit->SetSelLength(3);
    // Cleared so that the flag found set at the end can only come from the insertion.
    Edit->SetModified(false);
    DropDown();
    Chars("pa");
    Chars("\r");
    EXPECT_EQ(Edit->Text(), "obj.Paint() + 1");
    EXPECT_EQ(Edit->SelStart(), 10);
    EXPECT_EQ(Edit->SelLength(), 0);
    EXPECT_TRUE(Edit->Modified());
    ASSERT_TRUE(SendMessageA(Edit->Handle(), EM_CANUNDO, 0, 0));
    SendMessageA(Edit->Handle(), EM_UNDO, 0, 0);
    EXPECT_EQ(Edit->Text(), "obj.Foo + 1") << "the insertion is undoable";
}

// "clb" selects clBlack, and kind 1 adds no parentheses. The text goes in at position 1, between a
// and b, and the caret ends behind it at 1 + 7 = 8.
TEST_F(PopupTest, OtherKindsInsertTheTextAtTheCaret) {
    FillColours();
    List->SetKind(1);
    Edit->SetText("ab");
    Edit->SetSelStart(1);
    DropDown();
    Chars("clb");
    Chars("\r");
    EXPECT_EQ(Edit->Text(), "aclBlackb");
    EXPECT_EQ(Edit->SelStart(), 8);
}

// The order of a choice's steps, as an OnSendValue handler sees them.
struct TSendWatch {
    // Lets the handler ask the list about its state while the event is running.
    TPopupListbox* List = nullptr;
    std::vector<std::string> Events;
    bool AutoSend = true;
    void SendValue(TObject*, int kind, std::string& s, int& offset, bool& autoSend) {
        // Hiding and unhooking must come before this event, so that a handler which changes the
        // window's text itself does not work under a list that is still attached.
        Events.push_back("send:" + std::to_string(kind) + ":" + s + (List->Shown() ? ":shown" : ":hidden") +
                         (List->HookControl() ? ":hooked" : ":unhooked"));
        // The caret correction starts at zero even for kind 2, the kind set by the test that uses
        // this watch.
        EXPECT_EQ(offset, 0);
        autoSend = AutoSend;
    }
    void CloseUp(TObject*) { Events.push_back("closeup"); }
};

TEST_F(PopupTest, AHandlerThatSaysNoLeavesTheWindowsTextAlone) {
    FillColours();
    TSendWatch watch;
    watch.List = List;
    watch.AutoSend = false;
    List->SetOnSendValue(MethodOf<&TSendWatch::SendValue>(&watch));
    List->SetOnCloseUp(MethodOf<&TSendWatch::CloseUp>(&watch));
    List->SetKind(2);
    Edit->SetText("keep");
    DropDown();
    Chars("clr\r");
    EXPECT_EQ(Edit->Text(), "keep");
    EXPECT_EQ(watch.Events, (std::vector<std::string>{"send:2:clRed:hidden:unhooked", "closeup"}));
}

// The handler's string replaces the item's text and its offset is added to the caret after the
// insertion: "[clRed]" has 7 characters, and 7 - 1 = 6 lies before the closing bracket. The flag
// is left as it came, which lets the insertion go ahead.
TEST_F(PopupTest, AHandlerMayChangeTheTextAndTheCaretMovement) {
    FillColours();
    struct TChange {
        void SendValue(TObject*, int, std::string& s, int& offset, bool&) {
            s = "[" + s + "]";
            offset = -1;
        }
    } change;
    List->SetOnSendValue(MethodOf<&TChange::SendValue>(&change));
    DropDown();
    Chars("clr\r");
    EXPECT_EQ(Edit->Text(), "[clRed]");
    EXPECT_EQ(Edit->SelStart(), 6);
}

// --- The delayed pop-up

TEST_F(PopupTest, TimerFetchesTheItemsInOneBatchAndPopsUp) {
    struct TWatch {
        TPopupListbox* List;
        std::vector<std::string> Events;
        // Starts at -1 so that a handler that never ran cannot be taken for one that ran outside a
        // batch, where the depth is 0.
        int BatchDepth = -1;
        void GetItems(TObject*, int kind, TStrings* items) {
            Events.push_back("getitems:" + std::to_string(kind));
            // The cast relies on the list's items being a TStringList. The depth is read before
            // anything is added and must show exactly one open batch.
            BatchDepth = static_cast<TStringList*>(items)->UpdateCount();
            items->Add("one");
            items->Add("two");
        }
        void Popup(TObject*, int&, TPoint&) { Events.push_back("popup"); }
    } watch{List, {}};
    List->SetOnGetItems(MethodOf<&TWatch::GetItems>(&watch));
    List->SetOnPopup(MethodOf<&TWatch::Popup>(&watch));
    List->Items()->SetText("stale\n");
    List->SetKind(3);
    // The pending control and window are set by hand, so this test covers the timer's side alone,
    // without StartDelayedPopup.
    List->SetPendingControl(Edit);
    List->SetPendingWindow(Edit->Handle());
    // With no callback the timer arrives as WM_TIMER at the list's window, while WaitUntil lets
    // messages through.
    ASSERT_TRUE(SetTimer(List->Handle(), 1, 5, nullptr));
    ASSERT_TRUE(WaitUntil([&] { return List->Shown(); }));
    EXPECT_EQ(watch.Events, (std::vector<std::string>{"getitems:3", "popup"}));
    EXPECT_EQ(watch.BatchDepth, 1);
    EXPECT_EQ(List->Items()->Count(), 2) << "the stale items went first";
    EXPECT_EQ(List->ItemsKind(), 3);
    // The list box window must hold the same two items as the string list, so it has caught up
    // after the batch.
    EXPECT_EQ(SendMessageA(List->Handle(), LB_GETCOUNT, 0, 0), 2);
    // KillTimer returns zero when the window has no timer of that number. One still running would
    // fetch and pop up again.
    EXPECT_FALSE(KillTimer(List->Handle(), 1)) << "the timer was stopped";
}

TEST_F(PopupTest, StartDelayedPopupArmsTheTimerForTheControl) {
    TEventLog log;
    List->SetOnGetItems(MethodOf<&TEventLog::GetItems>(&log));
    List->StartDelayedPopup(Edit, nullptr, 5, 10);
    // Nothing may show within the call itself; the list appears only once messages are handled.
    EXPECT_FALSE(List->Shown());
    ASSERT_TRUE(WaitUntil([&] { return List->Shown(); }));
    EXPECT_EQ(log.Events, std::vector<std::string>{"getitems:5"});
    EXPECT_EQ(List->HookWindow(), Edit->Handle());
}

// With AlwaysGetItems off, a fetch happens when the list is empty or when its items were fetched
// for another kind. The three rounds show an empty list, the same kind again and a changed kind.
TEST_F(PopupTest, DelayedPopupFetchesOnlyWhenItMust) {
    TEventLog log;
    List->SetOnGetItems(MethodOf<&TEventLog::GetItems>(&log));
    List->SetAlwaysGetItems(false);
    // No pending control: nothing.
    List->DelayedPopup();
    EXPECT_TRUE(log.Events.empty());
    List->SetPendingControl(Edit);
    // Any timer number runs it.
    SendMessageA(List->Handle(), WM_TIMER, 7, 0);
    EXPECT_EQ(log.Events, std::vector<std::string>{"getitems:0"}) << "no items yet";
    EXPECT_TRUE(List->Shown()) << "the pending window 0 means the control's own";
    List->CloseUp(false);
    log.Events.clear();
    List->DelayedPopup();
    EXPECT_TRUE(log.Events.empty()) << "same kind, items there";
    EXPECT_TRUE(List->Shown());
    List->CloseUp(false);
    List->SetKind(1);
    List->DelayedPopup();
    EXPECT_EQ(log.Events, std::vector<std::string>{"getitems:1"}) << "another kind";
}

// No OnGetItems handler is set, so the list stays empty, and an empty list does not pop up.
TEST_F(PopupTest, DelayedPopupWithNothingFetchedStaysHidden) {
    List->SetPendingControl(Edit);
    List->DelayedPopup();
    EXPECT_FALSE(List->Shown());
}

// The exception has to reach the caller, yet the batch must be closed on the way out, or the list
// box window would stop following its items. What was added before the error stays, so "half" and
// "more" make 2.
TEST_F(PopupTest, AnErrorWhileFetchingEndsTheBatchUpdate) {
    struct TFail {
        void GetItems(TObject*, int, TStrings* items) {
            items->Add("half");
            throw Exception("no items today");
        }
    } fail;
    List->SetOnGetItems(MethodOf<&TFail::GetItems>(&fail));
    List->SetPendingControl(Edit);
    EXPECT_THROW(List->DelayedPopup(), Exception);
    EXPECT_FALSE(List->Shown());
    EXPECT_EQ(static_cast<TStringList*>(List->Items())->UpdateCount(), 0);
    List->Items()->Add("more");
    EXPECT_EQ(SendMessageA(List->Handle(), LB_GETCOUNT, 0, 0), 2) << "the window follows the items again";
}

// --- Drawing without a handler

TEST_F(PopupTest, WithoutOnDrawItemTheTextIsDrawnTwoPixelsIn) {
    List->Items()->SetText("Wide\nWide\n");
    DropDown();
    // The second row takes the selection, which leaves the first row in the plain colours that are
    // measured below.
    List->SetItemIndex(1);
    // GetUpdateRect returns zero once nothing waits to be painted; grabbing the pixels earlier
    // could catch an undrawn list.
    ASSERT_TRUE(WaitUntil([&] {
        RECT r;
        return !GetUpdateRect(List->Handle(), &r, FALSE);
    }));
    QImage image = ClientPixels(List->Handle());
    COLORREF info = ColorToRGB(clInfoBk);
    // The mask drops the alpha byte here and in the comparisons, so that only the colour counts.
    QRgb back = qRgb(GetRValue(info), GetGValue(info), GetBValue(info)) & 0xFFFFFF;
    int first = -1;
    // Scans columns from the left inside the first row, so the first pixel that differs marks the
    // left edge of the text. The bound of 3 allows a glyph to start one pixel after its origin.
    for (int x = 0; x < 20 && first < 0; ++x)
        for (int y = 1; y < 15; ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) != back) {
                first = x;
                break;
            }
    EXPECT_GE(first, 2);
    EXPECT_LE(first, 3);
    // Item 0's row is the list's colour past the text.
    EXPECT_EQ(image.pixel(List->ClientWidth() - 2, 8) & 0xFFFFFF, back);
}

} // namespace
