// The property-editor and component-editor registries, and the component editors.
#include "platform/designer/dsgnintf.h"

#include <vector>

namespace tavrin {

namespace {

constexpr char SNoPropertyType[] = "A property editor needs the type information of its property type";
constexpr char SNotPropertyEditor[] = "%s is not a property editor class";
constexpr char SNotComponentEditor[] = "%s is not a component editor class";
constexpr char SNoComponentClass[] = "A component editor needs a component class";

// A record applies when its type matches and its class and name, where set, match too.
// RegisterPropertyEditor lets a name in only together with a class, so records come in three
// strengths: type alone, type and class, or type, class and name.
struct TPropertyEditorRecord {
    const TTypeInfo* PropType;
    TClass ComponentClass;    // nil: any class
    std::string PropertyName; // empty: any name
    TPropertyEditorClass EditorClass;
};

struct TComponentEditorRecord {
    TClass ComponentClass;
    TClass EditorClass;
};

// Newest record last; look-ups walk from the back. The registries live until the program ends.
std::vector<TPropertyEditorRecord>& PropertyEditors() {
    // Built on the first call, so a unit that registers from its own static initialiser still
    // finds a live vector.
    static std::vector<TPropertyEditorRecord> records;
    return records;
}

std::vector<TComponentEditorRecord>& ComponentEditors() {
    static std::vector<TComponentEditorRecord> records;
    return records;
}

// The null test comes first, so a null class is refused without being dereferenced. Callers
// building an error message from the same class must still allow for null.
bool IsCreatable(TClass cls, TClass base) {
    return cls && cls->InheritsFrom(base) && cls->CanCreate();
}

// Class types match downwards: a record for a base class also covers properties whose type is a
// descendant, but not the reverse. Any other kind needs the very same type information, so a
// record for one integer type does not cover a second integer type.
bool TypeMatches(const TTypeInfo* recordType, const TTypeInfo* propType) {
    if (recordType == propType) return true;
    return recordType->Kind == tkClass && propType->Kind == tkClass && recordType->ClassType &&
           propType->ClassType && propType->ClassType->InheritsFrom(recordType->ClassType);
}

// The fallback when no record fits, chosen by the kind alone. A null result tells
// GetComponentProperties to leave the property out.
TPropertyEditorClass EditorForKind(TTypeKind kind) {
    switch (kind) {
    case tkInteger:
        return TIntegerProperty::StaticClass();
    case tkChar:
        return TCharProperty::StaticClass();
    case tkEnumeration:
        return TEnumProperty::StaticClass();
    case tkFloat:
        return TFloatProperty::StaticClass();
    case tkString:
    case tkLString:
    case tkWString:
        return TStringProperty::StaticClass();
    case tkSet:
        return TSetProperty::StaticClass();
    case tkClass:
        return TClassProperty::StaticClass();
    case tkMethod:
        return TMethodProperty::StaticClass();
    case tkWChar:
    case tkVariant:
        return TPropertyEditor::StaticClass();
    default:
        // Int64, arrays, records, interfaces, dynamic arrays: nothing can edit them.
        return nullptr;
    }
}

} // namespace

// A name given without a component class is dropped, so such a call registers the editor for the
// type as a whole. A null type is refused here because TypeMatches reads the record's type without
// testing it.
void RegisterPropertyEditor(const TTypeInfo* propType, TClass componentClass, std::string_view propertyName,
                            TPropertyEditorClass editorClass) {
    if (!propType) throw EPropertyError(SNoPropertyType);
    if (!IsCreatable(editorClass, TPropertyEditor::StaticClass()))
        throw EPropertyError(Format(SNotPropertyEditor, {editorClass ? editorClass->ClassName() : "nil"}));
    PropertyEditors().push_back(
        {propType, componentClass, componentClass ? std::string(propertyName) : std::string(), editorClass});
}

// Walks from newest to oldest and keeps the first match, then lets an older record displace it
// only by being more specific. Between records of equal strength the newest therefore wins, even
// if an older one names a class nearer to objClass.
TPropertyEditorClass GetEditorClass(const TPropInfo* propInfo, TClass objClass) {
    const TTypeInfo* propType = propInfo->PropType();
    const std::vector<TPropertyEditorRecord>& records = PropertyEditors();
    const TPropertyEditorRecord* chosen = nullptr;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const TPropertyEditorRecord& r = *it;
        if (!TypeMatches(r.PropType, propType)) continue;
        // With a null objClass, records bound to a class are passed over and type-wide ones
        // remain.
        if (r.ComponentClass && !(objClass && objClass->InheritsFrom(r.ComponentClass))) continue;
        if (!r.PropertyName.empty() && !SameText(r.PropertyName, propInfo->Name())) continue;
        // Say the oldest record has a class and a name, the next a class, and the newest neither.
        // The newest is chosen first, the second replaces it by adding a class, and the oldest
        // replaces that by adding a name. In the opposite order of registration the named record
        // is met first and nothing displaces it.
        if (!chosen || (!chosen->ComponentClass && r.ComponentClass) ||
            (chosen->PropertyName.empty() && !r.PropertyName.empty()))
            chosen = &r;
    }
    return chosen ? chosen->EditorClass : EditorForKind(propType->Kind);
}

// ---------------------------------------------------------------------------------------------------
// Component editors

