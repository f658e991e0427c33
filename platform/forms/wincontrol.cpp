/*
 * Gives each windowed control its window and carries that window's messages to the control.
 * CreateWnd registers a window class whose procedure is InitWndProc, and the first message binds
 * the new window to the control held in CreationControl. After that a message goes through
 * MainWndProc, FWindowProc and WndProc to the handlers in the message table, and DefaultHandler
 * passes on what is left to FDefWndProc. Input keys take a CN_* step first, and notifications sent
 * to a parent are turned back to the child they concern. Handles are made on demand, parent before
 * child, and windows are destroyed children first so that each control can save its state. The
 * rest keeps child lists, tab order, alignment and the painting of graphic children in step with
 * the window; ControlsState holds the window map and the dispatch records that all controls share.
 */
#include "platform/forms/controls.h"

#include "platform/forms/controls_p.h"
#include "platform/forms/forms.h"
#include "platform/rtl/scopeguard.h"

#include <algorithm>

namespace tavrin {

namespace {

// Restores a context's state when painting a child ends, also by an exception.
struct TSavedDC {
    HDC DC;
    int Saved;
    explicit TSavedDC(HDC dc) : DC(dc), Saved(SaveDC(dc)) {}
    ~TSavedDC() { RestoreDC(DC, Saved); }
    // A copy would restore the same saved state a second time, so copying is ruled out.
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;
};

// Child windows are told apart in WM_COMMAND and WM_MEASUREITEM by their identifier.
LONG_PTR NextChildId() {
    // One counter serves all parents, so an identifier is not handed out again when a window is
    // recreated: the first child window gets 256, the next 257.
    static LONG_PTR next = 0x100;
    return next++;
}

// The message loop's step for a key or character from input: the nearest control's CN_* message goes
// first, to its window, in front of whatever procedure the window has now (a pop-up list's hook that
// takes the window's keys does not swallow Tab or F1). The window gets the message only when no dialog
// key or mnemonic took it.
bool DispatchInputKey(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window with the key may belong to no control, such as the edit field inside a combo box,
    // so the search climbs to the nearest ancestor that has one.
    HWND owner = h;
    while (owner && !FindControl(owner))
        owner = GetParent(owner);
    if (owner && SendMessageA(owner, CN_BASE + msg, wParam, lParam) != 0) return true;
    // The handler of the CN_* message may have closed a form and destroyed the window; nothing is
    // sent to it then.
    if (!IsWindow(h)) return false;
    TControlsState& s = ControlsState();
    // A handler may run a message loop of its own and dispatch further keys before this one is
    // finished. The mark puts the outer record back on every way out, exceptions included.
    struct TMark {
        TControlsState& S;
        TControlsState::TInputKey Saved;
        ~TMark() { S.InputKey = Saved; }
    } mark{s, s.InputKey};
    // Tells MainWndProc that this key has had its CN_* step, so it isn't offered to the form
    // twice. When the window isn't a control's own, nobody needs to be told and the record holds
    // null.
    s.InputKey = {owner == h ? h : nullptr, msg};
    SendMessageA(h, msg, wParam, lParam);
    return false;
}

} // namespace

// Looks a window up in the shared map, which InitWndProc fills and WMNCDestroy empties. Null and
// windows of other origin give null, so callers can pass on whatever a message carried.
TWinControl* FindControl(HWND window) {
    if (!window) return nullptr;
    auto& windows = ControlsState().Windows;
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : found->second;
}

// The procedure of every window class the library registers. The first message of a new window binds
// it to the control that is making it; from then on the window's procedure is the control's own.
LRESULT InitWndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    TControlsState& s = ControlsState();
    TWinControl* control = s.CreationControl;
    if (!control) return DefWindowProcA(h, msg, wParam, lParam);
    // Cleared before anything else runs: the handling of this first message may create another
    // window, which must not bind to the same control.
    s.CreationControl = nullptr;
    control->FHandle = h;
    s.Windows[h] = control;
    // The class procedure is replaced for this window only. The message in hand was already
    // delivered to InitWndProc, so it is passed on by hand below; otherwise the control would miss
    // its first message.
    SetWindowLongA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(control->FObjectInstance));
    return CallWindowProcA(control->FObjectInstance, h, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------------

void TWinControl::DeclareMessages(TMessageTable<TWinControl>& t) {
    // The system-key variants share the handlers of the plain ones, and the owner-draw and list
    // notifications share WMNotifyChild, which tells them apart by number. WM_SYSCHAR has no entry
    // here, only its CN_SYSCHAR step.
    t.On<&TWinControl::WMPaint>(WM_PAINT)
        .On<&TWinControl::WMEraseBkgnd>(WM_ERASEBKGND)
        .On<&TWinControl::WMWindowPosChanged>(WM_WINDOWPOSCHANGED)
        .On<&TWinControl::WMSize>(WM_SIZE)
        .On<&TWinControl::WMMove>(WM_MOVE)
        .On<&TWinControl::WMSetCursor>(WM_SETCURSOR)
        .On<&TWinControl::WMKeyDown>(WM_KEYDOWN)
        .On<&TWinControl::WMKeyDown>(WM_SYSKEYDOWN)
        .On<&TWinControl::WMKeyUp>(WM_KEYUP)
        .On<&TWinControl::WMKeyUp>(WM_SYSKEYUP)
        .On<&TWinControl::WMChar>(WM_CHAR)
        .On<&TWinControl::WMCommand>(WM_COMMAND)
        .On<&TWinControl::WMNotifyChild>(WM_DRAWITEM)
        .On<&TWinControl::WMNotifyChild>(WM_MEASUREITEM)
        .On<&TWinControl::WMNotifyChild>(WM_DELETEITEM)
        .On<&TWinControl::WMNotifyChild>(WM_COMPAREITEM)
        .On<&TWinControl::WMNotifyChild>(WM_VKEYTOITEM)
        .On<&TWinControl::WMNotifyChild>(WM_CHARTOITEM)
        .On<&TWinControl::WMCtlColor>(WM_CTLCOLOREDIT)
        .On<&TWinControl::WMCtlColor>(WM_CTLCOLORLISTBOX)
        .On<&TWinControl::WMCtlColor>(WM_CTLCOLORBTN)
        .On<&TWinControl::WMCtlColor>(WM_CTLCOLORSTATIC)
        .On<&TWinControl::WMCtlColor>(WM_CTLCOLORSCROLLBAR)
        .On<&TWinControl::WMScroll>(WM_HSCROLL)
        .On<&TWinControl::WMScroll>(WM_VSCROLL)
        .On<&TWinControl::WMCaptureChanged>(WM_CAPTURECHANGED)
        .On<&TWinControl::WMMouseLeave>(WM_MOUSELEAVE)
        .On<&TWinControl::WMNCDestroy>(WM_NCDESTROY)
        .On<&TWinControl::CNKeyDown>(CN_KEYDOWN)
        .On<&TWinControl::CNKeyDown>(CN_SYSKEYDOWN)
        .On<&TWinControl::CNChar>(CN_CHAR)
        .On<&TWinControl::CNSysChar>(CN_SYSCHAR)
        .On<&TWinControl::CNCtlColor>(CN_CTLCOLOREDIT)
        .On<&TWinControl::CNCtlColor>(CN_CTLCOLORLISTBOX)
        .On<&TWinControl::CNCtlColor>(CN_CTLCOLORBTN)
        .On<&TWinControl::CNCtlColor>(CN_CTLCOLORSTATIC)
        .On<&TWinControl::CNCtlColor>(CN_CTLCOLORSCROLLBAR)
        .On<&TWinControl::CMEnabledChanged>(CM_ENABLEDCHANGED)
        .On<&TWinControl::CMVisibleChanged>(CM_VISIBLECHANGED)
        .On<&TWinControl::CMShowingChanged>(CM_SHOWINGCHANGED)
        .On<&TWinControl::CMFontChanged>(CM_FONTCHANGED)
        .On<&TWinControl::CMColorChanged>(CM_COLORCHANGED)
        .On<&TWinControl::CMEnter>(CM_ENTER)
        .On<&TWinControl::CMExit>(CM_EXIT)
        .On<&TWinControl::CMDialogKey>(CM_DIALOGKEY)
        .On<&TWinControl::CMDialogChar>(CM_DIALOGCHAR)
        .On<&TWinControl::CMChildKey>(CM_CHILDKEY)
        .On<&TWinControl::CMFocusChanged>(CM_FOCUSCHANGED)
        .On<&TWinControl::CMRecreateWnd>(CM_RECREATEWND)
        .On<&TWinControl::CMShowHintChanged>(CM_SHOWHINTCHANGED);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner), FBrush(std::make_unique<TBrush>()) {
    // A function-local static runs its initializer once, so the first windowed control constructed
    // installs the key dispatcher for all later ones.
    [[maybe_unused]] static const bool keysDispatched = (SetKeyMessageDispatch(&DispatchInputKey), true);
    // Makes a plain window procedure that calls MainWndProc on this object. Windows hold its
    // address, so it has to outlive the window and is freed last, in the destructor.
    FObjectInstance = MakeObjectInstance(MethodOf<&TWinControl::MainWndProc>(this));
    FBrush->SetColor(FColor);
}

TWinControl::~TWinControl() {
    // Covers an object deleted without the teardown having run. The qualified name says which
    // version is meant: inside this destructor the overrides of derived classes are already out of
    // reach.
    if (!TornDown()) TWinControl::BeforeDestruction();
    FreeObjectInstance(FObjectInstance);
}

// Takes the control apart in a fixed order: focus, window, children, then the base class. A second
// call returns at once.
void TWinControl::BeforeDestruction() {
    if (TornDown()) return;
    Destroying();
    // The form has to let go of this control while the parent chain still leads to it.
    if (FParent) RemoveFocus(true);
    // DestroyWindowHandle is used rather than DestroyHandle, because no later window will need the
    // saved text. The system destroys the child windows along with this one, and each child's
    // WM_NCDESTROY clears its handle.
    if (FHandle) DestroyWindowHandle();
    // Child controls go with their parent.
    while (!FWinControls.empty() || !FControls.empty()) {
        TControl* child =
            !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
        // Children go from the back of the lists, windowed ones first. Their removal shrinks the
        // lists this loop tests, so no iterator is kept across the delete.
        delete child;
        // Deleting a child takes it out of the lists; make sure nothing stays behind all the same.
        auto drop = [child](auto& list) {
            // Compares addresses only, as the child no longer exists. An entry left behind would
            // be deleted again in the next round.
            if (!list.empty() && static_cast<TControl*>(list.back()) == child) list.pop_back();
        };
        drop(FWinControls);
        drop(FControls);
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), child), FTabList.end());
    }
    TControl::BeforeDestruction();
}

