// The inspector's two-column grids: names on the left, values on the right, one line per shown row.
//
// The grid keeps two row lists: the top-level rows of the selection (owned, and through them every
// sub-row) and the rows now shown, in display order (the list is the grid's, its rows are not). Line i
// of the grid shows entry i of the shown list; expanding and collapsing move existing rows in and out of
// it in one batch.
#pragma once

#include "objinsp/rows.h"
#include "platform/forms/comctrls.h"
#include "platform/forms/grids.h"

#include <span>

#pragma GCC visibility push(default)

namespace tavrin {

class TObjectInspector;
class TPropInplaceEditor;
struct TObjInspTestAccess;

class TPropGrid : public TDrawGrid {
    T_CLASS(TPropGrid, TDrawGrid)
public:
    // The grid of inspector on sheet: hidden, empty, two columns, rows 16 pixels high.
    TPropGrid(TObjectInspector* inspector, TTabSheet* sheet);
    ~TPropGrid() override;

    static void DeclareMessages(TMessageTable<TPropGrid>& table);

private:
    // The fields are the inspector unit's: the window's cell painter reads the shown rows and the check
    // box state, the in-place editor finds its row in FRows.
    friend class TObjectInspector;
    friend class TPropInplaceEditor;
    friend struct TObjInspTestAccess;

    // Fields, in declared order.
    TObjectInspector* FInspector = nullptr; // not owned: the owner
    bool FSizing = false;
    int FSizingPos = 0;
    std::unique_ptr<TPropList> FTopRows;
    std::unique_ptr<TRowList> FRows; // the list is the grid's; its rows are FTopRows'
    bool FUpdatingWidths = false;
    bool FRowsToggled = false;
    int FGlyphWidth = 0;
    TRect FCheckRect;
    bool FCheckTracking = false;
    bool FCheckDown = false;

public:
    // Row count from the shown rows, and the grid shown (fitted and focused) when activate is set.
    void UpdateGrid(bool activate);
    // The row on grid line index; raises the list's index error outside.
    TPropObject* RowAt(int index) const { return FRows->Items(index); }
    // Gives the value column the rest of the grid's width.
    void FitValueColumn();
    bool VertScrollBarShown();

    // Editing.
    // Edit of the current row's property editor: its dialog, or the next value of its list.
    void EditCurrentRow();
    // Writes value to the row on line index; with autoUpdateOnly only when its editor has paAutoUpdate.
    // The property editor's failures pass on.
    void CommitText(int index, const std::string& value, bool autoUpdateOnly);
    // A double click at a client point: the row under it made current, expanded or collapsed in the
    // name column.
    void DoubleClickAt(int x, int y);
    // The column whose right edge lies within 2 pixels of x (grid lines not counted), or -1.
    int EdgeAt(int x);
    // The splitter line at x, XOR-drawn on the grid's canvas: drawing it again erases it.
    void DrawSizingLine(int x);
    // The splitter lines at xs, in order, under one XOR pen; the canvas's pen is kept.
    void DrawSizingLines(std::span<const int> xs);
    void EndSizing();

    // Row lists.
    // Appends a top-level row of the selection being built to FTopRows.
    void AddTopRow(TPropObject* row);
    void BuildRows();
    void ExpandRow(TPropObject* row);
    void CollapseRow(TPropObject* row);
    void RefreshValues();
    void ClearRows();
    // The in-place editor, once the platform has made it.
    TPropInplaceEditor* Editor() const;

protected:
    // The grid's own mouse handling, for every button alike; the platform grid's does not run.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    TInplaceEdit* CreateEditor() override;
    // Column 0 is never current; leaving a row writes the editor's modified text to it first.
    bool SelectCell(int col, int row) override;
    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& value) override;
    void ColWidthsChanged() override;
    void WMWindowPosChanged(TWMWindowPosChanged& msg);
    void WMLButtonDblClk(TWMMouse& msg);

private:
    // Puts top in declaration order without comparisons when every row's property has its own place
    // in the first object's class (FTopPlaces); false (top untouched) otherwise.
    bool PlaceInDeclarationOrder(std::vector<TPropObject*>& top);
    // Appends the shown descendants of row, depth first, to out.
    static void CollectShown(const TPropObject* row, std::vector<TPropObject*>& out);
    static int CountShown(const TPropObject* row);

    // While a selection is built, per entry of FTopRows, taken while its row was made: the declaration
    // place of its property in the first object's class, or -1 when it is not that class's record.
    std::vector<int> FTopPlaces;
    // Rows taken out by the last ClearRows: an operation still running on one of them (a value being
    // set, an editor's Edit that leads to a new selection) may use it until it returns, so they are
    // freed at the next ClearRows or with the grid.
    std::unique_ptr<TPropList> FReleased;
};

// The Events grid: the same grid, given event rows.
class TMethodGrid : public TPropGrid {
    T_CLASS(TMethodGrid, TPropGrid)
public:
    using TPropGrid::TPropGrid;
};

} // namespace tavrin

#pragma GCC visibility pop
