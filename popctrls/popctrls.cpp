#include "popctrls/popctrls.h"

#include "platform/rtl/scopeguard.h"
#include "platform/windows/gdi.h"

#include <algorithm>

namespace tavrin {

namespace {

// The bytes of the multi-byte character being typed, shared by every list: one WM_CHAR arrives per
// UTF-8 byte, and the search only makes sense for a whole character.
std::string CharBuffer;

// Continuation bytes carry 10 in their top two bits, so 0x9B & 0xC0 gives 0x80, while the lead
// byte 0xE5 gives 0xC0.
bool IsContinuationByte(unsigned char b) {
    return (b & 0xC0) == 0x80;
}
// The length of the character a lead byte starts, or 0 for a byte that starts none.
size_t SequenceLength(unsigned char b) {
    // 0xC0 and 0xC1 could only begin overlong forms and 0xF5 upwards would pass U+10FFFF, so the
    // ranges leave them out and they start nothing.
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

} // namespace

const std::string& PopupCharBuffer() {
    return CharBuffer;
}

void TPopupListbox::DeclareMessages(TMessageTable<TPopupListbox>& t) {
    t.On<&TPopupListbox::WMChar>(WM_CHAR).On<&TPopupListbox::WMTimer>(WM_TIMER);
}

void TPopupListbox::DeclareProperties(TPublish<TPopupListbox>& p) {
    p.Property("OnCloseUp", &TPopupListbox::OnCloseUp, &TPopupListbox::SetOnCloseUp)
        .Property("OnControlChanged", &TPopupListbox::OnControlChanged, &TPopupListbox::SetOnControlChanged)
        .Property("OnSendValue", &TPopupListbox::OnSendValue, &TPopupListbox::SetOnSendValue)
        .Property("OnGetItems", &TPopupListbox::OnGetItems, &TPopupListbox::SetOnGetItems)
        .Property("OnPopup", &TPopupListbox::OnPopup, &TPopupListbox::SetOnPopup)
        .Property("OnCancelMode", &TPopupListbox::OnCancelMode, &TPopupListbox::SetOnCancelMode);
}

TPopupListbox::TPopupListbox(TComponent* owner) : TListBox(owner) {
    FAlwaysGetItems = true;
    SetVisible(false);
    // One plain window procedure bound to this object, made once and used again for every window
    // that is hooked. It has to exist until the last hook is gone.
    FWndProcInstance = MakeObjectInstance(MethodOf<&TPopupListbox::HookWndProc>(this));
    FChosenText.clear();
    SetIntegralHeight(true);
    SetStyle(lbOwnerDrawFixed);
    SetItemHeight(16);
    SetColor(clInfoBk);
}

TPopupListbox::~TPopupListbox() {
    // If the teardown has not run yet it runs here, because the edited window must have its own
    // procedure back before the instance it was routed through is freed.
    if (!TornDown()) TPopupListbox::BeforeDestruction();
    FreeObjectInstance(FWndProcInstance);
    FWndProcInstance = nullptr;
}

void TPopupListbox::BeforeDestruction() {
    if (!TornDown()) {
        // Both hooks go, not only the window's: a control that outlives the list must never call into
        // it. No event is raised.
        if (FShown) CharBuffer.clear();
        SetHookWindow(nullptr);
        SetHookControl(nullptr);
        // When one control is both hooked and pending, the call above keeps its free notification
        // and this one drops it.
        SetPendingControl(nullptr);
        FShown = false;
    }
    TListBox::BeforeDestruction();
}

void TPopupListbox::Notification(TComponent* component, TOperation operation) {
    TListBox::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FHookControl) {
        // Its procedure went with it.
        FHookControl = nullptr;
        // With FHookControl already null, SetHookControl returns at once during CloseUp and never
        // touches the dying control. That early return is also why the saved procedure has to be
        // cleared here.
        FOldControlProc = TWndMethod();
        CloseUp(false);
    }
    if (component == FPendingControl) FPendingControl = nullptr;
}

void TPopupListbox::SetPendingControl(TWinControl* value) {
    if (value == FPendingControl) return;
    // The hook relies on the same free notification, so it stays registered while the control is
    // still hooked.
    if (FPendingControl && FPendingControl != FHookControl) FPendingControl->RemoveFreeNotification(this);
    FPendingControl = value;
    if (value) value->FreeNotification(this);
}

void TPopupListbox::CreateParams(TCreateParams& params) {
    TListBox::CreateParams(params);
    params.Style |= WS_BORDER;
    // No sunken edge, no task-bar button, above every ordinary window.
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    // Assigned, not added: the class styles set by the inherited method are replaced. CS_SAVEBITS
    // lets Windows keep the covered screen image and put it back when the list hides.
    params.WindowClass.style = CS_SAVEBITS;
}

void TPopupListbox::CreateWnd() {
    TListBox::CreateWnd();
    if (FComponentState.Contains(csDesigning)) return;
    // Top-level: placed in screen coordinates, free to extend beyond the owner's window.
    ::tavrin::SetParent(FHandle, nullptr);
    // Straight to the list box's own procedure: it behaves as focused (keys, focus rectangle) while
    // the keyboard focus stays with the edited window.
    CallWindowProcA(FDefWndProc, FHandle, WM_SETFOCUS, 0, 0);
}

// --- Hooks

void TPopupListbox::SetHookWindow(HWND wnd) {
    if (wnd == FHookWindow) return;
    // A window destroyed in the meantime has no procedure to restore; the fields below are cleared
    // in either case.
    if (FHookWindow && FOldWndProc && IsWindow(FHookWindow))
        SetWindowLongA(FHookWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FOldWndProc));
    FHookWindow = nullptr;
    FOldWndProc = nullptr;
    if (wnd && IsWindow(wnd)) {
        FHookWindow = wnd;
        // Read before the swap: afterwards this call would return the list's own procedure, and
        // HookWndProc would forward messages to itself without end.
        FOldWndProc = reinterpret_cast<WNDPROC>(GetWindowLongA(wnd, GWL_WNDPROC));
        SetWindowLongA(wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FWndProcInstance));
    }
}

