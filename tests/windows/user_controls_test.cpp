// The built-in classes: a detached pop-up list shown without activation, the list box's own procedure
// (search, keys, owner drawing), the edit box's messages and painting under a subclass, the combo box
// and the button.
#include "user_support.h"

#include <QApplication>

using namespace tavrin;

using namespace user_test;

namespace {

// Looks up the procedure a class was registered with. Calling it directly reaches a control's own
// behaviour whatever procedure the window has at the moment, and without moving the focus. cls
// must name a registered class, since the looked-up structure is read straight away.
WNDPROC DefaultProcOf(const char* cls) {
    WNDCLASSA wc;
    GetClassInfoA(nullptr, cls, &wc);
    return wc.lpfnWndProc;
}

// A control puts its own handle in the LPARAM of WM_COMMAND, which tells apart several controls
// under one parent.
HWND CommandSource(const TLogged& m) {
    return reinterpret_cast<HWND>(m.LParam);
}

// Walks the message log in order and keeps the notification code, the high word of WPARAM, of each
// WM_COMMAND that parent got from control. The log goes on growing until it is cleared, so tests
// call Log().clear() just before the step whose codes they compare.
std::vector<int> Notifications(HWND parent, HWND control) {
    std::vector<int> codes;
    for (auto& m : Log())
        if (m.Window == parent && m.Msg == WM_COMMAND && CommandSource(m) == control)
            codes.push_back(HIWORD(m.WParam));
    return codes;
}

// The lists filled through this are made without LBS_SORT, so a string's place in the braces is
// also its item index.
void AddItems(HWND list, std::initializer_list<const char*> items) {
    for (const char* s : items)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

} // namespace

TEST_F(TWindowsTest, ADetachedPopupShowsAtScreenCoordinatesWithoutTakingTheFocus) {
    HWND edit = Child("EDIT", ES_AUTOHSCROLL, 10, 10, 120, 20, 1, "text");
    SetFocus(edit);
    Pump();
    HWND active = GetActiveWindow();
    ASSERT_EQ(active, Form);
    // Without WS_VISIBLE the list stays hidden through the change of parent, until SWP_SHOWWINDOW
    // shows it at its final place.
    HWND list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "LISTBOX", "",
                                WS_CHILD | WS_BORDER | LBS_OWNERDRAWFIXED, 0, 0, 100, 50, edit, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(list);
    SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(16, 0)); // 82 = five rows and the border
    // SetParent returns the former parent, so this call both detaches the list and checks whose
    // child it was.
    EXPECT_EQ(SetParent(list, nullptr), edit);
    EXPECT_EQ(GetParent(list), nullptr);
    EXPECT_FALSE(IsWindowVisible(list));
    // With no parent left, the position counts in screen coordinates. SWP_NOACTIVATE matters here:
    // the edit box has to keep the focus while the list appears over it.
    SetWindowPos(list, HWND_TOP, 700, 500, 120, 82, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    EXPECT_TRUE(IsWindowVisible(list));
    RECT r;
    GetWindowRect(list, &r);
    EXPECT_EQ(r, (RECT{700, 500, 820, 582})); // beyond its former parent, in screen coordinates
    GetClientRect(list, &r);
    EXPECT_EQ(r, (RECT{0, 0, 118, 80})); // a one-pixel border around
    Pump();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetActiveWindow(), Form);
    QWidget* w = WindowWidget(list);
    EXPECT_TRUE(w->isWindow());
    Qt::WindowFlags f = w->windowFlags();
    EXPECT_TRUE((f & Qt::WindowType_Mask) == Qt::ToolTip || (f & Qt::WindowType_Mask) == Qt::Tool);
    EXPECT_TRUE(f & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->geometry(), QRect(700, 500, 120, 82));
    // The border is drawn by the window manager, black.
    UpdateWindow(list);
    // The mask drops the alpha byte of the pixel, leaving only its colour to compare.
    EXPECT_EQ(WindowBackingImage(list)->pixel(0, 0) & 0xFFFFFF, 0u);
    // A press in it takes neither the focus nor the activation.
    Press(list, {5, 5}, 50000);
    Release(list, {5, 5}, 50010);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetActiveWindow(), Form);
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros meaningless, so this call hides the list
    // without moving or shrinking it.
    SetWindowPos(list, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(IsWindowVisible(list));
    DestroyWindow(list);
}

