// Grids: TCustomGrid lays out and paints a table of cells (fixed rows and columns at the top and left,
// the rest scrolled), keeps a current cell that moves by keyboard and mouse through SelectCell, and
// edits the current cell's text with an in-place edit box (TInplaceEdit). TDrawGrid leaves the cells'
// content to OnDrawCell.
//
// Cell geometry: each cell is ColWidths(c) × RowHeights(r) pixels, followed on its right and below by
// a grid line GridLineWidth pixels wide (whether or not the line is drawn). A point on a line belongs
// to the cell before it.
//
// Editing: while EditorMode is on (and goEditing is set), the editor lies over the current cell: made
// by CreateEditor the first time, loaded with UpdateContents (GetEditText) whenever it is put on another
// cell, and moved to CellRect(Col, Row). Every change of its text, and its hiding, is reported to
// SetEditText with the cell it was placed on.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/forms.h"

#include <memory>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

namespace tavrin {

class TCustomGrid;

// ---------------------------------------------------------------------------------------------------
// Types.

T_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
       goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
       goRowSelect, goAlwaysShowEditor, goThumbTracking)
using TGridOptions = TSet<TGridOption>;
T_ENUM(TGridDrawStateItem, gdSelected, gdFocused, gdFixed)
using TGridDrawState = TSet<TGridDrawStateItem>;
T_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
T_ENUM(TGridState, gsNormal, gsSelecting, gsRowSizing, gsColSizing)

// A cell: column X, row Y.
struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord&) const = default;
};
// A block of cells, corners included.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect&) const = default;
    bool Contains(int col, int row) const {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
};

T_EVENT(TDrawCellEvent, TObject* /*Sender*/, int /*ACol*/, int /*ARow*/, TRect /*Rect*/,
        TGridDrawState /*State*/);
T_EVENT(TSelectCellEvent, TObject* /*Sender*/, int /*ACol*/, int /*ARow*/, bool& /*CanSelect*/);

inline constexpr char SGridTooLarge[] = "Grid too large for operation";
inline constexpr char SIndexOutOfRange[] = "Grid index out of range";
inline constexpr char SFixedColTooBig[] = "Fixed column count must be less than column count";
inline constexpr char SFixedRowTooBig[] = "Fixed row count must be less than row count";

// ---------------------------------------------------------------------------------------------------

// The edit box a grid lays over its current cell: borderless, single line, no tab stop. Made with the
// multi-line edit style so that its formatting rectangle can be set (EM_SETRECTNP). The grid owns it and
// is its parent.
class TInplaceEdit : public TWinControl {
    T_CLASS(TInplaceEdit, TWinControl)
public:
    explicit TInplaceEdit(TComponent* owner = nullptr);
    ~TInplaceEdit() override;

    static void DeclareMessages(TMessageTable<TInplaceEdit>& table);

    // The grid that made the editor (its owner when that is a grid); set by the grid before first use.
    TCustomGrid* Grid() const { return FGrid; }
    void SetGrid(TCustomGrid* grid) { FGrid = grid; }

    // The text has been changed by the user since it was loaded or since Modified was cleared.
    bool Modified();
    void SetModified(bool value);
    void SelectAll();
    int SelStart();
    int SelLength();
    void SetSel(int start, int end);
    // Replaces the selected text (EM_REPLACESEL), as typing it would, undoably.
    void SetSelText(const std::string& text);
    // Bytes the user may type; 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    const std::string& EditMask() const { return FEditMask; }
    void SetEditMask(const std::string& value) { FEditMask = value; }

    // Loads the text of the grid's current cell: edit mask, text (the grid's GetEditText) and length
    // limit. The grid calls it each time it places the editor on another cell.
    virtual void UpdateContents();

