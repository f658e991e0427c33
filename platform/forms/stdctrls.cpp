/*
 * Gives labels, buttons, edit boxes, list boxes and combo boxes their behaviour: the label paints
 * itself, the others wrap a window of a system class. Setters keep their values in fields and then
 * repaint, message the live window or recreate it; CreateParams and CreateWnd build a new window
 * from those fields. The window's notices come back through CNCommand to Click, Change or
 * DropDown. List and combo boxes refill their window from FItems when it changes, and DestroyWnd
 * saves the selection that the next CreateWnd restores.
 */
#include "platform/forms/stdctrls.h"

#include "platform/rtl/scopeguard.h"
#include "platform/windows/gdi.h"

#include <algorithm>

namespace tavrin {

namespace {

// Asks HandleAllocated before touching Handle, so a setter can message a live window and otherwise
// just leave its value in the field for CreateParams or CreateWnd to apply.
HWND WindowIf(TWinControl* c) {
    return c->HandleAllocated() ? c->Handle() : nullptr;
}

} // namespace

// The first single ampersand decides: "Save &As" answers to A in either case, and a later marker
// is not looked at. In "R&&D &Go" the pair is skipped and G is the key.
bool IsAccel(WORD key, const std::string& caption) {
    auto fold = [](int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
    // Written as i + 1 < size because size() - 1 would wrap around on an empty caption. It also
    // leaves out a trailing ampersand, which has no letter after it.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        // "&&" shows one ampersand and marks nothing.
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        // The cast keeps a caption byte above 127 positive; a negative char would never equal the
        // unsigned key code.
        return fold(static_cast<unsigned char>(caption[i + 1])) == fold(key);
    }
    return false;
}

// Translates the bits of DRAWITEMSTRUCT's itemState into the set passed to drawing handlers.
// Several can hold at once: a selected item with the focus yields both odSelected and odFocused.
TOwnerDrawState OwnerDrawState(UINT itemState) {
    TOwnerDrawState s;
    if (itemState & ODS_SELECTED) s.Include(odSelected);
    if (itemState & ODS_GRAYED) s.Include(odGrayed);
    if (itemState & ODS_DISABLED) s.Include(odDisabled);
    if (itemState & ODS_CHECKED) s.Include(odChecked);
    if (itemState & ODS_FOCUS) s.Include(odFocused);
    if (itemState & ODS_DEFAULT) s.Include(odDefault);
    if (itemState & ODS_COMBOBOXEDIT) s.Include(odComboBoxEdit);
    return s;
}

// ---------------------------------------------------------------------------------------------------
// TCustomLabel

void TCustomLabel::DeclareMessages(TMessageTable<TCustomLabel>& t) {
    // Ties message numbers to handlers. A caption or font change leads to a new measurement, and
    // CM_DIALOGCHAR lets a label, which has no window of its own, react to its accelerator key.
    t.On<&TCustomLabel::CMTextChanged>(CM_TEXTCHANGED)
        .On<&TCustomLabel::CMFontChanged>(CM_FONTCHANGED)
        .On<&TCustomLabel::CMDialogChar>(CM_DIALOGCHAR);
}

void TLabel::DeclareProperties(TPublish<TLabel>& p) {
    PublishCommon(p,
                  TCommonProps{cpAlign, cpCaption, cpColor, cpCursor, cpEnabled, cpFont, cpHeight, cpHint,
                               cpLeft, cpParentColor, cpParentFont, cpParentShowHint, cpShowHint, cpTop,
                               cpVisible, cpWidth},
                  kCommonGraphicEvents)
        .Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment)
        .Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize)
        .Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl)
        .Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout)
        .Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar)
        .Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
        .Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap);
}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    // Adds to the style set inherited from TGraphicControl, where the windowed controls below
    // assign a whole new set. With csOpaque included, a new label starts out filling its
    // background.
    FControlStyle.Include(csOpaque).Include(csReplicatable);
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment value) {
    if (value == FAlignment) return;
    FAlignment = value;
    // A repaint is enough, since alignment does not change the measured size. AdjustBounds
    // consults FAlignment later, when the text next changes size.
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool value) {
    if (value == FAutoSize) return;
    FAutoSize = value;
    AdjustBounds();
}

void TCustomLabel::SetFocusControl(TWinControl* value) {
    if (value == FFocusControl) return;
    // The label holds a plain pointer to a control it does not own. Being registered for the free
    // notice lets Notification clear it before it dangles, so the registration has to move along
    // with the pointer.
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value) value->FreeNotification(this);
}

