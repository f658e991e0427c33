// Controls: TControl (bounds, alignment, visibility, font, colour, cursor, mouse and click events),
// TWinControl (a window handle made when first needed, children, focus, keys, painting), the graphic
// controls painted on their parent (TGraphicControl), the custom-drawn windowed ones (TCustomControl)
// and the canvas that draws on a control (TControlCanvas).
//
// The path of a message (one place per control, in this order):
//   the window's procedure (replaceable with SetWindowLongA(GWL_WNDPROC)) → MainWndProc, which hands
//   exceptions to the application → WindowProc (a replaceable method reference, initially WndProc)
//   → WndProc (virtual) → Dispatch to the handler of that number (dispatch.h) → DefaultHandler →
//   for a windowed control, the default procedure of its window class (CallWindowProcA).
// Perform(msg, ...) enters at WindowProc. Graphic controls have no window: their parent feeds them its
// mouse messages, in their own coordinates, and paints them on its own surface.
//
// Ownership: a windowed control destroys its child controls when it is destroyed, as the owner
// component destroys the components it owns; destroying a control first removes it from its parent.
// Make controls with new and let the owner or the parent free them.
#pragma once

#include "platform/forms/dispatch.h"
#include "platform/graphics/graphics.h"
#include "platform/windows/winuser.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

namespace tavrin {

class TControl;
class TWinControl;
class TCustomForm;
class TControlCanvas;

// ---------------------------------------------------------------------------------------------------
// Types of the controls' properties and events.

T_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
T_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
T_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = TSet<TShiftStateItem>;

T_ENUM(TControlStyleItem, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
       csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
       csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents)
using TControlStyle = TSet<TControlStyleItem>;

T_ENUM(TControlStateItem, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
       csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking)
using TControlState = TSet<TControlStateItem>;

T_EVENT(TMouseEvent, TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
        int /*Y*/);
T_EVENT(TMouseMoveEvent, TObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/);
T_EVENT(TKeyEvent, TObject* /*Sender*/, WORD& /*Key*/, TShiftState /*Shift*/);
T_EVENT(TKeyPressEvent, TObject* /*Sender*/, char& /*Key*/);

// The shift state of mouse messages' MK_* keys (Alt from the key state) and of key messages' key data.
TShiftState KeysToShiftState(UINT keys);
TShiftState KeyDataToShiftState(LONG keyData);

// Help contexts are plain numbers interpreted by the application's help (TApplication::HelpContext).
using THelpContext = int;

// ---------------------------------------------------------------------------------------------------

// Everything visible on a form.
class TControl : public TComponent {
    T_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner = nullptr);
    ~TControl() override;

    // Destroys a control while its whole class is still there (handlers, virtual operations): the
    // window goes, the control leaves its parent, and only then do the destructors run.
    static void operator delete(TControl* control, std::destroying_delete_t);
    // What a failed constructor's memory is returned with.
    static void operator delete(void* memory) noexcept { ::operator delete(memory); }

    static void DeclareMessages(TMessageTable<TControl>& table);