TEST_F(TWindowsTest, ListBoxSelectsByPrefixWithoutRegardToCase) {
    HWND list = Child("LISTBOX", LBS_NOTIFY, 10, 10, 100, 100, 3);
    AddItems(list, {"clAqua", "clBlack", "clRed", "clWhite"});
    struct TCase {
        int Start;
        const char* Text;
        int Found;
    };
    // The search begins after item Start and wraps past the end: from 0, "cl" finds item 1, and
    // from 3, the last, it goes on to item 0. A Start of -1 searches from the top. "clrx" shares
    // three letters with clRed but fails, because the whole search text has to be a prefix of the
    // item.
    const TCase cases[] = {{-1, "c", 0}, {-1, "CLR", 2}, {-1, "clw", 3},
                           {0, "cl", 1}, {3, "cl", 0},   {-1, "clrx", LB_ERR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Item 1 is selected again before each search, so that a failed one can be seen to leave
        // the selection alone: the LB_ERR case expects 1 afterwards, not -1.
        SendMessageA(list, LB_SETCURSEL, 1, 0);
        Log().clear();
        EXPECT_EQ(SendMessageA(list, LB_SELECTSTRING, WPARAM(c.Start), reinterpret_cast<LPARAM>(c.Text)),
                  c.Found);
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), c.Found == LB_ERR ? 1 : c.Found);
        EXPECT_TRUE(Notifications(Form, list).empty()); // only the user's changes are told
    }
    char text[32];
    // The result is the length without the terminating null. LB_GETTEXT is given no buffer size,
    // so the buffer must have room for the string and its null.
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, "clRed");
    // An exact search wants the whole string to match, though still without regard to case.
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("CLRED")), 2);
}

TEST_F(TWindowsTest, ListBoxProcedureCalledDirectlyBehavesAsFocusedAndMovesWithKeys) {
    HWND edit = Child("EDIT", ES_AUTOHSCROLL, 10, 10, 100, 20);
    HWND list = Child("LISTBOX", LBS_NOTIFY, 10, 40, 100, 48, 3); // three rows of 16
    SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(16, 0));
    for (int i = 0; i < 10; ++i)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    SetFocus(edit);
    WNDPROC listProc = DefaultProcOf("LISTBOX");
    // Sent straight to the procedure, WM_SETFOCUS makes the list act as focused while the real
    // focus stays in the edit box. A pop-up list driven from another window's keyboard relies on
    // this.
    CallWindowProcA(listProc, list, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), edit);
    struct TCase {
        int From;
        int Key;
        int To;
    };
    // A page key moves by two items, one less than the three rows in view: 0 goes to 2 and 9 goes
    // to 7. At either end the arrow keys stay put instead of wrapping, as in 0 up and 9 down.
    const TCase cases[] = {{-1, VK_DOWN, 0}, {0, VK_DOWN, 1},  {5, VK_UP, 4},
                           {0, VK_UP, 0},    {2, VK_END, 9},   {7, VK_HOME, 0},
                           {0, VK_NEXT, 2},  {9, VK_PRIOR, 7}, {9, VK_DOWN, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " key " << c.Key);
        SendMessageA(list, LB_SETCURSEL, WPARAM(c.From), 0);
        // Selecting -1 clears the selection. The caret is then put on item 0, so that Down has a
        // known starting point and selects item 0 itself rather than item 1.
        if (c.From < 0) SendMessageA(list, LB_SETCARETINDEX, 0, 0);
        Log().clear();
        CallWindowProcA(listProc, list, WM_KEYDOWN, WPARAM(c.Key), 0);
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), c.To);
        // A key that leaves the selection where it was sends nothing, so the cases with From equal
        // to To expect an empty list of codes.
        EXPECT_EQ(Notifications(Form, list),
                  c.From == c.To ? std::vector<int>{} : std::vector<int>{LBN_SELCHANGE});
        // The selection stays in view.
        int top = int(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        // Three rows are visible, so the selected item must lie from top to top + 2. Going from 2
        // to 9 with End, for instance, needs a top index of at least 7.
        EXPECT_LE(top, c.To);
        EXPECT_GT(top + 3, c.To);
    }
}