void TCustomLabel::SetLayout(TTextLayout value) {
    if (value == FLayout) return;
    FLayout = value;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
    if (value == FShowAccelChar) return;
    FShowAccelChar = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
    // Transparency has no field here; it is kept as the absence of csOpaque in FControlStyle.
    if (value == Transparent()) return;
    if (value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    // The parent repaints what now shows through (or is now covered).
    InvalidateControl(FVisible, false);
}

void TCustomLabel::SetWordWrap(bool value) {
    if (value == FWordWrap) return;
    FWordWrap = value;
    // Wrapping changes the measured size, so the bounds come first. The repaint is still needed
    // when AutoSize is off or the size happens to stay the same.
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    // Runs when any component this label is registered with goes away, hence the comparison before
    // the pointer is cleared.
    if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::DoDrawText(TRect& r, UINT flags) {
    DoDrawText(Canvas(), r, flags);
}

// Both measures and draws, depending on DT_CALCRECT: with it, r comes back as the size of the text
// and nothing is painted. Paint and AdjustBounds share it so that the measured and the drawn text
// agree on font, prefix handling and the space for an empty caption.
void TCustomLabel::DoDrawText(TCanvas* c, TRect& r, UINT flags) {
    std::string text = Caption();
    // An empty caption is measured as one space, so an auto-sized label keeps the font's height.
    if ((flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text += " ";
    // Without this flag DrawText would swallow ampersands and underline the letter after them,
    // though the label is set to show them as plain characters.
    if (!FShowAccelChar) flags |= DT_NOPREFIX;
    // Assigned on each call, because the disabled branch below changes the canvas font's colour
    // and the measuring canvas starts with a font of its own.
    c->Font()->Assign(Font());
    if (!FEnabled && !(flags & DT_CALCRECT)) {
        // Disabled text: embossed in the button highlight and shadow colours.
        TRect shifted = r.Offset(1, 1);
        // The highlight copy goes down first, one pixel right and below, in its own rectangle; the
        // shadow copy then covers it at the true position. In the other order the highlight would
        // overwrite the text.
        c->Font()->SetColor(clBtnHighlight);
        DrawTextA(c->Handle(), text.c_str(), int(text.size()), &shifted, flags);
        c->Font()->SetColor(clBtnShadow);
    }
    DrawTextA(c->Handle(), text.c_str(), int(text.size()), &r, flags);
}

void TCustomLabel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!Transparent()) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(FColor);
        c->FillRect(r);
    }
    // A clear brush stops the text output from filling behind the letters, which a transparent
    // label must not do.
    c->Brush()->SetStyle(bsClear);
    // Indexed by the value of FAlignment, so the order of the entries has to follow the order of
    // TAlignment.
    static constexpr UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    UINT flags = DT_EXPANDTABS | (FWordWrap ? UINT(DT_WORDBREAK) : 0u) | alignments[FAlignment];
    if (FLayout != tlTop) {
        // Measures on a copy, as DT_CALCRECT overwrites the rectangle. With a client height of 40
        // and text 16 high, 24 pixels are free: the top moves down by 24 for tlBottom and by 12
        // for centred text.
        TRect calc = r;
        DoDrawText(calc, flags | DT_CALCRECT);
        int free = r.Height() - calc.Height();
        r.Top += FLayout == tlBottom ? free : free / 2;
    }
    DoDrawText(r, flags);
}

// Fits the label to its text when AutoSize is on. While the component is loading it does nothing,
// so half-read properties do not move or resize it.
void TCustomLabel::AdjustBounds() {
    if (!FAutoSize || FComponentState.Contains(csLoading)) return;
    TRect r = ClientRect();
    UINT flags = DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? UINT(DT_WORDBREAK) : 0u);
    // Without word wrap the width must not limit the text, so a very wide rectangle is offered.
    // With wrap the current width stands and the height follows from the lines it gives.
    if (!FWordWrap) r.Right = r.Left + 0x7FFF;
    // Measured on a screen context: a label sizes itself before it has a parent to draw on.
    HDC dc = GetDC(nullptr);
    TCanvas measure;
    measure.SetHandle(dc);
    DoDrawText(&measure, r, flags);
    // The canvas outlives the device context until the end of the function, so it has to let go of
    // the handle before the context is released.
    measure.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    // For a label at 100, 65 wide, whose text now measures 45: right-aligned it moves to 120 and
    // still ends at 165; centred it moves to 110.
    int left = FLeft;
    // A right-aligned label keeps its right edge, a centred one its centre.
    if (FAlignment == taRightJustify)
        left += FWidth - r.Width();
    else if (FAlignment == taCenter)
        left += (FWidth - r.Width()) / 2;
    SetBounds(left, FTop, r.Width(), r.Height());
}

void TCustomLabel::CMTextChanged(TMessage&) {
    // Needed besides AdjustBounds, which returns at once when AutoSize is off and leaves the size
    // alone when the new text measures the same.
    Invalidate();
    AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& msg) {
    TGraphicControl::CMFontChanged(msg);
    AdjustBounds();
}

void TCustomLabel::CMDialogChar(TWMKey& msg) {
    // A label passes its accelerator on to FFocusControl. The match counts only while the label is
    // enabled and shows accelerators, and the key stays unhandled if the target cannot take the
    // focus.
    if (FFocusControl && FEnabled && FShowAccelChar && IsAccel(msg.CharCode, Caption()) &&
        FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        msg.Result = 1;
    }
}

// ---------------------------------------------------------------------------------------------------
// TButton

void TButton::DeclareMessages(TMessageTable<TButton>& t) {
    t.On<&TButton::CNCommand>(CN_COMMAND)
        .On<&TButton::CMDialogKey>(CM_DIALOGKEY)
        .On<&TButton::CMDialogChar>(CM_DIALOGCHAR)
        .On<&TButton::CMFocusChanged>(CM_FOCUSCHANGED);
}

