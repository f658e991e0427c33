/*
 * Carries the common behaviour of controls: place, visibility, inherited font and colour, text,
 * mouse input and painting. A message enters through Perform or the window, runs through
 * FWindowProc to WndProc, and Dispatch hands it to the handler the class declared or to
 * DefaultHandler. Setters store the new value first and then send a CM_ message, so handlers see
 * the new state and descendants can react. Controls without a window borrow their parent's for
 * capture, drawing and invalidation. The shared state in ControlsState records the capture, the
 * canvases holding a device context and the windows now dispatching, and teardown has to clear a
 * control out of it.
 */
#include "platform/forms/controls.h"

#include "platform/forms/controls_p.h"
#include "platform/forms/forms.h"

#include <algorithm>
#include <cstring>

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// Shared state of the controls.

TControlsState& ControlsState() {
    // Built on the first call, so it exists even when another static object asks for it during
    // start-up.
    static TControlsState state;
    return state;
}

// The mouse message's flags carry no Alt key, so that one is read from the keyboard state.
TShiftState KeysToShiftState(UINT keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

// Here it is the other way round: key messages carry Alt in their data, while Shift and Ctrl have
// to be read from the keyboard state.
TShiftState KeyDataToShiftState(LONG keyData) {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (uint32_t(keyData) & KF_ALTDOWN_BIT) s.Include(ssAlt);
    return s;
}

// Climbs to the very top and tests only that control, so a control on a form nested in another
// form gets the outer one. A topmost parent that is not a form gives null.
TCustomForm* GetParentForm(const TControl* control) {
    const TControl* c = control;
    while (c && c->Parent())
        c = c->Parent();
    return Is<TCustomForm>(c) ? static_cast<TCustomForm*>(const_cast<TControl*>(c)) : nullptr;
}

TCustomForm* ValidParentForm(const TControl* control) {
    TCustomForm* form = GetParentForm(control);
    if (!form) throw EInvalidOperation(Format(SParentRequired, {control ? control->Name() : std::string()}));
    return form;
}

// Windows knows only the capturing window. The remembered graphic control counts only while that
// window is its parent's; if the capture has moved elsewhere, the stale entry is ignored and the
// window's own control is returned.
TControl* GetCaptureControl() {
    TWinControl* window = FindControl(GetCapture());
    TControl* graphic = ControlsState().CaptureControl;
    if (window && graphic && graphic->Parent() == window) return graphic;
    return window;
}

// Whatever held the capture loses it first, even when the new control cannot take it: a graphic
// control without a parent ends with nothing captured. Null simply releases.
void SetCaptureControl(TControl* control) {
    ReleaseCapture();
    ControlsState().CaptureControl = nullptr;
    if (!control) return;
    if (!Is<TWinControl>(control)) {
        if (!control->Parent()) return;
        // A graphic control holds the capture through its parent's window.
        ControlsState().CaptureControl = control;
        control = control->Parent();
    }
    SetCapture(static_cast<TWinControl*>(control)->Handle());
}

// The control under a screen point: the windowed control of the window there, or its graphic child
// at the point.
TControl* FindControlAtScreenPoint(TPoint screen) {
    HWND h = WindowFromPoint(screen);
    TWinControl* window = nullptr;
    // The window at the point may belong to no control of its own, such as a part inside another
    // control, so the search climbs to the nearest window that has one.
    while (h && !(window = FindControl(h)))
        h = GetParent(h);
    if (!window) return nullptr;
    TPoint p = screen;
    ScreenToClient(window->Handle(), &p);
    TControl* graphic = window->ControlAtPos(p, false, false);
    return graphic ? graphic : window;
}

// ---------------------------------------------------------------------------------------------------
// TControl

void TControl::DeclareMessages(TMessageTable<TControl>& t) {
    // Ties message numbers to handlers for Dispatch, which calls a single handler. A descendant
    // that declares the same message therefore replaces the one here and must call the inherited
    // method itself, as TPageControl::CMFontChanged does.
    t.On<&TControl::WMLButtonDown>(WM_LBUTTONDOWN)
        .On<&TControl::WMLButtonDblClk>(WM_LBUTTONDBLCLK)
        .On<&TControl::WMLButtonUp>(WM_LBUTTONUP)
        .On<&TControl::WMRButtonDown>(WM_RBUTTONDOWN)
        .On<&TControl::WMRButtonDblClk>(WM_RBUTTONDBLCLK)
        .On<&TControl::WMRButtonUp>(WM_RBUTTONUP)
        .On<&TControl::WMMButtonDown>(WM_MBUTTONDOWN)
        .On<&TControl::WMMButtonDblClk>(WM_MBUTTONDBLCLK)
        .On<&TControl::WMMButtonUp>(WM_MBUTTONUP)
        .On<&TControl::WMMouseMove>(WM_MOUSEMOVE)
        .On<&TControl::CMEnabledChanged>(CM_ENABLEDCHANGED)
        .On<&TControl::CMVisibleChanged>(CM_VISIBLECHANGED)
        .On<&TControl::CMFontChanged>(CM_FONTCHANGED)
        .On<&TControl::CMColorChanged>(CM_COLORCHANGED)
        .On<&TControl::CMParentFontChanged>(CM_PARENTFONTCHANGED)
        .On<&TControl::CMParentColorChanged>(CM_PARENTCOLORCHANGED)
        .On<&TControl::CMParentShowHintChanged>(CM_PARENTSHOWHINTCHANGED)
        .On<&TControl::CMCursorChanged>(CM_CURSORCHANGED)
        .On<&TControl::CMTextChanged>(CM_TEXTCHANGED)
        .On<&TControl::CMHitTest>(CM_HITTEST);
}

TControl::TControl(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>()) {
    // Changes made directly to the font object also arrive at FontChanged, not only those made
    // through SetFont.
    FFont->OnChange = MethodOf<&TControl::FontChanged>(this);
    FWindowProc = MethodOf<&TControl::WndProc>(this);
}

TControl::~TControl() {
    // Controls made without new (on the stack, as members) get here without BeforeDestruction.
    if (!FTornDown) TControl::BeforeDestruction();
}

// Runs the teardown while the object is still whole, so virtual calls made from it still reach the
// derived class. The address of the complete object is taken first, because dynamic_cast needs a
// living object and the memory is freed by that address after the destructor. An exception from
// the teardown is reported and the destruction goes on.
void TControl::operator delete(TControl* control, std::destroying_delete_t) {
    void* memory = dynamic_cast<void*>(control);
    try {
        control->BeforeDestruction();
    } catch (...) {
        Application->HandleException(control);
    }
    control->~TControl();
    ::operator delete(memory);
}

// May be reached both from operator delete and from the destructor; the flag is set before any
// work, so a second or nested call returns at once. The parent is left last, after the shared
// state has let go of the control.
void TControl::BeforeDestruction() {
    if (FTornDown) return;
    FTornDown = true;
    Destroying();
    Application->ControlDestroyed(this);
    TControlsState& s = ControlsState();
    if (s.CaptureControl == this) SetCaptureControl(nullptr);
    // The entries are set to null and not erased, so the list keeps its length and order for code
    // further up the call chain that is still dispatching.
    for (TWinControl*& c : s.Dispatching)
        if (static_cast<TControl*>(c) == this) c = nullptr;
    if (FParent) SetParent(nullptr);
}

// --- Bounds

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    bool sized = width != FWidth || height != FHeight;
    // The old place is invalidated before the fields change and the new one after, so a control
    // moved from 0 to 100 is both wiped and redrawn. The old area is passed as not opaque, since
    // the control will no longer cover it.
    InvalidateControl(FVisible, false);
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    Invalidate();
    RequestAlign();
    // Moving alone does not raise OnResize, and neither do sizes set while loading.
    if (sized && !FComponentState.Contains(csLoading)) Resize();
}

