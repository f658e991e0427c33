// The design-time property-editor framework: property editors, the editors chosen by type kind, the
// property-editor and component-editor registries, and the enumeration of an object's properties.
//
// A property editor covers one published property of every object of a selection. It converts between
// the value and its text, offers a value list, sub-properties or a dialog, and writes to every selected
// object before it tells its designer once. Editors are chosen by class: the registry stores editor
// classes (TClass of a TPropertyEditor descendant) and the enumeration makes one instance per property.
#pragma once

#include "platform/classes/classes.h"
#include "platform/designer/designer.h"
#include "platform/rtl/slab.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)

namespace tavrin {

T_ENUM(TPropertyAttribute, paValueList, paSubProperties, paDialog, paMultiSelect, paAutoUpdate, paSortList,
       paReadOnly, paRevertable)
using TPropertyAttributes = TSet<TPropertyAttribute>;

class TPropertyEditor;

// Receives one new property editor; ownership passes to the callback.
using TGetPropEditProc = std::function<void(std::unique_ptr<TPropertyEditor>)>;
// A class reference to a TPropertyEditor descendant.
using TPropertyEditorClass = TClass;

// ---------------------------------------------------------------------------------------------------
// The base editor. Used as it is for kinds the framework cannot edit (wide char, variant): the value
// shows as "(Unknown)" and SetValue changes nothing.

class TPropertyEditor : public TObject {
    T_CLASS(TPropertyEditor, TObject)
public:
    TPropertyEditor() = default;
    ~TPropertyEditor() override = default;

    // A selection makes and frees thousands of editors at once: they come from the slab pool.
    static void* operator new(size_t size) { return SlabAllocate(size); }
    static void operator delete(void* p, size_t size) noexcept { SlabFree(p, size); }

    // Makes an editor of editorClass for propCount objects. The caller then fills every entry with
    // SetPropEntry and calls Initialize. Ownership passes to the caller. Raises EPropertyError when
    // editorClass is not a creatable property-editor class.
    static std::unique_ptr<TPropertyEditor> Create(TPropertyEditorClass editorClass, TFormDesigner* designer,
                                                   int propCount);
    void SetPropEntry(int index, TPersistent* instance, const TPropInfo* propInfo);
    // Called once every entry is set; editors that derive state from the objects do it here.
    virtual void Initialize() {}

    // What rows, grid and in-place editor ask.
    virtual TPropertyAttributes GetAttributes() const;
    virtual std::string GetName() const;
    // The value of the first object as text.
    virtual std::string GetValue() const;
    // Converts value and writes it to every object, then tells the designer once.
    virtual void SetValue(const std::string& value);
    // The value list, each entry once, in the editor's own order.
    virtual void GetValues(const TGetStrProc& proc) const;
    // One new editor per sub-property (ownership to proc); nothing for editors without sub-properties.
    virtual void GetProperties(const TGetPropEditProc& proc) const;
    // The edit action. The default steps to the next entry of the value list (sorted without regard to
    // letter case when paSortList): the first after the last, or when the current text is not found;
    // nothing for an empty list.
    virtual void Edit();
    virtual int GetEditLimit() const { return 255; }
    // True when every object holds the same value.
    virtual bool AllEqual() const { return PropCount() == 1; }
    // False when the value cannot be read: the enumeration then leaves the property out.
    virtual bool ValueAvailable() const;
    // Asks the designer to put every object's value back to the loaded one.
    virtual void Revert();
    // GetValue when all objects agree, else the empty text.
    std::string GetVisualValue() const { return AllEqual() ? GetValue() : std::string(); }

    TFormDesigner* Designer() const { return FDesigner; }
    int PropCount() const { return static_cast<int>(FPropList.size()); }
    TPersistent* GetComponent(int index) const;
    // The property of the first object.
    const TPropInfo* GetPropInfo() const { return PropInfoAt(0); }
    const TTypeInfo* GetPropType() const { return GetPropInfo()->PropType(); }

