/*
 * Draws a row of tabs over a stack of sheets and shows one sheet at a time, and draws a box whose
 * date or time the arrow keys step. A sheet joins or leaves through TTabSheet::SetParent, which
 * calls InsertPage and RemovePage, so the page list follows the parent. Clicks and keys lead to
 * ChangeActivePage, which may ask OnChanging first, then swaps the sheets, moves the focus and
 * repaints. Changes to the pages or the tab height end in PagesChanged, which lays out the active
 * sheet and pulls the first shown tab back into range. Tab positions are not stored: painting and
 * hit testing both compute them from the captions, FTabWidth and FFirstTab.
 */
#include "platform/forms/comctrls.h"

#include "platform/windows/gdi.h"

#include <algorithm>
#include <cmath>

namespace tavrin {

namespace {

// Measures on a screen context, so it works before the control has a window. An empty text is
// measured as one space, which keeps a usable height and a small width. The handle is taken out of
// the canvas before ReleaseDC, so the canvas never holds a context that was given back.
TSize MeasureText(TFont* font, const std::string& text) {
    HDC dc = GetDC(nullptr);
    TCanvas c;
    c.SetHandle(dc);
    c.Font()->Assign(font);
    TSize size = c.TextExtent(text.empty() ? std::string(" ") : text);
    c.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    return size;
}

TPageControl* PageControlOf(TWinControl* c) {
    return Is<TPageControl>(c) ? static_cast<TPageControl*>(c) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TTabSheet

void TTabSheet::DeclareMessages(TMessageTable<TTabSheet>& t) {
    t.On<&TTabSheet::CMTextChanged>(CM_TEXTCHANGED);
}

// Only the listed common properties are published, in contrast to the page control, which starts
// from the whole windowed set and takes some away.
void TTabSheet::DeclareProperties(TPublish<TTabSheet>& p) {
    PublishCommon(p,
                  // The page control places and shows its sheets: bounds and visibility are not the user's.
                  TCommonProps{cpCaption, cpCursor, cpEnabled, cpFont, cpHelpContext, cpHint, cpParentFont,
                               cpParentShowHint, cpShowHint},
                  kCommonWindowedEvents + TCommonEvents{ceOnResize})
        .Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex)
        .Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible);
}

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    FControlStyle = TControlStyle{csAcceptsControls, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
    // A sheet shows only while it is the active page.
    FVisible = false;
    FAlign = alClient;
}

TTabSheet::~TTabSheet() = default;

// Goes through SetParent, which sets FPageControl by way of InsertPage. Because of the early
// return, passing null to a sheet whose parent is not a page control leaves that parent in place.
void TTabSheet::SetPageControl(TPageControl* value) {
    if (value == FPageControl) return;
    SetParent(value);
}

// The order matters: the old control drops the page while it is still its child, and the new one
// takes it only once it is a child, because InsertPage may show it and place it at once. Any other
// kind of parent, or null, leaves the sheet outside every page list.
void TTabSheet::SetParent(TWinControl* parent) {
    TPageControl* old = FPageControl;
    TPageControl* next = PageControlOf(parent);
    if (old && old != next) old->RemovePage(this);
    TWinControl::SetParent(parent);
    if (next && next != old) next->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    auto& pages = FPageControl->FPages;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// Out-of-range values go to the nearest end; the list holds at least this sheet, so the clamp has
// a valid range. The value is the final position, after the removal: with pages A, B, C, D, moving
// A to 2 erases it to B, C, D and inserts it to give B, C, A, D.
void TTabSheet::SetPageIndex(int value) {
    if (!FPageControl) return;
    auto& pages = FPageControl->FPages;
    value = std::clamp(value, 0, int(pages.size()) - 1);
    int current = PageIndex();
    if (value == current) return;
    pages.erase(pages.begin() + current);
    pages.insert(pages.begin() + value, this);
    FPageControl->PagesChanged();
}

// Counts only the visible tabs before this one. With pages A, B, C and the tab of B hidden, C has
// page index 2 but tab index 1; the drawing and hit-testing methods use the second number.
int TTabSheet::TabIndex() const {
    if (!FTabVisible || !FPageControl) return -1;
    int index = 0;
    for (TTabSheet* p : FPageControl->FPages) {
        if (p == this) return index;
        if (p->FTabVisible) ++index;
    }
    return -1;
}

// Hiding the tab of the active page does not turn to another page: the sheet stays shown and its
// TabIndex becomes -1, so no tab is drawn as selected.
void TTabSheet::SetTabVisible(bool value) {
    if (value == FTabVisible) return;
    FTabVisible = value;
    if (FPageControl) FPageControl->PagesChanged();
}

void TTabSheet::PaintWindow(HDC dc) {
    RECT r = ClientRect();
    FillRect(dc, &r, FBrush->Handle());
}

// The caption is drawn by the page control, and a new text can change the tab's width and so
// whether the row still fits; the whole row is therefore worked out again.
void TTabSheet::CMTextChanged(TMessage&) {
    if (FPageControl) FPageControl->PagesChanged();
}

// ---------------------------------------------------------------------------------------------------
// TPageControl

void TPageControl::DeclareMessages(TMessageTable<TPageControl>& t) {
    t.On<&TPageControl::CMDialogKey>(CM_DIALOGKEY).On<&TPageControl::CMFontChanged>(CM_FONTCHANGED);
}

void TPageControl::DeclareProperties(TPublish<TPageControl>& p) {
    PublishCommon(p, kCommonWindowedProps - TCommonProps{cpCaption, cpColor, cpParentColor},
                  kCommonWindowedEvents - TCommonEvents{ceOnClick, ceOnDblClick})
        .Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage)
        .Property("TabHeight", &TPageControl::TabHeight, &TPageControl::SetTabHeight)
        .Property("TabWidth", &TPageControl::TabWidth, &TPageControl::SetTabWidth)
        .Property("OnChange", &TPageControl::OnChange, &TPageControl::SetOnChange)
        .Property("OnChanging", &TPageControl::OnChanging, &TPageControl::SetOnChanging);
}

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner) {
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    FTabStop = true;
    FParentColor = false;
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() = default;

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return FPages[size_t(index)];
}

