/*
 * Implements a cell grid control, its one-line cell editor and the draw grid that passes cell
 * painting and selection on to events. Cells are located by summing sizes from the fixed cells and
 * then from the first scrolled cell, and hit testing, painting and scrolling all follow that
 * layout. A move of the current cell asks SelectCell, scrolls the cell into view, repaints the old
 * and new selection and ends in UpdateEdit, which creates, loads, places or hides the editor.
 * Typed text flows back through Change and UpdateText to SetEditText.
 */
#include "platform/forms/grids.h"

#include "platform/forms/forms.h"
#include "platform/rtl/scopeguard.h"

#include <algorithm>
#include <cstdlib>

namespace tavrin {

void TDrawGrid::DeclareProperties(TPublish<TDrawGrid>& p) {
    // Each property pairs a getter with its setter, so a value set through this table passes the
    // same range checks, repainting and editor updates as one set from code.
    PublishCommon(p,
                  TCommonProps{cpAlign, cpColor, cpCursor, cpEnabled, cpFont, cpHeight, cpHelpContext, cpHint,
                               cpLeft, cpParentColor, cpParentFont, cpParentShowHint, cpShowHint, cpTabOrder,
                               cpTabStop, cpTop, cpVisible, cpWidth},
                  kCommonWindowedEvents)
        .Property("ColCount", &TDrawGrid::ColCount, &TDrawGrid::SetColCount)
        .Property("DefaultColWidth", &TDrawGrid::DefaultColWidth, &TDrawGrid::SetDefaultColWidth)
        .Property("DefaultDrawing", &TDrawGrid::DefaultDrawing, &TDrawGrid::SetDefaultDrawing)
        .Property("DefaultRowHeight", &TDrawGrid::DefaultRowHeight, &TDrawGrid::SetDefaultRowHeight)
        .Property("FixedColor", &TDrawGrid::FixedColor, &TDrawGrid::SetFixedColor)
        .Property("FixedCols", &TDrawGrid::FixedCols, &TDrawGrid::SetFixedCols)
        .Property("FixedRows", &TDrawGrid::FixedRows, &TDrawGrid::SetFixedRows)
        .Property("GridLineWidth", &TDrawGrid::GridLineWidth, &TDrawGrid::SetGridLineWidth)
        .Property("Options", &TDrawGrid::Options, &TDrawGrid::SetOptions)
        .Property("RowCount", &TDrawGrid::RowCount, &TDrawGrid::SetRowCount)
        .Property("ScrollBars", &TDrawGrid::ScrollBars, &TDrawGrid::SetScrollBars)
        .Property("OnDrawCell", &TDrawGrid::OnDrawCell, &TDrawGrid::SetOnDrawCell)
        .Property("OnSelectCell", &TDrawGrid::OnSelectCell, &TDrawGrid::SetOnSelectCell)
        .Property("OnTopLeftChanged", &TDrawGrid::OnTopLeftChanged, &TDrawGrid::SetOnTopLeftChanged);
}

// ---------------------------------------------------------------------------------------------------
// TInplaceEdit

void TInplaceEdit::DeclareMessages(TMessageTable<TInplaceEdit>& t) {
    t.On<&TInplaceEdit::WMGetDlgCode>(WM_GETDLGCODE)
        .On<&TInplaceEdit::WMSetFocus>(WM_SETFOCUS)
        .On<&TInplaceEdit::WMKillFocus>(WM_KILLFOCUS)
        .On<&TInplaceEdit::WMWindowPosChanged>(WM_WINDOWPOSCHANGED)
        .On<&TInplaceEdit::CNCommand>(CN_COMMAND);
}

TInplaceEdit::TInplaceEdit(TComponent* owner) : TWinControl(owner) {
    // FGrid stays unset when the owner is not a grid, which is why the methods here test it before
    // use.
    if (Is<TCustomGrid>(owner)) FGrid = static_cast<TCustomGrid*>(owner);
    FParentColor = false;
    FColor = clWindow;
    FBrush->SetColor(FColor);
    FTabStop = false;
    // Shown only once the grid places it.
    FVisible = false;
    FControlStyle.Include(csDoubleClicks);
}

TInplaceEdit::~TInplaceEdit() = default;

// Turns the window into a system EDIT control. It is kept out of the tab order and has no border
// of its own, since it lies inside a cell of the grid.
void TInplaceEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "EDIT");
    // Multi-line so that the formatting rectangle can be set; the box still holds one line.
    params.Style = (params.Style & ~DWORD(WS_TABSTOP | WS_BORDER)) | ES_MULTILINE | ES_AUTOHSCROLL | ES_LEFT;
    params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
}