TEST_F(TWindowsTest, OwnerDrawnListAsksItsParentToDrawEachItemWithRectangleAndState) {
    HWND list = Child("LISTBOX", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 10, 10, 100, 64, 9);
    SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(16, 0));
    AddItems(list, {"a", "b", "c"});
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    // The list has to count as focused, or the selected item would be drawn without ODS_FOCUS.
    CallWindowProcA(DefaultProcOf("LISTBOX"), list, WM_SETFOCUS, 0, 0);
    struct TDrawn {
        UINT Item;
        RECT Rect;
        UINT State;
        UINT Type;
    };
    std::vector<TDrawn> drawn;
    // Answers only the form's WM_DRAWITEM; other messages are declined by returning false. The
    // handler refers to list and drawn, which are locals of this test.
    Answer() = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& r) {
        if (h != Form || m != WM_DRAWITEM) return false;
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        EXPECT_EQ(d->hwndItem, list);
        EXPECT_EQ(d->CtlID, 9u);
        // The fields are copied because the structure behind LPARAM is good only while the message
        // is being handled.
        drawn.push_back({d->itemID, d->rcItem, d->itemState, d->CtlType});
        r = TRUE;
        return true;
    };
    // UpdateWindow paints at once instead of waiting for the message loop, so drawn is complete by
    // the next line.
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    // The 64-pixel height has room for four rows, but only the three existing items are asked for,
    // each once.
    ASSERT_EQ(drawn.size(), 3u);
    for (UINT i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].Item, i);
        EXPECT_EQ(drawn[i].Type, UINT(ODT_LISTBOX));
        EXPECT_EQ(drawn[i].Rect, (RECT{0, int(16 * i), 100, int(16 * i + 16)}));
        // Only item 1, selected above, carries state flags; the others must report none at all.
        EXPECT_EQ(drawn[i].State, i == 1 ? (ODS_SELECTED | ODS_FOCUS) : 0u);
    }
}

TEST_F(TWindowsTest, ListBoxSelectsWithTheMouseAndTellsOnRelease) {
    HWND list = Child("LISTBOX", LBS_NOTIFY, 10, 10, 100, 64, 4);
    SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(16, 0));
    AddItems(list, {"a", "b", "c"});
    Log().clear();
    // With rows of 16 pixels, y = 20 falls in item 1. The selection changes on the press already,
    // although the parent hears of it only after the release.
    Press(list, {10, 20}, 70000);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), list);
    // Dragging with the button held moves the selection along: y = 40 is in item 2.
    Move(list, {10, 40}, 70010, Qt::LeftButton);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    // Taking the focus may be reported before the release, but a selection change may not.
    EXPECT_TRUE(Notifications(Form, list).empty() ||
                Notifications(Form, list) == std::vector<int>{LBN_SETFOCUS});
    Release(list, {10, 40}, 70020);
    auto codes = Notifications(Form, list);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), LBN_SELCHANGE);
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item, (RECT{0, 32, 100, 48}));
    // The low word of the answer is the item index, 33 / 16 = 2. The high word is 1 when no item
    // lies under the point: the three items end at y = 48, so y = 60 is still inside the list but
    // past them.
    EXPECT_EQ(LOWORD(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 33))), 2);
    EXPECT_EQ(HIWORD(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 60))), 1); // below the last item
}

TEST_F(TWindowsTest, EditBoxAnswersItsSelectionAndTextMessages) {
    HWND edit = Child("EDIT", ES_AUTOHSCROLL, 10, 10, 200, 20, 1, "Paint");
    Log().clear();
    // An empty selection at 5 is a caret after the last letter, so the replacement inserts there
    // and leaves the caret behind the inserted text, at 5 + 2 = 7.
    SendMessageA(edit, EM_SETSEL, 5, 5);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("()"));
    EXPECT_EQ(TextOf(edit), "Paint()");
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(end, 7u);
    // Moves the caret between the two parentheses. Neither this nor EM_SETMODIFY changes the text,
    // so the codes below come from the replacement alone.
    SendMessageA(edit, EM_SETSEL, start - 1, start - 1);
    SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
    EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(Notifications(Form, edit), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    // Setting the text clears the modified flag and puts the caret at the start.
    SetWindowTextA(edit, "abc");
    EXPECT_FALSE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
    SendMessageA(edit, WM_UNDO, 0, 0);
    EXPECT_EQ(TextOf(edit), "abc"); // nothing to undo after a new text
    SetFocus(edit);
    // End comes first because the caret is at the start after the new text, where Backspace would
    // have nothing to delete.
    Key(edit, Qt::Key_End, "");
    Key(edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(TextOf(edit), "ab");
    EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
    SendMessageA(edit, WM_UNDO, 0, 0);
    EXPECT_EQ(TextOf(edit), "abc");
}

TEST_F(TWindowsTest, SetTextNotifiesTheParentOnlyForASingleLineEdit) {
    // A multi-line edit (the grid's in-place editor is one) tells nothing of WM_SETTEXT; typing into
    // either kind is told.
    struct Case {
        DWORD Style;
        std::vector<int> OnSetText;
    };
    const Case cases[] = {{ES_AUTOHSCROLL, {EN_UPDATE, EN_CHANGE}},
                          {ES_AUTOHSCROLL | ES_MULTILINE, {}}};
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Style);
        HWND edit = Child("EDIT", c.Style, 10, 40, 200, 20, id++, "old");
        Log().clear();
        SetWindowTextA(edit, "new");
        EXPECT_EQ(TextOf(edit), "new");
        EXPECT_EQ(Notifications(Form, edit), c.OnSetText);
        Log().clear();
        SetFocus(edit);
        Key(edit, Qt::Key_X, "x");
        // Only the last code is compared, because taking the focus after the log was cleared may
        // put other codes before it.
        EXPECT_EQ(Notifications(Form, edit).back(), EN_CHANGE);
        DestroyWindow(edit);
    }
}