    // Called by the grid.
    // Places the editor over r (grid client coordinates) and shows it; gives it the focus when the grid
    // has it.
    void Move(const TRect& r);
    // Hides the editor, the focus going back to the grid when the editor had it.
    void HideBox();
    // The editor's window is shown.
    bool BoxShown();

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& msg) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void DblClick() override;
    // After each move or resize of the editor.
    virtual void BoundsChanged();
    // Asks the grid whether it wants the key (row navigation, Tab); true when it took it.
    bool SendKeyToGrid(WORD& key, TShiftState shift);
    // The user changed the text: reported to the grid.
    virtual void Change();

    void WMGetDlgCode(TMessage& msg);
    void WMSetFocus(TWMSetFocus& msg);
    void WMKillFocus(TWMKillFocus& msg);
    void WMWindowPosChanged(TWMWindowPosChanged& msg);
    void WMLButtonDown(TWMMouse& msg);
    void CNCommand(TWMCommand& msg);

    // Fields, in declared order.
    TCustomGrid* FGrid = nullptr; // not owned: the grid owns the editor
    int FMaxLength = 0;
    std::string FEditMask;
    bool FLoading = false; // the grid's text is being loaded: not the user's change

private:
    friend class TCustomGrid;
};

// ---------------------------------------------------------------------------------------------------

class TCustomGrid : public TCustomControl {
    T_CLASS(TCustomGrid, TCustomControl)
public:
    explicit TCustomGrid(TComponent* owner = nullptr);
    ~TCustomGrid() override;

    static void DeclareMessages(TMessageTable<TCustomGrid>& table);

    // Size. Fixed counts must stay below the counts (EInvalidOperation otherwise).
    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    // bsNone or bsSingle.
    void SetBorderStyle(TFormBorderStyle value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);

    // The current cell. Setting moves it through SelectCell; a refused cell changes nothing.
    int Col() const { return FCurrent.X; }
    void SetCol(int value);
    int Row() const { return FCurrent.Y; }
    void SetRow(int value);
    // The first scrolled row and column shown.
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int value);
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int value);
    // Scrolled rows (columns) shown whole.
    int VisibleRowCount();
    int VisibleColCount();
    TGridRect Selection() const;
    void SetSelection(TGridRect value);

    // The cell at a client point; (-1, -1) when the point is on no cell.
    TGridCoord MouseCoord(int x, int y);
    // The client rectangle of a cell; empty when the cell is not shown.
    TRect CellRect(int col, int row);
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);

    // Editing.
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    void ShowEditor();
    void HideEditor();
    // The editor, once made; owned by the grid.
    TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }

    TDrawCellEvent OnDrawCell() const { return FOnDrawCell; }
    void SetOnDrawCell(TDrawCellEvent value) { FOnDrawCell = value; }
    TSelectCellEvent OnSelectCell() const { return FOnSelectCell; }
    void SetOnSelectCell(TSelectCellEvent value) { FOnSelectCell = value; }
    TNotifyEvent OnTopLeftChanged() const { return FOnTopLeftChanged; }
    void SetOnTopLeftChanged(TNotifyEvent value) { FOnTopLeftChanged = value; }

