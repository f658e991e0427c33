#include "objinsp/rows.h"

#include "objinsp/grid.h"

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
    for (int i = 0; i < Count(); ++i)
        delete Row(i);
    Clear();
}