TEST_F(TWindowsTest, EditBoxKeepsCharactersWholeAndHoldsToItsLimit) {
    HWND edit = Child("EDIT", ES_AUTOHSCROLL, 10, 10, 200, 20, 1, "");
    SetFocus(edit);
    Commit(edit, QString::fromUtf8("对象"));
    EXPECT_EQ(TextOf(edit), "对象");
    // The caret steps over a whole character, three bytes in UTF-8, and Backspace then removes all
    // three bytes of the one before it. Working by single bytes would leave a broken character
    // behind.
    Key(edit, Qt::Key_Left, "");
    Key(edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(TextOf(edit), "象");
    // Half a character is never inserted: a lead byte followed by ASCII is dropped.
    SendMessageA(edit, WM_CHAR, 0xE5, 0);
    SendMessageA(edit, WM_CHAR, 'x', 0);
    EXPECT_EQ(TextOf(edit), "x象");
    // The text holds 1 + 3 = 4 bytes at this point. After "y" it is 5 and full, so "z" is refused
    // with a beep and the text stays as it was.
    SendMessageA(edit, EM_LIMITTEXT, 5, 0); // bytes: one more ASCII character fits
    int beeps = BeepCount();
    Key(edit, Qt::Key_Y, "y");
    EXPECT_EQ(TextOf(edit), "xy象");
    Key(edit, Qt::Key_Z, "z");
    EXPECT_EQ(TextOf(edit), "xy象");
    EXPECT_GT(BeepCount(), beeps);
}

TEST_F(TWindowsTest, EditBoxCaretSitsInItsFormattingRectangle) {
    HWND edit = Child("EDIT", ES_AUTOHSCROLL | ES_MULTILINE, 10, 10, 200, 20, 1, "");
    RECT r{2, 2, 180, 20};
    // The formatting rectangle can be set only on a multi-line edit box, hence ES_MULTILINE
    // although the window is one line high.
    SendMessageA(edit, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SetFocus(edit);
    POINT p;
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p, (POINT{2, 2}));
    Key(edit, Qt::Key_W, "w");
    GetCaretPos(&p);
    // How far the caret moves depends on the font, so only its direction is checked.
    EXPECT_GT(p.X, 2);
    EXPECT_EQ(p.Y, 2);
    RECT got;
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got, r);
    // Losing the focus takes the caret away.
    SetFocus(Form);
    EXPECT_FALSE(GetCaretPos(&p));
}

namespace {

// The edit box's procedure, taken over when PaintOnTop is installed. It lives outside the test
// because a window procedure is a plain function and can capture nothing.
WNDPROC EditDefault = nullptr;

// A subclass that draws a button strip first and keeps the edit box's own painting off it.
LRESULT PaintOnTop(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_PAINT) return CallWindowProcA(EditDefault, h, m, w, l);
    PAINTSTRUCT ps;
    // BeginPaint also validates the window, so the edit box has to paint through this same
    // context, not through a BeginPaint of its own that would find nothing left to draw.
    HDC dc = BeginPaint(h, &ps);
    RECT strip{180, 0, 200, 20};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &strip, blue);
    DeleteObject(blue);
    // This must follow the filling of the strip: once excluded, the area accepts no drawing
    // through this context, neither the edit box's background nor its text.
    ExcludeClipRect(dc, strip.Left, strip.Top, strip.Right, strip.Bottom);
    // The context travels in WPARAM, which tells the edit box to draw into it, clip included.
    CallWindowProcA(EditDefault, h, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    EndPaint(h, &ps);
    return 0;
}

} // namespace

