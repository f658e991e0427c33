// The designer interface: what property and component editors call to report a change, to name, list,
// create, rename and show event handlers, and to name components.
//
// A form designer implements it; a program that edits live objects without a form designer around
// supplies its own implementation that answers most questions with an empty or negative answer. The
// operations are listed in the interface's order: the first five are declared by TDesigner, the rest by
// TFormDesigner.
#pragma once

#include "platform/classes/classes.h"

#include <functional>
#include <string>

#pragma GCC visibility push(default)

namespace tavrin {

class TControl;
struct TMessage;

// A callback that receives one text: a name of a method, component or value.
using TGetStrProc = std::function<void(const std::string&)>;

class TDesigner : public TObject {
    T_CLASS(TDesigner, TObject)
public:
    TDesigner() = default;
    ~TDesigner() override = default;

    // The form (the root component) that the designer serves; nil when it serves none. Not owned.
    TComponent* Form() const { return FForm; }
    void SetForm(TComponent* form) { FForm = form; }

    // A message for a control in the design state: true when the designer handled it.
    virtual bool IsDesignMsg(TControl* sender, TMessage& message) = 0;
    // An editor has written a value to the objects it covers.
    virtual void Modified() = 0;
    virtual void Notification(TComponent* component, TOperation operation) = 0;
    // Paints the design grid in place of the form's own painting.
    virtual void PaintGrid() = 0;
    // May refuse a component's new name by raising.
    virtual void ValidateRename(TComponent* component, const std::string& curName,
                                const std::string& newName) = 0;

private:
    TComponent* FForm = nullptr;
};

class TFormDesigner : public TDesigner {
    T_CLASS(TFormDesigner, TDesigner)
public:
    TFormDesigner() = default;
    ~TFormDesigner() override = default;

    // Event handlers. typeData is the type information of the event type (kind tkMethod).
    virtual TMethod CreateMethod(const std::string& name, const TTypeInfo* typeData) = 0;
    virtual std::string GetMethodName(const TMethod& method) = 0;
    virtual void GetMethods(const TTypeInfo* typeData, const TGetStrProc& proc) = 0;
    virtual std::string GetPrivateDirectory() = 0;
    // Selection of the designer: copied into or taken from list.
    virtual void GetSelections(TComponentList* list) = 0;
    virtual bool MethodExists(const std::string& name) = 0;
    virtual void RenameMethod(const std::string& curName, const std::string& newName) = 0;
    virtual void SelectComponent(TPersistent* instance) = 0;
    virtual void SetSelections(TComponentList* list) = 0;
    virtual void ShowMethod(const std::string& name) = 0;
    virtual std::string UniqueName(const std::string& baseName) = 0;
    // Components and objects by name.
    virtual void GetComponentNames(const TTypeInfo* typeData, const TGetStrProc& proc) = 0;
    virtual TComponent* GetComponent(const std::string& name) = 0;
    virtual std::string GetComponentName(TComponent* component) = 0;
    virtual TPersistent* GetObject(const std::string& name) = 0;
    virtual std::string GetObjectName(TPersistent* instance) = 0;
    virtual void GetObjectNames(const TTypeInfo* typeData, const TGetStrProc& proc) = 0;
    // True when method belongs to an inherited form and may not be renamed or removed here.
    virtual bool MethodFromAncestor(const TMethod& method) = 0;
    virtual TComponent* CreateComponent(TClass componentClass, TComponent* parent, int left, int top,
                                        int width, int height) = 0;
    virtual bool IsComponentLinkable(TComponent* component) = 0;
    virtual void MakeComponentLinkable(TComponent* component) = 0;
    virtual TComponent* GetRoot() = 0;
    // Puts the property back to the value the object was loaded with.
    virtual void Revert(TPersistent* instance, const TPropInfo* propInfo) = 0;
    virtual bool GetIsDormant() = 0;
    virtual bool HasInterface() = 0;
    virtual bool HasInterfaceMember(const std::string& name) = 0;
    virtual void AddInterfaceMember(const std::string& memberText) = 0;
};

} // namespace tavrin

#pragma GCC visibility pop