    // Bounds, in the parent's client coordinates (a form's: the screen's).
    int Left() const { return FLeft; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    int Top() const { return FTop; }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    int Width() const { return FWidth; }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    // (0, 0, client width, client height).
    virtual TRect ClientRect();
    int ClientWidth() { return ClientRect().Right; }
    void SetClientWidth(int value) { SetClientSize(value, ClientHeight()); }
    int ClientHeight() { return ClientRect().Bottom; }
    void SetClientHeight(int value) { SetClientSize(ClientWidth(), value); }
    // Where client (0, 0) lies on the screen.
    virtual TPoint ClientOrigin();
    TPoint ClientToScreen(TPoint p);
    TPoint ScreenToClient(TPoint p);

    // Placement inside the parent's client area; aligned controls follow the parent's resizes.
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool value);
    void Show();
    void Hide();
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);

    TWinControl* Parent() const { return FParent; }
    // Moves the control into another parent's control list (null: out of every list).
    virtual void SetParent(TWinControl* parent);
    bool TornDown() const { return FTornDown; }

    // The font is owned by the control; setting it copies the value.
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value);
    // While set, the control shows its parent's font and follows its changes.
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);

    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value);
    THelpContext HelpContext() const { return FHelpContext; }
    void SetHelpContext(THelpContext value) { FHelpContext = value; }

    // The text of the control: a windowed control's window text, a caption for the others.
    TCaption Caption() const { return GetText(); }
    void SetCaption(const TCaption& value) { SetText(value); }
    TCaption Text() const { return GetText(); }
    void SetText(const TCaption& value);

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value) { FControlStyle = value; }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState value) { FControlState = value; }

    // While set, every mouse message goes to this control, wherever the pointer is.
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    // Painting: Invalidate marks the control for repainting, Update paints what is marked now, Repaint
    // and Refresh do both.
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront() { SetZOrder(true); }
    void SendToBack() { SetZOrder(false); }

    // Sends a message through WindowProc and returns its result.
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // The method messages enter at: WndProc until replaced. Replacing it does not change Perform's
    // path past it: whoever replaces it passes on what it does not take to the method it replaced.
    TWndMethod WindowProc() const { return FWindowProc; }
    void SetWindowProc(TWndMethod value) { FWindowProc = value; }
    virtual void WndProc(TMessage& msg);
    // Calls the handler of msg's number, or DefaultHandler when the class has none.
    void Dispatch(TMessage& msg);
    virtual void DefaultHandler(TMessage& msg);

    // The form the control lies on, or null.
    TCustomForm* ParentForm() const;
    // A context on the control's surface: its window's for a windowed control; its parent's with the
    // origin moved to the control and clipped to it otherwise. `window` receives the window it belongs
    // to (release it with ReleaseDC).
    virtual HDC GetDeviceContext(HWND& window);
    // True when the point (client coordinates) lies on the control (CM_HITTEST).
    bool HitTest(int x, int y);

    TNotifyEvent OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent value) { FOnClick = value; }
    TNotifyEvent OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(TNotifyEvent value) { FOnDblClick = value; }
    TMouseEvent OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(TMouseEvent value) { FOnMouseDown = value; }
    TMouseMoveEvent OnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(TMouseMoveEvent value) { FOnMouseMove = value; }
    TMouseEvent OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(TMouseEvent value) { FOnMouseUp = value; }
    TNotifyEvent OnResize() const { return FOnResize; }
    void SetOnResize(TNotifyEvent value) { FOnResize = value; }

    // What the window leaves to run first at destruction: the handle goes, the control leaves its
    // parent and the form forgets it. Called once, by delete, before any destructor.
    virtual void BeforeDestruction();

protected:
    // Mouse and click events, from the mouse messages. Descendants replace them to change how the
    // control reacts; the defaults raise the events.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Click();
    virtual void DblClick();
    // After a change of size.
    virtual void Resize();

    virtual TCaption GetText() const;
    virtual void SetClientSize(int width, int height);
    virtual void SetZOrder(bool topMost);
    // Asks the parent to place the aligned controls again.
    void RequestAlign();
    // Invalidates the control's rectangle on its parent.
    void InvalidateControl(bool isVisible, bool isOpaque);
    // The font changed: the control's own, or its parent's while ParentFont is set.
    void FontChanged(TObject* sender);

    // Message handlers.
    void WMLButtonDown(TWMMouse& msg);
    void WMLButtonDblClk(TWMMouse& msg);
    void WMLButtonUp(TWMMouse& msg);
    void WMRButtonDown(TWMMouse& msg);
    void WMRButtonDblClk(TWMMouse& msg);
    void WMRButtonUp(TWMMouse& msg);
    void WMMButtonDown(TWMMouse& msg);
    void WMMButtonDblClk(TWMMouse& msg);
    void WMMButtonUp(TWMMouse& msg);
    void WMMouseMove(TWMMouse& msg);
    void CMEnabledChanged(TMessage& msg);
    void CMVisibleChanged(TMessage& msg);
    void CMFontChanged(TMessage& msg);
    void CMColorChanged(TMessage& msg);
    void CMTextChanged(TMessage& msg);
    void CMParentFontChanged(TMessage& msg);
    void CMParentColorChanged(TMessage& msg);
    void CMParentShowHintChanged(TMessage& msg);
    void CMCursorChanged(TMessage& msg);
    void CMHitTest(TCMHitTest& msg);

    // Fields, in declared order.
    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    bool FVisible = true;
    bool FEnabled = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    TCursor FCursor = crDefault;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    THelpContext FHelpContext = 0;
    TCaption FText;
    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState FControlState;
    TWndMethod FWindowProc;
    TNotifyEvent FOnClick;
    TNotifyEvent FOnDblClick;
    TMouseEvent FOnMouseDown;
    TMouseMoveEvent FOnMouseMove;
    TMouseEvent FOnMouseUp;
    TNotifyEvent FOnResize;