protected:
    friend class TInplaceEdit;

    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;

    // Asked before the current cell moves to (col, row); false leaves everything as it was.
    virtual bool SelectCell(int col, int row);
    // Paints one cell's content into rect (already filled when DefaultDrawing is set).
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    virtual TInplaceEdit* CreateEditor();
    virtual std::string GetEditText(int col, int row);
    // The editor's text for the cell it was placed on: at every change and when it hides.
    virtual void SetEditText(int col, int row, const std::string& value);
    virtual int GetEditLimit() { return 0; }
    virtual std::string GetEditMask(int col, int row);
    // Whether the editor may show now: goEditing without goRowSelect, EditorMode, a window, and the
    // focus or goAlwaysShowEditor.
    virtual bool CanEditShow();
    virtual bool CanEditAcceptKey(char key);
    // After a change of a column width (the scroll range and the editor follow).
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void TopLeftChanged();
    // Scrolls the window contents for a change of the top-left cell by (dx, dy) cells.
    void Scroll(int dx, int dy);
    // Moves the current cell to (col, row) through SelectCell; with moveAnchor the selection collapses
    // to it. True when it moved (or was already there).
    bool FocusCell(int col, int row, bool moveAnchor);
    // Brings the current cell into view.
    void ClampInView(TGridCoord cell);
    // The largest TopRow (LeftCol) that still fills the client area.
    int MaxTopRow();
    int MaxLeftCol();
    void UpdateScrollRange();
    void UpdateEdit();
    void UpdateText();
    void HideEdit();
    bool IsActiveControl();

    void WMGetDlgCode(TMessage& msg);
    void WMSetFocus(TWMSetFocus& msg);
    void WMKillFocus(TWMKillFocus& msg);
    void WMSize(TWMSize& msg);
    void WMVScroll(TWMScroll& msg);
    void WMHScroll(TWMScroll& msg);
    void WMMouseWheel(TWMMouseWheel& msg);
    void WMLButtonDown(TWMMouse& msg);
    void WMSetCursor(TWMSetCursor& msg);
    void CMCancelMode(TMessage& msg);
    void CMFontChanged(TMessage& msg);
    void CMShowingChanged(TMessage& msg);

    // Fields, in declared order.
    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    std::vector<int> FColWidths; // empty: every column DefaultColWidth wide
    std::vector<int> FRowHeights;
    int FGridLineWidth = 1;
    TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TScrollStyle FScrollBars = ssBoth;
    TFormBorderStyle FBorderStyle = bsSingle;
    TColor FFixedColor = clBtnFace;
    bool FDefaultDrawing = true;
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    TGridState FGridState = gsNormal;
    int FSizingIndex = -1; // the column or row being sized
    int FSizingOffset = 0; // from the pointer to the edge being dragged
    bool FEditorMode = false;
    TInplaceEdit* FInplaceEdit = nullptr; // owned as a component (and child control) of the grid
    int FInplaceCol = -1;                 // the cell the editor was placed on
    int FInplaceRow = -1;
    LONG FClickTime = 0; // message time of the last left press on the grid itself
    bool FHasClickTime = false;
    bool FUpdatingScroll = false;
    int FWheelRest = 0; // wheel distance not yet turned into rows
    TDrawCellEvent FOnDrawCell;
    TSelectCellEvent FOnSelectCell;
    TNotifyEvent FOnTopLeftChanged;

private:
    void ChangeSize(int colCount, int rowCount);
    void MoveTopLeft(int left, int top);
    void MoveCurrent(int col, int row, bool moveAnchor);
    void InvalidateGridRect(const TGridRect& r);
    // x of a column's left edge (client coordinates) and whether it is shown; likewise for rows.
    bool ColumnStart(int col, int& x);
    bool RowStart(int row, int& y);
    int ExtentOf(bool columns) const;
    int CellSize(bool columns, int index) const;
    int Count(bool columns) const { return columns ? FColCount : FRowCount; }
    int Fixed(bool columns) const { return columns ? FFixedCols : FFixedRows; }
    int First(bool columns) const { return columns ? FTopLeft.X : FTopLeft.Y; }
    // The scrolled cell at a client coordinate, or -1.
    int CoordAt(bool columns, int pos);
    int VisibleCount(bool columns);
    int MaxFirst(bool columns);
    // The smallest first scrolled cell with which `last` is still shown whole.
    int FirstShowing(bool columns, int last);
    // The column (columns) or row whose far edge lies within 2 pixels of a point in the fixed cells,
    // when the options allow sizing it; -1 otherwise. `offset` receives the edge's distance from it.
    int SizingEdgeAt(bool columns, int x, int y, int& offset);
};

// A grid whose cells are painted by OnDrawCell.
class TDrawGrid : public TCustomGrid {
    T_CLASS(TDrawGrid, TCustomGrid)
public:
    static void DeclareProperties(TPublish<TDrawGrid>& p);
    explicit TDrawGrid(TComponent* owner = nullptr);
    ~TDrawGrid() override;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
};

} // namespace tavrin

#pragma GCC visibility pop