    // Reads of the first object, or of object index.
    int64_t GetOrdValue() const { return GetOrdValueAt(0); }
    int64_t GetOrdValueAt(int index) const;
    long double GetFloatValue() const { return GetFloatValueAt(0); }
    long double GetFloatValueAt(int index) const;
    std::string GetStrValue() const { return GetStrValueAt(0); }
    std::string GetStrValueAt(int index) const;
    TMethod GetMethodValue() const { return GetMethodValueAt(0); }
    TMethod GetMethodValueAt(int index) const;
    TVariant GetVarValue() const { return GetVarValueAt(0); }
    TVariant GetVarValueAt(int index) const;

    // Writes to every object, then Modified once. When a setter raises part way, the objects already
    // written keep their new value and the designer is still told before the exception goes on.
    void SetOrdValue(int64_t value);
    void SetFloatValue(long double value);
    void SetStrValue(const std::string& value);
    void SetMethodValue(const TMethod& value);
    void SetVarValue(const TVariant& value);

    // Tells the designer, when there is one, that a value was written.
    void Modified();

protected:
    const TPropInfo* PropInfoAt(int index) const;
    // A new editor of editorClass on the same objects, property and designer; ownership to the caller.
    std::unique_ptr<TPropertyEditor> CreateOnSameEntries(TPropertyEditorClass editorClass) const;

    // Runs write(instance, propInfo) for every object, then Modified as the setters above describe.
    // A setter may free other selected objects (a host's OnChange deleting a component): those are
    // skipped, and the write to the others completes.
    template <class F> void WriteEach(F&& write) {
        TFreedObjects freed(FPropList);
        int written = 0;
        try {
            for (const TInstProp& entry : FPropList) {
                if (freed.Contains(entry.Instance)) continue;
                write(entry.Instance, entry.PropInfo);
                ++written;
            }
        } catch (...) {
            if (written > 0) Modified();
            throw;
        }
        Modified();
    }

private:
    struct TInstProp {
        TPersistent* Instance = nullptr;
        const TPropInfo* PropInfo = nullptr;
    };
    // The entries, one per object: the first inline (a single selection needs no more), all on the
    // heap when there are more.
    class TEntries {
    public:
        void Resize(size_t count);
        TEntries& operator=(const TEntries& other);
        size_t size() const { return FCount; }
        TInstProp& operator[](size_t i) { return data()[i]; }
        const TInstProp& operator[](size_t i) const { return data()[i]; }
        const TInstProp* begin() const { return data(); }
        const TInstProp* end() const { return data() + FCount; }

    private:
        TInstProp* data() { return FCount > 1 ? FMore.get() : &FOne; }
        const TInstProp* data() const { return FCount > 1 ? FMore.get() : &FOne; }
        TInstProp FOne;
        std::unique_ptr<TInstProp[]> FMore;
        size_t FCount = 0;
    };
    void CheckIndex(int index) const;
    // The objects of a write that were destroyed while it ran. A single object is not watched: after
    // its own setter nothing more is written.
    class TFreedObjects : public TFreeWatcher {
    public:
        explicit TFreedObjects(const TEntries& entries) {
            if (entries.size() > 1)
                for (const TInstProp& entry : entries) Watch(entry.Instance);
        }
        ~TFreedObjects() { UnwatchAll(); }
        bool Contains(TPersistent* object) const {
            return std::find(FFreed.begin(), FFreed.end(), object) != FFreed.end();
        }

    protected:
        void PersistentFreed(TPersistent* object) override { FFreed.push_back(object); }

    private:
        std::vector<TPersistent*> FFreed;
    };