void TButton::DeclareProperties(TPublish<TButton>& p) {
    // Starts from the common windowed set and takes out what a push button does not publish:
    // alignment, colours and the double-click event.
    PublishCommon(p, kCommonWindowedProps - TCommonProps{cpAlign, cpColor, cpParentColor},
                  kCommonWindowedEvents - TCommonEvents{ceOnDblClick})
        .Property("Cancel", &TButton::Cancel, &TButton::SetCancel)
        .Property("Default", &TButton::Default, &TButton::SetDefault)
        .Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult);
}

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    // Replaces the inherited style set. csClickEvents is left out because clicks arrive as
    // BN_CLICKED through CNCommand.
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
    FTabStop = true;
    SetBounds(0, 0, 75, 25);
}

DWORD TButton::ButtonStyle() const {
    // Read both when the window is created and when SetDefault restyles a live one, so the two
    // ways cannot disagree.
    return FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "BUTTON");
    params.Style |= ButtonStyle();
}

void TButton::SetDefault(bool value) {
    if (value == FDefault) return;
    FDefault = value;
    // Another button holding the focus keeps Enter; otherwise the default button takes it.
    TCustomForm* form = GetParentForm(this);
    TWinControl* focused = form ? form->ActiveControl() : nullptr;
    // FActive means that Enter presses this button now, while FDefault only means that it does so
    // when no other button has the focus. With the focus in an edit box the default button is
    // active; with the focus on another button it is not.
    FActive = focused == this || (value && !Is<TButton>(focused));
    if (HWND h = WindowIf(this)) {
        // The button class takes a new style by message, so turning Default on or off keeps the
        // window and its focus.
        SendMessageA(h, BM_SETSTYLE, ButtonStyle(), TRUE);
        InvalidateRect(h, nullptr, TRUE);
    }
}

void TButton::CMFocusChanged(TCMFocusChanged& msg) {
    // Applies the same rule as SetDefault, with the newly focused control as the sender. Each
    // button works this out for itself when the focus moves.
    FActive = msg.Sender == this || (FDefault && !Is<TButton>(msg.Sender));
}

// Mouse clicks, dialog keys and accelerators meet here. The form's result is set before the
// handlers run, so a handler can still replace it, for example to keep the form open.
void TButton::Click() {
    // The form's modal run ends once the click's handlers have run.
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    TWinControl::Click();
}

void TButton::CNCommand(TWMCommand& msg) {
    if (msg.NotifyCode == BN_CLICKED) Click();
}

void TButton::CMDialogKey(TWMKey& msg) {
    // Enter is tested against FActive rather than FDefault, so a focused button wins over the
    // default one. Escape depends on FCancel alone, wherever the focus is.
    bool mine = (msg.CharCode == VK_RETURN && FActive) || (msg.CharCode == VK_ESCAPE && FCancel);
    // Enter or Escape held with a modifier key is not taken here and goes on to the inherited
    // handler, as does a key for a button that cannot be focused.
    if (mine && KeyDataToShiftState(msg.KeyData).Empty() && CanFocus()) {
        Click();
        msg.Result = 1;
        return;
    }
    TWinControl::CMDialogKey(msg);
}

void TButton::CMDialogChar(TWMKey& msg) {
    if (IsAccel(msg.CharCode, Caption()) && CanFocus()) {
        Click();
        // A nonzero result marks the key as handled. It is set after Click, once the handlers have
        // returned.
        msg.Result = 1;
        return;
    }
    TWinControl::CMDialogChar(msg);
}

// ---------------------------------------------------------------------------------------------------
// TCustomEdit

void TCustomEdit::DeclareMessages(TMessageTable<TCustomEdit>& t) {
    t.On<&TCustomEdit::CNCommand>(CN_COMMAND).On<&TCustomEdit::CMEnter>(CM_ENTER);
}

void TEdit::DeclareProperties(TPublish<TEdit>& p) {
    PublishCommon(p, kCommonWindowedProps - TCommonProps{cpAlign, cpCaption}, kCommonWindowedEvents)
        .Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
        .Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle)
        .Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase)
        .Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection)
        .Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
        .Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
        .Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
        .Property("Text", &TControl::Text, &TControl::SetText)
        .Property("OnChange", &TCustomEdit::OnChange, &TCustomEdit::SetOnChange);
}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    // Unlike the button, an edit box asks for csClickEvents, since the edit window sends no click
    // notice that CNCommand could turn into one.
    FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
    FTabStop = true;
    // Turned off before the colour is set, because an edit box has the window colour and not that
    // of its parent. The brush is set as well so that it matches FColor.
    FParentColor = false;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

// Turns the fields into creation styles. Border, letter case and selection hiding are applied only
// here, which is why their setters call RecreateWnd; read-only, length and password character can
// also be changed by message.
void TCustomEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "EDIT");
    params.Style |= ES_AUTOHSCROLL;
    if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
    if (FCharCase == ecUpperCase) params.Style |= ES_UPPERCASE;
    if (FCharCase == ecLowerCase) params.Style |= ES_LOWERCASE;
    if (!FHideSelection) params.Style |= ES_NOHIDESEL;
    if (FReadOnly) params.Style |= ES_READONLY;
    if (FPasswordChar) params.Style |= ES_PASSWORD;
}

