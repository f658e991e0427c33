#include "objinsp/grid.h"

#include "objinsp/window.h"

#include <algorithm>
#include <utility>
#include <vector>

void TPropGrid::DeclareMessages(TMessageTable<TPropGrid>& t) {
    t.On<&TPropGrid::WMWindowPosChanged>(WM_WINDOWPOSCHANGED);
}
[[maybe_unused]] static const TRegisterMessages<TPropGrid> propGridMessages;

TPropGrid::TPropGrid(TObjectInspector* inspector, TTabSheet* sheet) : TDrawGrid(inspector) {
    SetScrollBars(ssVertical);
    SetParent(sheet);
    FInspector = inspector;
    SetOnDrawCell(MethodOf<&TObjectInspector::GridDrawCell>(inspector));
    FGlyphWidth = inspector->PropImages->Width();
    SetVisible(false);
    FTopRows = std::make_unique<TPropList>();
    FRows = std::make_unique<TList>();
    FReleased = std::make_unique<TPropList>();
    SetFixedRows(0);
    SetFixedCols(0);
    SetColCount(2);
    SetDefaultRowHeight(16);
    SetOptions((Options() - TGridOptions{goRowSizing}) +
               TGridOptions{goColSizing, goEditing, goAlwaysShowEditor, goThumbTracking});
    SetColWidths(0, 98);
    SetDefaultDrawing(false);
    SetAlign(alClient);
    SetColor(clBtnFace);
}

TPropGrid::~TPropGrid() {
    // The rows go before the grid part: painting or the editor must not meet them half freed.
    FRows->Clear();
    FTopRows.reset();
    FReleased.reset();
}

void TPropGrid::WMWindowPosChanged(TWMWindowPosChanged& msg) {
    inherited::WMWindowPosChanged(msg);
    FitValueColumn();
}

bool TPropGrid::VertScrollBarShown() {
    if (!HandleAllocated()) return false;
    int lo = 0, hi = 0;
    GetScrollRange(Handle(), SB_VERT, &lo, &hi);
    return lo != hi;
}

void TPropGrid::FitValueColumn() {
    if (!Visible()) return;
    int width = Width() - ColWidths(0) - 2 * GetSystemMetrics(SM_CXBORDER) - 3;
    if (VertScrollBarShown()) width -= GetSystemMetrics(SM_CXVSCROLL);
    SetColWidths(1, width);
}

void TPropGrid::UpdateGrid(bool activate) {
    if (FRows->Count() == 0) {
        SetVisible(false);
        return;
    }
    SetRowCount(FRows->Count());
    Invalidate();
    if (activate && !Visible()) {
        SetVisible(true);
        FitValueColumn();
        if (Col() != 1) SetCol(1);
        if (Parent() && Parent()->Visible() && CanFocus()) SetFocus();
    }
}

bool TPropGrid::SelectCell(int col, int row) {
    // The name column is never current: the editor always sits over a value.
    if (col == 0) return false;
    return inherited::SelectCell(col, row);
}

std::string TPropGrid::GetEditText(int col, int row) {
    (void)col;
    if (row < 0 || row >= FRows->Count()) return {};
    FEditorRowValid = true;
    return RowAt(row)->GetValueText();
}

void TPropGrid::BuildRows() {
    std::vector<void*> top;
    top.reserve(static_cast<size_t>(FTopRows->Count()));
    for (int i = 0; i < FTopRows->Count(); ++i) top.push_back(FTopRows->Items(i));
    if (!FInspector->SortByName) {
        // Declaration order: each row's NameIndex read once, then one sort of (index, row) pairs.
        std::vector<std::pair<int, void*>> keyed;
        keyed.reserve(top.size());
        for (void* row : top)
            keyed.emplace_back(static_cast<TPropObject*>(row)->FEditor->GetPropInfo()->NameIndex(), row);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i) {
            top[i] = keyed[i].second;
            FTopRows->SetItems(static_cast<int>(i), keyed[i].second);
        }
    }
    FRows->InsertItems(FRows->Count(), top);
}

void TPropGrid::CollectShown(const TPropObject* row, std::vector<void*>& out) {
    for (int i = 0; i < row->FChildren.Count(); ++i) {
        TPropObject* child = row->FChildren.Row(i);
        out.push_back(child);
        if (child->FExpanded) CollectShown(child, out);
    }
}

int TPropGrid::CountShown(const TPropObject* row) {
    int n = 0;
    for (int i = 0; i < row->FChildren.Count(); ++i) {
        const TPropObject* child = row->FChildren.Row(i);
        n += 1 + (child->FExpanded ? CountShown(child) : 0);
    }
    return n;
}

void TPropGrid::ExpandRow(TPropObject* row) {
    FRowsToggled = true;
    const int p = FRows->IndexOf(row);
    // A row hidden under a collapsed ancestor only keeps its flag: its lines appear with the ancestor's.
    if (p < 0) return;
    const int top = TopRow();
    const int oldCount = RowCount();
    std::vector<void*> shown;
    CollectShown(row, shown);
    FRows->InsertItems(p + 1, shown);
    SetRowCount(FRows->Count());
    const int last = (FRows->Count() - oldCount) + (p + 1 - top);
    const int fit = VisibleRowCount();
    if (last >= fit) SetTopRow(top + last - fit);
    Invalidate();
}

void TPropGrid::CollapseRow(TPropObject* row) {
    FRowsToggled = true;
    const int p = FRows->IndexOf(row);
    if (p < 0) return;
    FRows->DeleteItems(p + 1, CountShown(row));
    SetRowCount(FRows->Count());
    Invalidate();
}

void TPropGrid::RefreshValues() {
    TInplaceEdit* editor = InplaceEditor();
    if (!editor) return;
    if (FEditorRowValid && Row() >= 0 && Row() < FRows->Count()) {
        std::string text = RowAt(Row())->GetValueText();
        if (text != editor->Text()) editor->SetText(text);
    }
    for (int i = 0; i < FRows->Count(); ++i)
        if (RowAt(i)->UpdateValue()) InvalidateCell(1, i);
}

void TPropGrid::ClearRows() {
    FReleased->FreeItems();
    // The taken-out rows change lists whole: no copy, no allocation per row.
    std::swap(FReleased, FTopRows);
    FRows->Clear();
    FEditorRowValid = false;
    SetEditorMode(false);
    if (TInplaceEdit* editor = InplaceEditor()) editor->SetModified(false);
}