void TInplaceEdit::CreateWnd() {
    TWinControl::CreateWnd();
    // A limit set before the window existed was only stored in FMaxLength, so it is sent now. The
    // same goes for the formatting rectangle, which BoundsChanged can set only once there is a
    // handle.
    if (FMaxLength > 0) SendMessageA(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
    BoundsChanged();
}

void TInplaceEdit::WndProc(TMessage& msg) {
    switch (msg.Msg) {
    case WM_SETFOCUS: {
        // The grid, not the editor, is the form's focused control.
        TCustomForm* form = GetParentForm(this);
        // If the form refuses to make the grid its focused control, the message goes no further
        // and the edit control does not handle the focus.
        if (form && FGrid && !form->SetFocusedControl(FGrid)) return;
        Dispatch(msg);
        return;
    }
    case WM_LBUTTONDOWN:
        // A press following the grid's own click closely enough is the second half of a double click.
        if (FGrid && FGrid->FHasClickTime &&
            LONG(GetMessageTime() - FGrid->FClickTime) < LONG(GetDoubleClickTime())) {
            // Cleared so that one grid click can complete only one double click; a third quick
            // press is an ordinary press again.
            FGrid->FHasClickTime = false;
            msg.Msg = WM_LBUTTONDBLCLK;
        }
        break;
    default:
        break;
    }
    TWinControl::WndProc(msg);
}

void TInplaceEdit::WMGetDlgCode(TMessage& msg) {
    DefaultHandler(msg);
    // The edit control's own answer is kept and Tab is added to it. Without this flag, dialog
    // navigation would take Tab before KeyDown could hand it to the grid.
    if (FGrid && FGrid->Options().Contains(goTabs)) msg.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::WMSetFocus(TWMSetFocus& msg) {
    DefaultHandler(msg);
}

void TInplaceEdit::WMKillFocus(TWMKillFocus& msg) {
    DefaultHandler(msg);
    // The grid shows its focus state in the current cell.
    if (FGrid && FGrid->HandleAllocated() && msg.FocusedWnd != FGrid->Handle())
        FGrid->InvalidateCell(FGrid->Col(), FGrid->Row());
}

void TInplaceEdit::WMWindowPosChanged(TWMWindowPosChanged& msg) {
    TWinControl::WMWindowPosChanged(msg);
    BoundsChanged();
}

void TInplaceEdit::CNCommand(TWMCommand& msg) {
    if (msg.NotifyCode == EN_CHANGE) Change();
}

// Runs for each EN_CHANGE, so the cell's text follows the typing. FLoading holds it back while
// UpdateContents fills the box, otherwise loading a cell would write the text straight back to the
// grid.
void TInplaceEdit::Change() {
    if (!FLoading && FGrid) FGrid->UpdateText();
}

// Insets the text by two pixels at the left, top and right. An editor 64 wide and 20 high gets the
// rectangle 2, 2, 62, 20. The message used does not redraw the control, and it works only on a
// multi-line edit, hence ES_MULTILINE in CreateParams.
void TInplaceEdit::BoundsChanged() {
    if (!FHandle) return;
    RECT r{2, 2, FWidth - 2, FHeight};
    SendMessageA(FHandle, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SendMessageA(FHandle, EM_SCROLLCARET, 0, 0);
}

bool TInplaceEdit::Modified() {
    return FHandle && SendMessageA(FHandle, EM_GETMODIFY, 0, 0) != 0;
}

void TInplaceEdit::SetModified(bool value) {
    if (FHandle) SendMessageA(FHandle, EM_SETMODIFY, value ? 1 : 0, 0);
}

void TInplaceEdit::SelectAll() {
    // For an edit control, the range from 0 to -1 means the whole text.
    if (FHandle) SendMessageA(FHandle, EM_SETSEL, 0, -1);
}

int TInplaceEdit::SelStart() {
    if (!FHandle) return 0;
    DWORD start = 0, end = 0;
    SendMessageA(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return int(start);
}

int TInplaceEdit::SelLength() {
    if (!FHandle) return 0;
    DWORD start = 0, end = 0;
    SendMessageA(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return int(end - start);
}

void TInplaceEdit::SetSel(int start, int end) {
    if (FHandle) SendMessageA(FHandle, EM_SETSEL, WPARAM(start), LPARAM(end));
}

void TInplaceEdit::SetSelText(const std::string& text) {
    // The 1 makes the replacement undoable in the edit control.
    if (FHandle) SendMessageA(FHandle, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(text.c_str()));
}

// Negative values count as zero. Sending zero to an existing edit control sets its limit back to
// the control's own maximum.
void TInplaceEdit::SetMaxLength(int value) {
    if (value < 0) value = 0;
    if (value == FMaxLength) return;
    FMaxLength = value;
    if (FHandle) SendMessageA(FHandle, EM_LIMITTEXT, WPARAM(value), 0);
}

// Loads mask, text and length limit of the grid's current cell. The grid sets FInplaceCol and
// FInplaceRow to that cell before calling this, so later edits are written to the cell loaded
// here.
void TInplaceEdit::UpdateContents() {
    if (!FGrid) return;
    FLoading = true;
    // The guard resets the flag even when one of the grid's text methods throws; a flag left set
    // would stop all later edits from reaching the grid.
    TScopeGuard done{[this] { FLoading = false; }};
    SetEditMask(FGrid->GetEditMask(FGrid->Col(), FGrid->Row()));
    SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
    SetMaxLength(FGrid->GetEditLimit());
    // Comes last, so that loading the text does not leave the box marked as edited by the user.
    SetModified(false);
}

// Places the box on a cell rectangle given in the grid's client coordinates, shows it and moves
// the keyboard focus into it when the grid holds the focus. The handle is needed first because the
// steps below act on the window.
void TInplaceEdit::Move(const TRect& r) {
    HandleNeeded();
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    SetVisible(true);
    // The grid places its editor from its own showing change, which runs while the form is still on
    // its way to the screen: the showing pass over the grid's children has gone by and the form does
    // not count as showing yet, so the box shows itself as soon as its grid shows.
    if (!FShowing && FHandle && FGrid && FGrid->Showing()) {
        FShowing = true;
        Perform(CM_SHOWINGCHANGED);
    }
    // Focus is passed on only to a window that is really visible, including its parents; while the
    // form is still hidden the grid keeps the focus.
    if (FGrid && FGrid->Focused() && IsWindowVisible(FHandle)) ::tavrin::SetFocus(FHandle);
}

// Hides the box without touching its text or the cell it belongs to; HideEdit is the one that
// writes back and lets go of the cell.
void TInplaceEdit::HideBox() {
    if (!FVisible) return;
    bool focused = FHandle && GetFocus() == FHandle;
    // The focus moves before the window is hidden, so it does not stay on an invisible window. The
    // grid's WMSetFocus recognises the editor as the previous holder and returns early, so it does
    // not call UpdateEdit and bring the box back.
    if (focused && FGrid && FGrid->HandleAllocated()) ::tavrin::SetFocus(FGrid->Handle());
    SetVisible(false);
}

bool TInplaceEdit::BoxShown() {
    return FHandle && IsWindowVisible(FHandle);
}

// Lets the grid treat the key as if it had been pressed there, then zeroes it so that the edit
// control does not act on it too.
bool TInplaceEdit::SendKeyToGrid(WORD& key, TShiftState shift) {
    if (!FGrid) return false;
    FGrid->KeyDown(key, shift);
    key = 0;
    return true;
}

// Decides which keys move the caret and which move between cells. Up, Down, Page Up and Page Down
// go to the grid, as does Tab without Alt. Left and Home leave the box only with the caret at the
// start, Right and End only at the end.
void TInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
    // Both tests need an empty selection. After SelectAll on a filled cell, the first Left or
    // Right therefore stays in the box and just drops the selection. In an empty cell both tests
    // are true, so either arrow leaves at once.
    auto atStart = [&] { return SelLength() == 0 && SelStart() == 0; };
    auto atEnd = [&] { return SelLength() == 0 && SelStart() == int(Text().size()); };
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        SendKeyToGrid(key, shift);
        return;
    case VK_TAB:
        if (!shift.Contains(ssAlt)) {
            SendKeyToGrid(key, shift);
            return;
        }
        break;
    case VK_LEFT:
    case VK_HOME:
        // With Ctrl, Home and End go to the grid's first and last row wherever the caret is.
        if (atStart() || (key == VK_HOME && shift.Contains(ssCtrl))) {
            SendKeyToGrid(key, shift);
            return;
        }
        break;
    case VK_RIGHT:
    case VK_END:
        if (atEnd() || (key == VK_END && shift.Contains(ssCtrl))) {
            SendKeyToGrid(key, shift);
            return;
        }
        break;
    default:
        break;
    }
    TWinControl::KeyDown(key, shift);
}

void TInplaceEdit::KeyPress(char& key) {
    if (key == '\t' || key == '\r' || key == 27) {
        // Not text: the box holds one line, Tab and Escape belong to the grid.
        key = 0;
        return;
    }
    // The cast keeps characters above 127 from turning negative and escaping the check. Codes
    // below 32, such as Backspace, pass without asking the grid, so editing keys work even where
    // the grid accepts no character.
    if (FGrid && static_cast<unsigned char>(key) >= 32 && !FGrid->CanEditAcceptKey(key)) {
        key = 0;
        MessageBeep(0);
        return;
    }
    TWinControl::KeyPress(key);
}

void TInplaceEdit::KeyUp(WORD& key, TShiftState shift) {
    TWinControl::KeyUp(key, shift);
}

void TInplaceEdit::DblClick() {
    // A double click in the editor is reported as the grid's, because to the user the box is just
    // a cell.
    if (FGrid) FGrid->DblClick();
}

// ---------------------------------------------------------------------------------------------------
// TCustomGrid

void TCustomGrid::DeclareMessages(TMessageTable<TCustomGrid>& t) {
    t.On<&TCustomGrid::WMGetDlgCode>(WM_GETDLGCODE)
        .On<&TCustomGrid::WMSetFocus>(WM_SETFOCUS)
        .On<&TCustomGrid::WMKillFocus>(WM_KILLFOCUS)
        .On<&TCustomGrid::WMSize>(WM_SIZE)
        .On<&TCustomGrid::WMVScroll>(WM_VSCROLL)
        .On<&TCustomGrid::WMHScroll>(WM_HSCROLL)
        .On<&TCustomGrid::WMMouseWheel>(WM_MOUSEWHEEL)
        .On<&TCustomGrid::WMLButtonDown>(WM_LBUTTONDOWN)
        .On<&TCustomGrid::WMSetCursor>(WM_SETCURSOR)
        .On<&TCustomGrid::CMCancelMode>(CM_CANCELMODE)
        .On<&TCustomGrid::CMFontChanged>(CM_FONTCHANGED)
        .On<&TCustomGrid::CMShowingChanged>(CM_SHOWINGCHANGED);
}

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    // csOpaque fits Paint, which covers the whole client area itself; the partial repaints below
    // therefore ask for no background erase.
    FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents};
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
    FBrush->SetColor(FColor);
    FWidth = 320;
    FHeight = 120;
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // The scroll bars and the border are window styles read only here, so their setters recreate
    // the window to make a change take effect.
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) params.Style |= WS_HSCROLL;
    if (FBorderStyle == bsSingle) params.Style |= WS_BORDER;
    // Cells are invalidated one by one; a resize repaints only what it uncovers.
    params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TCustomGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    // UpdateScrollRange does nothing without a handle, so ranges that changed earlier reach the
    // scroll bars only now.
    UpdateScrollRange();
}