TEST_F(TWindowsTest, ASubclassDrawsOnTopAndTheEditPaintsIntoItsContextAroundTheExcludedPart) {
    HWND edit = Child("EDIT", ES_AUTOHSCROLL, 10, 10, 200, 20, 1, "text");
    EditDefault = SetWindowProc(edit, PaintOnTop);
    InvalidateRect(edit, nullptr, TRUE);
    UpdateWindow(edit);
    QImage* image = WindowBackingImage(edit);
    EXPECT_EQ(image->pixel(190, 10) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image->pixel(170, 10) & 0xFFFFFF, GetSysColor(COLOR_WINDOW) & 0xFFFFFFu);
    // The text is there, left of the strip.
    bool ink = false;
    // Looks for one pure black pixel among the first 40 columns; which pixels the letters cover
    // depends on the font.
    for (int x = 0; x < 40 && !ink; ++x)
        for (int y = 0; y < 20 && !ink; ++y)
            ink = (image->pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_TRUE(ink);
}

TEST_F(TWindowsTest, ComboBoxTellsOnlyTheUsersChoice) {
    HWND combo = Child("COMBOBOX", CBS_DROPDOWNLIST, 10, 10, 150, 200, 5);
    for (const char* s : {"Button1", "Label1", "Panel1"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    RECT r;
    GetWindowRect(combo, &r);
    EXPECT_LT(r.Bottom - r.Top, 40); // as high as its field, not as asked
    Log().clear();
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(TextOf(combo), "Label1");
    EXPECT_TRUE(Notifications(Form, combo).empty());
    SetFocus(combo);
    Log().clear();
    Key(combo, Qt::Key_Down, "");
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Notifications(Form, combo), (std::vector<int>{CBN_SELCHANGE}));

    // Open it with a click, choose with a click in the list.
    Log().clear();
    // x = 140 is near the right end of the 150-pixel field. The click opens the list and leaves
    // the focus on the combo box itself.
    Press(combo, {140, 5}, 80000);
    Release(combo, {140, 5}, 80010);
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetFocus(), combo);
    RECT lr;
    SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&lr));
    EXPECT_EQ(lr.Top, r.Bottom);
    // A point inside the list's first row. It is converted to the combo box's client coordinates
    // because the events below are sent to the combo box, with a y that lies below its field.
    POINT first{lr.Left + 5, lr.Top + 3};
    ScreenToClient(combo, &first);
    Move(combo, {first.X, first.Y}, 80100);
    Press(combo, {first.X, first.Y}, 81000);
    Release(combo, {first.X, first.Y}, 81010);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    auto codes = Notifications(Form, combo);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_DROPDOWN), codes.end());
    // Moving over the list and clicking in it must add up to one report of the choice, not one for
    // each step.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 1);

    // Escape closes without a change.
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    Log().clear();
    Key(combo, Qt::Key_Down, "");
    Key(combo, Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(TWindowsTest, ButtonsClickOnReleaseInsideAndCheckBoxesToggle) {
    struct TCase {
        const char* Name;
        DWORD Style;
        QPoint Release;
        bool Clicked;
        UINT CheckAfter;
    };
    // A plain check box reports the click but leaves its mark for the program to change, so it
    // stays unchecked where the automatic one turns checked.
    const TCase cases[] = {
        {"push, released inside", BS_PUSHBUTTON, {10, 10}, true, BST_UNCHECKED},
        {"push, released outside", BS_PUSHBUTTON, {90, 10}, false, BST_UNCHECKED},
        {"auto check box", BS_AUTOCHECKBOX, {10, 10}, true, BST_CHECKED},
        {"plain check box", BS_CHECKBOX, {10, 10}, true, BST_UNCHECKED},
    };
    // The time advances by 5000 for each case, so presses on successive buttons are too far apart
    // to pass for a double click.
    quint64 t = 200000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HWND b = Child("BUTTON", c.Style, 10, 10, 75, 23, 7, "OK");
        Log().clear();
        t += 5000;
        Press(b, {10, 10}, t);
        EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
        // The pointer is moved with the button held before the release. x = 90 is beyond the
        // 75-pixel width, so letting go there cancels the click.
        Mouse(b, QEvent::MouseMove, c.Release, Qt::NoButton, Qt::LeftButton, t + 5);
        Release(b, c.Release, t + 10);
        EXPECT_EQ(Notifications(Form, b), c.Clicked ? std::vector<int>{BN_CLICKED} : std::vector<int>{});
        EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), LRESULT(c.CheckAfter));
        EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
        DestroyWindow(b);
    }
}