TRect TControl::ClientRect() {
    return Rect(0, 0, FWidth, FHeight);
}

// The difference between outer and client size is kept: with a width of 110 and a client width of
// 100, asking for 200 gives 210. The saturating sums stop at the integer limits instead of
// overflowing.
void TControl::SetClientSize(int width, int height) {
    TRect client = ClientRect();
    SetBounds(FLeft, FTop, SaturatedAdd(SaturatedSub(FWidth, client.Right), width),
              SaturatedAdd(SaturatedSub(FHeight, client.Bottom), height));
}

// Adds the control's offset to the origin of its parent, so a control without a parent has no
// screen position and raises.
TPoint TControl::ClientOrigin() {
    if (!FParent) throw EInvalidOperation(Format(SParentRequired, {Name()}));
    TPoint p = FParent->ClientOrigin();
    return {SaturatedAdd(p.X, FLeft), SaturatedAdd(p.Y, FTop)};
}

TPoint TControl::ClientToScreen(TPoint p) {
    TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) {
    TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign value) {
    if (value == FAlign) return;
    FAlign = value;
    RequestAlign();
}

void TControl::RequestAlign() {
    if (FParent) FParent->AlignControl(this);
}

// --- Visibility, state

void TControl::SetVisible(bool value) {
    if (value == FVisible) return;
    FVisible = value;
    Perform(CM_VISIBLECHANGED, value);
    RequestAlign();
}