int TPageControl::ActivePageIndex() const {
    return FActivePage ? FActivePage->PageIndex() : -1;
}

// An index outside the list becomes null, which leaves no page shown instead of raising, unlike
// Pages.
void TPageControl::SetActivePageIndex(int value) {
    SetActivePage(value >= 0 && value < PageCount() ? FPages[size_t(value)] : nullptr);
}

// Turning the page from code passes false for ask, so neither OnChanging nor OnChange runs.
void TPageControl::SetActivePage(TTabSheet* value) {
    if (value && value->FPageControl != this)
        throw EInvalidOperation(Format("Tab sheet %s is not a page of %s", {value->Name(), Name()}));
    ChangeActivePage(value, false);
}

// The width has no effect on where the pages lie, so only the scroll position and the picture are
// renewed; SetTabHeight needs PagesChanged because it moves the display area.
void TPageControl::SetTabWidth(int value) {
    if (value < 0) value = 0;
    if (value == FTabWidth) return;
    FTabWidth = value;
    ClampFirstTab();
    Invalidate();
}

void TPageControl::SetTabHeight(int value) {
    if (value < 0) value = 0;
    if (value == FTabHeight) return;
    FTabHeight = value;
    PagesChanged();
}

// Without a fixed height the row follows the font, with 6 pixels added to the text height. It is
// measured anew on each call, so there is no stored value to refresh when the font changes.
int TPageControl::TabRowHeight() {
    if (FTabHeight) return FTabHeight;
    return MeasureText(FFont.get(), "Ag").cy + 6;
}

// The frame starts 2 pixels below the tab row and the pages 2 pixels inside it. A client area of
// 289 by 193 with a row of 20 gives 4, 24, 285, 189. The maxima keep the right and bottom edges
// from crossing the left and top ones when the control is very small.
TRect TPageControl::DisplayRect() {
    TRect r = ClientRect();
    return Rect(r.Left + 4, r.Top + TabRowHeight() + 4, std::max(r.Left + 4, r.Right - 4),
                std::max(r.Top + TabRowHeight() + 4, r.Bottom - 4));
}

void TPageControl::AdjustClientRect(TRect& rect) {
    rect = DisplayRect();
}

int TPageControl::VisibleTabCount() const {
    int count = 0;
    for (TTabSheet* p : FPages)
        if (p->FTabVisible) ++count;
    return count;
}

// The 12 pixels are the room around a measured caption; a fixed FTabWidth is used as it is, with
// no such addition.
int TPageControl::TabWidthOf(TTabSheet* page) {
    return FTabWidth ? FTabWidth : MeasureText(FFont.get(), page->Caption()).cx + 12;
}

