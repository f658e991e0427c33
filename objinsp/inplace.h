// The in-place value editor: the edit box the property grid lays over the value cell of its current row.
//
// Beyond free text it shows a button inside its right edge: a drop-down arrow when the row's property
// editor offers a value list, an ellipsis when it edits in a dialog. Enter writes the text to the row,
// Escape puts the property's value back; the grid writes modified text when it leaves the row. The
// editor never writes a property except through its row. A value chosen from the drop-down list only
// fills the editor; Enter or leaving the row writes it.
#pragma once

#include "objinsp/drawers.h"
#include "objinsp/rows.h"
#include "platform/forms/grids.h"
#include "popctrls/popctrls.h"

#include <cstdint>
#include <string>

#pragma GCC visibility push(default)

namespace tavrin {

class TPropGrid;
struct TObjInspTestAccess;

class TPropInplaceEditor : public TInplaceEdit {
    T_CLASS(TPropInplaceEditor, TInplaceEdit)
public:
    // The editor of grid (its owner and parent).
    explicit TPropInplaceEditor(TComponent* owner);
    ~TPropInplaceEditor() override;

    static void DeclareMessages(TMessageTable<TPropInplaceEditor>& table);

private:
    friend struct TObjInspTestAccess;

    // Fields, in declared order.
    int FButtonWidth = 0;                  // the button strip: the system's vertical scroll-bar width
    TPopupListbox* FPopupList = nullptr;   // owned as a component of the editor, which is its parent
    uint8_t FButtonKind = 0;               // 0 no button, 1 ellipsis (dialog), 2 drop-down (value list)
    bool FTracking = false;                // the left button went down on the button and is still down
    bool FPressed = false;                 // the button is drawn pressed
    TPropObject* FRow = nullptr;           // not owned: the grid's rows; none once they are cleared
    TValueListDrawerClass FDrawer = nullptr; // not owned: attached to the list for the last value list

public:
    // Reloads row, button kind and value list, then the text, for the grid's current row.
    void UpdateContents() override;
    // The row's value text, when it differs from the editor's; nothing while the editor has no row.
    void RefreshText();
    // The current row changes: the drawer attached to the list gives it back.
    void ReleaseDrawer();
    // Opens the list under the editor, as wide as the editor, at most 8 items high. The items are those
    // of the last UpdateContents; an empty list does not open.
    void DropDown();
    // Stores the kind and repaints at once when it changes.
    void SetButtonKind(uint8_t kind);
    // Ends a press on the button: drawn unpressed, capture released.
    void StopTracking();
    // Pressed while (x, y) lies in the button strip; only the strip is repainted.
    void UpdatePressed(int x, int y);
    // The property editor's GetValues callback: one item of the list.
    void AddValue(const std::string& s);
    // The list's OnCancelMode: a press on the editor itself (its button included) never closes it.
    void PopupCancelMode(TObject* sender, TCMCancelMode& msg, bool& canClose);
    // The list's OnSendValue: the chosen item replaces the whole text, modified, not yet written.
    void PopupSendValue(TObject* sender, int kind, std::string& s, int& offset, bool& autoSend);
    // The grid cleared its rows: the editor holds no row until it is placed again.
    void RowCleared() { FRow = nullptr; }
    // The button strip in the editor's coordinates: its rightmost FButtonWidth pixels.
    TRect ButtonRect();
    TPropGrid* PropGrid() const;

protected:
    void PaintWindow(HDC dc) override;
    // The text rectangle ends before the button, when there is one.
    void BoundsChanged() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;

    void WMPaint(TWMPaint& msg);
    void WMSetCursor(TWMSetCursor& msg);
    void WMCancelMode(TMessage& msg);
    void WMLButtonDblClk(TWMMouse& msg);
};

} // namespace tavrin

#pragma GCC visibility pop