// --- Handle

HWND TWinControl::Handle() {
    // Asking for the handle creates the window, and the parents' windows before it. Code that only
    // wants to know whether there is a window must read FHandle.
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded() {
    if (FHandle) return;
    // A child window can't be created without its parent's, so the call climbs to the top first.
    // CreateHandle then tests FHandle again, and nothing is made twice if this window came into
    // being on the way.
    if (FParent) FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
}

void TWinControl::CreateParams(TCreateParams& params) {
    // Everything is reset here, so an override has to call the inherited version first and change
    // the result afterwards.
    params = TCreateParams{};
    params.Caption = FText;
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FControlStyle.Contains(csAcceptsControls)) {
        // A container leaves its children's areas out of its own painting, and WS_EX_CONTROLPARENT
        // lets the system's dialog navigation look inside it.
        params.Style |= WS_CLIPCHILDREN;
        params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    if (!FEnabled) params.Style |= WS_DISABLED;
    if (FTabStop) params.Style |= WS_TABSTOP;
    params.X = FLeft;
    params.Y = FTop;
    params.Width = FWidth;
    params.Height = FHeight;
    // Handle() creates the parent's window if it is not there yet. A control without a parent
    // falls back on the foreign window given to SetParentWindow, which may be null; CreateWnd
    // tests for that.
    params.WndParent = FParent ? FParent->Handle() : FParentWindow;
    params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    params.WindowClass.lpfnWndProc = &DefWindowProcA;
    params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // No class brush: the background is filled by WMEraseBkgnd with the control's own brush.
    params.WindowClass.hbrBackground = nullptr;
    params.WindowClass.hInstance = HInstance;
    params.WinClassName = std::string(ClassName());
}

// Bases the control on an existing window class such as "EDIT". The whole WindowClass is replaced,
// native procedure included, and CreateWnd then keeps that procedure as FDefWndProc. To be called
// after CreateParams, which would overwrite it; WinClassName stays the control's own, so the
// system's class is not touched.
void TWinControl::CreateSubClass(TCreateParams& params, const char* className) {
    WNDCLASSA wc;
    if (!GetClassInfoA(HInstance, className, &wc))
        throw EOutOfResources(Format("Window class %s is not registered", {className}));
    constexpr UINT classStylesOff = CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS;
    constexpr UINT classStylesOn = CS_VREDRAW | CS_HREDRAW;
    params.WindowClass = wc;
    // CS_GLOBALCLASS is dropped so the copy is registered for this module alone, and the device
    // context styles are dropped so its windows draw with ordinary contexts.
    params.WindowClass.style = (wc.style & ~classStylesOff) | classStylesOn;
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    if (!params.WndParent && (params.Style & WS_CHILD))
        throw EInvalidOperation(Format(SParentRequired, {Name()}));
    // Must be set before the window is created: messages arrive during creation already, and
    // DefaultHandler sends them here.
    FDefWndProc = params.WindowClass.lpfnWndProc;

    // The class carries the library's procedure; the default procedure is the control's to call.
    const char* name = params.WinClassName.c_str();
    WNDCLASSA registered;
    bool known = GetClassInfoA(HInstance, name, &registered);
    // A registration is reused only when it agrees in procedure, style, cursor and background.
    // Controls of one class may ask for different ones, and then the class is registered anew.
    bool fits = known && registered.lpfnWndProc == &InitWndProc &&
                registered.style == params.WindowClass.style &&
                registered.hCursor == params.WindowClass.hCursor &&
                registered.hbrBackground == params.WindowClass.hbrBackground;
    if (!fits) {
        if (known) UnregisterClassA(name, HInstance);
        WNDCLASSA wc = params.WindowClass;
        wc.lpfnWndProc = &InitWndProc;
        wc.hInstance = HInstance;
        wc.lpszClassName = name;
        // A class still in use by other windows keeps its registration; those windows keep theirs.
        if (!RegisterClassA(&wc) && !GetClassInfoA(HInstance, name, &registered))
            throw EOutOfResources(SOutOfResources);
    }

    TControlsState& s = ControlsState();
    // InitWndProc picks the control up from here when the first message arrives. Nothing that
    // could create another window may come between this line and the creation.
    s.CreationControl = this;
    try {
        CreateWindowHandle(params);
    } catch (...) {
        s.CreationControl = nullptr;
        throw;
    }
    // Normally InitWndProc has cleared it already. If creation failed before any message was sent,
    // the pointer would still be set and the next window would bind to the wrong control.
    s.CreationControl = nullptr;
    if (!FHandle) throw EOutOfResources(Format("Error creating window of %s", {ClassName()}));
    // CreateWindowHandle passes no identifier, so a child window starts with 0. It gets its own
    // here, because some notifications name their sender by identifier only.
    if ((GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD) && GetWindowLongA(FHandle, GWL_ID) == 0)
        SetWindowLongA(FHandle, GWL_ID, NextChildId());
    // The system may have given the window another place or size than was asked for; the fields
    // take what it really has.
    UpdateBounds();
    Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), 1);
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
    HWND h = CreateWindowExA(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(),
                             params.Style, params.X, params.Y, params.Width, params.Height, params.WndParent,
                             nullptr, HInstance, params.Param);
    // Creation can fail after the first message has bound the window. The map entry and FHandle
    // would then name a window that is no more.
    if (!h && FHandle) {
        // The window bound itself and was refused: forget it.
        ControlsState().Windows.erase(FHandle);
        FHandle = nullptr;
    }
    if (h) FHandle = h;
}

