// Value-list drawers: strategies that adapt the pop-up value list to values that read better as pictures
// (a colour's swatch, a cursor's image) and draw its items; and their registry, which maps a
// property-editor class to its drawer.
//
// A drawer has no per-object data: its three operations belong to the class. No drawer object is ever
// made. A drawer class is reached through its class reference, TValueListDrawerClass: one static record
// per class (DrawerClassOf<T>()) holding the class's metadata and its three class operations, as the
// class declares or inherits them. The registry stores these references; DrawItemEvent() gives the
// class's DrawListItem as a TDrawItemEvent, so the editor installs it with SetOnDrawItem and compares it
// like any event (the same class gives the same event).
#pragma once

#include "platform/designer/dsgnintf.h"
#include "platform/forms/stdctrls.h"

#pragma GCC visibility push(default)

namespace tavrin {

// The root drawer: its three operations do nothing.
class TValueListDrawer : public TObject {
    T_CLASS(TValueListDrawer, TObject)
public:
    TValueListDrawer() = delete;

    // Adapts the list to this drawer's values: after the items are in, before the list shows.
    static void PrepareList(TCustomListBox* list);
    // Undoes PrepareList: when the grid leaves the row.
    static void RestoreList(TCustomListBox* list);
    // Draws item `index` of the list box `control` into `rect` on its canvas, which the list has
    // prepared for the item's state; the list draws the focus rectangle itself.
    static void DrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
};

// A swatch of the item's colour (StringToColor), outlined in the list's pen, then the name.
class TColorDrawer : public TValueListDrawer {
    T_CLASS(TColorDrawer, TValueListDrawer)
public:
    static void DrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
};

// The cursor's image from CursorImages at full size (items 32 pixels high), then the name.
class TCursorDrawer : public TValueListDrawer {
    T_CLASS(TCursorDrawer, TValueListDrawer)
public:
    static void PrepareList(TCustomListBox* list);
    static void RestoreList(TCustomListBox* list);
    static void DrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
};

// The class reference of a drawer class: what the registry stores and the editor calls. It is the
// class's record, not a drawer: it is made once per class, statically, and never freed.
class TValueListDrawerClassRef : public TObject {
    T_CLASS(TValueListDrawerClassRef, TObject)
public:
    using TPrepare = void (*)(TCustomListBox*);
    using TDraw = void (*)(TWinControl*, int, TRect, TOwnerDrawState);
    TValueListDrawerClassRef() = delete;
    TValueListDrawerClassRef(TClass drawerClass, TPrepare prepare, TPrepare restore, TDraw draw)
        : FDrawerClass(drawerClass), FPrepareList(prepare), FRestoreList(restore), FDrawListItem(draw) {}

    // The drawer class's metadata (its name, its ancestors).
    TClass DrawerClass() const { return FDrawerClass; }
    void PrepareList(TCustomListBox* list) const { FPrepareList(list); }
    void RestoreList(TCustomListBox* list) const { FRestoreList(list); }
    void DrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        FDrawListItem(control, index, rect, state);
    }
    // The class's DrawListItem as a list's OnDrawItem.
    TDrawItemEvent DrawItemEvent() {
        return TDrawItemEvent::Of<&TValueListDrawerClassRef::DrawListItem>(this);
    }

private:
    TClass FDrawerClass;
    TPrepare FPrepareList;
    TPrepare FRestoreList;
    TDraw FDrawListItem;
};
using TValueListDrawerClass = TValueListDrawerClassRef*;

// The class reference of drawer class D (TValueListDrawer or a descendant).
template <class D> TValueListDrawerClass DrawerClassOf() {
    static_assert(std::is_base_of_v<TValueListDrawer, D>, "a drawer class descends from TValueListDrawer");
    static TValueListDrawerClassRef ref(D::StaticClass(), &D::PrepareList, &D::RestoreList, &D::DrawListItem);
    return &ref;
}

// Registers DrawerClass for the property-editor class EditorClass: the entry of that class name
// (compared without regard to case) gets it, or a new entry is appended. The last registration wins;
// entries are never removed.
void RegisterValueListDrawer(TPropertyEditorClass editorClass, TValueListDrawerClass drawerClass);
// The drawer registered for exactly the editor's own class (a derived class gets none unless it was
// registered itself), or null.
TValueListDrawerClass FindValueListDrawer(const TPropertyEditor* editor);

// The list's item height before the last TCursorDrawer::PrepareList; one value for the whole program.
extern int SavedItemHeight;

} // namespace tavrin

#pragma GCC visibility pop