    TFormDesigner* FDesigner = nullptr; // not owned
    TEntries FPropList;                 // objects not owned
};

// ---------------------------------------------------------------------------------------------------
// The editors chosen by type kind.

// Integers, chars, enumerations and sets: compared as ordinals.
class TOrdinalProperty : public TPropertyEditor {
    T_CLASS(TOrdinalProperty, TPropertyEditor)
public:
    bool AllEqual() const override;
    int GetEditLimit() const override { return 63; }
};

// The decimal number; text converted with the integer conversion and checked against the type's range.
class TIntegerProperty : public TOrdinalProperty {
    T_CLASS(TIntegerProperty, TOrdinalProperty)
public:
    std::string GetValue() const override;
    void SetValue(const std::string& value) override;

protected:
    // Raises "Value must be between %d and %d" with the type's limits when value lies outside them.
    void CheckRange(int64_t value) const;
};

// The character itself, or "#" and its code for control characters and for bytes that are not text on
// their own (128 and above, the lead and trail bytes of UTF-8).
class TCharProperty : public TOrdinalProperty {
    T_CLASS(TCharProperty, TOrdinalProperty)
public:
    std::string GetValue() const override;
    // "" is code 0, one character is that character, "#n" is code n; anything else is invalid.
    void SetValue(const std::string& value) override;
};

// The identifier of the value; the value list is every identifier from the first to the last.
class TEnumProperty : public TOrdinalProperty {
    T_CLASS(TEnumProperty, TOrdinalProperty)
public:
    TPropertyAttributes GetAttributes() const override;
    // A stored value outside the type's range shows the last identifier.
    std::string GetValue() const override;
    void GetValues(const TGetStrProc& proc) const override;
    void SetValue(const std::string& value) override;
};

// The general floating-point format with 7 significant digits for single precision, 15 for double and 18
// for extended, comp and currency.
class TFloatProperty : public TPropertyEditor {
    T_CLASS(TFloatProperty, TPropertyEditor)
public:
    bool AllEqual() const override;
    std::string GetValue() const override;
    void SetValue(const std::string& value) override;
};

class TStringProperty : public TPropertyEditor {
    T_CLASS(TStringProperty, TPropertyEditor)
public:
    bool AllEqual() const override;
    // A short string's declared maximum length, 255 for every other string.
    int GetEditLimit() const override;
    std::string GetValue() const override { return GetStrValue(); }
    void SetValue(const std::string& value) override { SetStrValue(value); }
};

// "[a,b]" with the members in ascending order; one sub-property per element of the base type.
class TSetProperty : public TOrdinalProperty {
    T_CLASS(TSetProperty, TOrdinalProperty)
public:
    TPropertyAttributes GetAttributes() const override;
    std::string GetValue() const override;
    void GetProperties(const TGetPropEditProc& proc) const override;
};

// One element of a set property: "True" when it is in the first object's set. Made by TSetProperty on
// the set's own objects and property.
class TSetElementProperty : public TPropertyEditor {
    T_CLASS(TSetElementProperty, TPropertyEditor)
public:
    int Element() const { return FElement; }
    void SetElement(int element) { FElement = element; }

    bool AllEqual() const override;
    TPropertyAttributes GetAttributes() const override;
    // The element's identifier.
    std::string GetName() const override;
    std::string GetValue() const override;
    void GetValues(const TGetStrProc& proc) const override;
    // "True" in any letter case puts the element into every object's set; any other text takes it out.
    void SetValue(const std::string& value) override;

private:
    bool InSet(int index) const;

    int FElement = 0; // ordinal of the element in the set's base type
};

// "(" + the declared class name + ")"; sub-properties are the non-event properties of the objects the
// property holds, enumerated as a selection of those objects.
class TClassProperty : public TPropertyEditor {
    T_CLASS(TClassProperty, TPropertyEditor)
public:
    TPropertyAttributes GetAttributes() const override;
    // Nothing unless every selected object holds a persistent object: a sub-row's write must reach them
    // all.
    void GetProperties(const TGetPropEditProc& proc) const override;
    std::string GetValue() const override;

protected:
    // The object held by the property of object index (nil when none).
    TObject* GetObjectValueAt(int index) const;
};

// Events. Everything goes through the designer: it names, lists, creates, renames and shows the
// handlers. Without a designer the value cannot be read, so the enumeration leaves events out.
class TMethodProperty : public TPropertyEditor {
    T_CLASS(TMethodProperty, TPropertyEditor)
public:
    bool AllEqual() const override;
    // Shows the handler, creating it first under its default name when there is none or when it is
    // inherited.
    void Edit() override;
    TPropertyAttributes GetAttributes() const override;
    int GetEditLimit() const override { return 63; }
    std::string GetValue() const override;
    void GetValues(const TGetStrProc& proc) const override;
    // A new name for a present handler renames it, unless another method of that name exists; otherwise
    // the handler named value is created or taken (the empty text removes the handler from every object).
    void SetValue(const std::string& value) override;

