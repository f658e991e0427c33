#include "objinsp/inplace.h"

#include "objinsp/grid.h"
#include "platform/windows/imm.h"

#include <algorithm>

namespace tavrin {

namespace {

// Runs a step when the scope ends, also when an exception passes.
template <class F> struct TFinally {
    F Step;
    ~TFinally() { Step(); }
};
// Deduces F from the initialiser, as the type of a lambda cannot be written out.
template <class F> TFinally(F) -> TFinally<F>;

} // namespace

void TPropInplaceEditor::DeclareMessages(TMessageTable<TPropInplaceEditor>& t) {
    t.On<&TPropInplaceEditor::WMPaint>(WM_PAINT)
        .On<&TPropInplaceEditor::WMSetCursor>(WM_SETCURSOR)
        .On<&TPropInplaceEditor::WMCancelMode>(WM_CANCELMODE)
        .On<&TPropInplaceEditor::WMLButtonDblClk>(WM_LBUTTONDBLCLK);
}

TPropInplaceEditor::TPropInplaceEditor(TComponent* owner) : TInplaceEdit(owner) {
    FPopupList = new TPopupListbox(this);
    FPopupList->SetParent(this);
    FPopupList->SetColor(Color());
    FPopupList->SetOnCancelMode(MethodOf<&TPropInplaceEditor::PopupCancelMode>(this));
    FPopupList->SetOnSendValue(MethodOf<&TPropInplaceEditor::PopupSendValue>(this));
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
    FButtonKind = 0;
}

TPropInplaceEditor::~TPropInplaceEditor() = default;

TPropGrid* TPropInplaceEditor::PropGrid() const {
    return static_cast<TPropGrid*>(FGrid);
}

// The strip exists whatever the kind, so callers that need a visible button test FButtonKind as
// well. With Width 100 and FButtonWidth 17 it covers x 83 to 99, the right edge being exclusive.
TRect TPropInplaceEditor::ButtonRect() {
    return Rect(Width() - FButtonWidth, 0, Width(), Height());
}

// --- Contents

void TPropInplaceEditor::UpdateContents() {
    TPropGrid* grid = PropGrid();
    FRow =
        grid && grid->Row() >= 0 && grid->Row() < grid->FRows->Count() ? grid->RowAt(grid->Row()) : nullptr;
    uint8_t kind = 0;
    if (FRow) {
        const TPropertyAttributes attributes = FRow->FEditor->GetAttributes();
        // A value list wins over a dialog.
        if (attributes.Contains(paValueList)) {
            TStrings* items = FPopupList->Items();
            {
                // One batch: the list does not redraw per value.
                items->BeginUpdate();
                TFinally end{[items] { items->EndUpdate(); }};
                items->Clear();
                FRow->FEditor->GetValues([this](const std::string& value) { AddValue(value); });
            }
            FPopupList->SetOnDrawItem({});
            // New rows under the same line (a new selection) come without a row change: the drawer
            // still attached gives the list back before another takes it.
            ReleaseDrawer();
            FDrawer = FindValueListDrawer(FRow->FEditor.get());
            if (FDrawer) {
                FDrawer->PrepareList(FPopupList);
                FPopupList->SetOnDrawItem(FDrawer->DrawItemEvent());
            }
            kind = 2;
        } else if (attributes.Contains(paDialog)) {
            kind = 1;
        }
    }
    SetButtonKind(kind);
    TInplaceEdit::UpdateContents();
}

void TPropInplaceEditor::RefreshText() {
    if (!FRow) return;
    const std::string text = FRow->GetValueText();
    // Setting an edit control's text resets its caret and selection, so an equal text is left
    // alone.
    if (text != Text()) SetText(text);
}

void TPropInplaceEditor::ReleaseDrawer() {
    // Also on a row change from a row without a list: the last drawer is told again.
    if (FDrawer) FDrawer->RestoreList(FPopupList);
}

void TPropInplaceEditor::AddValue(const std::string& s) {
    FPopupList->Items()->Add(s);
}

void TPropInplaceEditor::DropDown() {
    TStrings* items = FPopupList->Items();
    const int n = std::min(items->Count(), 8);
    // The first item equal to the text in any letter case is preselected; -1 selects none when the
    // text is not in the list.
    int index = -1;
    const std::string text = Text();
    for (int i = 0; i < items->Count() && index < 0; ++i)
        if (SameText(items->Strings(i), text)) index = i;
    FPopupList->SetItemIndex(index);
    const TPoint p = Parent()->ClientToScreen(TPoint{Left(), Top()});
    // The height is the shown items plus 2 pixels: 20 items of height 13 give 8 * 13 + 2 = 106, 3
    // items give 41.
    FPopupList->PopupAt(Parent(), Handle(), p, Height(), Width(), n * FPopupList->ItemHeight() + 2);
}

void TPropInplaceEditor::PopupCancelMode(TObject*, TCMCancelMode& msg, bool& canClose) {
    canClose = msg.Sender != this;
}

void TPropInplaceEditor::PopupSendValue(TObject*, int, std::string& s, int&, bool& autoSend) {
    autoSend = false;
    SetText(s);
    // Set after the text, because replacing the text of a Windows edit control clears its modify
    // flag.
    SetModified(true);
}

void TPropInplaceEditor::SetButtonKind(uint8_t kind) {
    if (kind == FButtonKind) return;
    // Stored before BoundsChanged, which reads it to decide whether the text gives up room for the
    // button.
    FButtonKind = kind;
    // The text rectangle depends on the button as well: a row change that keeps the editor's bounds
    // brings no move to set it.
    BoundsChanged();
    Invalidate();
    Update();
}

void TPropInplaceEditor::BoundsChanged() {
    if (!HandleAllocated()) return;
    RECT r{2, 2, Width() - 2, Height()};
    // With Width 100 and FButtonWidth 17 the text ends at 81 beside a button and at 98 without
    // one. EM_SETRECTNP does not redraw, so SetButtonKind invalidates the editor itself.
    if (FButtonKind != 0) r.Right -= FButtonWidth;
    SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
    // A character composed in the input method (Chinese, say) is pre-edited at the text's corner in
    // the editor's font, not at the window's default place.
    if (HIMC imc = ImmGetContext(Handle())) {
        COMPOSITIONFORM form;
        form.dwStyle = CFS_POINT;
        form.ptCurrentPos = POINT{r.Left, r.Top};
        ImmSetCompositionWindow(imc, &form);
        LOGFONTA font;
        if (GetObjectA(Font()->Handle(), int(sizeof(font)), &font)) ImmSetCompositionFontA(imc, &font);
        ImmReleaseContext(Handle(), imc);
    }
}

// --- Painting

void TPropInplaceEditor::WMPaint(TWMPaint& msg) {
    // Always the paint routine that calls PaintWindow: the edit procedure alone knows no button.
    PaintHandler(msg);
}

void TPropInplaceEditor::PaintWindow(HDC dc) {
    if (FButtonKind == 0) {
        TInplaceEdit::PaintWindow(dc);
        return;
    }
    RECT b = ButtonRect();
    if (FButtonKind == 2) {
        DrawFrameControl(dc, &b, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (FPressed ? UINT(DFCS_PUSHED | DFCS_FLAT) : 0u));
    } else {
        DrawEdge(dc, &b, EDGE_RAISED, BF_RECT | BF_MIDDLE | (FPressed ? UINT(BF_FLAT) : 0u));
        const int d = std::max(Height() / 8, 1);
        const int p = FPressed ? 1 : 0;
        const int c = FButtonWidth / 2 - 1 + p;
        PatBlt(dc, b.Left + c - 2 * d, b.Top + c, d, d, BLACKNESS);
        PatBlt(dc, b.Left + c, b.Top + c, d, d, BLACKNESS);
        PatBlt(dc, b.Left + c + 2 * d, b.Top + c, d, d, BLACKNESS);
    }
    // The text never paints over the button.
    ExcludeClipRect(dc, b.Left, b.Top, b.Right, b.Bottom);
    TInplaceEdit::PaintWindow(dc);
}

// --- Mouse on the button

void TPropInplaceEditor::UpdatePressed(int x, int y) {
    RECT strip = ButtonRect();
    const bool pressed = PtInRect(&strip, POINT{x, y});
    if (pressed == FPressed) return;
    FPressed = pressed;
    if (HandleAllocated()) InvalidateRect(Handle(), &strip, FALSE);
}

void TPropInplaceEditor::StopTracking() {
    if (!FTracking) return;
    // A y of -1 is above the strip whatever its size, so this always ends unpressed.
    UpdatePressed(-1, -1);
    FTracking = false;
    SetMouseCapture(false);
}

void TPropInplaceEditor::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    RECT strip = ButtonRect();
    if (button == mbLeft && FButtonKind != 0 && PtInRect(&strip, POINT{x, y})) {
        FTracking = true;
        UpdatePressed(x, y);
    }
    TInplaceEdit::MouseDown(button, shift, x, y);
}