// Children first: destroying the parent's window would take theirs along without a DestroyWnd, and
// with it the chance to save what lives only in the window, such as the text.
void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    for (TWinControl* child : FWinControls)
        child->DestroyHandle();
    DestroyWnd();
}

void TWinControl::DestroyWnd() {
    // The text lives in the window; keep it for the next one.
    FText = GetText();
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
    if (!FHandle) return;
    // Contexts still held for this window are given back while it exists.
    TControlCanvas::FreeDeviceContexts(FHandle);
    FControlState.Include(csDestroyingHandle);
    HWND h = FHandle;
    DestroyWindow(h);
    FControlState.Exclude(csDestroyingHandle);
    // WM_NCDESTROY normally does this; a window whose procedure was replaced may not pass it on.
    if (FHandle == h) {
        // The same clearing as in WMNCDestroy. FHandle still being h shows that the message did
        // not arrive.
        ControlsState().Windows.erase(h);
        FHandle = nullptr;
        FShowing = false;
    }
}

// Used when a property is only read at window creation. Without a window there is nothing to do,
// as the next one will be made with the new value.
void TWinControl::RecreateWnd() {
    if (!FHandle) return;
    // Destroying the window inside one of its own messages would pull it from under the handler.
    for (TWinControl* c : ControlsState().Dispatching)
        if (c == this) {
            PostMessageA(FHandle, CM_RECREATEWND, 0, 0);
            return;
        }
    DestroyHandle();
    UpdateControlState();
}

// Does the work directly instead of calling RecreateWnd. This message is itself being dispatched
// by the control, so RecreateWnd would find it in Dispatching and post the message again without
// end.
void TWinControl::CMRecreateWnd(TMessage&) {
    if (!FHandle) return;
    DestroyHandle();
    // Makes the new window at once only if the control is to show; otherwise it waits until a
    // handle is asked for.
    UpdateControlState();
}

void TWinControl::SetParentWindow(HWND value) {
    if (value == FParentWindow) return;
    FParentWindow = value;
    // A parent control takes precedence; the foreign window is just remembered while there is one.
    if (FParent) return;
    if (FHandle && value)
        ::tavrin::SetParent(FHandle, value);
    else if (FHandle)
        DestroyHandle();
    UpdateControlState();
}

void TWinControl::UpdateControlState() {
    // Only a control whose parents all show (up to a form or a foreign parent window) shows.
    TWinControl* c = this;
    while (c->FParent) {
        c = c->FParent;
        if (!c->FShowing) return;
    }
    // The topmost control has to be a form or sit in a foreign window. A tree that hangs on
    // neither gets no windows yet.
    if (Is<TCustomForm>(c) || c->FParentWindow) UpdateShowing();
}