// Tabs 50, 60 and 70 wide need 2 + 180 + 2 = 184 pixels; at a client width of 183 the scroller
// appears.
bool TPageControl::TabsFit() {
    int total = 0;
    for (TTabSheet* p : FPages)
        if (p->FTabVisible) total += TabWidthOf(p);
    // The tabs start 2 pixels in; the active one grows by 2 on either side.
    return 2 + total + 2 <= ClientWidth();
}

// Two square buttons side by side, their size taken from the row height but held between 8 and 16.
// With a row of 20 and a client width of 200, size is 16 and the result is 166, 5, 198, 21.
TRect TPageControl::ScrollerRect() {
    if (TabsFit()) return TRect{};
    int th = TabRowHeight();
    int size = std::clamp(th - 2, 8, 16);
    int right = ClientWidth() - 2;
    int bottom = th + 1; // just above the frame's top line
    return Rect(std::max(0, right - 2 * size), std::max(0, bottom - size), right, bottom);
}

// When everything fits, the row goes back to its start. Otherwise the first tab moves left to
// reach an active tab before it, or right until the active tab is clear of the buttons.
void TPageControl::ClampFirstTab() {
    int count = VisibleTabCount();
    if (TabsFit() || count == 0) {
        FFirstTab = 0;
        return;
    }
    FFirstTab = std::clamp(FFirstTab, 0, count - 1);
    // An active page without a visible tab has no place in the row, so only the range is kept.
    int active = FActivePage ? FActivePage->TabIndex() : -1;
    if (active < 0) return;
    if (active < FFirstTab) FFirstTab = active;
    // Scroll on until the active tab ends left of the scroller (or is the first shown).
    int limit = ScrollerRect().Left;
    // TabRect depends on FFirstTab, so the right edge is measured again after each step. The loop
    // stops at the active tab itself, even when that tab alone is wider than the space.
    while (FFirstTab < active && TabRect(active).Right > limit)
        ++FFirstTab;
}

// The first loop finds where tab 0 starts, the second walks on to the tab asked for. With widths
// 50, 60, 70 and first tab 1, x goes from 2 to -48, and tab 1 then runs from 2 to 62. An index
// with no visible tab gives an empty rectangle.
TRect TPageControl::TabRect(int tabIndex) {
    int x = 2, index = 0, top = 2, bottom = TabRowHeight() + 2;
    int first = TabsFit() ? 0 : FFirstTab;
    // The tabs scrolled out lie left of the row.
    for (TTabSheet* p : FPages) {
        if (!p->FTabVisible) continue;
        if (index == first) break;
        x -= TabWidthOf(p);
        ++index;
    }
    index = 0;
    for (TTabSheet* p : FPages) {
        if (!p->FTabVisible) continue;
        int w = TabWidthOf(p);
        if (index == tabIndex) return Rect(x, top, x + w, bottom);
        x += w;
        ++index;
    }
    return TRect{};
}

// The scroller is tested first because tabs can reach under its buttons; a point there belongs to
// the buttons.
int TPageControl::IndexOfTabAt(int x, int y) {
    TPoint pt{x, y};
    TRect scroller = ScrollerRect();
    if (!scroller.IsEmpty() && scroller.Contains(pt)) return -1;
    int count = VisibleTabCount();
    for (int i = 0; i < count; ++i) {
        TRect r = TabRect(i);
        if (r.Right <= 0) continue; // scrolled out
        if (r.Contains(pt)) return i;
    }
    return -1;
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) {
    if (FPages.empty()) return nullptr;
    int n = int(FPages.size());
    auto it = std::find(FPages.begin(), FPages.end(), current);
    // A page not in the list, null included, starts one step outside: forward from n - 1 so the
    // first try is 0, backward from 0 so the first try is n - 1.
    int start = it == FPages.end() ? (goForward ? n - 1 : 0) : int(it - FPages.begin());
    int i = start;
    // Runs n steps, so the last candidate is the starting page itself; callers must expect to get
    // current back. Adding n before the modulo keeps the backward index from going negative: from
    // 0 with 3 pages it gives 2. Null means that no page passed the test.
    for (int step = 0; step < n; ++step) {
        i = goForward ? (i + 1) % n : (i + n - 1) % n;
        TTabSheet* p = FPages[size_t(i)];
        if (!checkTabVisible || p->FTabVisible) return p;
    }
    return nullptr;
}

// Turning by key asks OnChanging first. With a single visible tab the search returns the active
// page, and nothing happens.
void TPageControl::SelectNextPage(bool goForward) {
    TTabSheet* page = FindNextPage(FActivePage, goForward, true);
    if (page && page != FActivePage) ChangeActivePage(page, true);
}

