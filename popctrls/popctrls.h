// The pop-up value list: a list box that drops down next to an edit window, either under its text caret
// (completion style, Popup) or at a screen point with a given size (drop-down style, PopupAt).
//
// While it is shown it takes over the edited window's keys (its window procedure is hooked), searches
// its items by the characters typed, and closes on a choice (Enter, a click on an item) or on anything
// that takes the user elsewhere (Escape, the edited window losing the focus, moving or going, a press on
// another control of the form). The chosen text goes into the edited window, or to the owner through
// OnSendValue. The list is never activated: the edited window keeps the focus and its caret.
//
// It draws its items itself (owner drawing), so an OnDrawItem handler can take the drawing over.
#pragma once

#include "platform/forms/stdctrls.h"

#include <string>

#pragma GCC visibility push(default)

namespace tavrin {

// Sender; Kind: the list's kind; S: the text to deliver; Offset: the caret's movement after the
// insertion (0 none, negative to the left); AutoSend, entering True: let the list insert S itself.
T_EVENT(TSendValueEvent, TObject* /*Sender*/, int /*Kind*/, std::string& /*S*/, int& /*Offset*/,
        bool& /*AutoSend*/);
// Sender; Kind; List: the list's emptied items, to be filled.
T_EVENT(TGetItemsEvent, TObject* /*Sender*/, int /*Kind*/, TStrings* /*List*/);
// Sender; CaretHeight: how far below Pos the list's top edge goes; Pos: the caret on the screen.
T_EVENT(TPopupEvent, TObject* /*Sender*/, int& /*CaretHeight*/, TPoint& /*Pos*/);
// Sender; Message: the cancel-mode message, whose Sender is the pressed control; CanClose, entering
// True: False keeps the list open.
T_EVENT(TCancelModeEvent, TObject* /*Sender*/, TCMCancelMode& /*Message*/, bool& /*CanClose*/);

class TPopupListbox : public TListBox {
    T_CLASS(TPopupListbox, TListBox)
public:
    explicit TPopupListbox(TComponent* owner = nullptr);
    // A list destroyed while shown gives both hooked procedures back, raising no event: the edited
    // window and the hooked control outlive it.
    ~TPopupListbox() override;

    static void DeclareProperties(TPublish<TPopupListbox>& p);
    static void DeclareMessages(TMessageTable<TPopupListbox>& table);

    // Shows the list under the caret of `wnd` (0: the control's own window), as wide as its widest
    // item. Nothing when shown already, when there are no items or when the window is hidden.
    void Popup(TWinControl* control, HWND wnd);
    // Shows the list at `pos` (screen) with the given size, `offset` below it (above when it does not
    // fit under). The same conditions as Popup.
    void PopupAt(TWinControl* control, HWND wnd, TPoint pos, int offset, int width, int height);
    // The placement rule, against the primary screen: below Pos by Offset; above (its bottom edge at
    // Pos.Y) when the screen is lower than its bottom edge; moved left by Width when the screen is
    // narrower than its right edge. An edge exactly on the screen's edge stays.
    void AdjustPosition(TPoint& pos, int offset, int width, int height);
    // Hides the list and ends the hooks; with Accept and an item selected, the item is chosen and sent.
    // Then OnCloseUp. Nothing at all when the list is hidden.
    void CloseUp(bool accept);
    // Delivers S to the window: OnSendValue first (kind 2 without a handler appends "()" and puts the
    // caret between them), then, unless the handler said no, replaces the window's selection by S.
    virtual void SendValue(HWND wnd, std::string s, int offset);

    // Move the hooks (0 / null: none). Present exactly while the list is shown.
    void SetHookWindow(HWND wnd);
    void SetHookControl(TWinControl* control);
    // The first item, from the top, that begins with S (ASCII letters without regard to case) becomes
    // selected and scrolled into view; true when there was one.
    bool SelectPrefix(const std::string& s);
    // Strictly inside the list's bounds on all four edges.
    bool PtInList(int x, int y) const;
    // The delayed pop-up: timer 1 on the list's window ends; DelayedPopup fetches the items when due
    // (OnGetItems, in one batch update) and pops the list up for the pending control and window.
    void StopTimer();
    void DelayedPopup();
    // Arms the delayed pop-up: after `delay` milliseconds the list pops up for the control and window
    // (0: the control's own) with items of `kind`. Arming again restarts the wait.
    void StartDelayedPopup(TWinControl* control, HWND wnd, int kind, UINT delay);