private:
    friend class TWinControl;
    void DoMouseDown(TWMMouse& msg, TMouseButton button, TShiftState shift);
    void DoMouseUp(TWMMouse& msg, TMouseButton button);
    void SendCancelMode();
    void UpdateParentFont();

    bool FTornDown = false; // BeforeDestruction has run
};

// ---------------------------------------------------------------------------------------------------

// The parameters a windowed control's window is made with (CreateParams, CreateWnd).
struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    // The class's style, cursor and background, and in lpfnWndProc the default procedure that
    // DefaultHandler calls. The class is registered under WinClassName with a procedure of the library.
    WNDCLASSA WindowClass;
    std::string WinClassName;
};

// A control with a window of its own: it can have child controls, take the focus and read keys.
class TWinControl : public TControl {
    T_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner = nullptr);
    ~TWinControl() override;

    static void DeclareMessages(TMessageTable<TWinControl>& table);

    // The window handle, made (with the parents' handles) when first asked for. Raises
    // EInvalidOperation "Control '%s' has no parent window" when the control has no place to be.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    // A window outside the library to be the parent of this control's window (when it has no Parent).
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND value);

    // Child controls: graphic ones first, then windowed ones, each in stacking order (the topmost last).
    int ControlCount() const { return int(FControls.size() + FWinControls.size()); }
    TControl* Controls(int index) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // The visible enabled child (graphic or windowed) at a client point, the topmost first; null.
    TControl* ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls = true);
    bool ContainsControl(const TControl* control) const;
    // Makes a child visible to the user as far as this parent decides (a page control turns to the page
    // holding it), then asks its own parent.
    virtual void ShowControl(TControl* control);
    // Sends msg to every child control.
    void Broadcast(TMessage& msg);
    // Sends a message to each child with Perform.
    void NotifyControls(UINT msg);

    // Position among the windowed siblings when the Tab key moves the focus; -1 leaves the order.
    TTabOrder TabOrder() const;
    void SetTabOrder(TTabOrder value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    // The windowed children in tab order, with their children in turn.
    void GetTabOrderList(std::vector<TWinControl*>& list);
    // The next (or previous) control after current in tab order; with checkTabStop only tab stops,
    // with checkParent only direct children.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    void SetFocus();
    bool Focused() const;
    // Visible and enabled, as are all its parents up to its form.
    virtual bool CanFocus() const;
    // True while this control's window is shown (it and its parents visible).
    bool Showing() const { return FShowing; }

    // The background brush: the control's colour.
    TBrush* Brush() const { return FBrush.get(); }

    void SetBounds(int left, int top, int width, int height) override;
    TRect ClientRect() override;
    TPoint ClientOrigin() override;
    HDC GetDeviceContext(HWND& window) override;
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    // Places the aligned children again.
    void Realign();
    void DisableAlign();
    void EnableAlign();

    TNotifyEvent OnEnter() const { return FOnEnter; }
    void SetOnEnter(TNotifyEvent value) { FOnEnter = value; }
    TNotifyEvent OnExit() const { return FOnExit; }
    void SetOnExit(TNotifyEvent value) { FOnExit = value; }
    TKeyEvent OnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(TKeyEvent value) { FOnKeyDown = value; }
    TKeyPressEvent OnKeyPress() const { return FOnKeyPress; }
    void SetOnKeyPress(TKeyPressEvent value) { FOnKeyPress = value; }
    TKeyEvent OnKeyUp() const { return FOnKeyUp; }
    void SetOnKeyUp(TKeyEvent value) { FOnKeyUp = value; }

    void WndProc(TMessage& msg) override;
    void DefaultHandler(TMessage& msg) override;
    // Calls the window class's default procedure with msg, whatever the message.
    void DefWndProc(TMessage& msg);

    void BeforeDestruction() override;

protected:
    // The window's parameters; descendants add their styles. CreateSubClass takes the default procedure
    // and class style of a registered class (the window system's "EDIT", "LISTBOX", ...).
    virtual void CreateParams(TCreateParams& params);
    void CreateSubClass(TCreateParams& params, const char* className);
    // Makes the window (CreateParams, class registration, CreateWindowHandle), then fits it to the
    // control's state.
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& params);
    virtual void CreateHandle();
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    void DestroyHandle();
    // Makes the window again when it exists (for properties that only take effect at creation).
    void RecreateWnd();
    // Shows or hides the window as Visible and the parents say, making it when needed.
    void UpdateShowing();
    void UpdateControlState();
    // Reads the bounds back from the window.
    void UpdateBounds();

    void SetZOrder(bool topMost) override;

    // Painting: PaintHandler answers WM_PAINT (BeginPaint, PaintWindow, PaintControls, EndPaint).
    void PaintHandler(TWMPaint& msg);
    // Paints the control's own surface into dc. The default lets the window class paint (for
    // native-backed controls); custom-drawn ones replace it.
    virtual void PaintWindow(HDC dc);
    // Paints the graphic children over dc, each with the origin moved to it and clipped to it, from
    // `first` on (null: all).
    void PaintControls(HDC dc, TControl* first);

    // Keys: the defaults raise the events.
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void DoEnter();
    virtual void DoExit();
    bool DoKeyDown(TWMKey& msg);
    bool DoKeyPress(TWMKey& msg);
    bool DoKeyUp(TWMKey& msg);

    // Alignment of the children inside rect (the client area), in the classic order: top, bottom,
    // left, right, client.
    virtual void AlignControls(TControl* control, TRect& rect);
    // The part of the client area aligned controls may fill.
    virtual void AdjustClientRect(TRect& rect) { (void)rect; }
    void AlignControl(TControl* control);

    // The route of a windowed control's messages from its window: calls WindowProc and hands exceptions
    // to the application.
    void MainWndProc(TMessage& msg);
    // Passes a mouse message at a point over a graphic child to that child; true when it did.
    bool IsControlMouseMsg(TWMMouse& msg);
    // Passes a notification about a child window to the child's control as CN_*; true when it did.
    bool DoControlMsg(HWND window, TMessage& msg);

    // Message handlers.
    void WMPaint(TWMPaint& msg);
    void WMEraseBkgnd(TWMEraseBkgnd& msg);
    void WMWindowPosChanged(TWMWindowPosChanged& msg);
    void WMSize(TWMSize& msg);
    void WMMove(TWMMove& msg);
    void WMSetCursor(TWMSetCursor& msg);
    void WMSetFocus(TWMSetFocus& msg);
    void WMKillFocus(TWMKillFocus& msg);
    void WMKeyDown(TWMKey& msg);
    void WMKeyUp(TWMKey& msg);
    void WMChar(TWMKey& msg);
    void WMCommand(TWMCommand& msg);
    void WMNotifyChild(TMessage& msg); // WM_DRAWITEM, WM_MEASUREITEM, ... sent to the parent
    void WMCtlColor(TWMCtlColor& msg);
    void WMScroll(TWMScroll& msg);
    void WMCaptureChanged(TMessage& msg);
    void WMMouseLeave(TMessage& msg);
    void WMNCDestroy(TMessage& msg);
    void CNKeyDown(TWMKey& msg);
    void CNChar(TWMKey& msg);
    void CNSysChar(TWMKey& msg);
    void CNCtlColor(TWMCtlColor& msg);
    void CMEnabledChanged(TMessage& msg);
    void CMVisibleChanged(TMessage& msg);
    void CMShowingChanged(TMessage& msg);
    void CMFontChanged(TMessage& msg);
    void CMColorChanged(TMessage& msg);
    void CMEnter(TMessage& msg);
    void CMExit(TMessage& msg);
    void CMDialogKey(TWMKey& msg);
    void CMDialogChar(TWMKey& msg);
    void CMChildKey(TMessage& msg);
    void CMFocusChanged(TCMFocusChanged& msg);
    void CMRecreateWnd(TMessage& msg);
    void CMShowHintChanged(TMessage& msg);

    // Fields, in declared order.
    HWND FHandle = nullptr;
    WNDPROC FObjectInstance = nullptr; // the window procedure of this control's windows
    WNDPROC FDefWndProc = nullptr;     // the class's default procedure
    HWND FParentWindow = nullptr;
    std::vector<TControl*> FControls;       // graphic children, bottom first; destroyed with this control
    std::vector<TWinControl*> FWinControls; // windowed children, bottom first; destroyed with this control
    std::vector<TWinControl*> FTabList;     // windowed children in tab order
    std::unique_ptr<TBrush> FBrush;
    bool FTabStop = false;
    bool FShowing = false;
    int FAlignLevel = 0;
    TNotifyEvent FOnEnter;
    TNotifyEvent FOnExit;
    TKeyEvent FOnKeyDown;
    TKeyPressEvent FOnKeyPress;
    TKeyEvent FOnKeyUp;

