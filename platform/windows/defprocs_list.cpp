// The "LISTBOX" and "COMBOBOX" classes, drawn by their own procedures. A list box's procedure does
// everything a list box does for whatever message it is handed: called directly with WM_SETFOCUS it
// behaves as focused (keys, focus rectangle) while the keyboard focus stays elsewhere. A combo box keeps
// its drop-down list in a list box of its own, a top-level window that is never activated.
#include "platform/windows/gdi_p.h"
#include "platform/windows/window_p.h"

#include "platform/rtl/sysutils.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tavrin {

namespace {

// ---- List boxes --------------------------------------------------------------------------------------

struct TListItem {
    // Stays empty in an owner-drawn list without LBS_HASSTRINGS, where an item is only its value.
    std::string Text;
    // The value attached by the program. In a list without strings it is what the insert message
    // passed in place of a text.
    LPARAM Data = 0;
};

// State of one list box, whether it stands alone or serves a combo box. Selected is -1 or an
// item's index, and CaretIndex keeps its place when the selection is cleared. Insertion and
// deletion must move both along with their items.
struct TListBoxState : TClassProcState {
    std::vector<TListItem> Items;
    int Selected = -1;
    int CaretIndex = 0; // the item with the focus rectangle
    // Index of the first row shown; scrolling goes by whole items.
    int Top = 0;
    // Zero means not measured yet; ItemHeightOf then takes it from the font.
    int ItemHeight = 0;
    // Becomes false once a height is given from outside, and from then on a new font leaves the
    // height alone.
    bool HeightFromFont = true;
    HFONT Font = nullptr;
    bool Focused = false;
    bool Tracking = false; // the left button went down on it
    // Compared at button-up, so a drag over many rows is reported at most once, and not at all if
    // it ends where it began.
    int SelectedAtPress = -1;
    // Remembers the scroll bar style asked for at creation; without it the scroll range is not
    // maintained.
    bool WantsScrollBar = false;
    HWND Combo = nullptr; // the combo box whose drop-down list this is
    // The window the list was made under. It keeps getting the notifications (WM_DRAWITEM, WM_COMMAND,
    // WM_CTLCOLORLISTBOX, ...) after SetParent(h, 0) has made the list a drop-down of its own.
    HWND Owner = nullptr;
};

// Made on first use, and null when the window holds another class's state, which the list
// procedure answers with default handling.
TListBoxState* ListOf(HWND h) {
    if (!h->Control) h->Control = std::make_unique<TListBoxState>();
    return dynamic_cast<TListBoxState*>(h->Control.get());
}

HFONT ListFont(const TListBoxState* l) {
    return l->Font ? l->Font : GetStockFont(DEFAULT_GUI_FONT);
}

// Where the list's notifications go: its combo box, the window it was made under while that lives,
// else its present parent or owner.
HWND NotifyTarget(HWND h, const TListBoxState* l) {
    if (l->Combo) return l->Combo;
    // The recorded window may have been destroyed since, so it is tested before use.
    if (HWND owner = LiveWindow(l->Owner)) return owner;
    return GetParent(h);
}

bool OwnerDrawn(HWND h) {
    return h->Style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}
// Owner-drawn lists keep strings only if asked to; others need them for drawing.
bool HasStrings(HWND h) {
    return !OwnerDrawn(h) || (h->Style & LBS_HASSTRINGS);
}

int Count(const TListBoxState* l) {
    return int(l->Items.size());
}

// Measures lazily and gives at least 1, so callers can divide by it.
int ItemHeightOf(HWND, TListBoxState* l) {
    if (l->ItemHeight <= 0) l->ItemHeight = std::max(1, QFontMetrics(ListFont(l)->Font).height());
    return l->ItemHeight;
}

// A row cut off at the bottom is not counted: a client height of 100 with rows of 16 gives 6. The
// minimum of 1 keeps paging and scrolling going in a very low list.
int FullyVisible(HWND h, TListBoxState* l) {
    return std::max(1, h->ClientSize().height() / ItemHeightOf(h, l));
}

// The top index at which the last item is just fully in view: 10 items with 6 visible give 4.
int MaxTop(HWND h, TListBoxState* l) {
    return std::max(0, Count(l) - FullyVisible(h, l));
}

void UpdateScrollBar(HWND h, TListBoxState* l) {
    if (!l->WantsScrollBar) return;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((h->Style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0u);
    si.nMin = 0;
    // The range ends at the last index and the page is the number of full rows. With 10 items and
    // 6 rows the bar's highest position is 9 - 6 + 1 = 4, the same as MaxTop.
    si.nMax = std::max(0, Count(l) - 1);
    si.nPage = UINT(FullyVisible(h, l));
    si.nPos = l->Top;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// Callers may pass any number, since it is clamped here; nothing is repainted if the top stays the
// same.
void SetTop(HWND h, TListBoxState* l, int top) {
    top = std::clamp(top, 0, MaxTop(h, l));
    if (top == l->Top) return;
    l->Top = top;
    UpdateScrollBar(h, l);
    InvalidateRect(h, nullptr, TRUE);
}

// Scrolls as little as needed: with 6 rows from 0, showing item 8 makes 3 the top. An index of -1
// is ignored, so Select can pass it on.
void EnsureVisible(HWND h, TListBoxState* l, int i) {
    if (i < 0) return;
    int visible = FullyVisible(h, l);
    if (i < l->Top)
        SetTop(h, l, i);
    else if (i >= l->Top + visible)
        SetTop(h, l, i - visible + 1);
}

// For an item scrolled out of view the rectangle lies above or below the client area.
RECT ItemRect(HWND h, TListBoxState* l, int i) {
    int ih = ItemHeightOf(h, l);
    int y = (i - l->Top) * ih;
    return RECT{0, y, h->ClientSize().width(), y + ih};
}

void InvalidateItem(HWND h, TListBoxState* l, int i) {
    // Lets callers pass -1 or an index that has just become invalid.
    if (i < 0 || i >= Count(l)) return;
    RECT r = ItemRect(h, l, i);
    InvalidateRect(h, &r, TRUE);
}

void Notify(HWND h, TListBoxState* l, int code) {
    // A plain list reports only with LBS_NOTIFY; a drop-down list always tells its combo box,
    // which depends on it.
    if (!(h->Style & LBS_NOTIFY) && !l->Combo) return;
    HWND target = NotifyTarget(h, l);
    // The receiver may run any code, including destroying this list.
    if (target) Deliver(target, WM_COMMAND, MAKEWPARAM(int(h->Id), code), reinterpret_cast<LPARAM>(h));
}

// Selects an item (or none with -1) and brings it into view. Returns whether the selection changed.
bool Select(HWND h, TListBoxState* l, int i) {
    // Any index out of range clears the selection. No notice is sent from here, so changes made by
    // the program stay silent and the handlers of user actions call Notify themselves.
    if (i < -1 || i >= Count(l)) i = -1;
    int old = l->Selected;
    int oldCaret = l->CaretIndex;
    l->Selected = i;
    if (i >= 0) l->CaretIndex = i;
    // The caret can be moved on its own by LB_SETCARETINDEX, so its old row may need repainting
    // even if the selection is the same.
    if (old != i || oldCaret != l->CaretIndex) {
        InvalidateItem(h, l, old);
        InvalidateItem(h, l, oldCaret);
        InvalidateItem(h, l, i);
    }
    EnsureVisible(h, l, i);
    return old != i;
}

// The length is tested first, so a short item is not mistaken for a match. An empty prefix matches
// every item.
bool PrefixMatches(const std::string& item, const std::string& prefix) {
    return item.size() >= prefix.size() && SameText(std::string_view(item).substr(0, prefix.size()), prefix);
}

// The first item after `start` (wrapping round; -1 = from the top) whose text starts with `text`, or
// equals it, without regard to ASCII letter case.
int Find(const TListBoxState* l, int start, const std::string& text, bool exact) {
    int n = Count(l);
    if (n == 0) return LB_ERR;
    // The starting item itself is tried last: with 5 items and start 2 the order is 3, 4, 0, 1, 2.
    // Starting at the last item wraps to 0 through the remainder below.
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const std::string& item = l->Items[size_t(i)].Text;
        if (exact ? SameText(item, text) : PrefixMatches(item, text)) return i;
    }
    return LB_ERR;
}

int InsertAt(HWND h, TListBoxState* l, int index, LPARAM lParam) {
    TListItem item;
    if (HasStrings(h))
        item.Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    else
        item.Data = lParam;
    // A negative index means that the list chooses the place: sorted if it has LBS_SORT, else at
    // the end.
    if (index < 0) {
        index = Count(l);
        if (h->Style & LBS_SORT) {
            // The upper bound puts a new item after those equal to it, so equal texts keep the
            // order of insertion. The search relies on the items being in order already.
            auto at = std::upper_bound(
                l->Items.begin(), l->Items.end(), item.Text,
                [](const std::string& t, const TListItem& x) { return CompareText(t, x.Text) < 0; });
            index = int(at - l->Items.begin());
        }
    }
    if (index > Count(l)) return LB_ERR;
    l->Items.insert(l->Items.begin() + index, std::move(item));
    // Keeps the same item selected: with 2 selected, an insertion at 2 moves the selection to 3.
    if (l->Selected >= index) ++l->Selected;
    // The count already includes the new item, so the first one put into an empty list leaves the
    // caret at 0.
    if (l->CaretIndex >= index && Count(l) > 1) ++l->CaretIndex;
    UpdateScrollBar(h, l);
    InvalidateRect(h, nullptr, TRUE);
    return index;
}

void DrawListItem(HWND h, TListBoxState* l, HDC dc, int i, RECT r, HBRUSH background, COLORREF text) {
    bool selected = i == l->Selected && i >= 0;
    bool focus = l->Focused && i == l->CaretIndex;
    if (OwnerDrawn(h)) {
        DRAWITEMSTRUCT dis;
        // A drop-down list is invisible to the program, so drawing requests carry the type,
        // identifier and handle of its combo box.
        HWND source = l->Combo ? l->Combo : h;
        dis.CtlType = l->Combo ? ODT_COMBOBOX : ODT_LISTBOX;
        dis.CtlID = UINT(source->Id);
        // An empty list is drawn with index -1, so the index is checked wherever Items is read.
        dis.itemID = i >= 0 ? UINT(i) : UINT(-1);
        dis.itemAction = i >= 0 ? ODA_DRAWENTIRE : ODA_FOCUS;
        dis.itemState = (selected ? ODS_SELECTED : 0u) | (focus ? ODS_FOCUS : 0u) |
                        ((h->Style & WS_DISABLED) ? ODS_DISABLED : 0u);
        dis.hwndItem = source;
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = i >= 0 ? l->Items[size_t(i)].Data : 0;
        // The combo box's own parent draws its items; a plain list asks the window that gets its
        // notices.
        HWND parent = l->Combo ? GetParent(source) : NotifyTarget(h, l);
        if (!parent) return;
        // The owner draws inside the item only.
        int saved = SaveDC(dc);
        IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
        Deliver(parent, WM_DRAWITEM, WPARAM(source->Id), reinterpret_cast<LPARAM>(&dis));
        RestoreDC(dc, saved);
        return;
    }
    if (i >= 0) {
        FillRect(dc, &r, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : background);
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT t = r;
        t.Left += 2;
        const std::string& s = l->Items[size_t(i)].Text;
        DrawTextA(dc, s.c_str(), int(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (focus) DrawFocusRect(dc, &r);
}

HBRUSH ListColor(HWND h, const TListBoxState* l, HDC dc) {
    // The drop-down asks for its colours in the name of the combo box. Any other list asks its
    // notification target, which need not be its present parent.
    if (l->Combo) return ControlColor(l->Combo, dc, WM_CTLCOLORLISTBOX);
    return ControlColorFrom(NotifyTarget(h, l), h, dc, WM_CTLCOLORLISTBOX);
}

void PaintList(HWND h, HDC dc, TListBoxState* l) {
    RECT client;
    GetClientRect(h, &client);
    HBRUSH background = ListColor(h, l, dc);
    // Comes after ListColor, so a text colour set on the device context during that call is
    // respected.
    COLORREF text = (h->Style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    HFONT oldFont = SelectObject(dc, ListFont(l));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    int ih = ItemHeightOf(h, l);
    int y = 0;
    // Runs to the bottom of the client area and not to the last item, so the empty space gets the
    // background too. With a height of 100 and rows of 16 it makes 7 passes, the last one cut off.
    for (int i = l->Top; y < client.Bottom; ++i, y += ih) {
        RECT r{0, y, client.Right, y + ih};
        if (i < Count(l)) {
            DrawListItem(h, l, dc, i, r, background, text);
        } else {
            FillRect(dc, &r, background);
            if (i == 0 && l->Focused)
                DrawListItem(h, l, dc, -1, r, background, text); // an empty list's focus
        }
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

int ItemAtY(HWND h, TListBoxState* l, int y) {
    // Integer division rounds toward zero, so without this test a point just above the list, such
    // as -5 with rows of 16, would hit the top row.
    if (y < 0) return -1;
    int i = l->Top + y / ItemHeightOf(h, l);
    return i < Count(l) ? i : -1;
}

void KeyDown(HWND h, TListBoxState* l, int vk) {
    int n = Count(l);
    if (n == 0) return;
    // One row less than a full page, so one row of the previous view stays visible.
    int page = std::max(1, FullyVisible(h, l) - 1);
    // Keys start from the selection, or from the caret when nothing is selected; the clamp keeps
    // the start inside the list.
    int from = std::clamp(l->Selected >= 0 ? l->Selected : l->CaretIndex, 0, n - 1);
    // With no selection the first arrow or page key selects the caret's item and does not move
    // past it: with the caret at 0, Down selects 0 and not 1.
    bool none = l->Selected < 0;
    int to;
    switch (vk) {
    case VK_UP:
        to = none ? from : from - 1;
        break;
    case VK_DOWN:
        to = none ? from : from + 1;
        break;
    case VK_PRIOR:
        to = none ? from : from - page;
        break;
    case VK_NEXT:
        to = none ? from : from + page;
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    default:
        return;
    }
    // Movement stops at the ends and does not wrap round; at an end the selection is unchanged and
    // no notice goes out.
    to = std::clamp(to, 0, n - 1);
    if (Select(h, l, to)) Notify(h, l, LBN_SELCHANGE);
}

// Type-ahead: the next item whose text begins with the character.
void CharTyped(HWND h, TListBoxState* l, unsigned char c) {
    // Control codes and bytes of multi-byte characters are ignored, since the search compares with
    // this single byte.
    if (c < 32 || c >= 0x80 || !HasStrings(h) || Count(l) == 0) return;
    // The search begins after the selection, so pressing the same letter again walks through all
    // matches. With no selection it begins one before the caret, so the caret's own item is tried
    // first.
    int i = Find(l, l->Selected >= 0 ? l->Selected : l->CaretIndex - 1, std::string(1, char(c)), false);
    if (i != LB_ERR && Select(h, l, i)) Notify(h, l, LBN_SELCHANGE);
}

void MeasureOwnerItems(HWND h, TListBoxState* l) {
    if (!(h->Style & LBS_OWNERDRAWFIXED) || l->Combo) return;
    HWND parent = NotifyTarget(h, l);
    if (!parent) return;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = UINT(h->Id);
    mis.itemID = 0;
    mis.itemWidth = UINT(h->ClientSize().width());
    // The font's height goes in as the default, so an owner that leaves the field alone gets
    // ordinary rows.
    mis.itemHeight = UINT(ItemHeightOf(h, l));
    Deliver(parent, WM_MEASUREITEM, WPARAM(h->Id), reinterpret_cast<LPARAM>(&mis));
    // Heights outside 1 to 255 are ignored and the one already measured stays.
    if (mis.itemHeight > 0 && mis.itemHeight < 256) {
        l->ItemHeight = int(mis.itemHeight);
        l->HeightFromFont = false;
    }
}

// ---- Combo boxes -------------------------------------------------------------------------------------

struct TComboState : TClassProcState {
    // Null until the list is created, and again from WM_DESTROY on; code that uses it must allow
    // for both.
    HWND List = nullptr;
    int FieldHeight = 0;
    // True once the owner or CB_SETITEMHEIGHT has given a height; until then the field follows the
    // font.
    bool FieldHeightSet = false;
    HFONT Font = nullptr;
    bool Focused = false;
    bool Dropped = false;
    bool Pressed = false;  // the button drawn pressed
    bool Tracking = false; // the press that dropped the list is still down
    int Committed = -1;    // the selection last chosen (or set), which a cancelled drop-down keeps
    // A lower bound for the list's width; the list is not made narrower than the combo box.
    int DroppedWidth = 0;
    int DropItems = 8; // rows the drop-down shows at most
};

// Follows the same pattern as ListOf: made on first use, null if the window carries another
// class's state.
TComboState* ComboOf(HWND h) {
    if (!h->Control) h->Control = std::make_unique<TComboState>();
    return dynamic_cast<TComboState*>(h->Control.get());
}

HFONT ComboFont(const TComboState* c) {
    return c->Font ? c->Font : GetStockFont(DEFAULT_GUI_FONT);
}

// Null when the list does not exist or has been destroyed, for instance by the owner during a
// notification, so the result is checked after every notice.
TListBoxState* ComboList(TComboState* c) {
    return c->List && LiveWindow(c->List) ? ListOf(c->List) : nullptr;
}

int FieldHeight(TComboState* c) {
    // Measured anew on each call while no height was given, so a new font takes effect at once.
    // The 2 extra pixels make up for the inset PaintCombo leaves above and below the item.
    if (!c->FieldHeightSet) c->FieldHeight = QFontMetrics(ComboFont(c)->Font).height() + 2;
    return c->FieldHeight;
}

// A drop-down combo box is as high as its selection field and frame, whatever it is given.
int ComboHeight(TComboState* c) {
    // With a font height of 16 the field is 18 and the whole box 24.
    return FieldHeight(c) + 6;
}

RECT ButtonRect(HWND h) {
    QSize s = h->ClientSize();
    int w = GetSystemMetrics(SM_CXVSCROLL);
    // Sits 2 pixels inside the edge and is as wide as a system scroll bar; in a very narrow box
    // its left side stops at 2.
    return RECT{std::max(2, s.width() - 2 - w), 2, s.width() - 2, s.height() - 2};
}

// Calls the list's procedure directly and passes its answer on unchanged, which works because
// LB_ERR and CB_ERR have the same value. If the list is gone the answer is CB_ERR.
LRESULT ToList(TComboState* c, UINT message, WPARAM wParam, LPARAM lParam) {
    return LiveWindow(c->List) ? CallWindowProcA(ListBoxWindowProc, c->List, message, wParam, lParam)
                               : LRESULT(CB_ERR);
}

int ListSelection(TComboState* c) {
    TListBoxState* l = ComboList(c);
    return l ? l->Selected : -1;
}

void SelChange(HWND h, TComboState* c) {
    // Recorded before the notice, so a drop-down cancelled during or after the owner's handler
    // returns to the new choice.
    c->Committed = ListSelection(c);
    InvalidateRect(h, nullptr, FALSE);
    NotifyParent(h, CBN_SELCHANGE);
}

void CloseUp(HWND h, TComboState* c, bool accept) {
    if (!c->Dropped) return;
    // Cleared before the list is hidden and the capture released: the release sends
    // WM_CAPTURECHANGED, which would otherwise start a second, cancelling close.
    c->Dropped = false;
    c->Tracking = false;
    c->Pressed = false;
    if (c->List)
        SetWindowPos(c->List, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (GetCapture() == h) ReleaseCapture();
    // Hiding the list and releasing the capture both send messages, after which the window may be
    // gone.
    if (!LiveWindow(h)) return;
    InvalidateRect(h, nullptr, FALSE);
    int sel = ListSelection(c);
    // Moving the pointer over rows changes the list's selection without committing it. With 2
    // committed and row 5 lit, accepting reports 5 as the new choice, while cancelling sets the
    // list back to 2.
    bool changed = accept && sel != c->Committed;
    if (!accept && sel != c->Committed) ToList(c, LB_SETCURSEL, WPARAM(c->Committed), 0);
    // The owner hears first how the selection ended, then that the list closed, and last of a
    // changed choice. Each step is skipped if the one before destroyed the window.
    NotifyParent(h, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (LiveWindow(h)) NotifyParent(h, CBN_CLOSEUP);
    if (changed && LiveWindow(h)) SelChange(h, c);
}

void DropDown(HWND h, TComboState* c) {
    if (c->Dropped || !c->List) return;
    NotifyParent(h, CBN_DROPDOWN); // the owner may fill the list now
    // The owner has just run, so both windows are looked up again before the items are counted.
    if (!LiveWindow(h) || !ComboList(c)) return;
    TListBoxState* l = ComboList(c);
    // An empty list still opens with one blank row, and a long one is held to DropItems and
    // scrolls.
    int n = std::clamp(Count(l), 1, std::max(1, c->DropItems));
    // The 2 pixels are the list's border: 8 rows of 16 give 130.
    int height = n * ItemHeightOf(c->List, l) + 2;
    RECT wr;
    GetWindowRect(h, &wr);
    int width = std::max(c->DroppedWidth, int(wr.Right - wr.Left));
    int y = wr.Bottom;
    // Opens above the box when it would run off the bottom of the screen. With a screen height of
    // 768, a bottom edge at 700 and a height of 130 it would end at 830, so it goes above.
    if (y + height > GetSystemMetrics(SM_CYSCREEN)) y = wr.Top - height;
    // Starts from the committed choice, whatever row was lit earlier.
    ToList(c, LB_SETCURSEL, WPARAM(c->Committed), 0);
    c->Dropped = true;
    SetWindowPos(c->List, HWND_TOPMOST, wr.Left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (!LiveWindow(h)) return;
    // Only now does the list have its final height, which decides how many rows count as visible.
    EnsureVisible(c->List, l, l->Selected);
    // The list is never activated, so the combo box takes all mouse input while it is open and
    // works out the rows itself. It also learns of clicks elsewhere this way.
    SetCapture(h);
    InvalidateRect(h, nullptr, FALSE);
}

// The list's item under a point of the combo box's client area, -1 when the point is not in the list.
int ListItemAt(HWND h, TComboState* c, POINT p, bool& inList) {
    // Set on every path, as callers read it even when the result is -1. Below the last item the
    // point is in the list and the result is still -1.
    inList = false;
    if (!c->List || !(c->List->Style & WS_VISIBLE)) return -1;
    // The capture delivers points relative to the combo box; they pass through screen coordinates
    // to reach the list's.
    ClientToScreen(h, &p);
    ScreenToClient(c->List, &p);
    RECT lr;
    GetClientRect(c->List, &lr);
    if (!PtInRect(&lr, p)) return -1;
    inList = true;
    return ItemAtY(c->List, ComboList(c), p.Y);
}

void PaintCombo(HWND h, HDC dc, TComboState* c) {
    RECT client;
    GetClientRect(h, &client);
    bool disabled = h->Style & WS_DISABLED;
    RECT r = client;
    // BF_ADJUST shrinks r to the inside of the edge, and the field is laid out in what remains.
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    RECT button = ButtonRect(h);
    DrawFrameControl(dc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (c->Pressed ? UINT(DFCS_PUSHED | DFCS_FLAT) : 0u) |
                         (disabled ? UINT(DFCS_INACTIVE) : 0u));
    RECT field{r.Left, r.Top, button.Left, r.Bottom};
    HBRUSH background = ControlColor(h, dc, WM_CTLCOLOREDIT);
    COLORREF text = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    FillRect(dc, &field, background);
    int sel = ListSelection(c);
    TListBoxState* l = ComboList(c);
    RECT item = field;
    InflateRect(&item, -1, -1);
    // While the list is open it shows the highlight, so the field goes without.
    bool highlight = c->Focused && !c->Dropped;
    if (h->Style & CBS_OWNERDRAWFIXED) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = UINT(h->Id);
        // With nothing selected the owner is still asked to draw, with index -1 and no item data.
        dis.itemID = sel >= 0 ? UINT(sel) : UINT(-1);
        dis.itemAction = ODA_DRAWENTIRE;
        // ODS_COMBOBOXEDIT tells the owner that it is drawing the field and not a row of the list.
        dis.itemState =
            ODS_COMBOBOXEDIT | (highlight ? (ODS_SELECTED | ODS_FOCUS) : 0u) | (disabled ? ODS_DISABLED : 0u);
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = item;
        dis.itemData = (l && sel >= 0) ? l->Items[size_t(sel)].Data : 0;
        if (HWND parent = GetParent(h)) {
            // The clip keeps the owner's drawing off the frame and the button, and restoring
            // undoes whatever it selected into the context.
            int saved = SaveDC(dc);
            IntersectClipRect(dc, item.Left, item.Top, item.Right, item.Bottom);
            Deliver(parent, WM_DRAWITEM, WPARAM(h->Id), reinterpret_cast<LPARAM>(&dis));
            RestoreDC(dc, saved);
        }
        return;
    }
    HFONT oldFont = SelectObject(dc, ComboFont(c));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    if (highlight) FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    // The field shows the list's current selection and not the committed one, so it follows the
    // pointer when it is repainted with the list open.
    if (l && sel >= 0) {
        RECT t = item;
        t.Left += 1;
        const std::string& s = l->Items[size_t(sel)].Text;
        DrawTextA(dc, s.c_str(), int(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (highlight) DrawFocusRect(dc, &item);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void CreateComboList(HWND h, TComboState* c) {
    // LBS_NOINTEGRALHEIGHT keeps the exact height DropDown asks for, and LBS_NOTIFY makes
    // selection changes come back as WM_COMMAND.
    DWORD style = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;
    if (h->Style & CBS_OWNERDRAWFIXED) style |= LBS_OWNERDRAWFIXED;
    if (h->Style & CBS_SORT) style |= LBS_SORT;
    c->List = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "LISTBOX", "", style, 0, 0,
                              std::max(1, h->Rect.width()), 100, h, nullptr, h->Instance, nullptr);
    if (!c->List) return;
    // Can be set only once the window exists, so messages sent during its creation still treat the
    // list as an ordinary one made under the combo box.
    ListOf(c->List)->Combo = h;
    if (h->Style & CBS_OWNERDRAWFIXED) {
        if (HWND parent = GetParent(h)) {
            MEASUREITEMSTRUCT mis;
            mis.CtlType = ODT_COMBOBOX;
            mis.CtlID = UINT(h->Id);
            // The owner is asked twice: index -1 stands for the selection field, index 0 for the
            // rows of the list. Both requests carry the default height, which remains if the owner
            // does not change it.
            mis.itemID = UINT(-1);
            mis.itemHeight = UINT(FieldHeight(c));
            Deliver(parent, WM_MEASUREITEM, WPARAM(h->Id), reinterpret_cast<LPARAM>(&mis));
            if (mis.itemHeight > 0) {
                c->FieldHeight = int(mis.itemHeight);
                c->FieldHeightSet = true;
            }
            mis.itemID = 0;
            mis.itemHeight = UINT(ItemHeightOf(c->List, ListOf(c->List)));
            Deliver(parent, WM_MEASUREITEM, WPARAM(h->Id), reinterpret_cast<LPARAM>(&mis));
            // Goes through the list's own message, which refuses more than 255 and then keeps the
            // height it had.
            if (mis.itemHeight > 0) ToList(c, LB_SETITEMHEIGHT, 0, MAKELPARAM(int(mis.itemHeight), 0));
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// "LISTBOX".

LRESULT ListBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = LiveWindow(hwnd);
    if (!h) return 0;
    TListBoxState* l = ListOf(h);
    if (!l) return DefWindowProcA(h, message, wParam, lParam);
    // The count on arrival; cases that add or remove items must ask Count again afterwards.
    int n = Count(l);
    // The conversion to int turns the -1 that programs pass for "none" into a negative number,
    // which is then invalid.
    auto valid = [&](WPARAM i) { return int(i) >= 0 && int(i) < n; };
    switch (message) {
    case WM_NCCREATE:
        l->WantsScrollBar = h->Style & WS_VSCROLL;
        // Recorded before WM_CREATE arrives, because the owner is asked for the item height there.
        if (auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam)) l->Owner = cs->hwndParent;
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_CREATE:
        MeasureOwnerItems(h, l);
        // The owner may have destroyed the list while measuring. The scroll bar comes second, as
        // its page depends on the item height.
        if (LiveWindow(h)) UpdateScrollBar(h, l);
        return 0;
    case WM_PAINT:
        PaintWith(h, wParam, [&](HDC dc) { PaintList(h, dc, l); });
        return 0;
    case WM_PRINTCLIENT:
        PaintList(h, reinterpret_cast<HDC>(wParam), l);
        return 0;
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, ListColor(h, l, dc));
        return 1;
    }
    case WM_SETFONT:
        l->Font = reinterpret_cast<HFONT>(wParam);
        // Zero makes the next use measure the new font; a height given from outside stays.
        if (l->HeightFromFont) l->ItemHeight = 0;
        UpdateScrollBar(h, l);
        if (lParam) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(l->Font);
    case WM_SIZE:
        // A taller list may show more than remains below the top, so the top moves back: with 10
        // items and top 4, growing to 8 rows gives 2.
        l->Top = std::clamp(l->Top, 0, MaxTop(h, l));
        UpdateScrollBar(h, l);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        // Integral height: the list shows whole items only.
        if (wp && !(wp->flags & SWP_NOSIZE) && !(h->Style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE))) {
            int ih = ItemHeightOf(h, l);
            int frame = h->NonClient.top() + h->NonClient.bottom();
            int client = wp->cy - frame;
            // Takes off the part of a row that would show at the bottom: with a height of 105, a
            // frame of 2 and rows of 16 the rest is 7, so 98 is left. A list of one row or less is
            // not cut.
            if (client > ih) wp->cy -= client % ih;
        }
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        l->Focused = true;
        InvalidateItem(h, l, l->CaretIndex);
        // An empty list has no item for InvalidateItem to act on, so the whole client area is
        // repainted.
        if (n == 0) InvalidateRect(h, nullptr, TRUE);
        Notify(h, l, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        l->Focused = false;
        InvalidateItem(h, l, l->CaretIndex);
        if (n == 0) InvalidateRect(h, nullptr, TRUE);
        Notify(h, l, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        // With this style the owner sees each key first. It answers -2 when it has dealt with the
        // key, an index to have that item selected, or -1 for the usual handling.
        if (h->Style & LBS_WANTKEYBOARDINPUT) {
            if (HWND p = NotifyTarget(h, l)) {
                LRESULT r = Deliver(p, WM_VKEYTOITEM, MAKEWPARAM(int(wParam), l->CaretIndex),
                                    reinterpret_cast<LPARAM>(h));
                if (r == -2) return 0;
                if (r >= 0) {
                    if (Select(h, l, int(r))) Notify(h, l, LBN_SELCHANGE);
                    return 0;
                }
            }
        }
        KeyDown(h, l, int(wParam));
        return 0;
    case WM_CHAR:
        CharTyped(h, l, static_cast<unsigned char>(wParam & 0xFF));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A detached drop-down takes no focus: the edited window keeps it.
        if (h->Parent && GetFocus() != h) SetFocus(h);
        // The change of focus has run other handlers, and the list may no longer exist.
        if (!LiveWindow(h)) return 0;
        // Taken before the click selects anything, so that button-up can tell whether the choice
        // changed.
        l->SelectedAtPress = l->Selected;
        int i = ItemAtY(h, l, GET_Y_LPARAM(lParam));
        // A click below the last item leaves the selection alone.
        if (i >= 0) Select(h, l, i);
        l->Tracking = true;
        SetCapture(h);
        if (message == WM_LBUTTONDBLCLK && i >= 0) Notify(h, l, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE:
        // The capture and the button are both checked, so a drag whose button-up went elsewhere
        // stops selecting.
        if (l->Tracking && GetCapture() == h && (wParam & MK_LBUTTON) && n > 0) {
            int y = GET_Y_LPARAM(lParam);
            int height = h->ClientSize().height();
            // Beyond the top or bottom each mouse move scrolls by one row and selects the row at
            // that edge, so the list scrolls only while the mouse keeps moving.
            if (y < 0) {
                SetTop(h, l, l->Top - 1);
                Select(h, l, l->Top);
            } else if (y >= height) {
                SetTop(h, l, l->Top + 1);
                Select(h, l, std::min(n - 1, l->Top + FullyVisible(h, l) - 1));
            } else {
                int i = ItemAtY(h, l, y);
                if (i >= 0) Select(h, l, i);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (l->Tracking) {
            // Cleared first, since a combo box ignores selection notices from a list that is still
            // tracking.
            l->Tracking = false;
            if (GetCapture() == h) ReleaseCapture();
            // With 1 selected, a press on 3 dragged to 5 gives one notice; dragged back to 1 it
            // gives none.
            if (LiveWindow(h) && l->Selected != l->SelectedAtPress) Notify(h, l, LBN_SELCHANGE);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // lParam names the window that gains the capture; taking it again for itself does not end
        // the drag.
        if (reinterpret_cast<HWND>(lParam) != h) l->Tracking = false;
        return 0;
    case WM_CANCELMODE:
        if (l->Tracking) {
            l->Tracking = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_MOUSEWHEEL: {
        // The high word is signed, so it must pass through short. Turning toward the user by two
        // steps gives -240, which is -2 notches and moves the top 6 rows down.
        int notches = short(HIWORD(wParam)) / WHEEL_DELTA;
        SetTop(h, l, l->Top - 3 * notches);
        return 0;
    }
    case WM_VSCROLL: {
        // None of the cases below check the range, because SetTop clamps.
        int page = std::max(1, FullyVisible(h, l) - 1);
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            SetTop(h, l, l->Top - 1);
            break;
        case SB_LINEDOWN:
            SetTop(h, l, l->Top + 1);
            break;
        case SB_PAGEUP:
            SetTop(h, l, l->Top - page);
            break;
        case SB_PAGEDOWN:
            SetTop(h, l, l->Top + page);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            SetTop(h, l, short(HIWORD(wParam)));
            break;
        case SB_TOP:
            SetTop(h, l, 0);
            break;
        case SB_BOTTOM:
            // One past the last item; the clamp turns it into the lowest possible top.
            SetTop(h, l, n);
            break;
        default:
            break;
        }
        return 0;
    }
    case LB_ADDSTRING:
        // Leaves the position to InsertAt, which sorts if the style asks for it.
        return InsertAt(h, l, -1, lParam);
    case LB_INSERTSTRING:
        // A negative index means the end. It is replaced here, as InsertAt would take it as leave
        // to sort.
        return InsertAt(h, l, int(wParam) < 0 ? n : int(wParam), lParam);
    case LB_DELETESTRING: {
        if (!valid(wParam)) return LB_ERR;
        int i = int(wParam);
        l->Items.erase(l->Items.begin() + i);
        // Deleting the selected item clears the selection, while deleting an earlier one shifts
        // it: 4 becomes 3 when item 1 goes.
        if (l->Selected == i)
            l->Selected = -1;
        else if (l->Selected > i)
            --l->Selected;
        // When the caret's own item goes, the caret stays at the index and so falls on the next
        // item, or steps back if that was the last. It does not go below 0.
        if (l->CaretIndex > i || l->CaretIndex >= Count(l)) l->CaretIndex = std::max(0, l->CaretIndex - 1);
        l->Top = std::clamp(l->Top, 0, MaxTop(h, l));
        UpdateScrollBar(h, l);
        InvalidateRect(h, nullptr, TRUE);
        return Count(l);
    }
    case LB_RESETCONTENT:
        l->Items.clear();
        // The indices refer to items that are gone, so they are reset before the scroll bar and
        // painting use them.
        l->Selected = -1;
        l->CaretIndex = 0;
        l->Top = 0;
        UpdateScrollBar(h, l);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_INITSTORAGE:
        l->Items.reserve(l->Items.size() + size_t(wParam));
        return LRESULT(l->Items.capacity());
    case LB_GETCOUNT:
        return n;
    case LB_SETCURSEL:
        // Clearing with -1 and passing a bad index do the same thing, and both answer LB_ERR even
        // though the selection was cleared. The owner is not notified, since the program made the
        // change itself.
        Select(h, l, valid(wParam) ? int(wParam) : -1);
        return valid(wParam) ? LRESULT(wParam) : LB_ERR;
    case LB_GETCURSEL:
        return l->Selected;
    case LB_GETSEL:
        if (!valid(wParam)) return LB_ERR;
        return int(wParam) == l->Selected ? 1 : 0;
    case LB_SETSEL:
    case LB_GETSELCOUNT:
        return LB_ERR; // one selection only
    case LB_GETTEXT: {
        if (!valid(wParam) || !lParam) return LB_ERR;
        auto* buffer = reinterpret_cast<char*>(lParam);
        const TListItem& item = l->Items[size_t(wParam)];
        // Without strings the buffer receives the raw value, so it must hold an LPARAM.
        if (!HasStrings(h)) {
            std::memcpy(buffer, &item.Data, sizeof(item.Data));
            return sizeof(item.Data);
        }
        // The buffer's size is not passed in, so the caller has to provide the length from
        // LB_GETTEXTLEN plus one for the terminating zero.
        std::memcpy(buffer, item.Text.c_str(), item.Text.size() + 1);
        return LRESULT(item.Text.size());
    }
    case LB_GETTEXTLEN:
        if (!valid(wParam)) return LB_ERR;
        return HasStrings(h) ? LRESULT(l->Items[size_t(wParam)].Text.size()) : LRESULT(sizeof(LPARAM));
    case LB_SELECTSTRING: {
        int i = Find(l, int(wParam), lParam ? reinterpret_cast<const char*>(lParam) : "", false);
        // When nothing matches, the selection stays as it was.
        if (i != LB_ERR) Select(h, l, i);
        return i;
    }
    case LB_FINDSTRING:
        return Find(l, int(wParam), lParam ? reinterpret_cast<const char*>(lParam) : "", false);
    case LB_FINDSTRINGEXACT:
        return Find(l, int(wParam), lParam ? reinterpret_cast<const char*>(lParam) : "", true);
    case LB_GETTOPINDEX:
        return l->Top;
    case LB_SETTOPINDEX:
        // An empty list accepts any index from 0 up, and SetTop turns it into 0.
        if (int(wParam) < 0 || (n > 0 && int(wParam) >= n)) return LB_ERR;
        SetTop(h, l, int(wParam));
        return LB_OKAY;
    case LB_GETITEMRECT:
        // Index 0 of an empty list is allowed and gives the place where a first item would be.
        if (!lParam || (!valid(wParam) && !(n == 0 && wParam == 0))) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(h, l, int(wParam));
        return LB_OKAY;
    case LB_ITEMFROMPOINT: {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        QSize s = h->ClientSize();
        bool outside = x < 0 || y < 0 || x >= s.width() || y >= s.height();
        // Negative heights are treated apart, since the division would round them to the top row.
        // With top 2 and rows of 16, a y of 40 gives 2 + 2 = 4.
        int i = l->Top + (y < 0 ? -1 : y / ItemHeightOf(h, l));
        if (i >= n || i < 0) outside = true;
        // The nearest item is reported even for a point outside; the high word of the answer tells
        // the two cases apart.
        i = std::clamp(i, 0, std::max(0, n - 1));
        return LRESULT(MAKELONG(i, outside ? 1 : 0));
    }
    case LB_SETITEMHEIGHT: {
        // One height serves all items, so the index in wParam is not used.
        int height = LOWORD(lParam);
        if (height <= 0 || height > 255) return LB_ERR;
        l->ItemHeight = height;
        l->HeightFromFont = false;
        // Lower rows mean that more of them fit, which may leave the top too far down.
        l->Top = std::clamp(l->Top, 0, MaxTop(h, l));
        UpdateScrollBar(h, l);
        InvalidateRect(h, nullptr, TRUE);
        return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
        return ItemHeightOf(h, l);
    case LB_SETITEMDATA:
        if (!valid(wParam)) return LB_ERR;
        l->Items[size_t(wParam)].Data = lParam;
        return LB_OKAY;
    case LB_GETITEMDATA:
        if (!valid(wParam)) return LB_ERR;
        return l->Items[size_t(wParam)].Data;
    case LB_SETCARETINDEX:
        if (!valid(wParam)) return LB_ERR;
        // Both the old and the new row are repainted, because the focus rectangle moves between
        // them. The selection does not follow.
        InvalidateItem(h, l, l->CaretIndex);
        l->CaretIndex = int(wParam);
        InvalidateItem(h, l, l->CaretIndex);
        EnsureVisible(h, l, l->CaretIndex);
        return LB_OKAY;
    case LB_GETCARETINDEX:
        return l->CaretIndex;
    case WM_NCDESTROY:
        // The state is freed here, so `l` is not valid beyond this line.
        h->Control.reset();
        return DefWindowProcA(h, message, wParam, lParam);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------------
// "COMBOBOX".

LRESULT ComboBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = LiveWindow(hwnd);
    if (!h) return 0;
    TComboState* c = ComboOf(h);
    // Without combo box state nothing below can work, so the window gets the default behaviour.
    if (!c) return DefWindowProcA(h, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // Scroll styles given to a combo box are meant for its drop-down list, which has its own bar;
        // the field itself never shows one.
        if (h->Style & (WS_VSCROLL | WS_HSCROLL)) {
            h->Style &= ~DWORD(WS_VSCROLL | WS_HSCROLL);
            // SWP_FRAMECHANGED has the frame worked out again, without which the space for the
            // removed bars would remain.
            SetWindowPos(h, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        CreateComboList(h, c);
        // The owner may have set the field's height while the list was created, so the box is
        // brought to its proper height afterwards.
        if (LiveWindow(h) && h->Rect.height() != ComboHeight(c))
            SetWindowPos(h, nullptr, 0, 0, h->Rect.width(), ComboHeight(c),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_DESTROY:
        if (c->List) {
            HWND list = c->List;
            // Forgotten before it is destroyed, so messages that arrive meanwhile find no list in
            // place of a dying one.
            c->List = nullptr;
            DestroyWindow(list);
        }
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (wp && !(wp->flags & SWP_NOSIZE)) {
            int given = wp->cy;
            if (TListBoxState* l = ComboList(c)) {
                // A taller request says how many rows the drop-down may show.
                int rows = (given - ComboHeight(c) - 2) / ItemHeightOf(c->List, l);
                // With a box height of 24 and rows of 16, a request for 154 gives (154 - 24 - 2) /
                // 16 = 8 rows. A request for just the box's own height gives 0 and keeps the
                // earlier number, so the class's own resizing does not disturb it.
                if (rows > 0) c->DropItems = rows;
            }
            // Whatever was asked for, the box itself keeps the height of its field.
            wp->cy = ComboHeight(c);
        }
        return 0;
    }
    case WM_PAINT:
        PaintWith(h, wParam, [&](HDC dc) { PaintCombo(h, dc, c); });
        return 0;
    case WM_PRINTCLIENT:
        PaintCombo(h, reinterpret_cast<HDC>(wParam), c);
        return 0;
    case WM_ERASEBKGND:
        // PaintCombo draws the edge, button and field itself; claiming the erase as done avoids
        // flicker.
        return 1;
    case WM_SETFONT:
        c->Font = reinterpret_cast<HFONT>(wParam);
        // The list uses the same font, so its rows match the field. It is not redrawn here, as it
        // is normally hidden.
        if (c->List) SendMessageA(c->List, WM_SETFONT, wParam, 0);
        // A height given from outside does not depend on the font, and then the box keeps its
        // size.
        if (!c->FieldHeightSet && h->Rect.height() != ComboHeight(c))
            SetWindowPos(h, nullptr, 0, 0, h->Rect.width(), ComboHeight(c),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (lParam) InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c->Font);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_SETTEXT: {
        // The field cannot hold free text, so setting the text means choosing the item equal to
        // it. If there is none the selection stays and the answer is an error.
        int i = int(ToList(c, LB_FINDSTRINGEXACT, WPARAM(-1), lParam));
        if (i < 0) return CB_ERR;
        ToList(c, LB_SETCURSEL, WPARAM(i), 0);
        c->Committed = i;
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        int size = int(wParam);
        if (!buffer || size <= 0) return 0;
        // Leaves an empty string in the buffer when there is no selection.
        buffer[0] = 0;
        TListBoxState* l = ComboList(c);
        int sel = ListSelection(c);
        if (!l || sel < 0) return 0;
        const std::string& s = l->Items[size_t(sel)].Text;
        int n = std::min<int>(size - 1, int(s.size()));
        std::memcpy(buffer, s.data(), size_t(n));
        buffer[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: {
        TListBoxState* l = ComboList(c);
        int sel = ListSelection(c);
        return (l && sel >= 0) ? LRESULT(l->Items[size_t(sel)].Text.size()) : 0;
    }
    case WM_SETFOCUS:
        c->Focused = true;
        InvalidateRect(h, nullptr, FALSE);
        NotifyParent(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Losing the focus cancels an open list. This comes before the focus is marked as gone, so
        // the closing notices reach the owner ahead of CBN_KILLFOCUS.
        CloseUp(h, c, false);
        if (!LiveWindow(h)) return 0;
        c->Focused = false;
        InvalidateRect(h, nullptr, FALSE);
        NotifyParent(h, CBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (c->Dropped) {
            bool inList;
            int i = ListItemAt(h, c, p, inList);
            // A press on a row only lights it; the choice is made when the button is released over
            // a row.
            if (inList) {
                if (i >= 0) Select(c->List, ComboList(c), i);
                return 0;
            }
            // A press anywhere else, the field and button included, cancels and is used up by
            // that.
            CloseUp(h, c, false);
            return 0;
        }
        if (GetFocus() != h) SetFocus(h);
        if (!LiveWindow(h)) return 0;
        // Set before the list opens, so the first repaint already shows the button pressed.
        c->Tracking = true;
        c->Pressed = true;
        DropDown(h, c);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (c->Dropped) {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            bool inList;
            int i = ListItemAt(h, c, p, inList);
            if (i >= 0) Select(c->List, ComboList(c), i); // the row under the pointer lights up
            // While the opening press is held, the button is drawn pressed only when the pointer
            // is over it.
            if (c->Tracking) {
                RECT b = ButtonRect(h);
                bool pressed = PtInRect(&b, p);
                if (pressed != c->Pressed) {
                    c->Pressed = pressed;
                    InvalidateRect(h, &b, FALSE);
                }
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (c->Dropped) {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            bool inList;
            int i = ListItemAt(h, c, p, inList);
            // Serves both ways of choosing: press, drag and release in one go, or a separate click
            // in the open list. A release over blank space in the list chooses nothing.
            if (inList && i >= 0) {
                Select(c->List, ComboList(c), i);
                CloseUp(h, c, true);
                return 0;
            }
            // The press that opened the list ends: the list stays open for a click.
            c->Tracking = false;
            if (c->Pressed) {
                c->Pressed = false;
                InvalidateRect(h, nullptr, FALSE);
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse, so clicks outside would no longer be seen and the list
        // must not stay open. CloseUp's own release does not come this far, because Dropped is
        // false by then.
        if (c->Dropped && reinterpret_cast<HWND>(lParam) != h) CloseUp(h, c, false);
        return 0;
    case WM_CANCELMODE:
        CloseUp(h, c, false);
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Alt with an arrow opens or closes the list; closing this way accepts the lit row, as F4
        // does.
        if (wParam == WPARAM(VK_DOWN) || wParam == WPARAM(VK_UP)) {
            if (c->Dropped)
                CloseUp(h, c, true);
            else
                DropDown(h, c);
            return 0;
        }
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_KEYDOWN:
        switch (int(wParam)) {
        case VK_F4:
            if (c->Dropped)
                CloseUp(h, c, true);
            else
                DropDown(h, c);
            return 0;
        case VK_RETURN:
            // Enter accepts the lit row; with the list closed it does nothing here.
            if (c->Dropped) CloseUp(h, c, true);
            return 0;
        case VK_ESCAPE:
            if (c->Dropped) CloseUp(h, c, false);
            return 0;
        default:
            ToList(c, WM_KEYDOWN, wParam, lParam); // its LBN_SELCHANGE comes back as the user's choice
            return 0;
        }
    case WM_CHAR:
        // The codes 13 and 27 are Enter and Escape, which WM_KEYDOWN has already dealt with.
        if (wParam != 13 && wParam != 27) ToList(c, WM_CHAR, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL: {
        // An open list scrolls and keeps its selection; a closed one changes the choice directly.
        if (c->Dropped) return ToList(c, WM_MOUSEWHEEL, wParam, lParam);
        int notches = short(HIWORD(wParam)) / WHEEL_DELTA;
        TListBoxState* l = ComboList(c);
        if (!l || notches == 0 || Count(l) == 0) return 0;
        // Turning away from the user gives positive notches and moves up: from 4 by one notch to
        // 3. With nothing selected counting starts at 0, and the ends hold.
        int to = std::clamp((l->Selected < 0 ? 0 : l->Selected) - notches, 0, Count(l) - 1);
        // Select sends no notice itself, so the change is committed and reported here.
        if (Select(c->List, l, to)) SelChange(h, c);
        return 0;
    }
    case WM_COMMAND:
        // The second test matters while there is no list: a command without a control has a null
        // lParam, which would equal the null List.
        if (reinterpret_cast<HWND>(lParam) == c->List && c->List) {
            // Keys and clicks in the list are the user choosing.
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                TListBoxState* l = ComboList(c);
                // A choice made with the keys in an open list is committed at once, so Escape
                // afterwards does not take it back.
                if (l && !l->Tracking) SelChange(h, c);
            }
            return 0;
        }
        return DefWindowProcA(h, message, wParam, lParam);
    case CB_ADDSTRING:
        return ToList(c, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
        return ToList(c, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        LRESULT r = ToList(c, LB_DELETESTRING, wParam, lParam);
        // The list shifts or clears its selection when an item goes, so the committed index is
        // read back: with 4 chosen, deleting item 1 makes it 3.
        c->Committed = ListSelection(c);
        InvalidateRect(h, nullptr, FALSE);
        return r;
    }
    case CB_RESETCONTENT:
        ToList(c, LB_RESETCONTENT, 0, 0);
        c->Committed = -1;
        InvalidateRect(h, nullptr, FALSE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return ToList(c, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
        return ListSelection(c);
    case CB_SETCURSEL: {
        LRESULT r = ToList(c, LB_SETCURSEL, wParam, 0);
        // Read back from the list and not taken from wParam, because a bad index has cleared the
        // selection to -1.
        c->Committed = ListSelection(c);
        InvalidateRect(h, nullptr, FALSE);
        return r;
    }
    case CB_SELECTSTRING: {
        LRESULT r = ToList(c, LB_SELECTSTRING, wParam, lParam);
        // Without a match the list's selection is unchanged, so this sets the index now shown in
        // the list.
        c->Committed = ListSelection(c);
        InvalidateRect(h, nullptr, FALSE);
        return r;
    }
    case CB_FINDSTRING:
        return ToList(c, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return ToList(c, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETLBTEXT:
        return ToList(c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return ToList(c, LB_GETTEXTLEN, wParam, lParam);
    case CB_GETITEMDATA:
        return ToList(c, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA:
        return ToList(c, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX:
        return ToList(c, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX:
        return ToList(c, LB_SETTOPINDEX, wParam, 0);
    case CB_SETITEMHEIGHT:
        // Index -1 means the selection field, which changes the height of the box itself; any
        // other index sets the height of all rows.
        if (int(wParam) == -1) {
            int height = int(lParam);
            if (height <= 0 || height > 255) return CB_ERR;
            c->FieldHeight = height;
            c->FieldHeightSet = true;
            SetWindowPos(h, nullptr, 0, 0, h->Rect.width(), ComboHeight(c),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(h, nullptr, FALSE);
            return CB_OKAY;
        }
        return ToList(c, LB_SETITEMHEIGHT, 0, MAKELPARAM(int(lParam), 0));
    case CB_GETITEMHEIGHT:
        if (int(wParam) == -1) return FieldHeight(c);
        return ToList(c, LB_GETITEMHEIGHT, 0, 0);
    case CB_SHOWDROPDOWN:
        if (wParam)
            DropDown(h, c);
        else
            CloseUp(h, c, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->Dropped;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam && c->List) GetWindowRect(c->List, reinterpret_cast<RECT*>(lParam));
        return TRUE;
    case CB_SETDROPPEDWIDTH:
        // Takes effect when the list next opens; one that is already open keeps its width.
        c->DroppedWidth = int(wParam);
        return c->DroppedWidth;
    case CB_GETDROPPEDWIDTH:
        // Applies the same lower bound as DropDown and so reports the width the list will really
        // have.
        return std::max(c->DroppedWidth, h->Rect.width());
    case CB_LIMITTEXT:
    case CB_GETEDITSEL:
    case CB_SETEDITSEL:
        return CB_ERR; // a drop-down list has no edit field
    case WM_NCDESTROY:
        // The list window was destroyed earlier, during WM_DESTROY; only the combo box's own state
        // is left to free.
        h->Control.reset();
        return DefWindowProcA(h, message, wParam, lParam);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

} // namespace tavrin