// Called when a control is to be shown, so its page must come up whatever OnChanging would say;
// hence ask is false. The inherited call then carries the request on.
void TPageControl::ShowControl(TControl* control) {
    for (TTabSheet* p : FPages)
        if (p == control || p->ContainsControl(control)) {
            ChangeActivePage(p, false);
            break;
        }
    TCustomControl::ShowControl(control);
}

bool TPageControl::CanChange() {
    bool allow = true;
    FOnChanging(this, allow);
    return allow;
}

void TPageControl::Change() {
    FOnChange(this);
}

// A request for the page already shown succeeds without events. A refusal leaves everything as it
// was, because CanChange runs before any state is touched.
bool TPageControl::ChangeActivePage(TTabSheet* page, bool ask) {
    if (page == FActivePage) return true;
    if (ask && !CanChange()) return false;
    TTabSheet* old = FActivePage;
    TCustomForm* form = GetParentForm(this);
    // Taken before the pages are swapped, while the form still names the control that had the
    // focus.
    const bool focusOnOld =
        form && old && form->ActiveControl() && old->ContainsControl(form->ActiveControl());
    FActivePage = page;
    if (page) {
        // The new page gets its place before it is shown, since hidden pages are not resized by
        // PagesChanged. It is shown before the old one is hidden, so the area is not left bare in
        // between.
        page->SetBoundsRect(DisplayRect());
        page->SetVisible(true);
        page->BringToFront();
    }
    if (old) old->SetVisible(false);
    // The focus on the page turned away goes to the new page's first control, or to the page itself
    // when none can take it: it stays inside the page control, so Ctrl+Tab can turn the page back.
    if (focusOnOld && page) {
        if (TWinControl* first = page->FindNextControl(nullptr, true, true, false))
            first->SetFocus();
        else if (page->CanFocus())
            page->SetFocus();
    }
    ClampFirstTab();
    Invalidate();
    // OnChange comes last, when the new page is shown and focused, so a handler sees the finished
    // state.
    if (ask) Change();
    return true;
}

// The page is listed and linked before ChangeActivePage, which needs its TabIndex to scroll the
// row. The first page becomes active at once; later ones are hidden until turned to.
void TPageControl::InsertPage(TTabSheet* page) {
    FPages.push_back(page);
    page->FPageControl = this;
    if (!FActivePage)
        ChangeActivePage(page, false);
    else
        page->SetVisible(false);
    PagesChanged();
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(FPages.begin(), FPages.end(), page);
    if (it == FPages.end()) return;
    TTabSheet* next = nullptr;
    if (FActivePage == page) {
        // The neighbour has to be found before the erase, while the page still has a position.
        // Getting the same page back means that it has the only visible tab, so there is no
        // successor; pages with hidden tabs are not chosen.
        next = FindNextPage(page, true, true);
        if (next == page) next = nullptr;
    }
    FPages.erase(it);
    page->FPageControl = nullptr;
    if (FActivePage == page) {
        // Cleared first, so ChangeActivePage sees no old page and neither hides the departing
        // sheet nor moves the focus away from it.
        FActivePage = nullptr;
        if (!FComponentState.Contains(csDestroying)) ChangeActivePage(next, false);
    }
    PagesChanged();
}

// The common end of changes to the page list, captions, font or row height. Nothing is laid out
// while the control is being destroyed and its pages leave one by one.
void TPageControl::PagesChanged() {
    if (FComponentState.Contains(csDestroying)) return;
    if (FActivePage) FActivePage->SetBoundsRect(DisplayRect());
    ClampFirstTab();
    Invalidate();
}