void TPopupListbox::SetHookControl(TWinControl* control) {
    if (control == FHookControl) return;
    if (FHookControl) {
        FHookControl->SetWindowProc(FOldControlProc);
        if (FHookControl != FPendingControl) FHookControl->RemoveFreeNotification(this);
    }
    FHookControl = nullptr;
    FOldControlProc = TWndMethod();
    if (control) {
        FHookControl = control;
        // Saved before the replacement, so that ControlWndProc forwards to the control's former
        // handler and not to itself.
        FOldControlProc = control->WindowProc();
        control->SetWindowProc(MethodOf<&TPopupListbox::ControlWndProc>(this));
        control->FreeNotification(this);
    }
}

void TPopupListbox::HookWndProc(TMessage& msg) {
    if (!FHookWindow || !FOldWndProc) {
        // Not hooked (any more): nothing to pass on to.
        msg.Result = 0;
        return;
    }
    switch (msg.Msg) {
    case WM_KEYDOWN:
    case WM_CHAR:
        // The list reads the edited window's keys; the window never sees them.
        WndProc(msg);
        return;
    // The window handles the message first, because CloseUp clears FOldWndProc and FHookWindow.
    // WM_WINDOWPOSCHANGED covers moving, resizing, hiding and a change of z-order, so each of
    // these closes the list.
    case WM_KILLFOCUS:
    case WM_DESTROY:
    case WM_WINDOWPOSCHANGED: {
        HWND wnd = FHookWindow;
        msg.Result = CallWindowProcA(FOldWndProc, wnd, msg.Msg, msg.WParam, msg.LParam);
        CloseUp(false);
        return;
    }
    default:
        msg.Result = CallWindowProcA(FOldWndProc, FHookWindow, msg.Msg, msg.WParam, msg.LParam);
        return;
    }
}

void TPopupListbox::ControlWndProc(TMessage& msg) {
    // CloseUp gives the control its procedure back; the message still goes to the one it had.
    TWndMethod old = FOldControlProc;
    if (msg.Msg == CM_CANCELMODE) {
        TCMCancelMode cancel(msg);
        // A press on the hooked control or on the list itself does not count as going elsewhere.
        if (cancel.Sender != FHookControl && cancel.Sender != this) {
            bool canClose = true;
            FOnCancelMode(this, cancel, canClose);
            if (canClose) CloseUp(false);
        }
    }
    old(msg);
}

// --- Popping up