// Brings the window in line with the visibility wanted. When showing, it makes the missing handle,
// does the same for the children, and only then shows itself, so the parent appears with its
// contents in place. When hiding, the children are left as they are, since the system hides child
// windows with their parent.
void TWinControl::UpdateShowing() {
    bool show =
        (FVisible || (FComponentState.Contains(csDesigning) && !FControlStyle.Contains(csNoDesignVisible))) &&
        !FControlState.Contains(csReadingState);
    if (show) {
        if (!FHandle) CreateHandle();
        // A copy, because creating and showing children runs handlers that may change the list.
        std::vector<TWinControl*> children = FWinControls;
        for (TWinControl* child : children)
            child->UpdateShowing();
    }
    if (FHandle && FShowing != show) {
        // Set before the message, as CMShowingChanged reads it to choose between show and hide. If
        // a handler throws, it is put back so that a later call tries again.
        FShowing = show;
        try {
            Perform(CM_SHOWINGCHANGED);
        } catch (...) {
            FShowing = !show;
            throw;
        }
    }
}

void TWinControl::CMShowingChanged(TMessage&) {
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0, flags | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Reads the window's place back into the fields. Screen coordinates become the parent's client
// coordinates for a child window: with the parent's client area starting at (100, 50), a window at
// (130, 80) gets FLeft 30 and FTop 30.
void TWinControl::UpdateBounds() {
    RECT r;
    if (!GetWindowRect(FHandle, &r)) return;
    HWND parent = GetParent(FHandle);
    // For a popup window GetParent returns the owner, not a parent, and its place must stay in
    // screen coordinates. The style and GA_PARENT tests keep such windows out.
    if ((GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD) && parent &&
        GetAncestor(FHandle, GA_PARENT) == parent)
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    FLeft = r.Left;
    FTop = r.Top;
    FWidth = r.Width();
    FHeight = r.Height();
}

// --- Children

TControl* TWinControl::Controls(int index) const {
    int graphic = int(FControls.size());
    if (index < 0 || index >= ControlCount()) throw EListError(Format(SListIndexError, {index}));
    // Graphic controls take the low indices and windowed ones follow: with 2 graphic and 3
    // windowed children, index 3 is FWinControls[1].
    return index < graphic ? FControls[size_t(index)] : FWinControls[size_t(index - graphic)];
}

// Adds the control at the end, on top of the others and last in tab order. The caller must have
// taken it out of any former parent, as FParent is simply overwritten.
void TWinControl::InsertControl(TControl* control) {
    if (Is<TWinControl>(control)) {
        auto* w = static_cast<TWinControl*>(control);
        FWinControls.push_back(w);
        FTabList.push_back(w);
    } else {
        FControls.push_back(control);
    }
    control->FParent = this;
    // The parent-changed messages need FParent set, since the control looks there for colour, font
    // and hint setting. A control that is being read in skips this part.
    if (!control->FComponentState.Contains(csReading)) {
        control->Perform(CM_PARENTCOLORCHANGED);
        control->Perform(CM_PARENTFONTCHANGED);
        control->Perform(CM_PARENTSHOWHINTCHANGED);
        if (Is<TWinControl>(control))
            static_cast<TWinControl*>(control)->UpdateControlState();
        else if (FHandle)
            control->Invalidate();
        AlignControl(control);
    }
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 1);
}

// Undoes InsertControl without deleting the control. A control that belongs to another parent is
// left alone.
void TWinControl::RemoveControl(TControl* control) {
    if (control->FParent != this) return;
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 0);
    if (Is<TWinControl>(control)) {
        auto* w = static_cast<TWinControl*>(control);
        // The focus goes first, while the control is still reachable from the form; then the
        // window, while the parent's still exists.
        w->RemoveFocus(true);
        w->DestroyHandle();
        FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), w), FWinControls.end());
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    } else {
        // The area has to be invalidated before FParent is cleared, as a graphic control is
        // painted on its parent's window.
        if (FHandle) control->InvalidateControl(control->FVisible, false);
        FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
    }
    control->FParent = nullptr;
    if (!FComponentState.Contains(csDestroying)) Realign();
}

// Walks up from the control, so a control contains itself, and null gives false.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->FParent)
        if (c == this) return true;
    return false;
}

// Finds the topmost child at a client point. The lists run from bottom to top, so they are
// searched from the back. HitTest gets the point in the child's own coordinates: with the child's
// left edge at 20, an X of 25 becomes 5.
TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls) {
    auto hit = [&](TControl* c) {
        bool shown = c->FVisible || (c->FComponentState.Contains(csDesigning) &&
                                     !c->FControlStyle.Contains(csNoDesignVisible));
        if (!shown || !(c->FEnabled || allowDisabled)) return false;
        if (!c->BoundsRect().Contains(pos)) return false;
        return c->HitTest(pos.X - c->FLeft, pos.Y - c->FTop);
    };
    // Windows lie above the graphic controls painted on their parent.
    if (allowWinControls)
        for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
            if (hit(*it)) return *it;
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        if (hit(*it)) return *it;
    return nullptr;
}

// Passes the request upward with this control in place of the child, so an ancestor that overrides
// it learns which of its direct children is concerned.
void TWinControl::ShowControl(TControl*) {
    if (FParent) FParent->ShowControl(this);
}

