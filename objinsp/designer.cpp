/*
 * Gives property editors a designer to call when no form is being designed. Modified passes an
 * editor's change on to the inspector window, which is why the full window header is included.
 * GetMethodName and GetObjectName also return real text; the other methods ignore their arguments
 * and keep no state.
 */
#include "objinsp/designer.h"

#include "objinsp/window.h"

namespace tavrin {

bool TCustomDesigner::IsDesignMsg(TControl*, TMessage&) {
    return false;
}

// FInspector is null until the window sets it after construction, so a change reported before then
// is dropped.
void TCustomDesigner::Modified() {
    if (FInspector) FInspector->DoModified();
}

void TCustomDesigner::Notification(TComponent*, TOperation) {}
void TCustomDesigner::PaintGrid() {}
// Returns without raising, so no new name is refused here.
void TCustomDesigner::ValidateRename(TComponent*, const std::string&, const std::string&) {}
// The empty TMethod matches MethodExists and GetMethods, which report no methods either.
TMethod TCustomDesigner::CreateMethod(const std::string&, const TTypeInfo*) {
    return {};
}
std::string TCustomDesigner::GetMethodName(const TMethod&) {
    return SNotYetDone;
}
// The callback isn't called, so a caller collecting names ends up with an empty list.
void TCustomDesigner::GetMethods(const TTypeInfo*, const TGetStrProc&) {}
std::string TCustomDesigner::GetPrivateDirectory() {
    return {};
}
void TCustomDesigner::GetSelections(TComponentList*) {}
bool TCustomDesigner::MethodExists(const std::string&) {
    return false;
}
void TCustomDesigner::RenameMethod(const std::string&, const std::string&) {}
void TCustomDesigner::SelectComponent(TPersistent*) {}
void TCustomDesigner::SetSelections(TComponentList*) {}
void TCustomDesigner::ShowMethod(const std::string&) {}
std::string TCustomDesigner::UniqueName(const std::string&) {
    return {};
}
void TCustomDesigner::GetComponentNames(const TTypeInfo*, const TGetStrProc&) {}
TComponent* TCustomDesigner::GetComponent(const std::string&) {
    return nullptr;
}
std::string TCustomDesigner::GetComponentName(TComponent*) {
    return {};
}
TPersistent* TCustomDesigner::GetObject(const std::string&) {
    return nullptr;
}

// The type check must precede the static_cast, since a TPersistent need not be a component; one
// that isn't gets an empty name. GetComponentName, by contrast, returns empty text even for a
// named component.
std::string TCustomDesigner::GetObjectName(TPersistent* instance) {
    if (Is<TComponent>(instance)) return static_cast<TComponent*>(instance)->Name();
    return {};
}

void TCustomDesigner::GetObjectNames(const TTypeInfo*, const TGetStrProc&) {}
bool TCustomDesigner::MethodFromAncestor(const TMethod&) {
    return false;
}
TComponent* TCustomDesigner::CreateComponent(TClass, TComponent*, int, int, int, int) {
    return nullptr;
}
bool TCustomDesigner::IsComponentLinkable(TComponent*) {
    return false;
}
void TCustomDesigner::MakeComponentLinkable(TComponent*) {}
// Callers must be ready for a null root, as for the null results of GetComponent, GetObject and
// CreateComponent.
TComponent* TCustomDesigner::GetRoot() {
    return nullptr;
}
void TCustomDesigner::Revert(TPersistent*, const TPropInfo*) {}
bool TCustomDesigner::GetIsDormant() {
    return false;
}
bool TCustomDesigner::HasInterface() {
    return false;
}
bool TCustomDesigner::HasInterfaceMember(const std::string&) {
    return false;
}
void TCustomDesigner::AddInterfaceMember(const std::string&) {}

} // namespace tavrin
