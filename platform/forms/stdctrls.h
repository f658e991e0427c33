// The standard controls: labels, push buttons, edit boxes, list boxes and combo boxes.
//
// Labels are graphic controls drawn with DrawText on their parent. The others superclass the window
// system's "BUTTON", "EDIT", "LISTBOX" and "COMBOBOX" classes: the class's procedure performs the native
// behaviour, the control keeps the properties and hands them to the window (messages, or a new window
// for the properties only read at creation), and the notifications the parent receives come back as
// CN_COMMAND / CN_DRAWITEM.
//
// Every setter has one shape: compare and return when unchanged, assign, make the window show it
// (message, invalidation or a new window), notify.
#pragma once

#include "platform/forms/forms.h"

#include <memory>
#include <string>

#pragma GCC visibility push(default)

namespace tavrin {

T_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
T_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
// A control's frame: none or a single line (the first two values of a form's border style).
using TBorderStyle = TFormBorderStyle;

// ---------------------------------------------------------------------------------------------------

// A caption on its parent: an ampersand marks the next character as the accelerator (drawn underlined);
// Alt with it, or the character alone on a form whose focused control takes no characters, focuses
// FocusControl.
class TCustomLabel : public TGraphicControl {
    T_CLASS(TCustomLabel, TGraphicControl)
public:
    explicit TCustomLabel(TComponent* owner = nullptr);

    static void DeclareMessages(TMessageTable<TCustomLabel>& table);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // While set, the label takes the size of its text whenever text or font change.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    // Transparent: the parent shows through around the text.
    bool Transparent() const { return !FControlStyle.Contains(csOpaque); }
    void SetTransparent(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    // Sizes the label to its text (AutoSize), keeping the edge its alignment keeps.
    virtual void AdjustBounds();
    // DrawText with the label's font and flags; with DT_CALCRECT measures into r.
    void DoDrawText(TRect& r, UINT flags);
    void DoDrawText(TCanvas* canvas, TRect& r, UINT flags);

    void CMTextChanged(TMessage& msg);
    void CMFontChanged(TMessage& msg);
    void CMDialogChar(TWMKey& msg);

    // Fields, in declared order.
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    TWinControl* FFocusControl = nullptr; // not owned; forgotten when it goes
    TTextLayout FLayout = tlTop;
    bool FShowAccelChar = true;
    bool FWordWrap = false;
};

class TLabel : public TCustomLabel {
    T_CLASS(TLabel, TCustomLabel)
public:
    static void DeclareProperties(TPublish<TLabel>& p);
    explicit TLabel(TComponent* owner = nullptr) : TCustomLabel(owner) {}
};

// True when `key` is the accelerator of `caption` ("&File" and 'f'), ASCII letter case ignored.
bool IsAccel(WORD key, const std::string& caption);

// ---------------------------------------------------------------------------------------------------

// A push button. Enter presses the button that has the focus, or the form's default button while the
// focus is on a control that is no button; Escape presses the cancel button. A button with a modal
// result hands it to its form when clicked, which ends the form's modal run.
class TButton : public TWinControl {
    T_CLASS(TButton, TWinControl)
public:
    explicit TButton(TComponent* owner = nullptr);

    static void DeclareProperties(TPublish<TButton>& p);
    static void DeclareMessages(TMessageTable<TButton>& table);

    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }

    // As a click of the user: the modal result goes to the form, then OnClick.
    void Click() override;

protected:
    void CreateParams(TCreateParams& params) override;
    virtual DWORD ButtonStyle() const;

    void CNCommand(TWMCommand& msg);
    void CMDialogKey(TWMKey& msg);
    void CMDialogChar(TWMKey& msg);
    void CMFocusChanged(TCMFocusChanged& msg);

    // Fields, in declared order.
    bool FCancel = false;
    bool FDefault = false;
    TModalResult FModalResult = mrNone;
    bool FActive = false; // Enter presses this button now
};

// ---------------------------------------------------------------------------------------------------

T_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)

// A single-line edit box.
class TCustomEdit : public TWinControl {
    T_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* owner = nullptr);

    static void DeclareMessages(TMessageTable<TCustomEdit>& table);

    // The whole text is selected when the box takes the focus.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value);
    // 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool Modified() const;
    void SetModified(bool value);
    // Shown in place of each character; #0 shows the text.
    char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);

    int SelStart();
    void SetSelStart(int value);
    int SelLength();
    void SetSelLength(int value);
    std::string SelText();
    void SelectAll();
    void Clear() { SetText(""); }

    TNotifyEvent OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent value) { FOnChange = value; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    virtual void Change();

    void CNCommand(TWMCommand& msg);
    void CMEnter(TMessage& msg);

    // Fields, in declared order.
    bool FAutoSelect = true;
    TBorderStyle FBorderStyle = bsSingle;
    TEditCharCase FCharCase = ecNormal;
    bool FHideSelection = true;
    int FMaxLength = 0;
    char FPasswordChar = '\0';
    bool FReadOnly = false;
    bool FCreating = false; // the window is being made: its first EN_CHANGE is no user's change
    TNotifyEvent FOnChange;
};

class TEdit : public TCustomEdit {
    T_CLASS(TEdit, TCustomEdit)
public:
    static void DeclareProperties(TPublish<TEdit>& p);
    explicit TEdit(TComponent* owner = nullptr) : TCustomEdit(owner) {}
};

// ---------------------------------------------------------------------------------------------------
// List boxes.

T_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)
T_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight,
       odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

