#include "objinsp/rows.h"

#include "objinsp/grid.h"

#include <algorithm>

namespace tavrin {

TPropObject::TPropObject(TPropObject* parent, const std::string& name,
                         std::unique_ptr<TPropertyEditor> editor)
    : FEditor(std::move(editor)) {
    if (parent) {
        parent->FChildren.Add(this);
        FIndent = parent->FIndent + 8;
    }
    FName = name;
    try {
        FValue = GetValueText();
        // Both row classes read their value text from the editor: read it once.
        FIsBoolean =
            !Is<TStringProperty>(FEditor.get()) && (SameText(FValue, "True") || SameText(FValue, "False"));
    } catch (...) {
        // The half-made row is freed by the failed construction: the parent must not keep it.
        if (parent) parent->FChildren.Remove(this);
        throw;
    }
}

TPropObject::~TPropObject() {
    FChildren.FreeItems();
    FEditor.reset();
}

void TPropObject::SetExpanded(bool value) {
    if (value == FExpanded || FChildren.Count() == 0) return;
    FExpanded = value;
    if (value)
        FGrid->ExpandRow(this);
    else
        FGrid->CollapseRow(this);
}

bool TPropObject::UpdateValue() {
    std::string s = GetValueText();
    if (s == FValue) return false;
    FValue = std::move(s);
    return true;
}

bool TPropObject::GetBoolValue() const {
    return UpperCase(FEditor->GetValue()) == "TRUE";
}

std::string TPropObject::GetValueText() const {
    return FEditor->GetValue();
}

void TPropObject::SetValueText(const std::string& value) {
    FEditor->SetValue(value);
}

TPropList::~TPropList() {
    FreeItems();
}

void TPropList::FreeItems() {
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        // A long list is freed long after it was made: ask for the rows ahead, and their editors.
        if (i + 8 < count) __builtin_prefetch(FItems[static_cast<size_t>(i + 8)]);
        if (i + 4 < count) __builtin_prefetch(Row(i + 4)->FEditor.get());
        delete Row(i);
    }
    Clear();
}

void TRowList::Error(int index) {
    throw EListError(Format(SListIndexError, {index}));
}

void TRowList::MoveGap(size_t index) {
    const size_t gap = FGapEnd - FGapStart;
    if (index < FGapStart) {
        // The rows from index up to the gap go behind it.
        std::move_backward(FItems.begin() + static_cast<ptrdiff_t>(index),
                           FItems.begin() + static_cast<ptrdiff_t>(FGapStart),
                           FItems.begin() + static_cast<ptrdiff_t>(FGapEnd));
    } else if (index > FGapStart) {
        // The rows after the gap up to index come before it.
        std::move(FItems.begin() + static_cast<ptrdiff_t>(FGapEnd),
                  FItems.begin() + static_cast<ptrdiff_t>(index + gap),
                  FItems.begin() + static_cast<ptrdiff_t>(FGapStart));
    }
    FGapStart = index;
    FGapEnd = index + gap;
}

void TRowList::InsertItems(int index, std::span<TPropObject* const> rows) {
    if (index < 0 || index > Count()) Error(index);
    const size_t at = static_cast<size_t>(index);
    if (FGapEnd - FGapStart < rows.size()) {
        // Too little room: a new array with the gap at index, room for as many again.
        const size_t count = static_cast<size_t>(Count());
        const size_t size = std::max<size_t>(2 * (count + rows.size()), 64);
        std::vector<TPropObject*> items(size);
        for (size_t i = 0; i < at; ++i)
            items[i] = Items(static_cast<int>(i));
        const size_t tail = count - at;
        for (size_t i = 0; i < tail; ++i)
            items[size - tail + i] = Items(static_cast<int>(at + i));
        FItems = std::move(items);
        FGapStart = at;
        FGapEnd = size - tail;
    } else {
        MoveGap(at);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        FItems[FGapStart + i] = rows[i];
        rows[i]->FLine = static_cast<int>(at + i);
    }
    FGapStart += rows.size();
}

void TRowList::DeleteItems(int index, int count) {
    if (count <= 0) return;
    if (index < 0 || index + count > Count()) Error(index < 0 ? index : index + count - 1);
    const size_t at = static_cast<size_t>(index);
    const size_t n = static_cast<size_t>(count);
    if (at + n == FGapStart) {
        FGapStart = at; // the run just before the gap, as after the insertion it undoes
    } else {
        MoveGap(at);
        FGapEnd += n;
    }
}

int TRowList::IndexOf(TPropObject* row) const {
    const int count = Count();
    const int hint = row->FLine;
    if (hint >= 0 && hint < count && Items(hint) == row) return hint;
    // Rows move by whole runs: search outwards from the line the row had.
    const int from = std::clamp(hint, 0, std::max(count - 1, 0));
    for (int d = 0; d <= count; ++d) {
        const int below = from + d;
        const int above = from - d - 1;
        if (below >= count && above < 0) break;
        if (below < count && Items(below) == row) return row->FLine = below;
        if (above >= 0 && Items(above) == row) return row->FLine = above;
    }
    return -1;
}

void TRowList::Clear() {
    // The array stays, all of it room: the next selection's rows go in without a new allocation.
    FGapStart = 0;
    FGapEnd = FItems.size();
}

} // namespace tavrin
