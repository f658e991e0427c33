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
    FRows = std::make_unique<TRowList>();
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
    std::vector<TPropObject*> top(static_cast<size_t>(FTopRows->Count()));
    for (size_t i = 0; i < top.size(); ++i)
        top[i] = FTopRows->Row(static_cast<int>(i));
    if (!FInspector->SortByName && !PlaceInDeclarationOrder(top)) {
        std::vector<std::pair<int, TPropObject*>> keyed;
        keyed.reserve(top.size());
        for (TPropObject* row : top)
            keyed.emplace_back(row->FEditor->GetPropInfo()->NameIndex(), row);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i) {
            top[i] = keyed[i].second;
            FTopRows->SetItems(static_cast<int>(i), keyed[i].second);
        }
    }
    FTopPlaces.clear(); // a record of the build, done now
    FRows->InsertItems(FRows->Count(), top);
}

void TPropGrid::AddTopRow(TPropObject* row) {
    FTopRows->Add(row);
    // Read now, while the row and its editor are fresh in the cache, not when a long list is sorted.
    const TPropInfo* info = row->FEditor->GetPropInfo();
    const auto infos = row->FEditor->GetComponent(0)->ClassType()->PropInfos();
    const int place = info->NameIndex();
    const bool own =
        place >= 0 && static_cast<size_t>(place) < infos.size() && infos[static_cast<size_t>(place)] == info;
    FTopPlaces.push_back(own ? place : -1);
}

bool TPropGrid::PlaceInDeclarationOrder(std::vector<TPropObject*>& top) {
    // The properties of one selection have distinct places in the first object's class: one pass puts
    // each row on its place, so the order costs no comparison sort.
    if (FTopPlaces.size() != top.size()) return false;
    int end = 0;
    for (const int place : FTopPlaces) {
        if (place < 0) return false;
        end = std::max(end, place + 1);
    }
    std::vector<TPropObject*> placed(static_cast<size_t>(end), nullptr);
    for (size_t i = 0; i < top.size(); ++i) {
        TPropObject*& slot = placed[static_cast<size_t>(FTopPlaces[i])];
        if (slot) return false;
        slot = top[i];
    }
    size_t n = 0;
    for (TPropObject* row : placed)
        if (row) {
            top[n] = row;
            FTopRows->SetItems(static_cast<int>(n), row);
            ++n;
        }
    return true;
}

void TPropGrid::CollectShown(const TPropObject* row, std::vector<TPropObject*>& out) {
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
    std::vector<TPropObject*> shown;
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
    FTopPlaces.clear();
    FRows->Clear();
    FEditorRowValid = false;
    SetEditorMode(false);
    if (TInplaceEdit* editor = InplaceEditor()) editor->SetModified(false);
}