void TPageControl::Paint() {
    TCanvas* c = Canvas();
    TRect client = ClientRect();
    int th = TabRowHeight();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FColor);
    c->FillRect(client);
    // The frame round the pages.
    RECT frame = Rect(client.Left, client.Top + th + 2, client.Right, client.Bottom);
    DrawEdge(c->Handle(), &frame, EDGE_RAISED, BF_RECT);

    c->Font()->Assign(Font());
    int active = FActivePage ? FActivePage->TabIndex() : -1;
    TRect scroller = ScrollerRect();
    // The other tabs first, the active one last: it overlaps its neighbours, not they it.
    auto paintTab = [&](TTabSheet* p, int index) {
        TRect r = TabRect(index);
        if (r.Right <= 0) return; // scrolled out
        // A tab starting at or beyond the buttons is skipped whole; one that starts before them is
        // drawn and later cut off by PaintScroller.
        if (!scroller.IsEmpty() && r.Left >= scroller.Left) return;
        bool selected = index == active;
        // The active tab stands out: larger, and open towards its page (its face covers both lines of
        // the frame's top edge).
        if (selected) r = Rect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2);
        c->Brush()->SetColor(FColor);
        c->FillRect(r);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(clBtnHighlight);
        TPoint left[] = {
            {r.Left, r.Bottom - 1}, {r.Left, r.Top + 2}, {r.Left + 2, r.Top}, {r.Right - 2, r.Top}};
        c->Polyline(left);
        c->Pen()->SetColor(clBtnShadow);
        TPoint inner[] = {{r.Right - 2, r.Top + 1}, {r.Right - 2, r.Bottom}};
        c->Polyline(inner);
        c->Pen()->SetColor(cl3DDkShadow);
        TPoint outer[] = {{r.Right - 1, r.Top + 2}, {r.Right - 1, r.Bottom}};
        c->Polyline(outer);
        std::string text = p->Caption();
        RECT tr = Rect(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom);
        // The caption is drawn with a clear brush so the face stays as filled; the solid style is
        // put back afterwards for the focus rectangle and the next tab.
        c->Brush()->SetStyle(bsClear);
        UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (!p->Enabled() || !FEnabled) {
            c->Font()->SetColor(clGrayText);
            DrawTextA(c->Handle(), text.c_str(), int(text.size()), &tr, flags);
            // Restores the control's font after the grey text, or the tabs drawn next would be
            // grey too.
            c->Font()->Assign(Font());
        } else {
            DrawTextA(c->Handle(), text.c_str(), int(text.size()), &tr, flags);
        }
        c->Brush()->SetStyle(bsSolid);
        if (selected && Focused()) {
            TRect f = tr.Inflate(-1, -2);
            c->DrawFocusRect(f);
        }
    };
    TTabSheet* activeSheet = nullptr;
    int index = 0;
    for (TTabSheet* p : FPages) {
        if (!p->FTabVisible) continue;
        if (index == active)
            activeSheet = p;
        else
            paintTab(p, index);
        ++index;
    }
    if (activeSheet) paintTab(activeSheet, active);
    PaintScroller(c);
}

void TPageControl::PaintScroller(TCanvas* c) {
    TRect r = ScrollerRect();
    if (r.IsEmpty()) return;
    int count = VisibleTabCount();
    // What a tab cut by the scroller would show beside it is cleared, down to the frame.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FColor);
    c->FillRect(Rect(r.Left, 0, ClientWidth(), TabRowHeight() + 2));
    int half = r.Left + r.Width() / 2;
    bool canLeft = FFirstTab > 0;
    // The right arrow works only while the last tab still reaches under the buttons; MouseDown
    // applies the same test, so an arrow drawn inactive does nothing when clicked.
    bool canRight = count > 0 && FFirstTab < count - 1 && TabRect(count - 1).Right > r.Left;
    RECT left = Rect(r.Left, r.Top, half, r.Bottom);
    RECT right = Rect(half, r.Top, r.Right, r.Bottom);
    DrawFrameControl(c->Handle(), &left, DFC_SCROLL, DFCS_SCROLLLEFT | (canLeft ? 0u : UINT(DFCS_INACTIVE)));
    DrawFrameControl(c->Handle(), &right, DFC_SCROLL,
                     DFCS_SCROLLRIGHT | (canRight ? 0u : UINT(DFCS_INACTIVE)));
}