void TCustomEdit::CreateWnd() {
    // FCreating makes CNCommand ignore EN_CHANGE while the window is built, so text given to a new
    // window does not look like an edit. It is cleared on the failing path too, or OnChange would
    // stay silent for good.
    FCreating = true;
    try {
        TWinControl::CreateWnd();
    } catch (...) {
        FCreating = false;
        throw;
    }
    FCreating = false;
    // Sent even for 0, which the edit control takes as its own largest length rather than as no
    // text at all.
    SendMessageA(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
    if (FPasswordChar)
        SendMessageA(FHandle, EM_SETPASSWORDCHAR, static_cast<unsigned char>(FPasswordChar), 0);
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
    // An edit box has a single-line frame or none.
    if (value != bsNone) value = bsSingle;
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
    if (value == FCharCase) return;
    FCharCase = value;
    // Text already there takes the case too, as typing would give it.
    std::string text = Text();
    for (char& ch : text) {
        if (value == ecUpperCase && ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        if (value == ecLowerCase && ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    }
    // The converted text is held in a local across the recreation and set last. With ecUpperCase
    // "Ab1" becomes "AB1"; ecNormalCase-like values that match neither test leave the text as it
    // is. Only ASCII letters are converted.
    RecreateWnd();
    SetText(text);
}

void TCustomEdit::SetHideSelection(bool value) {
    if (value == FHideSelection) return;
    FHideSelection = value;
    RecreateWnd();
}

void TCustomEdit::SetMaxLength(int value) {
    // Negative lengths count as 0, no limit of the program's own. A lower limit governs further
    // typing; text already in the box is not cut here.
    if (value < 0) value = 0;
    if (value == FMaxLength) return;
    FMaxLength = value;
    if (HWND h = WindowIf(this)) SendMessageA(h, EM_LIMITTEXT, WPARAM(value), 0);
}

bool TCustomEdit::Modified() const {
    // The modified flag lives in the window alone, so without one the answer is false, and
    // SetModified has nothing to set.
    if (!FHandle) return false;
    return SendMessageA(FHandle, EM_GETMODIFY, 0, 0) != 0;
}

void TCustomEdit::SetModified(bool value) {
    if (HWND h = WindowIf(this)) SendMessageA(h, EM_SETMODIFY, value, 0);
}

void TCustomEdit::SetPasswordChar(char value) {
    if (value == FPasswordChar) return;
    FPasswordChar = value;
    if (HWND h = WindowIf(this)) {
        SendMessageA(h, EM_SETPASSWORDCHAR, static_cast<unsigned char>(value), 0);
        // Text already shown was drawn with the old character, so it has to be painted again.
        InvalidateRect(h, nullptr, TRUE);
    }
}

void TCustomEdit::SetReadOnly(bool value) {
    if (value == FReadOnly) return;
    FReadOnly = value;
    if (HWND h = WindowIf(this)) SendMessageA(h, EM_SETREADONLY, value, 0);
}

int TCustomEdit::SelStart() {
    DWORD start = 0;
    SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return int(start);
}

void TCustomEdit::SetSelStart(int value) {
    // Equal ends make an empty selection, so setting the start also drops the selected length. To
    // select a range, set SelStart first and SelLength after it.
    SendMessageA(Handle(), EM_SETSEL, WPARAM(value), LPARAM(value));
}

int TCustomEdit::SelLength() {
    DWORD start = 0, end = 0;
    SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // EM_GETSEL gives the end as the position after the last selected character: characters 3 to 6
    // come back as 3 and 7, a length of 4.
    return int(end - start);
}

void TCustomEdit::SetSelLength(int value) {
    int start = SelStart();
    // Keeps the start and moves only the end: with the start at 3, a length of 4 sends 3 and 7.
    SendMessageA(Handle(), EM_SETSEL, WPARAM(start), LPARAM(start + value));
}

std::string TCustomEdit::SelText() {
    int start = SelStart();
    return std::string(Text()).substr(size_t(start), size_t(SelLength()));
}

void TCustomEdit::SelectAll() {
    // 0 and -1 are the edit control's form for the whole text, so its length need not be fetched.
    SendMessageA(Handle(), EM_SETSEL, 0, -1);
}

void TCustomEdit::Change() {
    FOnChange(this);
}

void TCustomEdit::CNCommand(TWMCommand& msg) {
    // EN_CHANGE reports changes to the text, and Change passes them to OnChange unless the window
    // is still being created.
    if (msg.NotifyCode == EN_CHANGE && !FCreating) Change();
}

void TCustomEdit::CMEnter(TMessage& msg) {
    // A click places the caret where it lands instead.
    if (FAutoSelect && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
    TWinControl::CMEnter(msg);
}

// ---------------------------------------------------------------------------------------------------
// What list boxes and combo boxes share: their windows keep items and a selection alike, each by
// messages of its own, and draw owner-drawn items the same way.

namespace {

// The two window classes number their messages differently but give them the same parameters, so
// one set of helpers serves both. The initialisers below must keep the order of these fields.
struct TItemMessages {
    UINT ResetContent, AddString, GetCurSel, SetCurSel;
};
constexpr TItemMessages kListBoxItems{LB_RESETCONTENT, LB_ADDSTRING, LB_GETCURSEL, LB_SETCURSEL};
constexpr TItemMessages kComboBoxItems{CB_RESETCONTENT, CB_ADDSTRING, CB_GETCURSEL, CB_SETCURSEL};

// Shows the items in the window h, keeping the selection while it still names an item; without a
// window, only a kept selection past the end is dropped. `filling` is set meanwhile, so that the
// window's notices of its own refill are not taken for the user's.
void ShowItems(HWND h, const TItemMessages& m, TStrings* items, int& keptIndex, bool& filling) {
    if (!h) {
        if (keptIndex >= items->Count()) keptIndex = -1;
        return;
    }
    filling = true;
    // The flag is cleared on every way out, including an exception from the strings; otherwise the
    // control would go on ignoring the user's selections.
    TScopeGuard done{[&filling] { filling = false; }};
    // Read before the reset, which clears the selection. Only the position is kept, not the text:
    // if an item is inserted above, the same index then names another string.
    int index = int(SendMessageA(h, m.GetCurSel, 0, 0));
    SendMessageA(h, m.ResetContent, 0, 0);
    for (int i = 0; i < items->Count(); ++i) {
        // The local copy keeps the characters alive while the message is handled; the window has
        // to make its own copy, which it does for string items.
        std::string s = items->Strings(i);
        SendMessageA(h, m.AddString, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    // With item 4 selected and only three items left, the selection becomes -1, none.
    if (index >= items->Count()) index = -1;
    SendMessageA(h, m.SetCurSel, WPARAM(index), 0);
}

// A live window holds the true selection, as the user may have changed it; keptIndex may be out of
// date then and counts only without a window.
int SelectedIndex(HWND h, const TItemMessages& m, int keptIndex) {
    return h ? int(SendMessageA(h, m.GetCurSel, 0, 0)) : keptIndex;
}

// Selects item `value` (-1, or any index that names no item: none); the window raises no notification
// for a selection made by code.
void SelectIndex(HWND h, const TItemMessages& m, TStrings* items, int& keptIndex, int value) {
    // For three items, 0 to 2 pass unchanged, while 3 or -5 becomes -1. The comparison that
    // follows spares the window a message when nothing changes.
    if (value < -1 || value >= items->Count()) value = -1;
    if (value == SelectedIndex(h, m, keptIndex)) return;
    keptIndex = value;
    if (h) SendMessageA(h, m.SetCurSel, WPARAM(value), 0);
}

// Prepares canvas for one owner-drawn item (the control's font and brush, or the highlight colours
// for a selected item), lets draw paint it and adds the focus rectangle; the canvas lets the item's
// device context go however draw ends.
template <class F>
void DrawOwnerItem(TControlCanvas* canvas, TFont* font, TBrush* brush, TWMDrawItem& msg, F draw) {
    DRAWITEMSTRUCT* d = msg.DrawItemStruct;
    TOwnerDrawState state = OwnerDrawState(d->itemState);
    // The guard is made right after the lock, so a drawing handler that throws still leaves the
    // canvas unlocked and without the handle, which belongs to the window's paint and is not
    // released here.
    canvas->Lock();
    TScopeGuard done{[canvas] {
        canvas->SetHandle(nullptr);
        canvas->Unlock();
    }};
    canvas->SetHandle(d->hDC);
    // Font and brush are set afresh for each item, so the highlight colours of a selected item, or
    // changes by a handler, do not carry over to the next one.
    canvas->Font()->Assign(font);
    canvas->Brush()->Assign(brush);
    if (state.Contains(odSelected)) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    }
    draw(int(d->itemID), TRect(d->rcItem), state);
    // Drawn after the item, whose background fill would otherwise cover the focus rectangle.
    if (state.Contains(odFocused)) DrawFocusRect(d->hDC, &d->rcItem);
    msg.Result = 1;
}

// The item's text on its background; an index that names no item (an empty box) gets the background.
void DrawItemText(TCanvas* canvas, TStrings* items, int index, TRect rect) {
    canvas->FillRect(rect);
    if (index >= 0 && index < items->Count()) canvas->TextOut(rect.Left + 2, rect.Top, items->Strings(index));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TCustomListBox

void TCustomListBox::DeclareMessages(TMessageTable<TCustomListBox>& t) {
    // CN_COMMAND brings the window's selection notices. The other two matter for the owner-drawn
    // styles, which ask the control for the picture and the height of an item.
    t.On<&TCustomListBox::CNCommand>(CN_COMMAND)
        .On<&TCustomListBox::CNDrawItem>(CN_DRAWITEM)
        .On<&TCustomListBox::CNMeasureItem>(CN_MEASUREITEM);
}

void TListBox::DeclareProperties(TPublish<TListBox>& p) {
    PublishCommon(p, kCommonWindowedProps - TCommonProps{cpCaption}, kCommonWindowedEvents)
        .Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle)
        .Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight)
        .Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
        .Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems)
        .Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted)
        .Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle)
        .Property("OnDrawItem", &TCustomListBox::OnDrawItem, &TCustomListBox::SetOnDrawItem)
        .Property("OnMeasureItem", &TCustomListBox::OnMeasureItem, &TCustomListBox::SetOnMeasureItem);
}

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>()),
      FItems(std::make_unique<TControlItems>()) {
    // Clicks come from the window's selection changes, not from every press and release.
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    FCanvas->SetControl(this);
    // From here on each change to the strings runs ItemsChanged, which refills the window or,
    // without one, corrects the kept index.
    FItems->OnChange = TNotifyEvent::Of<&TCustomListBox::ItemsChanged>(this);
    SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() {
    // The strings are destroyed after this body has run. Unhooking the event keeps a last change
    // of theirs from reaching a list box that is already being torn down.
    FItems->OnChange = TNotifyEvent();
}

void TCustomListBox::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "LISTBOX");
    // LBS_NOTIFY is what makes the window report selection changes; without it CNCommand would get
    // no LBN_SELCHANGE and clicks would be lost.
    params.Style |= WS_VSCROLL | LBS_NOTIFY;
    // LBS_HASSTRINGS makes an owner-drawn window copy the strings. Without it the window would
    // store the pointer that ShowItems passes, which ends with its local string.
    if (FStyle == lbOwnerDrawFixed) params.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    if (FStyle == lbOwnerDrawVariable) params.Style |= LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS;
    if (!FIntegralHeight) params.Style |= LBS_NOINTEGRALHEIGHT;
    if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
    TWinControl::CreateWnd();
    if (FStyle != lbStandard) SendMessageA(FHandle, LB_SETITEMHEIGHT, 0, MAKELPARAM(FItemHeight, 0));
    // Copied before FillWindow, because a new window starts with no selection and at the top, and
    // that is what the refill would preserve.
    int index = FItemIndex, top = FTopIndex;
    FillWindow();
    // The top first: the selection then scrolls into view when the kept top does not show it.
    SendMessageA(FHandle, LB_SETTOPINDEX, WPARAM(top), 0);
    SendMessageA(FHandle, LB_SETCURSEL, WPARAM(index), 0);
    // The window's height follows whole items only once it knows their height.
    if (FIntegralHeight)
        SetWindowPos(FHandle, nullptr, 0, 0, FWidth, FHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomListBox::DestroyWnd() {
    // Asks the window while it still exists. RecreateWnd depends on this round trip to keep the
    // selection and the scroll position through a style change.
    if (FHandle) {
        FItemIndex = int(SendMessageA(FHandle, LB_GETCURSEL, 0, 0));
        FTopIndex = int(SendMessageA(FHandle, LB_GETTOPINDEX, 0, 0));
    }
    TWinControl::DestroyWnd();
}

void TCustomListBox::FillWindow() {
    // The refill empties the window and so loses the scroll position; it is read first and put
    // back afterwards.
    int top = FHandle ? int(SendMessageA(FHandle, LB_GETTOPINDEX, 0, 0)) : 0;
    ShowItems(FHandle, kListBoxItems, FItems.get(), FItemIndex, FFilling);
    if (!FHandle) return;
    // Clamped to the new items: a top of 8 with five items left becomes 4. For an empty list the
    // inner minimum is -1, which the outer maximum raises to 0.
    SendMessageA(FHandle, LB_SETTOPINDEX, WPARAM(std::max(0, std::min(top, FItems->Count() - 1))), 0);
    InvalidateRect(FHandle, nullptr, TRUE);
}

void TCustomListBox::ItemsChanged(TObject*) {
    FillWindow();
}

void TCustomListBox::SetItems(TStrings* value) {
    // FItems itself is not replaced, so the change event wired in the constructor stays in force.
    FItems->Assign(value);
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
    if (value != bsNone) value = bsSingle;
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool value) {
    if (value == FIntegralHeight) return;
    FIntegralHeight = value;
    RecreateWnd();
}

int TCustomListBox::ItemHeight() {
    // A standard box gets its row height from the window, whereas FItemHeight is the height for
    // the owner-drawn styles and the answer before there is a window.
    if (FStyle == lbStandard && FHandle) return int(SendMessageA(FHandle, LB_GETITEMHEIGHT, 0, 0));
    return FItemHeight;
}

void TCustomListBox::SetItemHeight(int value) {
    // Heights of no pixels are not heights: kept unchanged.
    if (value <= 0 || value == FItemHeight) return;
    FItemHeight = value;
    // A standard box only remembers the value, which takes effect if the style later becomes an
    // owner-drawn one.
    if (FStyle == lbStandard || !FHandle) return;
    SendMessageA(FHandle, LB_SETITEMHEIGHT, 0, MAKELPARAM(value, 0));
    if (FIntegralHeight)
        SetWindowPos(FHandle, nullptr, 0, 0, FWidth, FHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(FHandle, nullptr, TRUE);
}

int TCustomListBox::ItemIndex() {
    return SelectedIndex(FHandle, kListBoxItems, FItemIndex);
}

void TCustomListBox::SetItemIndex(int value) {
    SelectIndex(FHandle, kListBoxItems, FItems.get(), FItemIndex, value);
}

void TCustomListBox::SetSorted(bool value) {
    if (value == FSorted) return;
    FSorted = value;
    // The strings sort themselves; the window shows them in their order.
    FItems->SetSorted(value);
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    RecreateWnd();
}

int TCustomListBox::TopIndex() {
    if (FHandle) return int(SendMessageA(FHandle, LB_GETTOPINDEX, 0, 0));
    return FTopIndex;
}

void TCustomListBox::SetTopIndex(int value) {
    // Compares with what the window reports, since the user may have scrolled since FTopIndex was
    // stored.
    if (value == TopIndex()) return;
    FTopIndex = value;
    if (FHandle) SendMessageA(FHandle, LB_SETTOPINDEX, WPARAM(value), 0);
}

int TCustomListBox::ItemAtPos(TPoint pos, bool existing) {
    // With existing set, a point outside gives -1. Otherwise a point above the box gives the top
    // item and other outside points the last one, which is -1 for an empty list.
    if (!ClientRect().Contains(pos)) return existing ? -1 : (pos.Y < 0 ? TopIndex() : FItems->Count() - 1);
    LRESULT r = SendMessageA(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(pos.X, pos.Y));
    // The answer packs two values: the index in the low word and, in the high word, a flag for a
    // point that lies outside.
    int index = LOWORD(r);
    bool outside = HIWORD(r) != 0;
    if (outside) return existing ? -1 : index;
    return index;
}

TRect TCustomListBox::ItemRect(int index) {
    RECT r{};
    SendMessageA(Handle(), LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    return r;
}

void TCustomListBox::SetOnDrawItem(TDrawItemEvent value) {
    if (value == FOnDrawItem) return;
    FOnDrawItem = value;
    // A standard box does not call the handler, so it has nothing to repaint.
    if (FHandle && FStyle != lbStandard) InvalidateRect(FHandle, nullptr, TRUE);
}

void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
    // A handler takes over the item entirely, background included; the default drawing does not
    // run first.
    if (FOnDrawItem.Assigned()) {
        FOnDrawItem(this, index, rect, state);
        return;
    }
    DrawItemText(FCanvas.get(), FItems.get(), index, rect);
}

void TCustomListBox::MeasureItem(int index, int& height) {
    if (FOnMeasureItem.Assigned()) FOnMeasureItem(this, index, height);
}

void TCustomListBox::CNCommand(TWMCommand& msg) {
    // FFilling separates the user's selections from the window's own notices during a refill, so
    // that only the former count as clicks.
    if (msg.NotifyCode == LBN_SELCHANGE && !FFilling) Click();
}

void TCustomListBox::CNDrawItem(TWMDrawItem& msg) {
    // An empty box draws its focus rectangle on an item of no index: only the background.
    DrawOwnerItem(FCanvas.get(), FFont.get(), FBrush.get(), msg,
                  [this](int index, TRect rect, TOwnerDrawState state) {
                      if (index >= 0)
                          DrawItem(index, rect, state);
                      else
                          FCanvas->FillRect(rect);
                  });
}

void TCustomListBox::CNMeasureItem(TWMMeasureItem& msg) {
    MEASUREITEMSTRUCT* m = msg.MeasureItemStruct;
    // The handler starts from FItemHeight and may change it; without a handler each item gets that
    // height.
    int height = FItemHeight;
    MeasureItem(int(m->itemID), height);
    m->itemHeight = UINT(height);
    msg.Result = 1;
}

// ---------------------------------------------------------------------------------------------------
// TCustomComboBox

void TCustomComboBox::DeclareMessages(TMessageTable<TCustomComboBox>& t) {
    t.On<&TCustomComboBox::CNCommand>(CN_COMMAND)
        .On<&TCustomComboBox::CNDrawItem>(CN_DRAWITEM)
        .On<&TCustomComboBox::CNMeasureItem>(CN_MEASUREITEM);
}

void TComboBox::DeclareProperties(TPublish<TComboBox>& p) {
    PublishCommon(p, kCommonWindowedProps - TCommonProps{cpAlign, cpCaption},
                  kCommonWindowedEvents - TCommonEvents{ceOnMouseDown, ceOnMouseMove, ceOnMouseUp})
        .Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
        .Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight)
        .Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems)
        .Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength)
        .Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted)
        .Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle)
        .Property("Text", &TControl::Text, &TControl::SetText)
        .Property("OnChange", &TCustomComboBox::OnChange, &TCustomComboBox::SetOnChange)
        .Property("OnDrawItem", &TCustomComboBox::OnDrawItem, &TCustomComboBox::SetOnDrawItem)
        .Property("OnDropDown", &TCustomComboBox::OnDropDown, &TCustomComboBox::SetOnDropDown);
}

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>()),
      FItems(std::make_unique<TControlItems>()) {
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight};
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    // The canvas belongs to this control and is lent an item's device context during CNDrawItem.
    FCanvas->SetControl(this);
    FItems->OnChange = TNotifyEvent::Of<&TCustomComboBox::ItemsChanged>(this);
    SetBounds(0, 0, 145, 21);
}