void TCustomGrid::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    // The editor may go before the grid (destroyed by its owner or with the grid's children).
    if (operation == opRemove && component == FInplaceEdit) {
        // Dropping the pointer keeps the grid from using a destroyed editor. With the cell reset
        // to -1, the next UpdateEdit creates a new editor and loads it.
        FInplaceEdit = nullptr;
        FInplaceCol = FInplaceRow = -1;
    }
}

// --- Geometry

int TCustomGrid::CellSize(bool columns, int index) const {
    // The size vectors stay empty until a single size is changed, and while they are empty the
    // default applies to each index. A negative size counts as zero, so the sums built on this
    // never run backwards.
    const std::vector<int>& sizes = columns ? FColWidths : FRowHeights;
    int size = index >= 0 && index < int(sizes.size()) ? sizes[size_t(index)]
                                                       : (columns ? FDefaultColWidth : FDefaultRowHeight);
    return std::max(size, 0);
}

int TCustomGrid::ExtentOf(bool columns) const {
    // The client size getters are not const, though this method is; the cast only makes them
    // callable from here.
    auto* self = const_cast<TCustomGrid*>(this);
    return columns ? self->ClientWidth() : self->ClientHeight();
}

// Finds the left edge of a column in client coordinates. It fails for an index out of range, a
// column scrolled out to the left and one that starts past the right edge. With one fixed column,
// cells 64 wide, lines of 1 and column 3 scrolled first, column 4 starts at 65 + 65 = 130.
bool TCustomGrid::ColumnStart(int col, int& x) {
    int fixed = FFixedCols;
    int pos = 0;
    if (col < 0 || col >= FColCount) return false;
    if (col >= fixed) {
        for (int i = 0; i < fixed; ++i)
            pos += CellSize(true, i) + FGridLineWidth;
        if (col < FTopLeft.X) return false;
        // Summing stops at the window edge, so a far column costs no more than the visible ones.
        // The position is then not the column's real start, and the false result tells the caller
        // not to use it.
        for (int i = FTopLeft.X; i < col && pos < ExtentOf(true); ++i)
            pos += CellSize(true, i) + FGridLineWidth;
    } else {
        for (int i = 0; i < col; ++i)
            pos += CellSize(true, i) + FGridLineWidth;
    }
    x = pos;
    return pos < ExtentOf(true);
}

// The same search as ColumnStart, downwards: fixed rows count from the top, the others from the
// first scrolled row after the fixed ones.
bool TCustomGrid::RowStart(int row, int& y) {
    int fixed = FFixedRows;
    int pos = 0;
    if (row < 0 || row >= FRowCount) return false;
    if (row >= fixed) {
        for (int i = 0; i < fixed; ++i)
            pos += CellSize(false, i) + FGridLineWidth;
        if (row < FTopLeft.Y) return false;
        for (int i = FTopLeft.Y; i < row && pos < ExtentOf(false); ++i)
            pos += CellSize(false, i) + FGridLineWidth;
    } else {
        for (int i = 0; i < row; ++i)
            pos += CellSize(false, i) + FGridLineWidth;
    }
    y = pos;
    return pos < ExtentOf(false);
}

// Finds the column or row under a client coordinate, or -1 outside the client area or past the
// last cell. The grid line after a cell belongs to that cell: with cells of 64 and lines of 1,
// position 64 is still cell 0 and 65 is cell 1.
int TCustomGrid::CoordAt(bool columns, int p) {
    if (p < 0) return -1;
    int extent = ExtentOf(columns);
    if (p >= extent) return -1;
    int pos = 0;
    int fixed = Fixed(columns), count = Count(columns);
    for (int i = 0; i < fixed; ++i) {
        pos += CellSize(columns, i) + FGridLineWidth;
        if (p < pos) return i;
    }
    for (int i = First(columns); i < count && pos < extent; ++i) {
        pos += CellSize(columns, i) + FGridLineWidth;
        if (p < pos) return i;
    }
    return -1;
}

// Counts the scrolled cells that fit whole, so it may return 0. The line after the last cell need
// not fit. With room for 200, one fixed cell and all cells 64 plus a line of 1, cells start at 65,
// 130 and 195; the first two end by 194, so the result is 2.
int TCustomGrid::VisibleCount(bool columns) {
    int extent = ExtentOf(columns);
    int pos = 0;
    for (int i = 0; i < Fixed(columns); ++i)
        pos += CellSize(columns, i) + FGridLineWidth;
    int n = 0;
    for (int i = First(columns); i < Count(columns); ++i) {
        if (pos + CellSize(columns, i) > extent) break;
        ++n;
        pos += CellSize(columns, i) + FGridLineWidth;
    }
    return n;
}

// Finds the earliest first cell that still shows the given one whole, walking back while cells
// fit. With room for 200 and a fixed cell of 64 plus 1, 135 is left. Two cells need 64 + 1 + 64 =
// 129 and three need 194, so for cell 9 the answer is 8. A cell larger than the room is its own
// answer.
int TCustomGrid::FirstShowing(bool columns, int last) {
    int fixed = Fixed(columns);
    if (last < fixed) return fixed;
    int room = ExtentOf(columns);
    for (int i = 0; i < fixed; ++i)
        room -= CellSize(columns, i) + FGridLineWidth;
    int first = last;
    int used = CellSize(columns, first);
    while (first - 1 >= fixed && used + FGridLineWidth + CellSize(columns, first - 1) <= room) {
        --first;
        used += FGridLineWidth + CellSize(columns, first);
    }
    return first;
}

// The first cell at which the last one is shown whole: the furthest useful scroll position. When
// all cells fit, the walk back ends at the first non-fixed cell, so nothing can be scrolled.
int TCustomGrid::MaxFirst(bool columns) {
    return FirstShowing(columns, Count(columns) - 1);
}

int TCustomGrid::MaxTopRow() {
    return MaxFirst(false);
}

int TCustomGrid::MaxLeftCol() {
    return MaxFirst(true);
}

int TCustomGrid::VisibleRowCount() {
    return VisibleCount(false);
}

int TCustomGrid::VisibleColCount() {
    return VisibleCount(true);
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) {
    TGridCoord c{CoordAt(true, x), CoordAt(false, y)};
    // A point beside the last column may still match a row, so both parts are reset together and
    // callers never get half a cell.
    if (c.X < 0 || c.Y < 0) return {-1, -1};
    return c;
}

// Gives the cell's area without its grid lines, or an empty rectangle when the cell is not shown.
// A cell cut off by the window edge keeps its full size. InvalidateCell and UpdateEdit use the
// empty result as the sign that the cell is out of view.
TRect TCustomGrid::CellRect(int col, int row) {
    int x = 0, y = 0;
    if (!ColumnStart(col, x) || !RowStart(row, y)) return TRect{};
    return Rect(x, y, x + CellSize(true, col), y + CellSize(false, row));
}

void TCustomGrid::InvalidateCell(int col, int row) {
    if (!HandleAllocated()) return;
    TRect r = CellRect(col, row);
    if (r.IsEmpty()) return;
    InvalidateRect(FHandle, &r, FALSE);
}

void TCustomGrid::InvalidateRow(int row) {
    if (!HandleAllocated()) return;
    int y = 0;
    if (!RowStart(row, y)) return;
    TRect r = Rect(0, y, ClientWidth(), y + CellSize(false, row));
    InvalidateRect(FHandle, &r, FALSE);
}