    // The default handler name: the object's name (or the root's class name without its "T") followed
    // by the event's name without its "On". Raises EPropertyError for an unnamed object.
    virtual std::string GetFormMethodName() const;
    std::string GetTrimmedEventName() const;

private:
    TFormDesigner& RequireDesigner() const;
};

// ---------------------------------------------------------------------------------------------------
// Property-editor registry.

// Adds a record in front of the others: the look-up meets the newest first. A property name is kept
// only together with a component class; without one the record serves every property of the type.
// Raises EPropertyError for a missing type or an editor class that is not a creatable property editor.
void RegisterPropertyEditor(const TTypeInfo* propType, TClass componentClass, std::string_view propertyName,
                            TPropertyEditorClass editorClass);

// The editor class for propInfo on an object of objClass. A record matches when its type is the
// property's type (or both are classes and the property's class descends from the record's), its
// component class is absent or an ancestor of objClass, and its name is absent or equals the property's
// without regard to letter case. The first match counts; a later one replaces it when it adds a component
// class or a name that the chosen one lacks. Without a match the kind decides; nil when no editor fits
// (the property is then left out). A walk over the records only: nothing is allocated.
TPropertyEditorClass GetEditorClass(const TPropInfo* propInfo, TClass objClass);

// ---------------------------------------------------------------------------------------------------
// Enumeration.

// Calls proc once per property of the selection with a new editor covering all selected objects,
// initialised, ownership passing to proc. Candidates are the first object's properties whose kind is in
// filter, in the order of their names without regard to letter case. A candidate is left out when it
// cannot be read; when it is not of class type and cannot be written; when no editor class fits; when
// the editor says its value is not available; and, with several objects, when the editor lacks
// paMultiSelect. With several objects only properties that every object has under the same name, of the
// same type, survive, and for an object of another class than the first the editor class must be the
// same too. Nothing is delivered for an empty selection or one that holds nil.
void GetComponentProperties(TComponentList* components, TTypeKinds filter, TFormDesigner* designer,
                            const TGetPropEditProc& proc);

// ---------------------------------------------------------------------------------------------------
// Component editors.

// The editor of a component as a whole: its verbs and its double-click action.
class TComponentEditor : public TObject {
    T_CLASS(TComponentEditor, TObject)
public:
    TComponentEditor() = default;
    ~TComponentEditor() override = default;

    // Makes an editor of editorClass for component; ownership passes to the caller. Raises
    // EPropertyError when editorClass is not a creatable component-editor class.
    static std::unique_ptr<TComponentEditor> Create(TClass editorClass, TComponent* component,
                                                    TFormDesigner* designer);

    TComponent* Component() const { return FComponent; }
    TFormDesigner* Designer() const { return FDesigner; }

    // The double-click action: the first verb, when there is one.
    virtual void Edit();
    virtual void ExecuteVerb(int index);
    virtual std::string GetVerb(int index);
    virtual int GetVerbCount() { return 0; }

private:
    TComponent* FComponent = nullptr;   // not owned
    TFormDesigner* FDesigner = nullptr; // not owned
};

// The editor of components without one of their own. Edit offers every property of the component to
// EditProperty while Continue stays true; the default EditProperty remembers the first event and the
// best one (OnCreate, else OnChange, else OnClick), and Edit then edits the best, else the first.
class TDefaultEditor : public TComponentEditor {
    T_CLASS(TDefaultEditor, TComponentEditor)
public:
    void Edit() override;

protected:
    // Called once per property editor. Setting Continue to false offers no further property and edits
    // nothing at the end. Setting FreeEditor to false takes ownership of editor; otherwise it is freed
    // after the call.
    virtual void EditProperty(TPropertyEditor* editor, bool& Continue, bool& FreeEditor);

private:
    std::unique_ptr<TPropertyEditor> FFirst;
    std::unique_ptr<TPropertyEditor> FBest;
    bool FContinue = true;
};

// Adds a pair in front of the others.
void RegisterComponentEditor(TClass componentClass, TClass editorClass);
// A new editor for component (ownership to the caller): of the most derived registered class that
// component is or descends from, the newest registration for equal classes; TDefaultEditor when none.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* component, TFormDesigner* designer);

} // namespace tavrin

#pragma GCC visibility pop