TCustomComboBox::~TCustomComboBox() {
    FItems->OnChange = TNotifyEvent();
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "COMBOBOX");
    params.Style |= WS_VSCROLL | CBS_AUTOHSCROLL;
    // Both owner-drawn styles build on the drop-down list, which has no edit field to type in.
    // CBS_HASSTRINGS makes the window keep its own copy of each string, as in the list box.
    switch (FStyle) {
    case csDropDown:
        params.Style |= CBS_DROPDOWN;
        break;
    case csSimple:
        params.Style |= CBS_SIMPLE;
        break;
    case csDropDownList:
        params.Style |= CBS_DROPDOWNLIST;
        break;
    case csOwnerDrawFixed:
        params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
        break;
    case csOwnerDrawVariable:
        params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
        break;
    }
}

void TCustomComboBox::CreateWnd() {
    // Taken before the window exists, so that nothing done during creation and refill can alter
    // the text put back at the end.
    std::string text = FText;
    TWinControl::CreateWnd();
    SendMessageA(FHandle, CB_SETITEMHEIGHT, 0, MAKELPARAM(FItemHeight, 0));
    // Index -1 addresses the selection field instead of a row in the list. An owner-drawn box
    // gives both the same height, as the field shows an item too.
    if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)
        SendMessageA(FHandle, CB_SETITEMHEIGHT, WPARAM(-1), MAKELPARAM(FItemHeight, 0));
    if (FMaxLength) SendMessageA(FHandle, CB_LIMITTEXT, WPARAM(FMaxLength), 0);
    // Kept aside because the refill sees a new window with no selection.
    int index = FItemIndex;
    FillWindow();
    SendMessageA(FHandle, CB_SETCURSEL, WPARAM(index), 0);
    ApplyDropDownCount();
    // Text typed by the user may match no item, so the index cannot bring it back and it is
    // written to the edit field itself. With an item selected, its string fills the field instead.
    if (index < 0 && FStyle == csDropDown && !text.empty()) SetWindowTextA(FHandle, text.c_str());
}