    // The last close: 0 never closed, 1 an item was chosen, 2 cancelled; and the chosen text (empty
    // unless 1).
    int CloseResult() const { return FCloseResult; }
    const std::string& ChosenText() const { return FChosenText; }
    const std::string& SearchText() const { return FSearchText; }
    bool Shown() const { return FShown; }
    TWinControl* HookControl() const { return FHookControl; }
    HWND HookWindow() const { return FHookWindow; }
    // Handed to OnGetItems and OnSendValue; 2 makes a sent value a call ("Name()").
    int Kind() const { return FKind; }
    void SetKind(int value) { FKind = value; }
    int ItemsKind() const { return FItemsKind; }
    bool AlwaysGetItems() const { return FAlwaysGetItems; }
    void SetAlwaysGetItems(bool value) { FAlwaysGetItems = value; }
    // What the delayed pop-up opens for; the owner sets them before arming timer 1 on the list.
    TWinControl* PendingControl() const { return FPendingControl; }
    void SetPendingControl(TWinControl* value);
    HWND PendingWindow() const { return FPendingWindow; }
    void SetPendingWindow(HWND value) { FPendingWindow = value; }

    TNotifyEvent OnCloseUp() const { return FOnCloseUp; }
    void SetOnCloseUp(TNotifyEvent value) { FOnCloseUp = value; }
    // Declared for owners; the list itself never raises it.
    TNotifyEvent OnControlChanged() const { return FOnControlChanged; }
    void SetOnControlChanged(TNotifyEvent value) { FOnControlChanged = value; }
    TSendValueEvent OnSendValue() const { return FOnSendValue; }
    void SetOnSendValue(TSendValueEvent value) { FOnSendValue = value; }
    TGetItemsEvent OnGetItems() const { return FOnGetItems; }
    void SetOnGetItems(TGetItemsEvent value) { FOnGetItems = value; }
    TPopupEvent OnPopup() const { return FOnPopup; }
    void SetOnPopup(TPopupEvent value) { FOnPopup = value; }
    TCancelModeEvent OnCancelMode() const { return FOnCancelMode; }
    void SetOnCancelMode(TCancelModeEvent value) { FOnCancelMode = value; }

    // The replacement message handlers of the edited window and of the hooked control.
    void HookWndProc(TMessage& msg);
    void ControlWndProc(TMessage& msg);

    // The hooks go before the window does: nothing reaches a list being destroyed.
    void BeforeDestruction() override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DrawItem(int index, TRect rect, TOwnerDrawState state) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // A hooked or pending control that is freed is forgotten, never touched again.
    void Notification(TComponent* component, TOperation operation) override;

    void WMChar(TWMKey& msg);
    void WMTimer(TWMTimer& msg);

    // Fields, in declared order.
    std::string FSearchText;
    TWinControl* FHookControl = nullptr; // not owned
    HWND FHookWindow = nullptr;
    std::string FChosenText;
    WNDPROC FOldWndProc = nullptr;
    WNDPROC FWndProcInstance = nullptr; // routes FHookWindow's messages to HookWndProc; owned
    TWndMethod FOldControlProc;
    int FCloseResult = 0;
    int FKind = 0;
    int FItemsKind = 0;
    bool FAlwaysGetItems = true;
    TWinControl* FPendingControl = nullptr; // not owned
    HWND FPendingWindow = nullptr;
    TGetItemsEvent FOnGetItems;
    TNotifyEvent FOnCloseUp;
    TNotifyEvent FOnControlChanged;
    bool FShown = false;
    TSendValueEvent FOnSendValue;
    TPopupEvent FOnPopup;
    TCancelModeEvent FOnCancelMode;

private:
    // Shows the window at pos with the size, topmost, without activating it.
    void ShowAt(TPoint pos, int width, int height);
};

// The bytes of one multi-byte character being typed for incremental search; one buffer for all lists
// (the bytes of a character reach one list). Exposed for tests.
const std::string& PopupCharBuffer();

} // namespace tavrin

#pragma GCC visibility pop