// The parent is told first, so a container can bring the right part into view; a page control
// turns to the page holding this control.
void TControl::Show() {
    if (FParent) FParent->ShowControl(this);
    SetVisible(true);
}

void TControl::Hide() {
    SetVisible(false);
}

void TControl::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    Perform(CM_ENABLEDCHANGED);
}

// Leaves the old parent before entering the new one, so the control is not in two child lists at
// once.
void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

// --- Font, colour, cursor, hints

void TControl::SetFont(TFont* value) {
    FFont->Assign(value);
}

// Any change to the font counts as the control's own choice and ends the inheritance;
// CMParentFontChanged sets the flag back after copying the parent's font.
void TControl::FontChanged(TObject*) {
    FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool value) {
    if (value == FParentFont) return;
    FParentFont = value;
    // While properties are being read from a stream, only the flag is stored and the parent's font
    // is not taken yet. SetParentColor and SetParentShowHint follow the same rule.
    if (FParent && !FComponentState.Contains(csReading)) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    // Cleared before the message goes out, so a handler already sees a colour of the control's
    // own.
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
    if (value == FParentColor) return;
    FParentColor = value;
    if (FParent && !FComponentState.Contains(csReading)) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetCursor(TCursor value) {
    if (value == FCursor) return;
    FCursor = value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetShowHint(bool value) {
    if (value == FShowHint) return;
    FShowHint = value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value) {
    if (value == FParentShowHint) return;
    FParentShowHint = value;
    if (FParent && !FComponentState.Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED);
}

// --- Text

TCaption TControl::GetText() const {
    auto* self = const_cast<TControl*>(this);
    int length = int(self->Perform(WM_GETTEXTLENGTH));
    if (length <= 0) return TCaption();
    std::string buffer(size_t(length) + 1, '\0');
    int got = int(self->Perform(WM_GETTEXT, WPARAM(buffer.size()), reinterpret_cast<LPARAM>(buffer.data())));
    buffer.resize(size_t(std::clamp(got, 0, length)));
    return TCaption(std::move(buffer));
}

// An unchanged text sends nothing, so CM_TEXTCHANGED really means a change.
void TControl::SetText(const TCaption& value) {
    if (GetText() == value) return;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    Perform(CM_TEXTCHANGED);
}

// --- Capture

bool TControl::MouseCapture() const {
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool value) {
    // Releasing works only for the control that holds the capture; a false from another control
    // does not take it away from the holder.
    if (MouseCapture() == value) return;
    SetCaptureControl(value ? this : nullptr);
}

// --- Painting

void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
    // A hidden control occupies no area to redraw, except at design time.
    if (!(isVisible || FComponentState.Contains(csDesigning))) return;
    if (!FParent || !FParent->HandleAllocated() || FParent->FComponentState.Contains(csDestroying)) return;
    RECT r = BoundsRect();
    bool parentOpaque = FParent->ControlStyle().Contains(csOpaque);
    // The background is erased only when neither the control nor its parent paints its whole area;
    // skipping the erase avoids flicker. The rectangle is in the parent's client coordinates,
    // because the drawing happens in the parent's window.
    InvalidateRect(FParent->Handle(), &r, !(isOpaque || parentOpaque));
}

void TControl::Invalidate() {
    InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::SetZOrder(bool topMost) {
    if (!FParent) return;
    auto& list = FParent->FControls;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    // The end of the list is the top: with A, B, C, bringing A to the front gives B, C, A, and
    // sending C to the back gives C, A, B.
    list.erase(it);
    if (topMost)
        list.push_back(this);
    else
        list.insert(list.begin(), this);
    InvalidateControl(FVisible, !topMost && FControlStyle.Contains(csOpaque));
}

// Uses the parent's context with the origin moved to this control's corner and the drawing clipped
// to its size, so painting code can start at 0, 0. The window passed back is the one ReleaseDC
// needs later.
HDC TControl::GetDeviceContext(HWND& window) {
    if (!FParent) throw EInvalidOperation(Format(SParentRequired, {Name()}));
    HDC dc = FParent->GetDeviceContext(window);
    SetViewportOrgEx(dc, FLeft, FTop, nullptr);
    IntersectClipRect(dc, 0, 0, FWidth, FHeight);
    return dc;
}

// CMHitTest answers HTCLIENT, which is not zero, so the whole rectangle counts by default; a
// descendant can answer 0 to let points through.
bool TControl::HitTest(int x, int y) {
    return Perform(CM_HITTEST, 0, MAKELPARAM(x, y)) != 0;
}

TCustomForm* TControl::ParentForm() const {
    return GetParentForm(this);
}

// --- The message path

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    FWindowProc(m);
    return m.Result;
}

// Double-click messages count as presses, because Windows sends one in place of the second
// button-down.
static bool IsButtonDown(UINT msg) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

void TControl::WndProc(TMessage& msg) {
    // The wheel message lies inside the mouse range but carries neither a press nor a move, so it
    // goes straight to Dispatch.
    if (msg.Msg >= WM_MOUSEFIRST && msg.Msg <= WM_MOUSELAST && msg.Msg != WM_MOUSEWHEEL) {
        if (!FControlStyle.Contains(csDoubleClicks)) {
            switch (msg.Msg) {
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDBLCLK:
                // The three buttons have the same spacing between press and double-click, so one
                // difference serves them: it is 2, and WM_RBUTTONDBLCLK, 0x206, becomes
                // WM_RBUTTONDOWN, 0x204.
                msg.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                break;
            default:
                break;
            }
        }
        switch (msg.Msg) {
        case WM_MOUSEMOVE:
            Application->MouseMoved(this);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            FControlState.Include(csLButtonDown);
            break;
        case WM_LBUTTONUP:
            FControlState.Exclude(csLButtonDown);
            break;
        default:
            break;
        }
        // The form's focused control learns of the press before the pressed control does.
        if (IsButtonDown(msg.Msg)) {
            Application->CancelHint();
            SendCancelMode();
        }
    }
    Dispatch(msg);
}

// Goes on to the top instead of stopping at the first form, so nested forms are told as well as
// the outermost.
void TControl::SendCancelMode() {
    for (TControl* c = this; c; c = c->FParent)
        if (Is<TCustomForm>(c)) static_cast<TCustomForm*>(c)->SendCancelMode(this);
}

void TControl::Dispatch(TMessage& msg) {
    if (TMessageThunk handler = detail::FindMessageHandler(ClassType(), msg.Msg))
        handler(this, msg);
    else
        DefaultHandler(msg);
}

void TControl::DefaultHandler(TMessage& msg) {
    switch (msg.Msg) {
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(msg.LParam);
        // The size includes the terminator: "Hello" into 4 bytes gives "Hel" and a result of 3. A
        // null or zero-sized buffer is left untouched and gives 0.
        size_t size = size_t(msg.WParam);
        if (!buffer || size == 0) {
            msg.Result = 0;
            break;
        }
        size_t n = std::min(size - 1, FText.size());
        std::memcpy(buffer, FText.data(), n);
        buffer[n] = '\0';
        msg.Result = LRESULT(n);
        break;
    }
    case WM_GETTEXTLENGTH:
        msg.Result = LRESULT(FText.size());
        break;
    case WM_SETTEXT:
        FText = msg.LParam ? reinterpret_cast<const char*>(msg.LParam) : "";
        msg.Result = 1;
        break;
    default:
        break;
    }
}

