#include "objinsp/drawers.h"

#include "objinsp/registrations.h"
#include "platform/classes/identifiers.h"
#include "platform/rtl/sysutils.h"
#include "platform/windows/gdi.h"

namespace tavrin {

int SavedItemHeight = 0;

namespace {

// The list TCursorDrawer::PrepareList prepared last and RestoreList has not given back yet. Compared,
// never used: a second PrepareList of the same list must not save the prepared height as the old one.
const TCustomListBox* CursorPreparedList = nullptr;

TCustomListBox* ListOf(TWinControl* control) {
    return Is<TCustomListBox>(control) ? static_cast<TCustomListBox*>(control) : nullptr;
}

// The item's text right of its picture, over whatever the drawer left beneath.
void DrawName(TCanvas* c, const std::string& s, TRect rect, int pictureWidth) {
    RECT r = rect;
    r.Left += pictureWidth + 2;
    DrawTextA(c->Handle(), s.c_str(), int(s.size()), &r, DT_SINGLELINE | DT_VCENTER);
}

int IndexOfEditorClass(std::string_view name) {
    for (int i = 0; i < ValueListDrawers->Count(); ++i)
        if (SameText(ValueListDrawers->Strings(i), name)) return i;
    return -1;
}

} // namespace

// --- TValueListDrawer

void TValueListDrawer::PrepareList(TCustomListBox*) {}

void TValueListDrawer::RestoreList(TCustomListBox*) {}

void TValueListDrawer::DrawListItem(TWinControl*, int, TRect, TOwnerDrawState) {}

// --- TColorDrawer

void TColorDrawer::DrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState) {
    TCustomListBox* list = ListOf(control);
    if (!list) return;
    TCanvas* c = list->Canvas();
    c->FillRect(rect);
    if (index < 0 || index >= list->Items()->Count()) return;
    std::string s = list->Items()->Strings(index);
    int h = list->ItemHeight();
    TColor old = c->Brush()->Color();
    c->Brush()->SetColor(StringToColor(s));
    // Right and bottom edges outside: 16 × 14 with the outline at item height 16.
    c->Rectangle(rect.Left, rect.Top + 1, rect.Left + h, rect.Top + h - 1);
    c->Brush()->SetColor(old);
    DrawName(c, s, rect, h);
}

// --- TCursorDrawer

void TCursorDrawer::PrepareList(TCustomListBox* list) {
    if (CursorPreparedList != list) SavedItemHeight = list->ItemHeight();
    CursorPreparedList = list;
    list->SetItemHeight(32);
}

void TCursorDrawer::RestoreList(TCustomListBox* list) {
    if (CursorPreparedList == list) CursorPreparedList = nullptr;
    list->SetItemHeight(SavedItemHeight);
}

void TCursorDrawer::DrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState) {
    TCustomListBox* list = ListOf(control);
    if (!list) return;
    TCanvas* c = list->Canvas();
    c->FillRect(rect);
    if (index < 0 || index >= list->Items()->Count()) return;
    std::string s = list->Items()->Strings(index);
    int n = int16_t(StringToCursor(s));
    int k = (n == 0 || n == -1) ? -n : -n - 1;
    int h = list->ItemHeight();
    // Values outside the strip's 21 images show no picture.
    if (CursorImages && !CursorImages->Empty() && k >= 0 && 32 * k + h <= CursorImages->Height())
        BitBlt(c->Handle(), rect.Left, rect.Top, h, h, CursorImages->Canvas()->Handle(), 0, 32 * k, SRCCOPY);
    c->Brush()->SetStyle(bsClear);
    DrawName(c, s, rect, h);
}

// --- The registry

void RegisterValueListDrawer(TPropertyEditorClass editorClass, TValueListDrawerClass drawerClass) {
    if (!ValueListDrawers || !editorClass) return;
    std::string name(editorClass->ClassName());
    int i = IndexOfEditorClass(name);
    if (i < 0)
        ValueListDrawers->AddObject(name, drawerClass);
    else
        ValueListDrawers->SetObjects(i, drawerClass);
}

TValueListDrawerClass FindValueListDrawer(const TPropertyEditor* editor) {
    if (!ValueListDrawers || !editor) return nullptr;
    int i = IndexOfEditorClass(editor->ClassName());
    if (i < 0) return nullptr;
    return dynamic_cast<TValueListDrawerClass>(ValueListDrawers->Objects(i));
}

} // namespace tavrin