void TWinControl::Broadcast(TMessage& msg) {
    // The count is read again in each round, since a handler may remove children. The first
    // non-zero result ends the round, which is how a button that takes a key or mnemonic stops the
    // search.
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WindowProc()(msg);
        if (msg.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT msg) {
    TMessage m{msg, 0, 0, 0};
    Broadcast(m);
}

// --- Tab order and focus

TTabOrder TWinControl::TabOrder() const {
    if (!FParent) return TTabOrder(-1);
    auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return TTabOrder(it == list.end() ? -1 : int(it - list.begin()));
}

void TWinControl::SetTabOrder(TTabOrder value) {
    UpdateTabOrder(int(value));
}

void TWinControl::UpdateTabOrder(int value) {
    if (!FParent) return;
    auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    int current = int(it - list.begin());
    int count = int(list.size());
    // Out of range means last. The position counts after the control has been taken out: in A B C
    // D, moving A to 2 leaves B C D and then gives B C A D.
    if (value < 0 || value >= count) value = count - 1;
    if (value == current) return;
    list.erase(it);
    list.insert(list.begin() + value, this);
}

void TWinControl::SetTabStop(bool value) {
    if (value == FTabStop) return;
    FTabStop = value;
    if (FHandle) {
        LONG_PTR style = GetWindowLongA(FHandle, GWL_STYLE);
        // The window's style is kept in step, so no new window is needed.
        SetWindowLongA(FHandle, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~LONG_PTR(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED);
}

// Depth first: each control is followed by its own descendants, so Tab walks through a panel's
// contents before it goes on to the panel's next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
    for (TWinControl* c : FTabList) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    int n = int(list.size());
    if (n == 0) return nullptr;
    auto at = std::find(list.begin(), list.end(), current);
    // A control that isn't in the list starts the search just outside the end: going forward from
    // n - 1 the first one tried is 0, going back from 0 it is n - 1.
    int start = at == list.end() ? (goForward ? n - 1 : 0) : int(at - list.begin());
    int i = start;
    // Goes round the list once and ends after testing the starting place. The current control
    // itself is never returned, so null means there is no other candidate.
    do {
        i = goForward ? (i + 1) % n : (i == 0 ? n - 1 : i - 1);
        TWinControl* c = list[size_t(i)];
        if (c != current && c->CanFocus() && (!checkTabStop || c->FTabStop) &&
            (!checkParent || c->FParent == this))
            return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // With tab stops the search takes in nested controls; without them it stays among the direct
    // children, whatever their tab stop.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->SetFocus();
}

void TWinControl::SetFocus() {
    if (TCustomForm* form = GetParentForm(this)) {
        form->FocusControl(this);
    } else if (FParentWindow) {
        ::tavrin::SetFocus(Handle());
    } else {
        ValidParentForm(this);
    }
}

bool TWinControl::Focused() const {
    return FHandle && GetFocus() == FHandle;
}

bool TWinControl::CanFocus() const {
    TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    // The control and each parent below the form must be visible and enabled. The form itself is
    // not tested, so the answer also holds for a form that is not shown yet.
    for (const TControl* c = this; c && c != form; c = c->FParent)
        if (!(c->FVisible && c->FEnabled)) return false;
    return true;
}

// The flag is true when the control is leaving its parent or being destroyed, and false when it
// was only hidden or disabled.
void TWinControl::RemoveFocus(bool removing) {
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, removing);
}

// --- Bounds and alignment

void TWinControl::SetBounds(int left, int top, int width, int height) {
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    // A minimized window reports its icon's place, so then only the fields are changed.
    if (FHandle && !IsIconic(FHandle)) {
        // The window reports its new place (WM_WINDOWPOSCHANGED), which sets the fields.
        SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        bool sized = width != FWidth || height != FHeight;
        FLeft = left;
        FTop = top;
        FWidth = width;
        FHeight = height;
        // Without a window there is no WM_SIZE to realign the children, so it's done here.
        if (sized) Realign();
    }
    RequestAlign();
}

TRect TWinControl::ClientRect() {
    // Without a window the answer comes from the base class, so children can be aligned before any
    // handle exists. ClientOrigin, in contrast, creates the window.
    if (FHandle) {
        RECT r;
        GetClientRect(FHandle, &r);
        return r;
    }
    return TControl::ClientRect();
}

TPoint TWinControl::ClientOrigin() {
    POINT p{0, 0};
    ::tavrin::ClientToScreen(Handle(), &p);
    return p;
}

void TWinControl::Realign() {
    AlignControl(nullptr);
}

// Calls nest and each needs its EnableAlign: after two, the first EnableAlign leaves the level at
// 1 and does nothing, and the second realigns if a request came in between.
void TWinControl::DisableAlign() {
    ++FAlignLevel;
}

void TWinControl::EnableAlign() {
    if (--FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::AlignControl(TControl* control) {
    if (FComponentState.Contains(csDestroying)) return;
    if (FAlignLevel != 0) {
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    // Placing children changes their bounds, and each change asks this parent to align again. The
    // raised level turns those requests into a flag instead of a recursion.
    DisableAlign();
    TScopeGuard enable{[this] {
        // The children's own requests while being placed are answered by this pass already.
        FControlState.Exclude(csAlignmentNeeded);
        EnableAlign();
    }};
    TRect r = ClientRect();
    AlignControls(control, r);
}

// Top and bottom come first and span the full width, left and right share the height between them,
// and the client controls get the rest. In an area of 200 by 100, a top control 20 high and a left
// one 50 wide leave 150 by 80 at (50, 20).
void TWinControl::AlignControls(TControl* control, TRect& rect) {
    bool any = false;
    for (int i = 0; i < ControlCount() && !any; ++i)
        any = Controls(i)->FAlign != alNone;
    if (!any) return;
    AdjustClientRect(rect);
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient})
        DoAlign(a, control, rect);
}

void TWinControl::DoAlign(TAlign align, TControl* control, TRect& rect) {
    auto shown = [](TControl* c) { return c->FVisible || c->FComponentState.Contains(csDesigning); };
    // Which comes first: by position, the one being moved winning ties.
    auto before = [align](TControl* a, TControl* b) {
        switch (align) {
        case alTop:
            // Top and left go by the near edge, bottom and right by the far one: the first in the
            // list is placed outermost.
            return a->FTop < b->FTop;
        case alBottom:
            return a->FTop + a->FHeight >= b->FTop + b->FHeight;
        case alLeft:
            return a->FLeft < b->FLeft;
        case alRight:
            return a->FLeft + a->FWidth >= b->FLeft + b->FWidth;
        default:
            return false;
        }
    };
    std::vector<TControl*> list;
    // The control that was moved or inserted enters the list first; the others are then sorted in
    // around it.
    if (control && control->FAlign == align && shown(control) && control->FParent == this)
        list.push_back(control);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c == control || c->FAlign != align || !shown(c)) continue;
        auto at = std::find_if(list.begin(), list.end(), [&](TControl* other) { return before(c, other); });
        list.insert(at, c);
    }
    for (TControl* c : list) {
        // Starts from the whole remaining area; each side then replaces only the size and position
        // it fixes. A right control 50 wide in an area ending at 200 gets its left edge at 150.
        int l = rect.Left, t = rect.Top, w = rect.Width(), h = rect.Height();
        switch (align) {
        case alTop:
            h = c->FHeight;
            break;
        case alBottom:
            h = c->FHeight;
            t = rect.Bottom - h;
            break;
        case alLeft:
            w = c->FWidth;
            break;
        case alRight:
            w = c->FWidth;
            l = rect.Right - w;
            break;
        default:
            break;
        }
        // Controls that take more than there is make the remaining area negative: with 150 used of
        // a width of 120, the next width would be -30 and becomes 0.
        c->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
        // The control may keep a size of its own; the rest of the area follows what it took.
        switch (align) {
        case alTop:
            rect.Top += c->FHeight;
            break;
        case alBottom:
            rect.Bottom -= c->FHeight;
            break;
        case alLeft:
            rect.Left += c->FWidth;
            break;
        case alRight:
            rect.Right -= c->FWidth;
            break;
        default:
            break;
        }
    }
}

// --- Painting

HDC TWinControl::GetDeviceContext(HWND& window) {
    // The window goes back to the caller too, as a context from GetDC has to be released together
    // with the window it was taken for.
    window = Handle();
    HDC dc = GetDC(window);
    if (!dc) throw EOutOfResources(SOutOfResources);
    return dc;
}

void TWinControl::Invalidate() {
    // An opaque control paints its whole area, so erasing it first would only make it flicker.
    if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

void TWinControl::SetZOrder(bool topMost) {
    if (FParent) {
        // The back of the list is the top, matching the search in ControlAtPos. FTabList is left
        // alone, so the tab order doesn't change.
        auto& list = FParent->FWinControls;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end()) {
            list.erase(it);
            if (topMost)
                list.push_back(this);
            else
                list.insert(list.begin(), this);
        }
    }
    if (FHandle)
        SetWindowPos(FHandle, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::WMPaint(TWMPaint& msg) {
    // A window class that paints itself does so unless graphic children need painting over it.
    if (!FControlState.Contains(csCustomPaint) && FControls.empty())
        DefaultHandler(msg);
    else
        PaintHandler(msg);
}

void TWinControl::PaintHandler(TWMPaint& msg) {
    PAINTSTRUCT ps;
    HDC dc = msg.DC;
    // A context that comes with the message belongs to the sender, so BeginPaint and EndPaint are
    // used only when there is none.
    if (!dc) dc = BeginPaint(FHandle, &ps);
    TScopeGuard end{[this, &ps, began = msg.DC == nullptr] {
        // Runs on an exception as well. The handle is tested because a paint handler may have
        // destroyed the window.
        if (began && FHandle) EndPaint(FHandle, &ps);
    }};
    bool graphic = std::any_of(FControls.begin(), FControls.end(), [](TControl* c) { return c->FVisible; });
    if (!graphic) {
        PaintWindow(dc);
        return;
    }
    {
        // The block ends before PaintControls so that the clipping is undone first; otherwise the
        // opaque children would be cut out of their own painting.
        TSavedDC saved(dc);
        // What an opaque graphic child covers is left to the child.
        for (TControl* c : FControls)
            if (c->FVisible && c->FControlStyle.Contains(csOpaque))
                ExcludeClipRect(dc, c->FLeft, c->FTop, c->FLeft + c->FWidth, c->FTop + c->FHeight);
        PaintWindow(dc);
    }
    PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC dc) {
    // The context travels in WParam, where the native classes look for one to paint on instead of
    // calling BeginPaint.
    TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(m);
}

// Paints the graphic children from the bottom up, starting at `first`, or with all of them when it
// is null or not in the list.
void TWinControl::PaintControls(HDC dc, TControl* first) {
    size_t start = 0;
    if (first) {
        auto it = std::find(FControls.begin(), FControls.end(), first);
        start = it == FControls.end() ? 0 : size_t(it - FControls.begin());
    }
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    // A copy, as paint handlers may change the list.
    std::vector<TControl*> list(FControls.begin() + ptrdiff_t(start), FControls.end());
    for (TControl* c : list) {
        bool shown = c->FVisible || (c->FComponentState.Contains(csDesigning) &&
                                     !c->FControlStyle.Contains(csNoDesignVisible));
        if (!shown) continue;
        RECT r = c->BoundsRect();
        // Tested before the origin moves, because the bounds are in the parent's coordinates.
        if (!RectVisible(dc, &r)) continue;
        TSavedDC saved(dc);
        // Shifts the origin so that the child draws from (0, 0): with the context's origin at (10,
        // 10), a child at (30, 5) gets (40, 15). The clip rectangle comes afterwards, as it is
        // given in the child's coordinates.
        SetViewportOrgEx(dc, origin.X + c->FLeft, origin.Y + c->FTop, nullptr);
        IntersectClipRect(dc, 0, 0, c->FWidth, c->FHeight);
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    }
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& msg) {
    RECT r = ClientRect();
    FillRect(msg.DC, &r, FBrush->Handle());
    // Tells the system that the background is done.
    msg.Result = 1;
}

// --- The message path

void TWinControl::MainWndProc(TMessage& msg) {
    TControlsState& s = ControlsState();
    // RecreateWnd looks through this list to learn whether the control is inside one of its own
    // messages.
    s.Dispatching.push_back(this);
    ++s.MessageDepth;
    try {
        bool usedUp = false;
        switch (msg.Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_CHAR:
        case WM_SYSCHAR:
            // Dialog keys and mnemonics are taken before the key reaches the control; for input that
            // step ran in front of the window's procedure already.
            if (s.InputKey.Window == FHandle && s.InputKey.Msg == msg.Msg) {
                // The record is good for one message. If a handler sends the window the same
                // message again, that one takes the CN_* step as usual.
                s.InputKey = {};
                break;
            }
            usedUp = Perform(CN_BASE + msg.Msg, msg.WParam, msg.LParam) != 0;
            break;
        default:
            break;
        }
        if (!usedUp) FWindowProc(msg);
    } catch (...) {
        bool alive = s.Dispatching.back() == this;
        Application->HandleException(alive ? this : nullptr);
    }
    s.Dispatching.pop_back();
    // Contexts taken for drawing outside painting go back once the outermost message is done.
    if (--s.MessageDepth == 0) TControlCanvas::FreeDeviceContexts();
}

void TWinControl::WndProc(TMessage& msg) {
    switch (msg.Msg) {
    case WM_SETFOCUS: {
        // The form keeps track of its focused control; it may refuse.
        TCustomForm* form = GetParentForm(this);
        // When the form refuses, the message ends here and the native procedure doesn't act as if
        // it had the focus.
        if (form && !form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        // Dropped while csFocusing is set, so the control is not told of a loss of focus during
        // that time.
        if (FControlState.Contains(csFocusing)) return;
        break;
    case WM_MOUSEMOVE:
        if (FHandle) {
            TRACKMOUSEEVENT track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = FHandle;
            // A request for WM_MOUSELEAVE is used up when the message comes, so it is renewed with
            // every move.
            TrackMouseEvent(&track);
        }
        break;
    default:
        break;
    }
    if (msg.Msg >= WM_MOUSEFIRST && msg.Msg <= WM_MOUSELAST && msg.Msg != WM_MOUSEWHEEL) {
        TWMMouse mouse(msg);
        // A message for a graphic child stops here, so this control's own mouse handling does not
        // see it as well. The wheel is left out above and stays with the window.
        if (IsControlMouseMsg(mouse)) return;
    }
    TControl::WndProc(msg);
}

bool TWinControl::IsControlMouseMsg(TWMMouse& msg) {
    TControl* control = nullptr;
    if (FHandle && GetCapture() == FHandle) {
        // While this window has the capture, the child that took it gets the mouse wherever the
        // pointer is. Without such a child the message is the control's own.
        TControl* holder = ControlsState().CaptureControl;
        if (holder && holder->FParent == this) control = holder;
    } else {
        control = ControlAtPos(msg.Pos(), false, false);
    }
    if (!control) return false;
    // The point is passed in the child's coordinates: (50, 40) for a child at (20, 30) becomes
    // (30, 10).
    LPARAM at = MAKELPARAM(msg.XPos - control->FLeft, msg.YPos - control->FTop);
    msg.Result = control->Perform(msg.Message.Msg, msg.Message.WParam, at);
    return true;
}

void TWinControl::DefaultHandler(TMessage& msg) {
    if (!FHandle) {
        TControl::DefaultHandler(msg);
        return;
    }
    // The library's own messages mean nothing to a window class.
    if (IsLibraryMessage(msg.Msg)) return;
    msg.Result = CallWindowProcA(FDefWndProc, FHandle, msg.Msg, msg.WParam, msg.LParam);
}

// Unlike DefaultHandler, this creates the window when needed and passes on every message, the
// library's own included.
void TWinControl::DefWndProc(TMessage& msg) {
    msg.Result = CallWindowProcA(FDefWndProc, Handle(), msg.Msg, msg.WParam, msg.LParam);
}

// --- Window messages

void TWinControl::WMWindowPosChanged(TWMWindowPosChanged& msg) {
    DefaultHandler(msg); // WM_MOVE and WM_SIZE
    UpdateBounds();
}

void TWinControl::WMSize(TWMSize& msg) {
    // The fields must hold the new size before the children are aligned and Resize is called.
    UpdateBounds();
    DefaultHandler(msg);
    Realign();
    if (!FComponentState.Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TWMMove& msg) {
    DefaultHandler(msg);
    UpdateBounds();
}

void TWinControl::WMSetCursor(TWMSetCursor& msg) {
    if (msg.CursorWnd == FHandle && msg.HitTest == HTCLIENT) {
        // The screen's cursor wins, then that of the graphic child under the pointer, then the
        // control's own. crDefault means "ask the next", and when all say so, the window's default
        // handling decides.
        TCursor cursor = Screen->Cursor();
        if (cursor == crDefault) {
            POINT p;
            GetCursorPos(&p);
            ::tavrin::ScreenToClient(FHandle, &p);
            if (TControl* graphic = ControlAtPos(p, false, false)) cursor = graphic->FCursor;
            if (cursor == crDefault) cursor = FCursor;
        }
        if (cursor != crDefault) {
            ::tavrin::SetCursor(Screen->Cursors(cursor));
            msg.Result = 1;
            return;
        }
    }
    DefaultHandler(msg);
}

void TWinControl::WMKeyDown(TWMKey& msg) {
    if (!DoKeyDown(msg)) DefaultHandler(msg);
}

void TWinControl::WMKeyUp(TWMKey& msg) {
    if (!DoKeyUp(msg)) DefaultHandler(msg);
}

void TWinControl::WMChar(TWMKey& msg) {
    if (!DoKeyPress(msg)) DefaultHandler(msg);
}

static void SetCharCode(TWMKey& msg, WORD key) {
    msg.CharCode = key;
    // The native procedure reads WParam, not the unpacked field, so both take the new code. Only
    // the low 16 bits are replaced.
    msg.Message.WParam = (msg.Message.WParam & ~WPARAM(0xFFFF)) | key;
}

// Returns true when the key is used up. A form with key preview sees it first, and a handler
// consumes the key by setting it to 0. Any other value it sets is written back and is what the
// control, and then the native procedure, gets.
bool TWinControl::DoKeyDown(TWMKey& msg) {
    TCustomForm* form = GetParentForm(this);
    // The form's own call finds itself as the parent form, so this goes one level deep and no
    // further.
    if (form && form != this && form->KeyPreview() && static_cast<TWinControl*>(form)->DoKeyDown(msg))
        return true;
    if (FControlStyle.Contains(csNoStdEvents)) return false;
    WORD key = msg.CharCode;
    if (key != 0) {
        KeyDown(key, KeyDataToShiftState(msg.KeyData));
        if (key == 0) return true;
    }
    SetCharCode(msg, key);
    return false;
}

bool TWinControl::DoKeyUp(TWMKey& msg) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && static_cast<TWinControl*>(form)->DoKeyUp(msg))
        return true;
    if (FControlStyle.Contains(csNoStdEvents)) return false;
    WORD key = msg.CharCode;
    if (key != 0) {
        KeyUp(key, KeyDataToShiftState(msg.KeyData));
        if (key == 0) return true;
    }
    SetCharCode(msg, key);
    return false;
}

bool TWinControl::DoKeyPress(TWMKey& msg) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && static_cast<TWinControl*>(form)->DoKeyPress(msg))
        return true;
    if (FControlStyle.Contains(csNoStdEvents)) return false;
    char ch = char(msg.CharCode);
    KeyPress(ch);
    if (ch == 0) return true;
    // Through uint8_t, because char may be signed: 0xE9 would otherwise widen to 0xFFE9.
    SetCharCode(msg, uint8_t(ch));
    return false;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    FOnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
    FOnKeyPress(this, key);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    FOnKeyUp(this, key, shift);
}

void TWinControl::DoEnter() {
    FOnEnter(this);
}

void TWinControl::DoExit() {
    FOnExit(this);
}

// Turns a notification back to the control that caused it: a button's WM_COMMAND to its parent
// arrives at the button as CN_COMMAND. False means that the window has no control or is this one,
// and the caller falls back on DefaultHandler.
bool TWinControl::DoControlMsg(HWND window, TMessage& msg) {
    TWinControl* control = FindControl(window);
    if (!control || control == this) return false;
    msg.Result = control->Perform(CN_BASE + msg.Msg, msg.WParam, msg.LParam);
    return true;
}

void TWinControl::WMCommand(TWMCommand& msg) {
    if (!DoControlMsg(msg.Ctl, msg)) DefaultHandler(msg);
}

// Finds the child a notification concerns; each message names it in its own way, by window or by
// identifier. If none is found, child stays null and the default handling follows.
void TWinControl::WMNotifyChild(TMessage& msg) {
    HWND child = nullptr;
    switch (msg.Msg) {
    case WM_DRAWITEM:
        if (auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(msg.LParam)) child = dis->hwndItem;
        break;
    case WM_MEASUREITEM:
        if (auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(msg.LParam))
            child = GetDlgItem(FHandle, int(mis->CtlID));
        break;
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
        if (FHandle) child = GetDlgItem(FHandle, int(msg.WParam));
        break;
    default: // WM_VKEYTOITEM, WM_CHARTOITEM: the list box in lParam
        child = reinterpret_cast<HWND>(msg.LParam);
        break;
    }
    if (!DoControlMsg(child, msg)) DefaultHandler(msg);
}

void TWinControl::WMCtlColor(TWMCtlColor& msg) {
    if (!DoControlMsg(msg.ChildWnd, msg)) DefaultHandler(msg);
}

void TWinControl::WMScroll(TWMScroll& msg) {
    // Without a scroll bar handle, the message comes from the window's own bars and not from a
    // child.
    if (!msg.ScrollBar || !DoControlMsg(msg.ScrollBar, msg)) DefaultHandler(msg);
}

void TWinControl::CNCtlColor(TWMCtlColor& msg) {
    SetTextColor(msg.ChildDC, ColorToRGB(FFont->Color()));
    SetBkColor(msg.ChildDC, ColorToRGB(FBrush->Color()));
    // The brush stays the control's; the system only paints with it.
    msg.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
}

void TWinControl::WMCaptureChanged(TMessage& msg) {
    TControl*& holder = ControlsState().CaptureControl;
    // Only a capture held by a graphic child of this window is forgotten here.
    if (holder && holder->FParent == this) holder = nullptr;
    DefaultHandler(msg);
}

void TWinControl::WMMouseLeave(TMessage& msg) {
    Application->MouseLeft(this);
    DefaultHandler(msg);
}

void TWinControl::WMNCDestroy(TMessage& msg) {
    // The default handling needs FHandle, so it runs before the handle is cleared. This is the
    // last message a window gets.
    DefaultHandler(msg);
    ControlsState().Windows.erase(FHandle);
    FHandle = nullptr;
    FShowing = false;
}

// --- Keys the form takes

void TWinControl::CNKeyDown(TWMKey& msg) {
    // Preset to "taken", so each early return below consumes the key; the last line lets it
    // through to the control.
    msg.Result = 1;
    if (!FComponentState.Contains(csDesigning)) {
        // First the parents get to see the key, through CMChildKey, from the nearest upward.
        if (Perform(CM_CHILDKEY, msg.CharCode, reinterpret_cast<LPARAM>(this)) != 0) return;
        // F1 asks for the help topic of the nearest control upward that has one.
        if (msg.CharCode == VK_F1 && KeyDataToShiftState(msg.KeyData).Empty())
            for (TControl* c = this; c; c = c->Parent())
                if (c->HelpContext() != 0) {
                    Application->HelpContext(c->HelpContext());
                    return;
                }
        UINT mask = 0;
        switch (msg.CharCode) {
        case VK_TAB:
            mask = DLGC_WANTTAB;
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            mask = DLGC_WANTARROWS;
            break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL:
            mask = DLGC_WANTALLKEYS;
            break;
        default:
            break;
        }
        // Dialog keys go to the form unless the control claims them, by CM_WANTSPECIALKEY or by
        // its dialog code. Tab in a box that doesn't report DLGC_WANTTAB reaches the form as
        // CM_DIALOGKEY, and if it is handled there the box never sees it. Other keys have mask 0
        // and go straight to the control.
        if (mask != 0 && Perform(CM_WANTSPECIALKEY, msg.CharCode) == 0 &&
            (Perform(WM_GETDLGCODE) & mask) == 0) {
            TCustomForm* form = GetParentForm(this);
            if (form && form->Perform(CM_DIALOGKEY, msg.CharCode, msg.KeyData) != 0) return;
        }
    }
    msg.Result = 0;
}

void TWinControl::CNChar(TWMKey& msg) {
    msg.Result = 1;
    // A control that takes characters keeps them; elsewhere a plain letter is tried as a mnemonic.
    // With Alt held, CNSysChar offers it to the form without this test.
    if (!FComponentState.Contains(csDesigning) && (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGCHAR, msg.CharCode, msg.KeyData) != 0) return;
    }
    msg.Result = 0;
}

void TWinControl::CNSysChar(TWMKey& msg) {
    msg.Result = 1;
    if (!FComponentState.Contains(csDesigning)) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGCHAR, msg.CharCode, msg.KeyData) != 0) return;
    }
    msg.Result = 0;
}