void TCustomGrid::InvalidateCol(int col) {
    if (!HandleAllocated()) return;
    int x = 0;
    if (!ColumnStart(col, x)) return;
    TRect r = Rect(x, 0, x + CellSize(true, col), ClientHeight());
    InvalidateRect(FHandle, &r, FALSE);
}

void TCustomGrid::InvalidateGridRect(const TGridRect& g) {
    if (!HandleAllocated()) return;
    for (int r = g.Top; r <= g.Bottom; ++r) {
        int y = 0;
        // Testing the row once saves going through all its columns when it is scrolled out; a
        // selection may be far larger than the window.
        if (!RowStart(r, y)) continue;
        for (int c = g.Left; c <= g.Right; ++c)
            InvalidateCell(c, r);
    }
}

// --- Size and settings

void TCustomGrid::ChangeSize(int colCount, int rowCount) {
    auto resize = [](std::vector<int>& sizes, int count, int fallback) {
        // An empty vector means default sizes throughout and must stay empty. Otherwise new cells
        // get the default, and cells that are cut off lose their own size.
        if (!sizes.empty()) sizes.resize(size_t(count), fallback);
    };
    resize(FColWidths, colCount, FDefaultColWidth);
    resize(FRowHeights, rowCount, FDefaultRowHeight);
    // The counts must be in place before the steps below, since MaxLeftCol and MaxTopRow measure
    // back from the last cell.
    FColCount = colCount;
    FRowCount = rowCount;
    // The current cell must exist; a current cell beyond the new end moves to the last one. SelectCell
    // hears of it, but the move happens whatever it answers.
    TGridCoord target{std::min(FCurrent.X, colCount - 1), std::min(FCurrent.Y, rowCount - 1)};
    if (target != FCurrent) {
        // The guard makes the move on leaving the block, even if SelectCell throws, so the current
        // cell cannot stay outside the grid. While SelectCell runs, FCurrent still holds the old
        // cell.
        TScopeGuard clamp{[&] {
            FCurrent = target;
            FAnchor = target;
        }};
        SelectCell(target.X, target.Y);
    }
    FAnchor.X = std::min(FAnchor.X, colCount - 1);
    FAnchor.Y = std::min(FAnchor.Y, rowCount - 1);
    // The scroll position may now lie too far along for the smaller grid, so it is brought back to
    // where the last cell is shown whole.
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, MaxLeftCol()));
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, MaxTopRow()));
    UpdateScrollRange();
    Invalidate();
    UpdateEdit();
}

void TCustomGrid::SetColCount(int value) {
    if (value < 1) value = 1;
    if (value == FColCount) return;
    // At least one column must stay non-fixed. With 2 fixed columns, a count of 2 first reduces
    // the fixed ones to 1. This has to happen before the count drops, because SetFixedCols checks
    // its value against the current count.
    if (value <= FFixedCols) SetFixedCols(value - 1);
    ChangeSize(value, FRowCount);
}

void TCustomGrid::SetRowCount(int value) {
    if (value < 1) value = 1;
    if (value == FRowCount) return;
    // Rows follow the same rule as columns: the fixed count is lowered first, so it stays below
    // the row count throughout.
    if (value <= FFixedRows) SetFixedRows(value - 1);
    ChangeSize(FColCount, value);
}

void TCustomGrid::SetFixedCols(int value) {
    if (value == FFixedCols) return;
    if (value < 0) throw EInvalidOperation(SIndexOutOfRange);
    if (value >= FColCount) throw EInvalidOperation(SFixedColTooBig);
    FFixedCols = value;
    // The old column may now be fixed, so current cell, anchor and scroll position all go to the
    // first non-fixed column. SelectCell is not asked about this move.
    FCurrent.X = FAnchor.X = FTopLeft.X = value;
    UpdateScrollRange();
    Invalidate();
    UpdateEdit();
}

void TCustomGrid::SetFixedRows(int value) {
    if (value == FFixedRows) return;
    if (value < 0) throw EInvalidOperation(SIndexOutOfRange);
    if (value >= FRowCount) throw EInvalidOperation(SFixedRowTooBig);
    FFixedRows = value;
    FCurrent.Y = FAnchor.Y = FTopLeft.Y = value;
    UpdateScrollRange();
    Invalidate();
    UpdateEdit();
}

void TCustomGrid::SetDefaultColWidth(int value) {
    if (value < 0) value = 0;
    // Setting the default also discards the columns' own widths, so an equal value is skipped only
    // when there are none to discard.
    if (value == FDefaultColWidth && FColWidths.empty()) return;
    FDefaultColWidth = value;
    FColWidths.clear();
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
    if (value < 0) value = 0;
    if (value == FDefaultRowHeight && FRowHeights.empty()) return;
    FDefaultRowHeight = value;
    FRowHeights.clear();
    RowHeightsChanged();
}

int TCustomGrid::ColWidths(int index) const {
    if (index < 0 || index >= FColCount) throw EInvalidOperation(SIndexOutOfRange);
    return CellSize(true, index);
}

void TCustomGrid::SetColWidths(int index, int value) {
    if (index < 0 || index >= FColCount) throw EInvalidOperation(SIndexOutOfRange);
    if (value < 0) value = 0;
    if (CellSize(true, index) == value) return;
    // The first width that differs from the default fills the vector for all columns; from then
    // on, a column's width comes from here and not from the default.
    if (FColWidths.empty()) FColWidths.assign(size_t(FColCount), FDefaultColWidth);
    FColWidths[size_t(index)] = value;
    ColWidthsChanged();
}

int TCustomGrid::RowHeights(int index) const {
    if (index < 0 || index >= FRowCount) throw EInvalidOperation(SIndexOutOfRange);
    return CellSize(false, index);
}

void TCustomGrid::SetRowHeights(int index, int value) {
    if (index < 0 || index >= FRowCount) throw EInvalidOperation(SIndexOutOfRange);
    if (value < 0) value = 0;
    if (CellSize(false, index) == value) return;
    if (FRowHeights.empty()) FRowHeights.assign(size_t(FRowCount), FDefaultRowHeight);
    FRowHeights[size_t(index)] = value;
    RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int value) {
    if (value < 0) value = 0;
    if (value == FGridLineWidth) return;
    FGridLineWidth = value;
    // Line width shifts rows as well as columns. One call is enough, since it recomputes both
    // scroll ranges, repaints everything and places the editor again.
    ColWidthsChanged();
}

void TCustomGrid::SetOptions(TGridOptions value) {
    if (value == FOptions) return;
    FOptions = value;
    // The order settles a conflict: goAlwaysShowEditor switches editor mode on, but without
    // goEditing it ends up off.
    if (value.Contains(goAlwaysShowEditor)) FEditorMode = true;
    if (!value.Contains(goEditing)) FEditorMode = false;
    if (value.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
    Invalidate();
    if (FEditorMode)
        UpdateEdit();
    else
        HideEdit();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
    if (value == FScrollBars) return;
    FScrollBars = value;
    RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TFormBorderStyle value) {
    // Done before the comparison, so that a style other than bsNone and bsSingle is not taken for
    // a change when the border is already single.
    if (value != bsNone) value = bsSingle;
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    RecreateWnd();
}

void TCustomGrid::SetFixedColor(TColor value) {
    if (value == FFixedColor) return;
    FFixedColor = value;
    Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool value) {
    if (value == FDefaultDrawing) return;
    FDefaultDrawing = value;
    Invalidate();
}

void TCustomGrid::ColWidthsChanged() {
    UpdateScrollRange();
    Invalidate();
    UpdateEdit();
}

void TCustomGrid::RowHeightsChanged() {
    UpdateScrollRange();
    Invalidate();
    UpdateEdit();
}

// --- Current cell, selection and scrolling

TGridRect TCustomGrid::Selection() const {
    // The anchor may lie on any side of the current cell, so the corners are sorted: current 5, 2
    // with anchor 3, 4 gives columns 3 to 5 and rows 2 to 4. With goRowSelect the rows span all
    // non-fixed columns.
    TGridRect r{std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y),
                std::max(FCurrent.X, FAnchor.X), std::max(FCurrent.Y, FAnchor.Y)};
    if (FOptions.Contains(goRowSelect)) {
        r.Left = FFixedCols;
        r.Right = FColCount - 1;
    }
    return r;
}