// --- Mouse

void TControl::DoMouseDown(TWMMouse& msg, TMouseButton button, TShiftState shift) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    MouseDown(button, KeysToShiftState(msg.Keys) + shift, msg.XPos, msg.YPos);
}

void TControl::DoMouseUp(TWMMouse& msg, TMouseButton button) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    MouseUp(button, KeysToShiftState(msg.Keys), msg.XPos, msg.YPos);
}

// The capture is taken so the release arrives here even when the pointer has left the control. The
// click is only noted; WMLButtonUp decides whether it becomes one. OnMouseDown runs last, with
// both already set.
void TControl::WMLButtonDown(TWMMouse& msg) {
    DefaultHandler(msg);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    DoMouseDown(msg, mbLeft, {});
}

// Does not note a click, so the release after a double-click raises no further OnClick.
void TControl::WMLButtonDblClk(TWMMouse& msg) {
    DefaultHandler(msg);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) DblClick();
    DoMouseDown(msg, mbLeft, {ssDouble});
}

// The capture and the click mark are cleared before Click runs, so a handler that opens a window
// or pumps messages does not find the mouse still held. OnClick comes before OnMouseUp.
void TControl::WMLButtonUp(TWMMouse& msg) {
    DefaultHandler(msg);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        // A click needs the release over the control that was pressed.
        if (ClientRect().Contains(msg.Pos())) Click();
    }
    DoMouseUp(msg, mbLeft);
}