void TPopupListbox::Popup(TWinControl* control, HWND wnd) {
    if (FShown || FItems->Count() == 0) return;
    if (!wnd && control) wnd = control->Handle();
    if (!wnd || !IsWindowVisible(wnd)) return;
    SetHookWindow(wnd);
    SetHookControl(control);

    int caretHeight = 0;
    {
        // The height of a CJK character in the window's default font: the caret line's height.
        HDC dc = GetWindowDC(wnd);
        TScopeGuard release{[wnd, dc] {
            if (dc) ReleaseDC(wnd, dc);
        }};
        static const char kWide[] = "\xE5\x9B\xBD"; // 国
        SIZE size{};
        if (dc) GetTextExtentPointA(dc, kWide, int(sizeof(kWide) - 1), &size);
        caretHeight = size.cy;
    }

    POINT pos{};
    GetCaretPos(&pos);
    ::tavrin::ClientToScreen(wnd, &pos);

    int widest = 0;
    {
        HDC dc = GetDC(nullptr);
        HFONT old = dc ? SelectObject(dc, FFont->Handle()) : nullptr;
        TScopeGuard release{[dc, old] {
            if (!dc) return;
            SelectObject(dc, old);
            ReleaseDC(nullptr, dc);
        }};
        for (int i = 0; dc && i < FItems->Count(); ++i) {
            std::string s = FItems->Strings(i);
            SIZE size{};
            GetTextExtentPointA(dc, s.c_str(), int(s.size()), &size);
            widest = std::max(widest, int(size.cx));
        }
    }
    int width = widest + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXBORDER) + 6;

    FOnPopup(this, caretHeight, pos);
    AdjustPosition(pos, caretHeight, width, FHeight);
    ShowAt(pos, width, FHeight);
}

void TPopupListbox::PopupAt(TWinControl* control, HWND wnd, TPoint pos, int offset, int width, int height) {
    if (FShown || FItems->Count() == 0) return;
    if (!wnd && control) wnd = control->Handle();
    if (!wnd || !IsWindowVisible(wnd)) return;
    SetHookWindow(wnd);
    SetHookControl(control);
    TPoint p = pos;
    AdjustPosition(p, offset, width, height);
    ShowAt(p, width, height);
}

