// The inspector window: a stay-on-top tool window with a component chooser and two pages, the
// published properties and the events of the objects it inspects, each in a grid of rows.
//
// A host makes one (without an owner), sets SortByName, ShowMode, OnFilterProp and OnModified as it
// likes, shows it, and hands it objects: Inspect (listed in the chooser), SelectObject, SetSelection or
// SetObjectList. Inspected objects are never owned: the window asks each component to tell it of its
// end, and watches every other object (a control's font), and empties itself when one goes.
#pragma once

#include "objinsp/designer.h"
#include "objinsp/grid.h"
#include "platform/forms/extctrls.h"
#include "platform/forms/forms.h"
#include "platform/forms/stdctrls.h"
#include "platform/graphics/imglist.h"

#include <unordered_map>
#include <vector>

#pragma GCC visibility push(default)

namespace tavrin {

// Called for the first selected object (Editor nil, Name the caption to be) and for every property
// before its row is made (Name the row's name); Accept false refuses.
T_EVENT(TFilterPropEvent, TPersistent* /*Component*/, TPropertyEditor* /*Editor*/, std::string& /*Name*/,
        bool& /*Accept*/);

struct TObjInspTestAccess;

class TObjectInspector : public TForm, private TFreeWatcher {
    T_CLASS(TObjectInspector, TForm)
public:
    // Makes the window from its layout, its designer and both grids (hidden), at the screen's bottom
    // right corner. The window is not shown.
    explicit TObjectInspector(TComponent* owner = nullptr);
    // Frees the selection, then the designer, then the form with its grids and rows.
    ~TObjectInspector() override;

    // Components of the form, in declared order (owned by the form).
    TImageList* PropImages = nullptr;
    TPageControl* PropBook = nullptr;
    TTabSheet* PropSheet = nullptr;
    TTabSheet* MethodSheet = nullptr;
    TPanel* Panel1 = nullptr;
    TComboBox* Components = nullptr;
    TImageList* BooleanImages = nullptr;

private:
    // The F fields are the window's own; a host sets only the options and events among them.
    friend struct TObjInspTestAccess;

    // Fields, in declared order.
    TPropObject* FParentProp = nullptr;
    TPropGrid* FCurrentGrid = nullptr;
    TPropObjectClass FPropClass = nullptr;

public:
    bool SortByName = false;
    TFilterPropEvent OnFilterProp;

private:
    std::unique_ptr<TComponentList> FSelection;
    TFormDesigner* FDesigner = nullptr;
    std::unique_ptr<TCustomDesigner> FCustomDesigner;
    TPropGrid* FPropGrid = nullptr;     // owned by the form
    TMethodGrid* FMethodGrid = nullptr; // owned by the form

public:
    TNotifyEvent OnModified;
    uint8_t ShowMode = 3;

    // Inspects the objects of list; ownership of list passes to the window, which frees it when the
    // selection changes again. The list that already is the selection is kept, not freed.
    void SetSelection(TComponentList* list);
    void SelectObject(TPersistent* object);
    // A component is listed in the chooser (again, if already listed) and made current; then inspected.
    void Inspect(TPersistent* object);
    // The chooser's entries become a copy of list (texts and objects); the first is inspected. The
    // caller keeps list.
    void SetObjectList(TStringList* list);
    // Repaints every shown value that changed since it was read last, in both grids.
    void RefreshValues();
    // After a value was written by an editor: the Properties grid's values, then OnModified.
    void DoModified();

    void ClearSelection();
    bool IsSelected(TPersistent* object) const;
    void ClearAll();
    void ShowByMode();

    // Row building.
    void FillGrid(TTabSheet* sheet, TPropGrid* grid, TTypeKinds filter, TPropObjectClass rowClass);
    void AddProperty(std::unique_ptr<TPropertyEditor> editor);
    TPropObject* CreateRow(TPropObject* parent, const std::string& name,
                           std::unique_ptr<TPropertyEditor> editor);

    // The cell painter of both grids.
    void GridDrawCell(TObject* sender, int col, int row, TRect rect, TGridDrawState state);

    // Handlers named by the form.
    void ComponentsChange(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormResize(TObject* sender);

protected:
    // The selection list, then the designer; the grids with their rows and editors go after them.
    void DestroyOwnParts() override;
    void Notification(TComponent* component, TOperation operation) override;
    // Objects that are not components: the same as the notification of a component.
    void PersistentFreed(TPersistent* object) override;

private:
    // The value text to paint: read anew, or the one read last when the getter fails now (painting never
    // raises, or each repaint would report the failure again).
    static std::string PaintedValue(const TPropObject* row);

    // Each selected object's own path: the objects from it down to the row being filled, one level per
    // row of a class property. An object met again on its own object's path (a property holding its own
    // form, an object holding itself) gets its row but no sub-rows; an object that another selected
    // object holds or is counts for nothing, so no row loses sub-rows that are no cycle.
    bool OnPath(const TPropertyEditor* editor) const;
    // One level: the objects an editor's property holds, one per selected object.
    void PushPath(const TPropertyEditor* editor);
    void PopPath(size_t depth) { FPath.resize(depth); }
    std::vector<TObject*> FPath; // level after level, FPathWidth entries each
    size_t FPathWidth = 0;       // the number of selected objects

    void AddChooserEntry(const std::string& name, TObject* object);
    void ForgetChooserEntries(TPersistent* object);
    // Asks object to tell of its end: free notification for a component, a watch for any other.
    void FollowObject(TObject* object);
    // What the end of an inspected or listed object does (both notices).
    void ObjectFreed();
    // While a selection is built: a selected object freed meanwhile (by an OnFilterProp handler) ends
    // the building, which must touch it no more, and the window is emptied once it has unwound.
    int FBuilding = 0;
    bool FSelectionGone = false;
};

} // namespace tavrin

#pragma GCC visibility pop