void TCustomComboBox::DestroyWnd() {
    // Only the selection is saved here; unlike the list box, no scroll position is kept.
    if (FHandle) FItemIndex = int(SendMessageA(FHandle, CB_GETCURSEL, 0, 0));
    TWinControl::DestroyWnd();
}

void TCustomComboBox::FillWindow() {
    ShowItems(FHandle, kComboBoxItems, FItems.get(), FItemIndex, FFilling);
    if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TCustomComboBox::ItemsChanged(TObject*) {
    FillWindow();
}

void TCustomComboBox::SetItems(TStrings* value) {
    FItems->Assign(value);
}

void TCustomComboBox::SetDropDownCount(int value) {
    // At least one row stays visible when the list drops down; 0 and negative counts become 1.
    if (value < 1) value = 1;
    if (value == FDropDownCount) return;
    FDropDownCount = value;
    ApplyDropDownCount();
}

void TCustomComboBox::ApplyDropDownCount() {
    if (!FHandle) return;
    // The combo box's window takes a taller height as the rows its drop-down may show, and keeps its own.
    SetWindowPos(FHandle, nullptr, 0, 0, FWidth, FHeight + FDropDownCount * ItemHeight() + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TCustomComboBox::DroppedDown() {
    // A box without a window is never dropped down, so closing one returns early in SetDroppedDown
    // and does not ask for a handle.
    return FHandle && SendMessageA(FHandle, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool value) {
    if (value == DroppedDown()) return;
    SendMessageA(Handle(), CB_SHOWDROPDOWN, value, 0);
}

int TCustomComboBox::ItemHeight() {
    // The window is asked in every style, since it may hold a height other than FItemHeight; the
    // field answers only before creation.
    if (FHandle) return int(SendMessageA(FHandle, CB_GETITEMHEIGHT, 0, 0));
    return FItemHeight;
}

void TCustomComboBox::SetItemHeight(int value) {
    if (value <= 0 || value == FItemHeight) return;
    FItemHeight = value;
    if (!FHandle) return;
    SendMessageA(FHandle, CB_SETITEMHEIGHT, 0, MAKELPARAM(value, 0));
    if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable) {
        SendMessageA(FHandle, CB_SETITEMHEIGHT, WPARAM(-1), MAKELPARAM(value, 0));
        // The height of the selection field sets that of the closed box, so the bounds are brought
        // up to date before ApplyDropDownCount computes from FHeight.
        UpdateBounds();
    }
    ApplyDropDownCount();
    InvalidateRect(FHandle, nullptr, TRUE);
}

int TCustomComboBox::ItemIndex() {
    return SelectedIndex(FHandle, kComboBoxItems, FItemIndex);
}

void TCustomComboBox::SetItemIndex(int value) {
    SelectIndex(FHandle, kComboBoxItems, FItems.get(), FItemIndex, value);
}

void TCustomComboBox::SetMaxLength(int value) {
    if (value < 0) value = 0;
    if (value == FMaxLength) return;
    FMaxLength = value;
    if (FHandle) SendMessageA(FHandle, CB_LIMITTEXT, WPARAM(value), 0);
}

void TCustomComboBox::SetSorted(bool value) {
    if (value == FSorted) return;
    FSorted = value;
    // As in the list box, the strings do the sorting and the window is refilled in their order.
    FItems->SetSorted(value);
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    // The combo box kind is fixed at creation. The selection survives through DestroyWnd and
    // CreateWnd.
    RecreateWnd();
}

void TCustomComboBox::Change() {
    FOnChange(this);
}

void TCustomComboBox::DropDown() {
    FOnDropDown(this);
}

void TCustomComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
    if (FOnDrawItem.Assigned()) {
        FOnDrawItem(this, index, rect, state);
        return;
    }
    DrawItemText(FCanvas.get(), FItems.get(), index, rect);
}

void TCustomComboBox::CNCommand(TWMCommand& msg) {
    // Leaves out all notices during a refill, so replacing the items does not raise OnChange.
    if (FFilling) return;
    switch (msg.NotifyCode) {
    // Picking an item and typing in the edit field arrive as different notices, and both count as
    // a change.
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
        Change();
        break;
    case CBN_DROPDOWN:
        DropDown();
        break;
    default:
        break;
    }
}

void TCustomComboBox::CNDrawItem(TWMDrawItem& msg) {
    // The edit part of a box with no selection is an item of index -1, drawn by DrawItem as well.
    DrawOwnerItem(FCanvas.get(), FFont.get(), FBrush.get(), msg,
                  [this](int index, TRect rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
}

void TCustomComboBox::CNMeasureItem(TWMMeasureItem& msg) {
    // Answers from the field, because ItemHeight() could ask the very window that is waiting for
    // this reply.
    msg.MeasureItemStruct->itemHeight = UINT(FItemHeight);
    msg.Result = 1;
}

} // namespace tavrin