void TPropInplaceEditor::MouseMove(TShiftState shift, int x, int y) {
    // Dragging off the strip raises the button and dragging back presses it again, as long as the
    // press began there.
    if (FTracking) UpdatePressed(x, y);
    TInplaceEdit::MouseMove(shift, x, y);
}

void TPropInplaceEditor::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Read before StopTracking, which clears FPressed. Tracking ends before the action, so the
    // button is raised and the capture released before a dialog or the list opens.
    const bool wasPressed = FPressed;
    StopTracking();
    if (button == mbLeft && wasPressed) {
        if (FButtonKind == 1)
            PropGrid()->EditCurrentRow();
        else if (FButtonKind == 2 && FPopupList->Shown())
            FPopupList->CloseUp(true);
        else if (FButtonKind == 2)
            DropDown();
    }
    TInplaceEdit::MouseUp(button, shift, x, y);
}

// Windows sends this when a mode such as a dialog interrupts the mouse; the press ends without its
// action.
void TPropInplaceEditor::WMCancelMode(TMessage& msg) {
    StopTracking();
    DefaultHandler(msg);
}

void TPropInplaceEditor::WMSetCursor(TWMSetCursor& msg) {
    POINT p;
    GetCursorPos(&p);
    ::tavrin::ScreenToClient(Handle(), &p);
    RECT strip = ButtonRect();
    if (FButtonKind != 0 && PtInRect(&strip, p)) {
        ::tavrin::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        msg.Result = 1;
        return;
    }
    TInplaceEdit::WMSetCursor(msg);
}

void TPropInplaceEditor::WMLButtonDblClk(TWMMouse& msg) {
    TInplaceEdit::WMLButtonDblClk(msg);
    // The strip is tested whatever the kind: a double click there never edits.
    RECT strip = ButtonRect();
    if (!PtInRect(&strip, POINT{msg.XPos, msg.YPos})) PropGrid()->EditCurrentRow();
}

// --- Keys

void TPropInplaceEditor::KeyDown(WORD& key, TShiftState shift) {
    switch (key) {
    case VK_RETURN:
        // A refused text stays, still modified, for the next Enter or row change.
        if (FRow) FRow->SetValueText(std::string(Text()));
        break;
    case VK_ESCAPE:
        if (FRow) SetText(FRow->GetValueText());
        SelectAll();
        break;
    default:
        TInplaceEdit::KeyDown(key, shift);
        break;
    }
    // An exception from SetValueText skips this line, which is how a refused text keeps its
    // modified flag.
    SetModified(false);
}

} // namespace tavrin