void TPopupListbox::ShowAt(TPoint pos, int width, int height) {
    // Activating the list would take the focus from the edited window, whose keys drive it.
    SetWindowPos(Handle(), HWND_TOP, pos.X, pos.Y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FShown = true;
}

void TPopupListbox::AdjustPosition(TPoint& pos, int offset, int width, int height) {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    pos.Y += offset;
    // On a screen 1080 high, Y 1000 with offset 16 and height 200 becomes 1016, would end at 1216,
    // and so turns into 1016 - 16 - 200 = 800: the bottom edge meets the original Y.
    if (screenHeight < pos.Y + height) pos.Y = pos.Y - offset - height;
    if (screenWidth < pos.X + width) pos.X -= width;
}

// --- Closing and sending

void TPopupListbox::CloseUp(bool accept) {
    if (!FShown) return;
    // The first bytes of a character typed just before the close belong to no later list.
    CharBuffer.clear();
    // Kept for SendValue, since removing the hook clears FHookWindow.
    HWND w = FHookWindow;
    SetHookWindow(nullptr);
    SetHookControl(nullptr);
    // Whoever holds the mouse capture, possibly the list after a click, is told to let go before
    // the window is hidden.
    if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
    int index = ItemIndex();
    if (accept && index != -1) {
        FChosenText = FItems->Strings(index);
        FCloseResult = 1;
    } else {
        FChosenText.clear();
        FCloseResult = 2;
    }
    FSearchText.clear();
    if (FHandle)
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    // Cleared before the events, so a handler may pop the list up again and a nested CloseUp does
    // nothing.
    FShown = false;
    if (FCloseResult == 1) SendValue(w, FChosenText, 0);
    FOnCloseUp(this);
}

void TPopupListbox::SendValue(HWND wnd, std::string s, int offset) {
    bool autoSend = true;
    if (FOnSendValue.Assigned())
        FOnSendValue(this, FKind, s, offset, autoSend);
    else if (FKind == 2) {
        // "Foo" inserted at position 10 becomes "Foo()" and leaves the caret at 15; the offset of
        // -1 then moves it to 14, between the parentheses.
        s += "()";
        offset = -1;
    }
    if (!autoSend) return;
    // TRUE lets the user undo the insertion in the edit control.
    SendMessageA(wnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(s.c_str()));
    if (offset != 0) {
        DWORD start = 0;
        SendMessageA(wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        int at = std::max(0, int(start) + offset);
        SendMessageA(wnd, EM_SETSEL, WPARAM(at), LPARAM(at));
        SendMessageA(wnd, EM_SETMODIFY, TRUE, 0);
    }
}

// --- Keys, mouse, search

bool TPopupListbox::SelectPrefix(const std::string& s) {
    // The start index -1 makes the search begin at the top; when nothing matches, the selection
    // stays as it was.
    return SendMessageA(Handle(), LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(s.c_str())) != LB_ERR;
}

bool TPopupListbox::PtInList(int x, int y) const {
    return 0 < x && x < FWidth && 0 < y && y < FHeight;
}

void TPopupListbox::WMChar(TWMKey& msg) {
    // Clears the character in both places, because the inherited handler is called at the end on
    // every path and must not act on it again.
    auto consume = [&] {
        msg.CharCode = 0;
        msg.Message.WParam = 0;
    };
    unsigned char c = static_cast<unsigned char>(msg.CharCode);
    if (msg.CharCode > 255) {
        // Not a byte of our text: passed on as it came.
    } else if (c < 128 || !IsContinuationByte(c)) {
        // Anything but a continuation ends a character being collected.
        if (c < 128 || SequenceLength(c) == 0) CharBuffer.clear();
        switch (c) {
        case 8:
            // Backspace drops the whole search text, not one character. With nothing selected,
            // Enter then closes the list as cancelled.
            FSearchText.clear();
            SetItemIndex(-1);
            consume();
            break;
        case 13:
            CloseUp(true);
            consume();
            break;
        case 27:
            CloseUp(false);
            consume();
            break;
        default:
            // Other control characters, such as Tab, fit neither branch and reach the inherited
            // handler unchanged.
            if (c >= 32 && c < 128) {
                std::string t = FSearchText + char(c);
                // The search text grows only on a match. With the items "Left" and "Top", typing
                // L, x, e keeps "L", discards "Lx" and goes on to "Le".
                if (SelectPrefix(t)) FSearchText = t;
                consume();
            } else if (c >= 128) {
                // A lead byte starts a character afresh; a byte that starts none is dropped.
                if (SequenceLength(c) != 0) CharBuffer.assign(1, char(c));
                consume();
            }
            break;
        }
    } else {
        // A continuation byte: only inside a character being collected.
        if (!CharBuffer.empty()) {
            CharBuffer += char(c);
            // For 0xE5 0x9B 0xBD the lead byte announces 3, so the search runs on the third byte
            // and not before.
            if (CharBuffer.size() == SequenceLength(static_cast<unsigned char>(CharBuffer[0]))) {
                std::string t = FSearchText + CharBuffer;
                CharBuffer.clear();
                if (SelectPrefix(t)) FSearchText = t;
            }
        }
        consume();
    }
    TListBox::WMChar(msg);
}

void TPopupListbox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TListBox::MouseUp(button, shift, x, y);
    // A button released outside the list chooses nothing and leaves it open.
    if (PtInList(x, y)) CloseUp(true);
}

// --- The delayed pop-up

void TPopupListbox::WMTimer(TWMTimer&) {
    // Windows timers repeat, so this one is ended before the pop-up to make it fire once per
    // arming.
    StopTimer();
    DelayedPopup();
}

void TPopupListbox::StopTimer() {
    if (FHandle) KillTimer(FHandle, 1);
}

void TPopupListbox::StartDelayedPopup(TWinControl* control, HWND wnd, int kind, UINT delay) {
    SetPendingControl(control);
    FPendingWindow = wnd;
    FKind = kind;
    SetTimer(Handle(), 1, delay, nullptr);
}

void TPopupListbox::DelayedPopup() {
    if (!FPendingControl) return;
    // With FAlwaysGetItems off, items already fetched for the same kind are used again; a change
    // of kind or an empty list fetches anew.
    if (FAlwaysGetItems || FKind != FItemsKind || FItems->Count() == 0) {
        FItemsKind = FKind;
        FItems->BeginUpdate();
        // Ends the batch even if the handler throws, and before Popup measures the items.
        TScopeGuard end{[this] { FItems->EndUpdate(); }};
        FItems->Clear();
        FOnGetItems(this, FKind, FItems.get());
    }
    if (FItems->Count() > 0) Popup(FPendingControl, FPendingWindow);
}

// --- Drawing

void TPopupListbox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
    // A handler takes over the whole item, background included.
    if (FOnDrawItem.Assigned()) {
        FOnDrawItem(this, index, rect, state);
        return;
    }
    FCanvas->FillRect(rect);
    if (index < FItems->Count()) {
        std::string s = FItems->Strings(index);
        RECT r = rect;
        r.Left += 2;
        // DT_VCENTER takes effect only together with DT_SINGLELINE.
        DrawTextA(FCanvas->Handle(), s.c_str(), int(s.size()), &r, DT_SINGLELINE | DT_VCENTER);
    }
}

} // namespace tavrin