// A click on the buttons scrolls without turning the page, so the active tab may leave the view
// until the next ClampFirstTab. A click on a tab turns the page, and then the control takes the
// focus, even if the change was refused.
void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TRect scroller = ScrollerRect();
    if (button == mbLeft && !scroller.IsEmpty() && scroller.Contains(TPoint{x, y})) {
        int count = VisibleTabCount();
        if (x < scroller.Left + scroller.Width() / 2) {
            if (FFirstTab > 0) --FFirstTab;
        } else if (FFirstTab < count - 1 && TabRect(count - 1).Right > scroller.Left) {
            ++FFirstTab;
        }
        Invalidate();
    } else if (button == mbLeft) {
        int tab = IndexOfTabAt(x, y);
        if (tab >= 0) {
            for (TTabSheet* p : FPages)
                if (p->TabIndex() == tab) {
                    ChangeActivePage(p, true);
                    break;
                }
            if (FTabStop && CanFocus()) SetFocus();
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TPageControl::KeyDown(WORD& key, TShiftState shift) {
    if (key == VK_LEFT || key == VK_RIGHT) {
        SelectNextPage(key == VK_RIGHT);
        // The key is marked as used before the inherited handler sees it.
        key = 0;
    }
    TCustomControl::KeyDown(key, shift);
}

// Acts only when the focus is on this control or inside it; otherwise the key passes on. Shift
// turns backward, and a result of 1 reports the key as handled.
void TPageControl::CMDialogKey(TWMKey& msg) {
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    TCustomForm* form = GetParentForm(this);
    bool holdsFocus = form && form->ActiveControl() &&
                      (form->ActiveControl() == this || ContainsControl(form->ActiveControl()));
    if (msg.CharCode == VK_TAB && ctrl && holdsFocus) {
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        msg.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(msg);
}

void TPageControl::CMFontChanged(TMessage& msg) {
    TCustomControl::CMFontChanged(msg);
    PagesChanged();
}

// ---------------------------------------------------------------------------------------------------
// TDateTimePicker

void TDateTimePicker::DeclareProperties(TPublish<TDateTimePicker>& p) {
    PublishCommon(p, kCommonWindowedProps - TCommonProps{cpCaption}, kCommonWindowedEvents)
        .Property("Date", &TDateTimePicker::Date, &TDateTimePicker::SetDate)
        .Property("DateTime", &TDateTimePicker::DateTime, &TDateTimePicker::SetDateTime)
        .Property("Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind)
        .Property("Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime)
        .Property("OnChange", &TDateTimePicker::OnChange, &TDateTimePicker::SetOnChange);
}

TDateTimePicker::TDateTimePicker(TComponent* owner) : TCustomControl(owner) {
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    SetBounds(0, 0, 186, 21);
}

// The day is the whole part and the time the fraction: 45000.25 gives 0.25, which is 6:00.
TTime TDateTimePicker::Time() const {
    double v = FDateTime.Value;
    return TTime(std::fabs(v - std::trunc(v)));
}

void TDateTimePicker::SetDateTime(TDateTime value) {
    if (value.Value == FDateTime.Value) return;
    FDateTime = value;
    Invalidate();
}

// Replaces the whole part and keeps the time: 45000.25 set to the date 45010.9 becomes 45010.25.
// SetTime does the reverse.
void TDateTimePicker::SetDate(TDate value) {
    SetDateTime(TDateTime(std::trunc(value.Value) + Time().Value));
}

void TDateTimePicker::SetTime(TTime value) {
    double v = std::fabs(value.Value - std::trunc(value.Value));
    SetDateTime(TDateTime(std::trunc(FDateTime.Value) + v));
}

void TDateTimePicker::SetKind(TDateTimeKind value) {
    if (value == FKind) return;
    FKind = value;
    Invalidate();
}

std::string TDateTimePicker::DisplayText() const {
    return FKind == dtkDate ? DateToStr(FDateTime) : TimeToStr(FDateTime);
}

void TDateTimePicker::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FColor);
    c->FillRect(r);
    RECT edge = r;
    DrawEdge(c->Handle(), &edge, EDGE_SUNKEN, BF_RECT);
    c->Font()->Assign(Font());
    c->Brush()->SetStyle(bsClear);
    std::string text = DisplayText();
    RECT tr = Rect(r.Left + 4, r.Top + 2, r.Right - 2, r.Bottom - 2);
    DrawTextA(c->Handle(), text.c_str(), int(text.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (Focused()) {
        TRect f = Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
        // The brush was made clear for the text and is solid again before the focus rectangle is
        // drawn.
        c->Brush()->SetStyle(bsSolid);
        c->DrawFocusRect(f);
    }
}

void TDateTimePicker::KeyDown(WORD& key, TShiftState shift) {
    if (key == VK_UP || key == VK_DOWN) {
        // A day for a date, a minute for a time.
        double step = FKind == dtkDate ? 1.0 : 1.0 / (24 * 60);
        // The step applies to the full value, so a minute added at 23:59 carries into the next
        // day. OnChange is raised here and not in SetDateTime, so setting the value from code is
        // silent.
        SetDateTime(TDateTime(FDateTime.Value + (key == VK_UP ? step : -step)));
        FOnChange(this);
        key = 0;
    }
    TCustomControl::KeyDown(key, shift);
}

} // namespace tavrin
