// The run-time designer: what lets the property editors run in a live program with no form designer
// around. It answers every question with an empty or negative answer and does one real thing: when an
// editor reports a modification, it tells the inspector window that made it.
#pragma once

#include "platform/designer/designer.h"

#pragma GCC visibility push(default)

namespace tavrin {

class TObjectInspector;

// Shown as the value of every event: this designer names no methods.
inline constexpr char SNotYetDone[] = "还没做";

class TCustomDesigner : public TFormDesigner {
    T_CLASS(TCustomDesigner, TFormDesigner)
public:
    TCustomDesigner() = default;

private:
    friend class TObjectInspector;

    // The window that made the designer; set once, right after construction. Not owned.
    TObjectInspector* FInspector = nullptr;

public:
    bool IsDesignMsg(TControl* sender, TMessage& message) override;
    // Refreshes the window's values and raises its OnModified (through DoModified).
    void Modified() override;
    void Notification(TComponent* component, TOperation operation) override;
    void PaintGrid() override;
    void ValidateRename(TComponent* component, const std::string& curName,
                        const std::string& newName) override;
    TMethod CreateMethod(const std::string& name, const TTypeInfo* typeData) override;
    std::string GetMethodName(const TMethod& method) override;
    void GetMethods(const TTypeInfo* typeData, const TGetStrProc& proc) override;
    std::string GetPrivateDirectory() override;
    void GetSelections(TComponentList* list) override;
    bool MethodExists(const std::string& name) override;
    void RenameMethod(const std::string& curName, const std::string& newName) override;
    void SelectComponent(TPersistent* instance) override;
    void SetSelections(TComponentList* list) override;
    void ShowMethod(const std::string& name) override;
    std::string UniqueName(const std::string& baseName) override;
    void GetComponentNames(const TTypeInfo* typeData, const TGetStrProc& proc) override;
    TComponent* GetComponent(const std::string& name) override;
    std::string GetComponentName(TComponent* component) override;
    TPersistent* GetObject(const std::string& name) override;
    std::string GetObjectName(TPersistent* instance) override;
    void GetObjectNames(const TTypeInfo* typeData, const TGetStrProc& proc) override;
    bool MethodFromAncestor(const TMethod& method) override;
    TComponent* CreateComponent(TClass componentClass, TComponent* parent, int left, int top, int width,
                                int height) override;
    bool IsComponentLinkable(TComponent* component) override;
    void MakeComponentLinkable(TComponent* component) override;
    TComponent* GetRoot() override;
    void Revert(TPersistent* instance, const TPropInfo* propInfo) override;
    bool GetIsDormant() override;
    bool HasInterface() override;
    bool HasInterfaceMember(const std::string& name) override;
    void AddInterfaceMember(const std::string& memberText) override;
};

} // namespace tavrin

#pragma GCC visibility pop