std::unique_ptr<TComponentEditor> TComponentEditor::Create(TClass editorClass, TComponent* component,
                                                           TFormDesigner* designer) {
    if (!IsCreatable(editorClass, TComponentEditor::StaticClass()))
        throw EPropertyError(Format(SNotComponentEditor, {editorClass ? editorClass->ClassName() : "nil"}));
    // The component and designer are filled in after construction, so an editor's constructor
    // cannot use them.
    std::unique_ptr<TComponentEditor> editor(static_cast<TComponentEditor*>(editorClass->NewInstance()));
    editor->FComponent = component;
    editor->FDesigner = designer;
    return editor;
}

// The first verb is the default action. With no verbs nothing happens, and the base ExecuteVerb is
// empty as well.
void TComponentEditor::Edit() {
    if (GetVerbCount() > 0) ExecuteVerb(0);
}

void TComponentEditor::ExecuteVerb(int) {}

std::string TComponentEditor::GetVerb(int) {
    return {};
}

// Runs in two stages: the enumeration hands each property editor to EditProperty, which may keep
// it in FBest or FFirst, and one kept editor is then opened. Both fields are cleared first so that
// nothing left by an earlier run that threw can be chosen.
void TDefaultEditor::Edit() {
    FContinue = true;
    FFirst.reset();
    FBest.reset();
    TComponentList selection;
    // With a selection of one, GetComponentProperties does not ask for paMultiSelect, so editors
    // limited to a single object are offered too.
    selection.Add(Component());
    GetComponentProperties(&selection, tkAny, Designer(), [this](std::unique_ptr<TPropertyEditor> editor) {
        // Clearing FContinue does not stop the enumeration; the remaining editors arrive here and
        // are destroyed unused.
        if (!FContinue) return;
        bool freeEditor = true;
        try {
            EditProperty(editor.get(), FContinue, freeEditor);
        } catch (...) {
            // EditProperty may have stored the editor before throwing. Without this release, both
            // the parameter and FBest or FFirst would delete it.
            if (!freeEditor) (void)editor.release();
            throw;
        }
        if (!freeEditor) (void)editor.release();
    });
    // Taken out first, so that an edit leading to a new Edit of this editor starts clean.
    std::unique_ptr<TPropertyEditor> best = std::move(FBest);
    std::unique_ptr<TPropertyEditor> first = std::move(FFirst);
    // An EditProperty that cleared FContinue has ended the search, so the kept editors are just
    // destroyed on return.
    if (!FContinue) return;
    if (best)
        best->Edit();
    else if (first)
        first->Edit();
}

namespace {
// The events a double click prefers, best last.
int EventRank(const std::string& name) {
    if (SameText(name, "OnCreate")) return 3;
    if (SameText(name, "OnChange")) return 2;
    if (SameText(name, "OnClick")) return 1;
    return 0;
}
} // namespace

// Keeps an editor by storing it and clearing FreeEditor, which tells Edit to give up its
// ownership. Offered OnActivate, OnChange, OnClick and OnCreate in that order, it puts OnActivate
// in FFirst and OnChange (rank 2) in FBest, lets OnClick (1) go, and replaces OnChange with
// OnCreate (3).
void TDefaultEditor::EditProperty(TPropertyEditor* editor, bool& Continue, bool& FreeEditor) {
    (void)Continue;
    if (!Is<TMethodProperty>(editor)) return;
    const int rank = EventRank(editor->GetName());
    // The comparison is strict, so of two editors with equal rank the earlier stays. The reset
    // deletes the editor that was held before.
    if (rank > 0 && (!FBest || rank > EventRank(FBest->GetName()))) {
        FBest.reset(editor);
        FreeEditor = false;
    } else if (!FFirst && !FBest) {
        FFirst.reset(editor);
        FreeEditor = false;
    }
}

void RegisterComponentEditor(TClass componentClass, TClass editorClass) {
    // GetComponentEditor calls InheritsFrom on the stored class without a test, so null must not
    // get into the registry.
    if (!componentClass) throw EPropertyError(SNoComponentClass);
    if (!IsCreatable(editorClass, TComponentEditor::StaticClass()))
        throw EPropertyError(Format(SNotComponentEditor, {editorClass ? editorClass->ClassName() : "nil"}));
    ComponentEditors().push_back({componentClass, editorClass});
}

// The nearest registered ancestor wins, and for one and the same class the newest record. If a
// descendant's editor was registered before its base's, the walk meets the base record first and
// the descendant's then replaces it. A null component, or one that no record fits, gets
// TDefaultEditor.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* component, TFormDesigner* designer) {
    TClass editorClass = TDefaultEditor::StaticClass();
    if (component) {
        const TComponentEditorRecord* chosen = nullptr;
        const std::vector<TComponentEditorRecord>& records = ComponentEditors();
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            if (!component->InheritsFrom(it->ComponentClass)) continue;
            // An older record wins only with a class closer to the component's.
            if (!chosen || (it->ComponentClass != chosen->ComponentClass &&
                            it->ComponentClass->InheritsFrom(chosen->ComponentClass)))
                chosen = &*it;
        }
        if (chosen) editorClass = chosen->EditorClass;
    }
    return TComponentEditor::Create(editorClass, component, designer);
}

} // namespace tavrin
