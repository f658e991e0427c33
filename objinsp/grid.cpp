#include "objinsp/grid.h"

#include "objinsp/inplace.h"
#include "objinsp/window.h"
#include "platform/rtl/scopeguard.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

namespace tavrin {

void TPropGrid::DeclareMessages(TMessageTable<TPropGrid>& t) {
    t.On<&TPropGrid::WMWindowPosChanged>(WM_WINDOWPOSCHANGED)
        .On<&TPropGrid::WMLButtonDblClk>(WM_LBUTTONDBLCLK);
}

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

// --- Mouse

namespace {

bool LeftButtonDown() {
    return GetKeyState(VK_LBUTTON) < 0;
}

} // namespace

int TPropGrid::EdgeAt(int x) {
    int edge = 0;
    for (int i = 0; i < ColCount(); ++i) {
        edge += ColWidths(i);
        if (std::abs(x - edge) <= 2) return i;
    }
    return -1;
}

void TPropGrid::DrawSizingLine(int x) {
    const int at[] = {x};
    DrawSizingLines(at);
}

void TPropGrid::DrawSizingLines(std::span<const int> xs) {
    TCanvas* canvas = Canvas();
    TPen* pen = canvas->Pen();
    // The canvas's own pen comes back afterwards; kept as values, not as a pen object of its own.
    const TColor color = pen->Color();
    const TPenMode mode = pen->Mode();
    const TPenStyle style = pen->Style();
    const int width = pen->Width();
    TScopeGuard restore{[&] {
        pen->SetStyle(style);
        pen->SetWidth(width);
        pen->SetColor(color);
        pen->SetMode(mode);
    }};
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    pen->SetColor(clWhite);
    pen->SetMode(pmXor);
    // Several lines to one drawing call: a move pays the context's set-up once for both of its lines.
    constexpr size_t batch = 4;
    for (size_t first = 0; first < xs.size(); first += batch) {
        POINT ends[2 * batch];
        DWORD counts[batch];
        const size_t n = std::min(xs.size() - first, batch);
        for (size_t i = 0; i < n; ++i) {
            ends[2 * i] = POINT{xs[first + i], 0};
            ends[2 * i + 1] = POINT{xs[first + i], Height()};
            counts[i] = 2;
        }
        PolyPolyline(canvas->Handle(), ends, counts, DWORD(n));
    }
}

void TPropGrid::EndSizing() {
    FSizing = false;
    DrawSizingLine(FSizingPos);
    SetCursor(crDefault);
    // The pointer may not move again before the drag's release: its shape changes now.
    ::tavrin::SetCursor(Screen->Cursors(crDefault));
}

void TPropGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    (void)button;
    (void)shift;
    if (!Focused() && CanFocus()) SetFocus();
    if (FSizing) EndSizing();
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.Y < 0) return;
    if (EdgeAt(x) == 0) {
        FSizing = true;
        DrawSizingLine(x);
        FSizingPos = x;
        return;
    }
    TPropObject* row = RowAt(cell.Y);
    if (x < row->FIndent + FGlyphWidth + 2) {
        if (cell.Y != Row()) SetRow(cell.Y);
        // A row that could not be made current (its text refused elsewhere) keeps its expansion.
        if (cell.Y == Row()) row->SetExpanded(!row->FExpanded);
        return;
    }
    if (cell.X == 1 && row->FIsBoolean) {
        const TRect r = CellRect(1, cell.Y);
        FCheckRect.Left = r.Left + 2;
        FCheckRect.Top = (r.Top + r.Bottom - 15) / 2;
        FCheckRect.Right = FCheckRect.Left + 21;
        FCheckRect.Bottom = FCheckRect.Top + 15;
        if (PtInRect(&FCheckRect, POINT{x, y})) {
            FCheckTracking = true;
            FCheckDown = true;
            InvalidateRect(Handle(), &FCheckRect, FALSE);
        }
    }
    if (cell.Y != Row()) SetRow(cell.Y);
}

void TPropGrid::MouseMove(TShiftState shift, int x, int y) {
    (void)shift;
    if (FCheckTracking) {
        const bool inside = PtInRect(&FCheckRect, POINT{x, y});
        if (inside != FCheckDown) {
            FCheckDown = inside;
            InvalidateRect(Handle(), &FCheckRect, FALSE);
        }
        return;
    }
    if (FSizing) {
        x = std::max(x, 32);
        x = std::min(x, Width() - 32);
        if (x != FSizingPos) {
            // The old line erased and the new one drawn under one pen.
            const int lines[] = {FSizingPos, x};
            DrawSizingLines(lines);
            FSizingPos = x;
        }
        return;
    }
    const bool left = LeftButtonDown();
    if (left && !FRowsToggled) {
        const TGridCoord cell = MouseCoord(x, y);
        if (cell.Y >= 0 && cell.Y != Row()) SetRow(cell.Y);
    }
    const TCursor wanted = EdgeAt(x) == 0 && !left ? crHSplit : crDefault;
    if (wanted != Cursor()) {
        SetCursor(wanted);
        ::tavrin::SetCursor(Screen->Cursors(wanted));
    }
}

void TPropGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    (void)button;
    (void)shift;
    FRowsToggled = false;
    if (FCheckTracking) {
        FCheckTracking = false;
        FCheckDown = PtInRect(&FCheckRect, POINT{x, y});
        if (FCheckDown) {
            FCheckDown = false;
            // The box is drawn raised again also when the editor refuses the toggle.
            TScopeGuard redraw{[this] {
                if (HandleAllocated()) InvalidateRect(Handle(), &FCheckRect, FALSE);
            }};
            RowAt(Row())->FEditor->Edit();
        }
    } else if (FSizing) {
        EndSizing();
        const int width = FSizingPos + 1;
        FUpdatingWidths = true;
        {
            // Both widths change before the platform brings the scroll range and the editor up to date.
            TScopeGuard release{[this] {
                FUpdatingWidths = false;
                ColWidthsChanged();
            }};
            SetColWidths(0, width);
            FitValueColumn();
        }
    }
}

void TPropGrid::WMLButtonDblClk(TWMMouse& msg) {
    DoubleClickAt(msg.XPos, msg.YPos);
}

void TPropGrid::DoubleClickAt(int x, int y) {
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.Y < 0) return;
    if (cell.Y != Row()) SetRow(cell.Y);
    if (cell.X == 0) {
        TPropObject* row = RowAt(cell.Y);
        row->SetExpanded(!row->FExpanded);
    }
}

// --- Editing

TInplaceEdit* TPropGrid::CreateEditor() {
    return new TPropInplaceEditor(this);
}

TPropInplaceEditor* TPropGrid::Editor() const {
    return static_cast<TPropInplaceEditor*>(InplaceEditor());
}

bool TPropGrid::SelectCell(int col, int row) {
    // The name column is never current: the editor always sits over a value.
    if (col != 1) return false;
    TPropInplaceEditor* editor = Editor();
    if (row != Row() && editor) {
        if (editor->Modified()) {
            CommitText(Row(), std::string(editor->Text()), false);
            editor->SetModified(false);
        }
        editor->ReleaseDrawer();
    }
    if (RowAt(row)->FIsBoolean)
        HideEditor();
    else if (editor && !(editor->HandleAllocated() && IsWindowVisible(editor->Handle())))
        ShowEditor();
    return true;
}

std::string TPropGrid::GetEditText(int col, int row) {
    (void)col;
    if (row < 0 || row >= FRows->Count()) return {};
    return RowAt(row)->GetValueText();
}

void TPropGrid::SetEditText(int col, int row, const std::string& value) {
    (void)col;
    // The text of an editor whose rows were just cleared may still be reported.
    if (row >= 0 && row < FRows->Count()) CommitText(row, value, true);
}

void TPropGrid::CommitText(int index, const std::string& value, bool autoUpdateOnly) {
    TPropObject* row = RowAt(index);
    if (autoUpdateOnly && !row->FEditor->GetAttributes().Contains(paAutoUpdate)) return;
    row->SetValueText(value);
}

void TPropGrid::EditCurrentRow() {
    RowAt(Row())->FEditor->Edit();
}

void TPropGrid::ColWidthsChanged() {
    if (FUpdatingWidths) return;
    inherited::ColWidthsChanged();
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
    TPropInplaceEditor* editor = Editor();
    if (!editor) return;
    editor->RefreshText();
    // Only the lines on the screen can need repainting. A row scrolled out of sight is painted from a
    // fresh value when it comes back, like a row in a collapsed branch, so a keystroke in an
    // auto-update row costs the same in a selection of ten thousand lines as in one of a hundred.
    const int first = std::max(TopRow(), 0);
    const int end = std::min(FRows->Count(), first + VisibleRowCount() + 1); // the partly shown line too
    for (int i = first; i < end; ++i)
        if (RowAt(i)->UpdateValue()) InvalidateCell(1, i);
}

void TPropGrid::ClearRows() {
    FReleased->FreeItems();
    // The taken-out rows change lists whole: no copy, no allocation per row.
    std::swap(FReleased, FTopRows);
    FTopPlaces.clear();
    FRows->Clear();
    SetEditorMode(false);
    if (TPropInplaceEditor* editor = Editor()) {
        editor->SetModified(false);
        // The editor's row is gone with the lists: it is told, and holds none until placed again.
        editor->RowCleared();
    }
}

} // namespace tavrin