// Makes the left top corner the current cell and, with goRangeSelect, the right bottom corner the
// anchor. The first corner must be a valid non-fixed cell, or FocusCell throws; the second is only
// limited to the grid. If SelectCell refuses, nothing changes.
void TCustomGrid::SetSelection(TGridRect value) {
    TGridRect old = Selection();
    if (!FocusCell(value.Left, value.Top, true)) return;
    if (FOptions.Contains(goRangeSelect)) {
        FAnchor = {std::clamp(value.Right, FFixedCols, FColCount - 1),
                   std::clamp(value.Bottom, FFixedRows, FRowCount - 1)};
    }
    InvalidateGridRect(old);
    InvalidateGridRect(Selection());
}

void TCustomGrid::SetCol(int value) {
    if (value == FCurrent.X) return;
    FocusCell(value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int value) {
    if (value == FCurrent.Y) return;
    FocusCell(FCurrent.X, value, true);
}

// The checked way to move the current cell, used by code, mouse and keys. It throws for a fixed or
// missing cell and returns false when SelectCell refuses. SelectCell is asked only when the cell
// really changes, not when just the anchor is pulled to it. A false moveAnchor leaves the anchor
// in place, which extends the range.
bool TCustomGrid::FocusCell(int col, int row, bool moveAnchor) {
    if (col < FFixedCols || col >= FColCount || row < FFixedRows || row >= FRowCount)
        throw EInvalidOperation(SIndexOutOfRange);
    if (TGridCoord{col, row} == FCurrent && (!moveAnchor || FAnchor == FCurrent)) return true;
    if (TGridCoord{col, row} != FCurrent && !SelectCell(col, row)) return false;
    MoveCurrent(col, row, moveAnchor);
    return true;
}

void TCustomGrid::MoveCurrent(int col, int row, bool moveAnchor) {
    // Both the old selection and the old cell are kept before FCurrent changes, as they are needed
    // for the repaint afterwards.
    TGridRect oldSelection = Selection();
    TGridCoord old = FCurrent;
    FCurrent = {col, row};
    if (moveAnchor || !FOptions.Contains(goRangeSelect)) FAnchor = FCurrent;
    // Scrolling comes before the repaints, because cell rectangles are worked out from the scroll
    // position. FCurrent must already be set, since a scroll calls UpdateEdit, which places the
    // editor on it.
    ClampInView(FCurrent);
    InvalidateGridRect(oldSelection);
    InvalidateCell(old.X, old.Y);
    InvalidateGridRect(Selection());
    UpdateEdit();
}

void TCustomGrid::ClampInView(TGridCoord cell) {
    if (!HandleAllocated()) return;
    // A cell before the first shown becomes the first; one beyond the last shown whole, the last.
    auto clamp = [&](bool columns, int index, int first) {
        // With one fixed row and rows 5 to 8 shown whole, row 3 makes 3 the first row, row 7
        // leaves 5, and row 9 gives 6 if all heights are equal. Counting at least one visible cell
        // keeps a cell larger than the window from scrolling again once it is first.
        if (index < Fixed(columns)) return first;
        if (index < first) return index;
        if (index < first + std::max(VisibleCount(columns), 1)) return first;
        return std::max(FirstShowing(columns, index), first);
    };
    MoveTopLeft(clamp(true, cell.X, FTopLeft.X), clamp(false, cell.Y, FTopLeft.Y));
}

// Each scroll passes through here. The limit is the last cell, which is looser than in SetTopRow
// and SetLeftCol. FTopLeft changes first because the following steps read it, and TopLeftChanged
// comes last, so a handler sees the scroll bars and the editor already settled.
void TCustomGrid::MoveTopLeft(int left, int top) {
    left = std::clamp(left, FFixedCols, std::max(FFixedCols, FColCount - 1));
    top = std::clamp(top, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    if (left == FTopLeft.X && top == FTopLeft.Y) return;
    int dx = left - FTopLeft.X, dy = top - FTopLeft.Y;
    FTopLeft = {left, top};
    Scroll(dx, dy);
    UpdateScrollRange();
    UpdateEdit();
    TopLeftChanged();
}

void TCustomGrid::SetTopRow(int value) {
    // Stops where the last row is shown whole; the lower limit is left to MoveTopLeft.
    MoveTopLeft(FTopLeft.X, std::min(value, std::max(FFixedRows, MaxTopRow())));
}

void TCustomGrid::SetLeftCol(int value) {
    MoveTopLeft(std::min(value, std::max(FFixedCols, MaxLeftCol())), FTopLeft.Y);
}

// Moves no pixels: it marks the scrolled part for repainting, and the distances count only as zero
// or not. A vertical scroll repaints the full width, since the fixed cells at the left of the
// scrolled rows change with them.
void TCustomGrid::Scroll(int dx, int dy) {
    if (!HandleAllocated()) return;
    // What moves is the scrolled part: below the fixed rows for a vertical scroll, right of the fixed
    // columns for a horizontal one.
    int fixedW = 0, fixedH = 0;
    for (int i = 0; i < FFixedCols; ++i)
        fixedW += CellSize(true, i) + FGridLineWidth;
    for (int i = 0; i < FFixedRows; ++i)
        fixedH += CellSize(false, i) + FGridLineWidth;
    TRect client = ClientRect();
    if (dy != 0) {
        TRect r = Rect(0, fixedH, client.Right, client.Bottom);
        InvalidateRect(FHandle, &r, FALSE);
    }
    if (dx != 0) {
        TRect r = Rect(fixedW, 0, client.Right, client.Bottom);
        InvalidateRect(FHandle, &r, FALSE);
    }
}

void TCustomGrid::TopLeftChanged() {
    FOnTopLeftChanged(this);
}

void TCustomGrid::UpdateScrollRange() {
    // Changing a range can show or hide a bar, which resizes the client area and leads back here
    // through WMSize. The flag breaks that loop.
    if (!HandleAllocated() || FUpdatingScroll) return;
    FUpdatingScroll = true;
    TScopeGuard done{[this] { FUpdatingScroll = false; }};
    // Showing one bar narrows the room for the other: two passes settle both.
    for (int pass = 0; pass < 2; ++pass) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_POS;
        si.nMin = 0;
        if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
            // Bar positions count from the first non-fixed row. With 1 fixed row, a furthest top
            // row of 15 and a top row of 5, the range is 0 to 14 and the position 4. The scroll
            // handlers add the fixed count back.
            si.nMax = std::max(0, MaxTopRow() - FFixedRows);
            si.nPos = FTopLeft.Y - FFixedRows;
            SetScrollInfo(FHandle, SB_VERT, &si, TRUE);
        }
        if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
            si.nMax = std::max(0, MaxLeftCol() - FFixedCols);
            si.nPos = FTopLeft.X - FFixedCols;
            SetScrollInfo(FHandle, SB_HORZ, &si, TRUE);
        }
    }
}

void TCustomGrid::WMVScroll(TWMScroll& msg) {
    int top = FTopLeft.Y;
    // A page is the number of rows shown whole, but at least one, so paging still moves when a
    // single row is taller than the window.
    int page = std::max(VisibleRowCount(), 1);
    switch (msg.ScrollCode) {
    case SB_LINEUP:
        --top;
        break;
    case SB_LINEDOWN:
        ++top;
        break;
    case SB_PAGEUP:
        top -= page;
        break;
    case SB_PAGEDOWN:
        top += page;
        break;
    case SB_THUMBTRACK:
        // Without goThumbTracking the rows stay put during the drag, and the SB_THUMBPOSITION sent
        // on release does the scrolling.
        if (!FOptions.Contains(goThumbTracking)) return;
        top = FFixedRows + msg.Pos;
        break;
    case SB_THUMBPOSITION:
        top = FFixedRows + msg.Pos;
        break;
    case SB_TOP:
        top = FFixedRows;
        break;
    case SB_BOTTOM:
        top = MaxTopRow();
        break;
    default:
        return;
    }
    // The cases may leave the value out of range: it is raised to the first non-fixed row here and
    // capped by SetTopRow.
    SetTopRow(std::max(top, FFixedRows));
}