void TControl::WMRButtonDown(TWMMouse& msg) {
    DefaultHandler(msg);
    DoMouseDown(msg, mbRight, {});
}

void TControl::WMRButtonDblClk(TWMMouse& msg) {
    DefaultHandler(msg);
    DoMouseDown(msg, mbRight, {ssDouble});
}

void TControl::WMRButtonUp(TWMMouse& msg) {
    DefaultHandler(msg);
    DoMouseUp(msg, mbRight);
}

void TControl::WMMButtonDown(TWMMouse& msg) {
    DefaultHandler(msg);
    DoMouseDown(msg, mbMiddle, {});
}

void TControl::WMMButtonDblClk(TWMMouse& msg) {
    DefaultHandler(msg);
    DoMouseDown(msg, mbMiddle, {ssDouble});
}

void TControl::WMMButtonUp(TWMMouse& msg) {
    DefaultHandler(msg);
    DoMouseUp(msg, mbMiddle);
}

void TControl::WMMouseMove(TWMMouse& msg) {
    DefaultHandler(msg);
    if (!FControlStyle.Contains(csNoStdEvents)) MouseMove(KeysToShiftState(msg.Keys), msg.XPos, msg.YPos);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    FOnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    FOnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    FOnMouseUp(this, button, shift, x, y);
}

void TControl::Click() {
    FOnClick(this);
}

void TControl::DblClick() {
    FOnDblClick(this);
}

void TControl::Resize() {
    FOnResize(this);
}

// --- Component messages

void TControl::CMEnabledChanged(TMessage&) {
    Invalidate();
}

// FVisible has already changed, so true is passed to get the area redrawn when hiding too. A
// control being hidden counts as not opaque, and what lies behind it is painted again.
void TControl::CMVisibleChanged(TMessage&) {
    InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMFontChanged(TMessage&) {
    Invalidate();
}

void TControl::CMColorChanged(TMessage&) {
    Invalidate();
}

void TControl::CMTextChanged(TMessage&) {
    Invalidate();
}

// A sender can pass the font in LParam with a nonzero WParam; otherwise it is read from the
// parent.
void TControl::CMParentFontChanged(TMessage& msg) {
    if (!FParentFont || !FParent) return;
    // Taking the parent's font clears ParentFont through FontChanged; it stays set.
    if (msg.WParam != 0)
        SetFont(reinterpret_cast<TFont*>(msg.LParam));
    else
        SetFont(FParent->Font());
    FParentFont = true;
}

void TControl::CMParentColorChanged(TMessage& msg) {
    if (!FParentColor || !FParent) return;
    SetColor(msg.WParam != 0 ? TColor(msg.LParam) : FParent->Color());
    // SetColor has just cleared the flag; without this line the control would follow its parent
    // only once. The hint handler below restores its flag for the same reason.
    FParentColor = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!FParentShowHint || !FParent) return;
    SetShowHint(FParent->ShowHint());
    FParentShowHint = true;
}