void TWinControl::CMChildKey(TMessage& msg) {
    // Hands the same message on, so an answer from any ancestor comes back in its Result.
    if (FParent) FParent->WindowProc()(msg);
}

void TWinControl::CMDialogKey(TWMKey& msg) {
    // The form's key goes down the tree: each container passes it on to its children until one
    // answers with a non-zero result.
    Broadcast(msg);
}

void TWinControl::CMDialogChar(TWMKey& msg) {
    Broadcast(msg);
}

void TWinControl::CMFocusChanged(TCMFocusChanged& msg) {
    Broadcast(msg);
}

// --- Component messages

void TWinControl::CMEnabledChanged(TMessage& msg) {
    // The focus is moved before the window is disabled, since disabling doesn't take the keyboard
    // focus away by itself.
    if (!FEnabled && FParent) RemoveFocus(false);
    if (FHandle && !FComponentState.Contains(csDesigning)) EnableWindow(FHandle, FEnabled);
    TControl::CMEnabledChanged(msg);
}

void TWinControl::CMVisibleChanged(TMessage&) {
    if (!FVisible && FParent) RemoveFocus(false);
    // At design time a hidden control stays on view, so there is nothing to update unless its
    // style says otherwise.
    if (!FComponentState.Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible))
        UpdateControlState();
}

void TWinControl::CMFontChanged(TMessage& msg) {
    TControl::CMFontChanged(msg);
    if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), 0);
    // The children then decide for themselves whether to follow the parent's font.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& msg) {
    // The brush comes first, as WMEraseBkgnd and CNCtlColor paint with it.
    FBrush->SetColor(FColor);
    TControl::CMColorChanged(msg);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMEnter(TMessage&) {
    DoEnter();
}

void TWinControl::CMExit(TMessage&) {
    DoExit();
}

void TWinControl::CMShowHintChanged(TMessage&) {
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

} // namespace tavrin