void TCustomGrid::WMHScroll(TWMScroll& msg) {
    int left = FTopLeft.X;
    int page = std::max(VisibleColCount(), 1);
    switch (msg.ScrollCode) {
    case SB_LINELEFT:
        --left;
        break;
    case SB_LINERIGHT:
        ++left;
        break;
    case SB_PAGELEFT:
        left -= page;
        break;
    case SB_PAGERIGHT:
        left += page;
        break;
    case SB_THUMBTRACK:
        if (!FOptions.Contains(goThumbTracking)) return;
        left = FFixedCols + msg.Pos;
        break;
    case SB_THUMBPOSITION:
        left = FFixedCols + msg.Pos;
        break;
    case SB_LEFT:
        left = FFixedCols;
        break;
    case SB_RIGHT:
        left = MaxLeftCol();
        break;
    default:
        return;
    }
    SetLeftCol(std::max(left, FFixedCols));
}

void TCustomGrid::WMMouseWheel(TWMMouseWheel& msg) {
    // Three rows a notch, as lists scroll; fine wheels add up to a notch first.
    FWheelRest += msg.WheelDelta;
    // A notch is 120. Three deltas of 40 add up to one notch and scroll three rows; 300 gives two
    // notches and leaves 60. Division rounds towards zero, so the rest works the same for backward
    // turns.
    int notches = FWheelRest / 120;
    FWheelRest -= notches * 120;
    int top = FTopLeft.Y;
    if (notches != 0) SetTopRow(std::max(FFixedRows, FTopLeft.Y - 3 * notches));
    if (notches != 0 && top == FTopLeft.Y) {
        // Nothing left to scroll here: the parent may scroll instead.
        FWheelRest = 0;
        DefaultHandler(msg);
        return;
    }
    msg.Result = 1;
}

void TCustomGrid::WMSize(TWMSize& msg) {
    TCustomControl::WMSize(msg);
    // A resize caused by the scroll bars is ignored, as UpdateScrollRange is still running and
    // measures again in its second pass.
    if (FUpdatingScroll) return;
    UpdateScrollRange();
    // A larger window may show rows that were scrolled out above the end.
    MoveTopLeft(std::min(FTopLeft.X, std::max(FFixedCols, MaxLeftCol())),
                std::min(FTopLeft.Y, std::max(FFixedRows, MaxTopRow())));
}

// --- Selection of cells

bool TCustomGrid::SelectCell(int, int) {
    // The base grid accepts every cell; a derived grid returns false to refuse a move.
    return true;
}

// --- Editing

bool TCustomGrid::IsActiveControl() {
    // The grid counts as active when it or its editor has the focus, and also when it is the
    // active control of an active form. Painting and CanEditShow thus treat typing in the editor
    // as being in the grid.
    if (!HandleAllocated()) return false;
    if (Focused()) return true;
    if (FInplaceEdit && FInplaceEdit->HandleAllocated() && GetFocus() == FInplaceEdit->Handle()) return true;
    TCustomForm* form = GetParentForm(this);
    return form && form->ActiveControl() == this && form->Active();
}

// Editor mode alone is not enough: row selection and design mode rule the editor out, the window
// must exist, and the grid must be active unless goAlwaysShowEditor is set.
bool TCustomGrid::CanEditShow() {
    return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorMode &&
           !FComponentState.Contains(csDesigning) && HandleAllocated() && FCurrent.X >= FFixedCols &&
           FCurrent.Y >= FFixedRows && (FOptions.Contains(goAlwaysShowEditor) || IsActiveControl());
}

bool TCustomGrid::CanEditAcceptKey(char) {
    return true;
}

// Derived grids can supply their own editor here. UpdateEdit sets its grid and parent, and the
// grid as owner destroys it.
TInplaceEdit* TCustomGrid::CreateEditor() {
    return new TInplaceEdit(this);
}

std::string TCustomGrid::GetEditText(int, int) {
    return std::string();
}

void TCustomGrid::SetEditText(int, int, const std::string&) {}

std::string TCustomGrid::GetEditMask(int, int) {
    return std::string();
}

// Writes to the cell the text was loaded for, not to the current cell; the two differ while the
// current cell is moving.
void TCustomGrid::UpdateText() {
    if (FInplaceEdit && FInplaceCol >= 0 && FInplaceRow >= 0)
        SetEditText(FInplaceCol, FInplaceRow, std::string(FInplaceEdit->Text()));
}

// Brings the editor in line with the grid's state and can be called at any time: after a move,
// scroll, resize, option or focus change. It creates the editor on first use, reloads it when the
// cell has changed and then places or hides it.
void TCustomGrid::UpdateEdit() {
    if (!CanEditShow()) {
        // Left where it was, the editor would lie over another cell after a scroll.
        if (FInplaceEdit) HideEdit();
        return;
    }
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        FInplaceEdit->SetGrid(this);
        FInplaceEdit->SetParent(this);
        // Its window first: loading the text and selecting it all act on the window.
        FInplaceEdit->HandleNeeded();
    }
    // Reloading only for a different cell keeps caret and selection when the grid merely scrolls
    // or changes size.
    if (FInplaceCol != FCurrent.X || FInplaceRow != FCurrent.Y) {
        FInplaceCol = FCurrent.X;
        FInplaceRow = FCurrent.Y;
        FInplaceEdit->UpdateContents();
        FInplaceEdit->SelectAll();
    }
    TRect r = CellRect(FCurrent.X, FCurrent.Y);
    if (r.IsEmpty()) {
        // Scrolled out of sight: hidden, but still placed on its cell.
        FInplaceEdit->HideBox();
        return;
    }
    FInplaceEdit->Move(r);
}

void TCustomGrid::HideEdit() {
    if (!FInplaceEdit || !FInplaceEdit->Visible()) return;
    // The text's last state goes to the cell it was edited for before the editor leaves it.
    UpdateText();
    // Reset only after UpdateText, which needs the cell. With -1 here the next showing reloads the
    // text, even for the same cell.
    FInplaceCol = FInplaceRow = -1;
    FInplaceEdit->HideBox();
}

