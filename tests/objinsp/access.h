// What tests and benchmarks may see of the inspector unit's private fields: each class of the unit
// names this struct its friend, and only this file defines it. It reads; a test changes the state
// through the classes' own operations or real input.
#pragma once

#include "objinsp/inplace.h"
#include "objinsp/window.h"

#include <cstdint>
#include <string>

using namespace tavrin;

namespace tavrin {

struct TObjInspTestAccess {
    // The window.
    static TPropGrid* PropGrid(const TObjectInspector* w) { return w->FPropGrid; }
    static TMethodGrid* MethodGrid(const TObjectInspector* w) { return w->FMethodGrid; }
    static const TComponentList* Selection(const TObjectInspector* w) { return w->FSelection.get(); }
    static TFormDesigner* Designer(const TObjectInspector* w) { return w->FDesigner; }
    static TCustomDesigner* CustomDesigner(const TObjectInspector* w) { return w->FCustomDesigner.get(); }

    // A grid.
    static const TRowList* Rows(const TPropGrid* g) { return g->FRows.get(); }
    static const TPropList* TopRows(const TPropGrid* g) { return g->FTopRows.get(); }
    static bool Sizing(const TPropGrid* g) { return g->FSizing; }
    static bool RowsToggled(const TPropGrid* g) { return g->FRowsToggled; }
    static bool CheckTracking(const TPropGrid* g) { return g->FCheckTracking; }
    static bool CheckDown(const TPropGrid* g) { return g->FCheckDown; }

    // A row.
    static TPropertyEditor* Editor(const TPropObject* r) { return r->FEditor.get(); }
    static const TPropList& Children(const TPropObject* r) { return r->FChildren; }
    static bool Expanded(const TPropObject* r) { return r->FExpanded; }
    static const std::string& Value(const TPropObject* r) { return r->FValue; }
    static int Indent(const TPropObject* r) { return r->FIndent; }
    static bool IsBoolean(const TPropObject* r) { return r->FIsBoolean; }

    // The in-place editor.
    static int ButtonWidth(const TPropInplaceEditor* e) { return e->FButtonWidth; }
    static TPopupListbox* PopupList(const TPropInplaceEditor* e) { return e->FPopupList; }
    static uint8_t ButtonKind(const TPropInplaceEditor* e) { return e->FButtonKind; }
    static bool Tracking(const TPropInplaceEditor* e) { return e->FTracking; }
    static bool Pressed(const TPropInplaceEditor* e) { return e->FPressed; }
    static TPropObject* Row(const TPropInplaceEditor* e) { return e->FRow; }
};

} // namespace tavrin

using Peek = TObjInspTestAccess;