private:
    friend class TControl;
    friend LRESULT InitWndProc(HWND, UINT, WPARAM, LPARAM);
    void DoAlign(TAlign align, TControl* control, TRect& rect);
    void RemoveFocus(bool removing);
    void UpdateTabOrder(int value);
};

// The windowed control whose handle is `window`, or null.
TWinControl* FindControl(HWND window);
// The form of a control, or null.
TCustomForm* GetParentForm(const TControl* control);
// The same, raising EInvalidOperation "Control '%s' has no parent window" when there is none.
TCustomForm* ValidParentForm(const TControl* control);
// The control that holds the mouse capture (a graphic control through its parent's window), or null.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);

// ---------------------------------------------------------------------------------------------------

// A canvas on a control's surface. It takes its context from the control when first drawn on (the
// window's, or the parent's for a graphic control) and gives it back in FreeHandle; during painting the
// control hands it the paint context instead.
class TControlCanvas : public TCanvas {
    T_CLASS(TControlCanvas, TCanvas)
public:
    TControlCanvas() = default;
    ~TControlCanvas() override;

    TControl* Control() const { return FControl; }
    void SetControl(TControl* value);
    // Releases the context the canvas took from its control, if any.
    void FreeHandle();
    void UpdateTextFlags() {}

    // Releases the contexts of every canvas not in use (not locked); of one window only, when given.
    static void FreeDeviceContexts(HWND window = nullptr);

protected:
    void CreateHandle() override;

private:
    TControl* FControl = nullptr;
    HDC FDeviceContext = nullptr;
    HWND FWindowHandle = nullptr;
};