void TControl::CMCursorChanged(TMessage&) {
    // The pointer takes the new shape at once when it is over this control.
    if (GetCapture()) return;
    POINT p;
    GetCursorPos(&p);
    if (FindControlAtScreenPoint(p) != this) return;
    HWND h = WindowFromPoint(p);
    // Windows asks for the pointer shape when the mouse moves, so the request is sent by hand to
    // change it under a resting pointer. While the mouse is captured this is left alone.
    if (h) SendMessageA(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void TControl::CMHitTest(TCMHitTest& msg) {
    msg.Result = HTCLIENT;
}

// ---------------------------------------------------------------------------------------------------
// TControlCanvas

TControlCanvas::~TControlCanvas() {
    FreeHandle();
}

// The context belongs to the old control's window and position, so it is given back before the
// change.
void TControlCanvas::SetControl(TControl* value) {
    if (value == FControl) return;
    FreeHandle();
    FControl = value;
}

// Called when drawing needs a handle outside a paint message. The canvas then enters the shared
// list, through which FreeDeviceContexts can take the context back; without a control it stays
// without a handle.
void TControlCanvas::CreateHandle() {
    if (!FControl) return;
    if (!FDeviceContext) {
        FDeviceContext = FControl->GetDeviceContext(FWindowHandle);
        ControlsState().Canvases.push_back(this);
    }
    SetHandle(FDeviceContext);
}

void TControlCanvas::FreeHandle() {
    if (!FDeviceContext) return;
    // During painting the canvas may be using a context lent by the paint message; only its own is
    // taken out, and this is done before the release.
    if (CurrentHandle() == FDeviceContext) SetHandle(nullptr);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
    FWindowHandle = nullptr;
    auto& list = ControlsState().Canvases;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TControlCanvas::FreeDeviceContexts(HWND window) {
    auto list = ControlsState().Canvases; // FreeHandle changes the list
    // A null window stands for all windows here. Canvases in use are locked and passed over.
    for (TControlCanvas* c : list)
        if ((!window || c->FWindowHandle == window) && c->LockCount() == 0) c->FreeHandle();
    if (!window) return;
    // A window going away takes every context with it, in use or not.
    for (TControlCanvas* c : ControlsState().Canvases)
        if (c->FWindowHandle == window) c->FreeHandle();
}

// ---------------------------------------------------------------------------------------------------
// TGraphicControl

void TGraphicControl::DeclareMessages(TMessageTable<TGraphicControl>& t) {
    t.On<&TGraphicControl::WMPaint>(WM_PAINT);
}

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), FCanvas(std::make_unique<TControlCanvas>()) {
    FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() const {
    return FCanvas.get();
}

// The next use of the canvas fetches a new context with the new origin and clipping. A locked
// canvas is in the middle of drawing and keeps its handle.
void TGraphicControl::SetBounds(int left, int top, int width, int height) {
    // A context taken for drawing has its origin at the old place.
    if (FCanvas && FCanvas->LockCount() == 0) FCanvas->FreeHandle();
    TControl::SetBounds(left, top, width, height);
}

// Draws into the context that came with the message, and without one does nothing. The lock keeps
// SetBounds from freeing a context while Paint runs. Both ways out remove the handle, since the
// context belongs to the sender and may be gone afterwards.
void TGraphicControl::WMPaint(TWMPaint& msg) {
    if (!msg.DC) return;
    FCanvas->Lock();
    FCanvas->SetHandle(msg.DC);
    try {
        Paint();
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        FCanvas->Unlock();
        throw;
    }
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
}

// ---------------------------------------------------------------------------------------------------
// TCustomControl

void TCustomControl::DeclareMessages(TMessageTable<TCustomControl>& t) {
    t.On<&TCustomControl::WMPaint>(WM_PAINT);
}

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>()) {
    FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() const {
    return FCanvas.get();
}

// The state marks the time in which the inherited handler paints. It is cleared on an exception
// too, or it would stay set after a failed paint.
void TCustomControl::WMPaint(TWMPaint& msg) {
    FControlState.Include(csCustomPaint);
    try {
        TWinControl::WMPaint(msg);
    } catch (...) {
        FControlState.Exclude(csCustomPaint);
        throw;
    }
    FControlState.Exclude(csCustomPaint);
}

// Lends the given context to the canvas for one Paint, as TGraphicControl::WMPaint does.
// Descendants such as TPageControl and TDateTimePicker override only Paint and reach the context
// through Canvas. An exception passes on after the handle and the lock are released.
void TCustomControl::PaintWindow(HDC dc) {
    FCanvas->Lock();
    FCanvas->SetHandle(dc);
    try {
        FCanvas->UpdateTextFlags();
        Paint();
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        FCanvas->Unlock();
        throw;
    }
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
}

} // namespace tavrin