T_EVENT(TDrawItemEvent, TWinControl* /*Control*/, int /*Index*/, TRect /*Rect*/, TOwnerDrawState /*State*/);
T_EVENT(TMeasureItemEvent, TWinControl* /*Control*/, int /*Index*/, int& /*Height*/);

// The owner-draw state of a DRAWITEMSTRUCT's ODS_* bits.
TOwnerDrawState OwnerDrawState(UINT itemState);

// Items kept by a list or combo box; each change reaches the window at once (a batch: at its end).
class TControlItems : public TStringList {
    T_CLASS(TControlItems, TStringList)
public:
    TControlItems() = default;
};

class TCustomListBox : public TWinControl {
    T_CLASS(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(TComponent* owner = nullptr);
    ~TCustomListBox() override;

    static void DeclareMessages(TMessageTable<TCustomListBox>& table);

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // The canvas items are drawn on; prepared for each item while DrawItem runs.
    TCanvas* Canvas() const { return FCanvas.get(); }
    // Heights are whole items: the box is made as high as the items that fit.
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool value);
    // The height of an item: the owner-drawn styles' own; the font's for the standard style.
    int ItemHeight();
    void SetItemHeight(int value);
    // -1: no item selected.
    int ItemIndex();
    void SetItemIndex(int value);
    // The strings with their objects (not owned); setting copies them.
    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle value);
    int TopIndex();
    void SetTopIndex(int value);
    // The index of the item at a client point, -1 outside the items (or the nearest item when
    // `existing` is false).
    int ItemAtPos(TPoint pos, bool existing);
    TRect ItemRect(int index);
    void Clear() { FItems->Clear(); }

    TDrawItemEvent OnDrawItem() const { return FOnDrawItem; }
    void SetOnDrawItem(TDrawItemEvent value);
    TMeasureItemEvent OnMeasureItem() const { return FOnMeasureItem; }
    void SetOnMeasureItem(TMeasureItemEvent value) { FOnMeasureItem = value; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    // Draws one item on Canvas, which the list has prepared with its font and colours or the highlight
    // colours; OnDrawItem does everything when assigned, else the item's text is drawn.
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);

    void CNCommand(TWMCommand& msg);
    void CNDrawItem(TWMDrawItem& msg);
    void CNMeasureItem(TWMMeasureItem& msg);

    // Fields, in declared order.
    TBorderStyle FBorderStyle = bsSingle;
    std::unique_ptr<TControlCanvas> FCanvas;
    bool FIntegralHeight = false;
    int FItemHeight = 16;
    int FItemIndex = -1; // kept while there is no window
    std::unique_ptr<TControlItems> FItems;
    bool FSorted = false;
    TListBoxStyle FStyle = lbStandard;
    int FTopIndex = 0;
    TDrawItemEvent FOnDrawItem;
    TMeasureItemEvent FOnMeasureItem;

private:
    void ItemsChanged(TObject* sender);
    // Puts Items into the window, keeping the selection and the top item.
    void FillWindow();
    bool FFilling = false;
};

class TListBox : public TCustomListBox {
    T_CLASS(TListBox, TCustomListBox)
public:
    static void DeclareProperties(TPublish<TListBox>& p);
    explicit TListBox(TComponent* owner = nullptr) : TCustomListBox(owner) {}
};

// ---------------------------------------------------------------------------------------------------
// Combo boxes.

T_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

class TCustomComboBox : public TWinControl {
    T_CLASS(TCustomComboBox, TWinControl)
public:
    explicit TCustomComboBox(TComponent* owner = nullptr);
    ~TCustomComboBox() override;

    static void DeclareMessages(TMessageTable<TCustomComboBox>& table);

    TCanvas* Canvas() const { return FCanvas.get(); }
    // Items shown at once in the dropped-down list.
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value);
    bool DroppedDown();
    void SetDroppedDown(bool value);
    int ItemHeight();
    void SetItemHeight(int value);
    // Set from code it raises no OnChange: only the user's choice does.
    int ItemIndex();
    void SetItemIndex(int value);
    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle value);
    void Clear() { FItems->Clear(); }

    TNotifyEvent OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent value) { FOnChange = value; }
    TNotifyEvent OnDropDown() const { return FOnDropDown; }
    void SetOnDropDown(TNotifyEvent value) { FOnDropDown = value; }
    TDrawItemEvent OnDrawItem() const { return FOnDrawItem; }
    void SetOnDrawItem(TDrawItemEvent value) { FOnDrawItem = value; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void Change();
    virtual void DropDown();
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);

    void CNCommand(TWMCommand& msg);
    void CNDrawItem(TWMDrawItem& msg);
    void CNMeasureItem(TWMMeasureItem& msg);

    // Fields, in declared order.
    std::unique_ptr<TControlCanvas> FCanvas;
    int FDropDownCount = 8;
    int FItemHeight = 16;
    int FItemIndex = -1; // kept while there is no window
    std::unique_ptr<TControlItems> FItems;
    int FMaxLength = 0;
    bool FSorted = false;
    TComboBoxStyle FStyle = csDropDown;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnDropDown;
    TDrawItemEvent FOnDrawItem;

private:
    void ItemsChanged(TObject* sender);
    void FillWindow();
    void ApplyDropDownCount();
    bool FFilling = false;
};

class TComboBox : public TCustomComboBox {
    T_CLASS(TComboBox, TCustomComboBox)
public:
    static void DeclareProperties(TPublish<TComboBox>& p);
    explicit TComboBox(TComponent* owner = nullptr) : TCustomComboBox(owner) {}
};

} // namespace tavrin

#pragma GCC visibility pop