// ---------------------------------------------------------------------------------------------------

// A control without a window: painted on its parent's surface, fed its parent's mouse messages.
class TGraphicControl : public TControl {
    T_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* owner = nullptr);
    ~TGraphicControl() override;

    static void DeclareMessages(TMessageTable<TGraphicControl>& table);

    TCanvas* Canvas() const;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    // Draws the control on Canvas, whose origin is the control's top-left corner.
    virtual void Paint() {}
    void WMPaint(TWMPaint& msg);

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// A windowed control that draws itself: Paint draws on Canvas, which during WM_PAINT is the paint
// context and otherwise the window's context.
class TCustomControl : public TWinControl {
    T_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* owner = nullptr);
    ~TCustomControl() override;

    static void DeclareMessages(TMessageTable<TCustomControl>& table);

    TCanvas* Canvas() const;

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;
    void WMPaint(TWMPaint& msg);

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// ---------------------------------------------------------------------------------------------------
// Publishing the properties controls have in common.
//
// In the class library most of these are declared by TControl and TWinControl but published only by the
// concrete classes that show them. A concrete class C publishes the ones it has in one call, then its own:
//
//   void TPanel::DeclareProperties(TPublish<TPanel>& p) {
//       PublishCommon(p, kCommonWindowedProps, kCommonWindowedEvents)
//           .Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner);
//   }

T_ENUM(TCommonProp, cpAlign, cpCaption, cpColor, cpCursor, cpEnabled, cpFont, cpHeight, cpHelpContext, cpHint,
       cpLeft, cpParentColor, cpParentFont, cpParentShowHint, cpShowHint, cpTabOrder, cpTabStop, cpTop,
       cpVisible, cpWidth)
using TCommonProps = TSet<TCommonProp>;
T_ENUM(TCommonEvent, ceOnClick, ceOnDblClick, ceOnEnter, ceOnExit, ceOnKeyDown, ceOnKeyPress, ceOnKeyUp,
       ceOnMouseDown, ceOnMouseMove, ceOnMouseUp, ceOnResize)