TEST_F(TWindowsTest, ListBoxShowsItsScrollBarOnlyWhileItemsExceedItsHeight) {
    // 48 pixels hold three rows of 16, so the third item still fits and the fourth brings the bar.
    // LBS_NOINTEGRALHEIGHT keeps the list from adjusting its own height.
    HWND list = Child("LISTBOX", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10, 10, 100, 48, 4);
    SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(16, 0));
    AddItems(list, {"a", "b", "c"});
    RECT c;
    GetClientRect(list, &c);
    EXPECT_EQ(c.Right, 100);
    EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    AddItems(list, {"d"});
    EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(list, &c);
    EXPECT_EQ(c.Right, 100 - GetSystemMetrics(SM_CXVSCROLL));
    // Scrolling by the bar moves the top item.
    SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    // Four items in three rows leave 4 - 3 = 1 as the highest top index, so a second line down
    // changes nothing.
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
    SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1); // the last page is already in view
    // With three items again everything fits: the bar goes and the top index has to fall back from
    // 1 to 0, or the first row would stay out of view.
    SendMessageA(list, LB_DELETESTRING, 0, 0);
    EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
}

namespace {

// The pop-up value list's way of taking over an edited window's keyboard: its procedure replaced,
// keys handed to the list's own procedure, the list closed when the window moves or loses the focus.
struct TKeyboardHook {
    // Static because the window procedure has no object to work on; only one window can be hooked
    // at a time.
    static inline WNDPROC Old = nullptr;
    static inline HWND List = nullptr;
    static inline std::vector<UINT> Closings;
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        switch (m) {
        case WM_KEYDOWN:
        case WM_CHAR:
            // The edit box's old procedure is passed over, so the key reaches the list and changes
            // no text.
            return CallWindowProcA(DefaultProcOf("LISTBOX"), List, m, w, l);
        case WM_KILLFOCUS:
        case WM_WINDOWPOSCHANGED: {
            // The old procedure runs first, so the window has finished with the message by the
            // time the closing is recorded.
            LRESULT r = CallWindowProcA(Old, h, m, w, l);
            Closings.push_back(m);
            return r;
        }
        default:
            return CallWindowProcA(Old, h, m, w, l);
        }
    }
};

} // namespace

TEST_F(TWindowsTest, AnEditedWindowsKeysCanDriveADetachedList) {
    HWND edit = Child("EDIT", ES_AUTOHSCROLL | ES_MULTILINE, 10, 10, 120, 20, 1, "cl");
    HWND list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "LISTBOX", "", WS_CHILD | WS_BORDER, 0, 0,
                                100, 50, edit, nullptr, nullptr, nullptr);
    AddItems(list, {"clAqua", "clBlack", "clRed"});
    SetParent(list, nullptr);
    // Lets the detached list act as focused before the edit box takes the real focus.
    CallWindowProcA(DefaultProcOf("LISTBOX"), list, WM_SETFOCUS, 0, 0);
    SetFocus(edit);
    SetWindowPos(list, HWND_TOP, 300, 300, 100, 50, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The list must be set before the procedure is replaced, since any key arriving afterwards is
    // handed to it. Closings is static and is emptied of what earlier use may have left.
    TKeyboardHook::List = list;
    TKeyboardHook::Closings.clear();
    TKeyboardHook::Old = SetWindowProc(edit, TKeyboardHook::Proc);

    // The first Down selects item 0 of a list with no selection, the second moves on to item 1.
    Key(edit, Qt::Key_Down, "");
    Key(edit, Qt::Key_Down, "");
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    Key(edit, Qt::Key_C, "c");
    EXPECT_EQ(TextOf(edit), "cl");                        // the edit box never saw the keys
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2); // type-ahead: the next item starting with c
    EXPECT_EQ(GetFocus(), edit);

    // Placing the window where it already is changes nothing and closes nothing; moving it does.
    SetWindowPos(edit, nullptr, 10, 10, 120, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(TKeyboardHook::Closings.empty());
    SetWindowPos(edit, nullptr, 12, 10, 120, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(TKeyboardHook::Closings, std::vector<UINT>{WM_WINDOWPOSCHANGED});
    SetFocus(Form);
    EXPECT_EQ(TKeyboardHook::Closings, (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_KILLFOCUS}));
    // The old procedure goes back before the list is destroyed, so no later key is sent to a dead
    // handle.
    SetWindowProc(edit, TKeyboardHook::Old);
    DestroyWindow(list);
}