// The mode stays on even if the editor cannot show yet; a later UpdateEdit, for instance when the
// grid gets the focus, then shows it.
void TCustomGrid::ShowEditor() {
    FEditorMode = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor() {
    FEditorMode = false;
    HideEdit();
}

void TCustomGrid::SetEditorMode(bool value) {
    if (value)
        ShowEditor();
    else
        HideEditor();
}

// --- Painting

void TCustomGrid::Paint() {
    TCanvas* canvas = Canvas();
    TRect clip = canvas->ClipRect();
    TRect client = ClientRect();
    canvas->Font()->Assign(Font());
    COLORREF own = ColorToRGB(FColor);
    // Grid lines are silver, or grey where the grid itself is silver and they would vanish.
    TColor lineColor = own == ColorToRGB(clSilver) ? clGray : clSilver;
    TColor fixedLineColor = clWindowText;
    bool focused = IsActiveControl();
    bool editing = FInplaceEdit && FInplaceEdit->Visible();
    TGridRect selection = Selection();

    // Rows shown: the fixed ones, then from TopRow while they start inside the client area.
    auto shown = [&](bool columns, std::vector<std::pair<int, int>>& list) {
        // Collects index and start position of each cell that begins inside the client area, and
        // returns where the last one ends. Paint uses that end to fill the space no cell covers.
        int extent = columns ? client.Right : client.Bottom;
        int pos = 0;
        for (int i = 0; i < Fixed(columns) && pos < extent; ++i) {
            list.push_back({i, pos});
            pos += CellSize(columns, i) + FGridLineWidth;
        }
        for (int i = First(columns); i < Count(columns) && pos < extent; ++i) {
            list.push_back({i, pos});
            pos += CellSize(columns, i) + FGridLineWidth;
        }
        return pos;
    };
    std::vector<std::pair<int, int>> cols, rows;
    int endX = shown(true, cols);
    int endY = shown(false, rows);

    TBrush* brush = canvas->Brush();
    for (auto [r, y] : rows) {
        int h = CellSize(false, r);
        // Positions only grow, so the first row below the clip area ends the loop, while rows
        // above it are skipped one by one. The columns are treated the same way.
        if (y >= clip.Bottom) break;
        if (y + h + FGridLineWidth <= clip.Top) continue;
        for (auto [c, x] : cols) {
            int w = CellSize(true, c);
            if (x >= clip.Right) break;
            if (x + w + FGridLineWidth <= clip.Left) continue;
            TRect cell = Rect(x, y, x + w, y + h);
            bool fixed = c < FFixedCols || r < FFixedRows;
            TGridDrawState state;
            if (fixed) {
                state.Include(gdFixed);
            } else {
                if (selection.Contains(c, r)) state.Include(gdSelected);
                if (c == FCurrent.X && r == FCurrent.Y && focused) state.Include(gdFocused);
            }
            if (w > 0 && h > 0) {
                // Brush and font colour are set anew for each cell, since DrawCell may have
                // changed them for the one before.
                brush->SetStyle(bsSolid);
                canvas->Font()->SetColor(Font()->Color());
                if (fixed) {
                    brush->SetColor(FFixedColor);
                } else if (state.Contains(gdSelected) &&
                           (!state.Contains(gdFocused) ||
                            !(FOptions * TGridOptions{goDrawFocusSelected, goRowSelect}).Empty()) &&
                           (focused || FOptions.Contains(goRowSelect))) {
                    brush->SetColor(clHighlight);
                    canvas->Font()->SetColor(clHighlightText);
                } else {
                    brush->SetColor(FColor);
                }
                // With DefaultDrawing off, background, header edge and focus frame are all left to
                // DrawCell.
                if (FDefaultDrawing) canvas->FillRect(cell);
                DrawCell(c, r, cell, state);
                if (FDefaultDrawing && fixed) {
                    // The classic raised look of header cells.
                    RECT edge = cell;
                    DrawEdge(canvas->Handle(), &edge, BDR_RAISEDINNER, BF_RECT);
                }
                if (FDefaultDrawing && state.Contains(gdFocused) && !editing &&
                    !FOptions.Contains(goRowSelect))
                    canvas->DrawFocusRect(cell);
            }
            // Lines are filled even where they are switched off, then in the grid's colour,
            // because nothing else paints that strip. The vertical strip includes the corner, so
            // the horizontal one stops at the cell's width.
            if (FGridLineWidth > 0) {
                bool vert = fixed ? FOptions.Contains(goFixedVertLine) : FOptions.Contains(goVertLine);
                bool horz = fixed ? FOptions.Contains(goFixedHorzLine) : FOptions.Contains(goHorzLine);
                brush->SetStyle(bsSolid);
                brush->SetColor(vert ? (fixed ? fixedLineColor : lineColor) : FColor);
                canvas->FillRect(Rect(x + w, y, x + w + FGridLineWidth, y + h + FGridLineWidth));
                brush->SetColor(horz ? (fixed ? fixedLineColor : lineColor) : FColor);
                canvas->FillRect(Rect(x, y + h, x + w, y + h + FGridLineWidth));
            }
        }
    }
    // What no cell covers shows the grid's colour.
    brush->SetStyle(bsSolid);
    brush->SetColor(FColor);
    // This part ends at the last row, as the band below spans the full width and covers the
    // corner.
    if (endX < client.Right) canvas->FillRect(Rect(endX, 0, client.Right, std::min(endY, client.Bottom)));
    if (endY < client.Bottom) canvas->FillRect(Rect(0, endY, client.Right, client.Bottom));
}

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

// --- Mouse and keys

void TCustomGrid::WMLButtonDown(TWMMouse& msg) {
    // Noted before the click is handled, because that click may open the editor over the cell. The
    // second press of a double click then lands on the editor, which compares its time with this
    // one.
    FClickTime = GetMessageTime();
    FHasClickTime = true;
    TControl::WMLButtonDown(msg);
}

// Returns the column or row whose end lies within two pixels of the point, or -1. Without fixed
// cells across there is no strip to grab, so nothing is found. For a column ending at 64 and a
// pointer at 66, offset becomes -2; MouseMove adds it, so the edge does not jump when the drag
// starts.
int TCustomGrid::SizingEdgeAt(bool columns, int x, int y, int& offset) {
    if (!FOptions.Contains(columns ? goColSizing : goRowSizing)) return -1;
    // Columns are sized in the fixed rows, rows in the fixed columns.
    int across = columns ? y : x;
    int fixedExtent = 0;
    for (int i = 0; i < Fixed(!columns); ++i)
        fixedExtent += CellSize(!columns, i) + FGridLineWidth;
    if (across < 0 || across >= fixedExtent) return -1;
    int along = columns ? x : y;
    int extent = ExtentOf(columns);
    int pos = 0;
    auto hit = [&](int i) {
        int edge = pos + CellSize(columns, i);
        pos = edge + FGridLineWidth;
        if (std::abs(along - edge) > 2) return false;
        offset = edge - along;
        return true;
    };
    for (int i = 0; i < Fixed(columns); ++i)
        if (hit(i)) return i;
    for (int i = First(columns); i < Count(columns) && pos < extent; ++i)
        if (hit(i)) return i;
    return -1;
}

void TCustomGrid::WMSetCursor(TWMSetCursor& msg) {
    // The sizing cursor is left out during a drag and while the application shows a cursor of its
    // own. Where a column and a row edge meet, the column wins, as in MouseDown.
    if (msg.HitTest == HTCLIENT && FGridState == gsNormal && Screen->Cursor() == crDefault) {
        POINT p;
        GetCursorPos(&p);
        ::tavrin::ScreenToClient(FHandle, &p);
        int offset = 0;
        TCursor cursor = SizingEdgeAt(true, p.X, p.Y, offset) >= 0    ? crHSplit
                         : SizingEdgeAt(false, p.X, p.Y, offset) >= 0 ? crVSplit
                                                                      : crDefault;
        if (cursor != crDefault) {
            ::tavrin::SetCursor(Screen->Cursors(cursor));
            msg.Result = 1;
            return;
        }
    }
    TWinControl::WMSetCursor(msg);
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Taking the focus first means the grid is already active when ShowEditor below asks
    // CanEditShow.
    if (!Focused() && CanFocus()) SetFocus();
    int offset = 0;
    if (button == mbLeft && (FSizingIndex = SizingEdgeAt(true, x, y, offset)) >= 0) {
        FGridState = gsColSizing;
        FSizingOffset = offset;
    } else if (button == mbLeft && (FSizingIndex = SizingEdgeAt(false, x, y, offset)) >= 0) {
        FGridState = gsRowSizing;
        FSizingOffset = offset;
    } else if (button == mbLeft) {
        TGridCoord cell = MouseCoord(x, y);
        // MouseCoord gives -1 outside the cells, which fails this test just as a fixed cell does,
        // so neither selects anything.
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
            // Kept before FocusCell, which makes the clicked cell current; otherwise the first
            // click would already open the editor.
            bool wasCurrent = cell == FCurrent;
            if (shift.Contains(ssShift) && FOptions.Contains(goRangeSelect))
                FocusCell(cell.X, cell.Y, false);
            else
                FocusCell(cell.X, cell.Y, true);
            FGridState = gsSelecting;
            // A second click on the current cell starts editing it.
            if (wasCurrent && cell == FCurrent && FOptions.Contains(goEditing) && !shift.Contains(ssDouble))
                ShowEditor();
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    if (FGridState == gsColSizing || FGridState == gsRowSizing) {
        // The edge follows the pointer; the cell keeps at least no width.
        bool columns = FGridState == gsColSizing;
        int start = 0;
        // The start is looked up on each move. With a start of 65, the pointer at 150 and an
        // offset of -2, the new size is 83.
        bool shown = columns ? ColumnStart(FSizingIndex, start) : RowStart(FSizingIndex, start);
        if (shown) {
            int size = std::max((columns ? x : y) + FSizingOffset - start, 0);
            if (columns)
                SetColWidths(FSizingIndex, size);
            else
                SetRowHeights(FSizingIndex, size);
        }
    } else if (FGridState == gsSelecting && shift.Contains(ssLeft)) {
        // Held outside the cells, the selection follows to the nearest cell shown.
        TRect client = ClientRect();
        int cx = std::clamp(x, 0, std::max(client.Right - 1, 0));
        int cy = std::clamp(y, 0, std::max(client.Bottom - 1, 0));
        int col = CoordAt(true, cx), row = CoordAt(false, cy);
        // Past the last cell means the last one, and over the fixed cells the first non-fixed one.
        // At the window edge the cell may be shown only in part, and FocusCell then scrolls it
        // fully into view, which carries a drag onwards.
        if (col < 0) col = FColCount - 1;
        if (row < 0) row = FRowCount - 1;
        col = std::max(col, FFixedCols);
        row = std::max(row, FFixedRows);
        if (TGridCoord{col, row} != FCurrent) FocusCell(col, row, !FOptions.Contains(goRangeSelect));
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    FGridState = gsNormal;
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::CMCancelMode(TMessage& msg) {
    // A drag broken off by the system ends here, so later mouse moves do not go on sizing or
    // selecting.
    FGridState = gsNormal;
    DefaultHandler(msg);
}

void TCustomGrid::KeyDown(WORD& key, TShiftState shift) {
    // The inherited handling runs first and may use up the key by zeroing it. The count check then
    // guarantees a non-fixed cell, which the clamps below rely on.
    TCustomControl::KeyDown(key, shift);
    if (key == 0 || FRowCount <= FFixedRows || FColCount <= FFixedCols) return;
    bool ctrl = shift.Contains(ssCtrl);
    int col = FCurrent.X, row = FCurrent.Y;
    int top = FTopLeft.Y;
    int page = std::max(VisibleRowCount(), 1);
    bool handled = true;
    switch (key) {
    case VK_UP:
        --row;
        break;
    case VK_DOWN:
        ++row;
        break;
    case VK_PRIOR:
        // Current row and top row move by the same page, so the cell keeps its place in the
        // window. With rows 5 to 8 shown and row 6 current, Page Down aims at top row 9 and row
        // 10.
        row -= page;
        top -= page;
        break;
    case VK_NEXT:
        row += page;
        top += page;
        break;
    case VK_HOME:
        col = FFixedCols;
        if (ctrl) row = FFixedRows;
        break;
    case VK_END:
        col = FColCount - 1;
        if (ctrl) row = FRowCount - 1;
        break;
    case VK_LEFT:
        --col;
        break;
    case VK_RIGHT:
        ++col;
        break;
    case VK_TAB:
        if (!FOptions.Contains(goTabs)) {
            handled = false;
            break;
        }
        // Tab runs through the non-fixed cells row by row. With 4 columns, one of them fixed, Tab
        // in column 3 goes to column 1 of the next row, and Shift+Tab there goes back.
        if (shift.Contains(ssShift)) {
            if (--col < FFixedCols) {
                col = FColCount - 1;
                --row;
            }
        } else if (++col >= FColCount) {
            col = FFixedCols;
            ++row;
        }
        break;
    case VK_F2:
        SetEditorMode(true);
        key = 0;
        return;
    default:
        handled = false;
        break;
    }
    if (!handled) return;
    // Worked out before the key is zeroed. Tab is left out because its Shift means going
    // backwards, not extending the range.
    bool extend = shift.Contains(ssShift) && FOptions.Contains(goRangeSelect) && key != VK_TAB;
    key = 0;
    col = std::clamp(col, FFixedCols, FColCount - 1);
    row = std::clamp(row, FFixedRows, FRowCount - 1);
    // The page scroll goes first; FocusCell then adjusts it only if the new cell is still not
    // shown whole.
    if (top != FTopLeft.Y) SetTopRow(std::max(top, FFixedRows));
    if (col != FCurrent.X || row != FCurrent.Y) FocusCell(col, row, !extend);
}

void TCustomGrid::KeyPress(char& key) {
    TCustomControl::KeyPress(key);
    if (key == 0 || !FOptions.Contains(goEditing)) return;
    unsigned char b = static_cast<unsigned char>(key);
    // Control characters do not start editing, except Backspace, which clears the selected text.
    if (b < 32 && key != 8) return;
    if (!CanEditAcceptKey(key)) return;
    // Typing on the grid itself starts editing: the character replaces the cell's text.
    bool wasOn = FEditorMode && FInplaceEdit && FInplaceEdit->BoxShown();
    if (!wasOn) {
        ShowEditor();
        // UpdateEdit selects the text only when it loads a cell. Selecting again covers an editor
        // that was still loaded but hidden.
        if (FInplaceEdit) FInplaceEdit->SelectAll();
    }
    // If the editor could not be shown, the key is left as it is and not swallowed.
    if (FInplaceEdit && FInplaceEdit->BoxShown()) {
        SendMessageA(FInplaceEdit->Handle(), WM_CHAR, WPARAM(b), 0);
        key = 0;
    }
}

void TCustomGrid::WMGetDlgCode(TMessage& msg) {
    // Claims the arrow keys, and Tab and characters when the options use them, so that dialog
    // navigation does not take them for moving between controls.
    msg.Result = DLGC_WANTARROWS;
    if (FOptions.Contains(goTabs)) msg.Result |= DLGC_WANTTAB;
    if (FOptions.Contains(goEditing)) msg.Result |= DLGC_WANTCHARS;
}

void TCustomGrid::WMSetFocus(TWMSetFocus& msg) {
    DefaultHandler(msg);
    // The focus coming back from the editor changes nothing; otherwise the editor may show now.
    if (FInplaceEdit && FInplaceEdit->HandleAllocated() && msg.FocusedWnd == FInplaceEdit->Handle()) return;
    InvalidateCell(FCurrent.X, FCurrent.Y);
    UpdateEdit();
}

void TCustomGrid::WMKillFocus(TWMKillFocus& msg) {
    DefaultHandler(msg);
    // The highlight depends on the grid being active, so the whole selection is repainted and not
    // just the current cell.
    InvalidateGridRect(Selection());
}

void TCustomGrid::CMFontChanged(TMessage& msg) {
    TWinControl::CMFontChanged(msg);
    Invalidate();
}

void TCustomGrid::CMShowingChanged(TMessage& msg) {
    TWinControl::CMShowingChanged(msg);
    if (FShowing) {
        // Scroll ranges and the editor's place are worked out again once the grid appears; Move
        // deals with the form not yet being on screen at this point.
        UpdateScrollRange();
        UpdateEdit();
    }
}

// ---------------------------------------------------------------------------------------------------
// TDrawGrid

TDrawGrid::TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}

TDrawGrid::~TDrawGrid() = default;

void TDrawGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    FOnDrawCell(this, col, row, rect, state);
}

bool TDrawGrid::SelectCell(int col, int row) {
    // Starts as true, so a move is refused only when the handler sets it to false.
    bool can = true;
    FOnSelectCell(this, col, row, can);
    return can;
}

} // namespace tavrin