using TCommonEvents = TSet<TCommonEvent>;

// The common set of a graphic control and of a windowed one.
inline constexpr TCommonProps kCommonGraphicProps{
    cpAlign,          cpCaption,     cpColor, cpCursor,  cpEnabled,     cpFont,
    cpHeight,         cpHelpContext, cpHint,  cpLeft,    cpParentColor, cpParentFont,
    cpParentShowHint, cpShowHint,    cpTop,   cpVisible, cpWidth};
inline constexpr TCommonProps kCommonWindowedProps =
    kCommonGraphicProps + TCommonProps{cpTabOrder, cpTabStop};
inline constexpr TCommonEvents kCommonGraphicEvents{ceOnClick, ceOnDblClick, ceOnMouseDown, ceOnMouseMove,
                                                    ceOnMouseUp};
inline constexpr TCommonEvents kCommonWindowedEvents =
    kCommonGraphicEvents + TCommonEvents{ceOnEnter, ceOnExit, ceOnKeyDown, ceOnKeyPress, ceOnKeyUp};

// Publishes the chosen common properties of C (properties first, then events, each in alphabetical
// order) and returns the block for C's own lines.
template <class C>
const TPublish<C>& PublishCommon(const TPublish<C>& p, TCommonProps props, TCommonEvents events = {}) {
    static_assert(std::is_base_of_v<TControl, C>, "only controls have the common properties");
    // clang-format off
    if (props.Contains(cpAlign)) p.Property("Align", &TControl::Align, &TControl::SetAlign);
    if (props.Contains(cpCaption)) p.Property("Caption", &TControl::Caption, &TControl::SetCaption);
    if (props.Contains(cpColor)) p.Property("Color", &TControl::Color, &TControl::SetColor);
    if (props.Contains(cpCursor)) p.Property("Cursor", &TControl::Cursor, &TControl::SetCursor);
    if (props.Contains(cpEnabled)) p.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled);
    if (props.Contains(cpFont)) p.Property("Font", &TControl::Font, &TControl::SetFont);
    if (props.Contains(cpHeight)) p.Property("Height", &TControl::Height, &TControl::SetHeight);
    if (props.Contains(cpHelpContext)) p.Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext);
    if (props.Contains(cpHint)) p.Property("Hint", &TControl::Hint, &TControl::SetHint);
    if (props.Contains(cpLeft)) p.Property("Left", &TControl::Left, &TControl::SetLeft);
    if (props.Contains(cpParentColor)) p.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
    if (props.Contains(cpParentFont)) p.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont);
    if (props.Contains(cpParentShowHint)) p.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint);
    if (props.Contains(cpShowHint)) p.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint);
    if constexpr (std::is_base_of_v<TWinControl, C>) {
        if (props.Contains(cpTabOrder)) p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
        if (props.Contains(cpTabStop)) p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
    }
    if (props.Contains(cpTop)) p.Property("Top", &TControl::Top, &TControl::SetTop);
    if (props.Contains(cpVisible)) p.Property("Visible", &TControl::Visible, &TControl::SetVisible);
    if (props.Contains(cpWidth)) p.Property("Width", &TControl::Width, &TControl::SetWidth);

    if (events.Contains(ceOnClick)) p.Property("OnClick", &TControl::OnClick, &TControl::SetOnClick);
    if (events.Contains(ceOnDblClick)) p.Property("OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    if constexpr (std::is_base_of_v<TWinControl, C>) {
        if (events.Contains(ceOnEnter)) p.Property("OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
        if (events.Contains(ceOnExit)) p.Property("OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
        if (events.Contains(ceOnKeyDown)) p.Property("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
        if (events.Contains(ceOnKeyPress)) p.Property("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
        if (events.Contains(ceOnKeyUp)) p.Property("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
    }
    if (events.Contains(ceOnMouseDown)) p.Property("OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    if (events.Contains(ceOnMouseMove)) p.Property("OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    if (events.Contains(ceOnMouseUp)) p.Property("OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    if (events.Contains(ceOnResize)) p.Property("OnResize", &TControl::OnResize, &TControl::SetOnResize);
    // clang-format on
    return p;
}

} // namespace tavrin

#pragma GCC visibility pop
