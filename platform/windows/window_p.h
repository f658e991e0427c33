// Inside the window manager: what a window is, the Qt widget behind it, and the state the layer keeps
// (focus, capture, keys, pointer, caret, queues). Not for code outside platform/.
//
// Coordinates: a window's Rect is its window rectangle in its parent's client coordinates (a child) or
// the rectangle of its widget in screen coordinates (a top-level window, whose caption and frame, when
// it has them, are Qt's and lie outside). The layer draws the rest of the non-client area itself
// (borders, edges, scroll bars): NonClient are those insets, and the client area is Rect minus them.
// The backing image covers the whole Rect; the client area sits at ClientOffset() in it.
#pragma once

#include "platform/rtl/scopeguard.h"
#include "platform/windows/dc_p.h"
#include "platform/windows/winuser.h"

#include <QCursor>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrin {

class TWindowWidget;

struct TWindowClass {
    std::string Name;
    std::string MenuName;
    WNDCLASSA Info; // lpszClassName and lpszMenuName point into the strings above
    bool BuiltIn = false;
};

// The per-window state of a built-in class's procedure (edit text, list items, ...). Each procedure
// makes its own on the first message and ignores a window that holds another kind.
struct TClassProcState {
    virtual ~TClassProcState() = default;
};

struct TScrollBarState {
    int Min = 0;
    int Max = 0; // a window made with WS_VSCROLL / WS_HSCROLL starts with 0..100
    UINT Page = 0;
    int Pos = 0;
    int TrackPos = 0;
    bool Tracking = false; // the thumb is being dragged: TrackPos follows the pointer
    UINT Disabled = 0;     // ESB_DISABLE_* arrows
};

// A window's handle is the address of its TWindow, and no address is ever given to a second window
// (handles.cpp): a handle kept after its window is gone never names a newer one.
struct TWindow {
    static void* operator new(size_t size);
    static void operator delete(void* cell, size_t size) noexcept;

    TWindowClass* Class = nullptr;
    WNDPROC Proc = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    LONG_PTR Id = 0;
    LONG_PTR UserData = 0;
    HINSTANCE Instance = nullptr;
    HWND Parent = nullptr;      // child windows
    HWND Owner = nullptr;       // top-level windows
    std::vector<HWND> Children; // the topmost first
    std::string Text;

    QRect Rect;
    QMargins NonClient;
    // A top-level window's frame from the window manager, as Rect was last placed inside it: the
    // program's Left/Top/Width/Height are the frame's, so when the manager's frame becomes known (once
    // the window is mapped) or changes, the client area is placed anew inside the same outer rectangle.
    QMargins Frame;
    bool FrameCheckQueued = false;
    // A window whose size was given as its client area (a dialog's) keeps that area instead: the outer
    // rectangle grows around it when the frame becomes known, its top-left corner staying.
    bool KeepsClient = false;
    // Format_RGB32, covering Seen: only the part of the window that can be on screen, so that a
    // window of any size costs no more than the screen (a typed Width of 1000000).
    QImage Backing;
    QRect Seen;               // window coordinates; empty when nothing of the window can be seen
    QRegion Update;           // client coordinates
    bool EraseNeeded = false; // the next BeginPaint sends WM_ERASEBKGND
    bool FrameDirty = false;  // the non-client area waits for WM_NCPAINT
    bool PaintQueued = false; // in the paint queue of the event loop
    struct TOpenDC {
        HDC DC;
        bool WholeWindow; // GetWindowDC: origin at the window's corner, not the client area's
    };
    std::vector<TOpenDC> DCs; // contexts from GetDC / GetWindowDC / BeginPaint not yet released

    TWindowWidget* Widget = nullptr;
    std::unique_ptr<TClassProcState> Control;
    TScrollBarState Bars[2];     // SB_HORZ, SB_VERT
    std::vector<LONG_PTR> Extra; // the class's cbWndExtra, in LONG_PTR slots

    int Busy = 0;            // messages being delivered to it
    bool Destroying = false; // DestroyWindow has begun
    bool Dead = false;       // destroyed; freed once no message is being delivered to it
    bool NoActivate = false; // a top-level window that is never activated and takes no focus
    bool TrackLeave = false; // TrackMouseEvent(TME_LEAVE) is armed
    bool NoRedraw = false;   // WM_SETREDRAW(FALSE): no WM_PAINT until redrawing is on again
    // The input method's composition window (imm.h): its placement, client coordinates, and its font.
    DWORD CompositionStyle = 0; // CFS_DEFAULT: it follows the caret
    QPoint CompositionPos;
    HFONT CompositionFont = nullptr; // owned

    bool IsTopLevel() const { return Parent == nullptr; }
    QSize ClientSize() const {
        return QSize(std::max(0, Rect.width() - NonClient.left() - NonClient.right()),
                     std::max(0, Rect.height() - NonClient.top() - NonClient.bottom()));
    }
    QPoint ClientOffset() const { return QPoint(NonClient.left(), NonClient.top()); }
    // The client area in the window's own coordinates.
    QRect ClientInWindow() const { return QRect(ClientOffset(), ClientSize()); }
    // Where window point (0, 0) lies in the backing image.
    QPoint BackingOrigin() const { return -Seen.topLeft(); }
};

// The widget behind a window. It shows the backing image and turns Qt's events into messages.
class TWindowWidget : public QWidget {
public:
    TWindowWidget(HWND window, QWidget* parent, Qt::WindowFlags flags);
    ~TWindowWidget() override;

    HWND Window; // null once the window is destroyed
    int InEvent = 0;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
};

// A cursor shape.
struct TCursorResource {
    QCursor Cursor;
    bool Shared = false; // a standard cursor: never destroyed
};

struct TMessageTime {
    LONG Time = 0;
    DWORD Pos = 0;
};

// ---------------------------------------------------------------------------------------------------
// The layer's state.

struct TUserState {
    std::unordered_set<HWND> Live;
    HWND LastLive = nullptr;     // the last handle LiveWindow found in Live (cleared when it leaves Live)
    std::vector<HWND> TopLevels; // stacking order, the topmost first (WS_EX_TOPMOST ones lead)
    std::vector<std::unique_ptr<TWindowClass>> Classes;

    HWND Focus = nullptr;
    HWND Active = nullptr;
    HWND Capture = nullptr;
    HWND PointerWindow = nullptr;        // the window under the pointer at the last mouse event
    QPointer<QWidget> PendingActivation; // asked of Qt, not yet confirmed

    HWND LeaveTracked = nullptr;  // TrackMouseEvent(TME_LEAVE)
    QPointer<QWidget> QuietShown; // shown without activation: Qt's activation of it is not ours
    struct TClick {
        bool Valid = false;
        int Button = 0;
        HWND Window = nullptr;
        LONG Time = 0;
        QPoint Pos;
    } LastClick; // the first press of a possible double click

    BYTE Keys[256] = {};
    QPoint CursorPos;
    bool CursorPosKnown = false;
    TMessageTime Message;
    UINT DoubleClickTime = 500;

    TExceptionHandler ExceptionHandler = nullptr;
    bool Grabbing = false; // GrabWindow is rendering: no caret
};
TUserState& User();

// The live window behind a handle, or null for a handle that is not (or no longer) a window.
inline TWindow* LiveWindow(HWND h) {
    if (!h) return nullptr;
    TUserState& u = User();
    // The window of a message is asked for many times over while the message runs: the last one found
    // is known without a look-up.
    if (h != u.LastLive) {
        if (!u.Live.count(h)) return nullptr;
        u.LastLive = h;
    }
    return h->Dead ? nullptr : h;
}

// Calls the window's procedure, keeping the window's memory alive until the call returns.
LRESULT Deliver(HWND h, UINT message, WPARAM wParam, LPARAM lParam);

// Hands an exception that reached a Qt entry point to the installed handler.
void HandleLayerException(std::exception_ptr e) noexcept;
// Runs `f` as an entry from Qt: no exception gets out.
template <class F> void QtEntry(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        HandleLayerException(std::current_exception());
    }
}

// Whether the platform stacks and grabs for real (not the offscreen platform of the tests, which keeps
// neither and complains when asked).
bool PlatformStacksWindows();

// Geometry.
QPoint ClientOriginOnScreen(HWND h); // client (0, 0) in screen coordinates
QPoint WindowOriginOnScreen(HWND h); // the layer's window (0, 0) (Rect's top-left) in screen coordinates
HWND RootWindow(HWND h);             // the top-level ancestor (itself for a top-level window)
bool IsDescendantOrSelf(HWND ancestor, HWND h);
// The deepest visible window at a screen point for mouse input: disabled children pass the point to
// their parent. Null when no window of the program is there.
HWND InputWindowFromPoint(QPoint screen);
// Recomputes the non-client insets (WM_NCCALCSIZE), reallocates the backing image and pushes the
// geometry to Qt. Tells whether the client area changed size / place since `oldRect`.
// `recalcFrame` sends WM_NCCALCSIZE first (size or style changes).
void ApplyGeometry(HWND h, const QRect& oldRect, bool recalcFrame, bool& clientSized, bool& clientMoved);
// The frame Qt draws around a top-level window with a caption (zero for the others).
QMargins QtFrameMargins(HWND h);
// Places a top-level window's client area anew inside its outer rectangle when the window manager's
// frame differs from the one it was placed in (see Frame).
void FollowFrame(HWND h);
// Points the open contexts of a window at its current backing image and client area.
void RetargetDCs(HWND h);
// Fits h's backing image to the part of it that can be seen now, and its descendants' to theirs.
void UpdateBacking(HWND h);
// The geometry of a top-level window's widget: its rectangle, no larger than the screens (the window
// system's own buffers are as large as the widget).
QRect QtTopLevelGeometry(HWND h);
// A window's rectangle from the values given, its size narrowed where its far edge would pass INT_MAX.
QRect WindowRectOf(int x, int y, int width, int height);
// A destroyed window's contexts draw nowhere until released.
void OrphanDCs(HWND h);

// DefWindowProcA's handling of WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH.
LRESULT DefaultTextMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam);

// Painting.
void QueuePaint(HWND h);
void DispatchQueuedPaints();      // the paint queue's turn in the event loop
void DispatchQueuedPaintsLater(); // asks the event loop for that turn
void DequeuePaint(HWND h);        // a window leaves the paint queue (it is being destroyed)
void PurgePostedMessages(HWND h); // drops the queued messages of a window being destroyed
// Sends WM_NCPAINT / WM_PAINT now when due (UpdateWindow, GrabWindow, the paint queue).
void PaintNow(HWND h);
void ShowPixels(HWND h, const QRegion& windowRegion); // asks Qt to show changed pixels (window coordinates)
void ShowAllPixels(HWND h);
COLORREF ClassBackgroundColor(HWND h);
HBRUSH BrushFromClassBackground(HBRUSH background); // resolves COLOR_* + 1

// Focus and activation.
void ActivateWindow(HWND h, bool fromQt);
// The top-level window h active again, with the platform asked for it, when it is still a visible,
// enabled window: after a modal dialog of the layer's own closed.
void GiveActivationBack(HWND h);
void RaiseTopLevel(HWND h); // to the top of its band, in the list and in Qt
void FocusRevertOnHide(HWND h);
void ClearPendingActivation();

// Input translation (input.cpp), called by the widget.
void TranslateKeyEvent(TWindowWidget* w, class QKeyEvent* e);
void TranslateInputMethodEvent(TWindowWidget* w, class QInputMethodEvent* e);
void TranslateMouseEvent(TWindowWidget* w, class QMouseEvent* e);
void TranslateWheelEvent(TWindowWidget* w, class QWheelEvent* e);
void TranslateLeaveEvent(TWindowWidget* w);
void TranslateActivation(TWindowWidget* w, bool active);
void SyncModifiers(Qt::KeyboardModifiers modifiers);
void ForgetWindowInput(HWND h); // a window is being destroyed: focus, capture, pointer, caret

// The caret as the widget draws it: its rectangle in client coordinates when it shows on `h` now.
bool CaretShownOn(HWND h, QRect& clientRect);
QRect CaretRect(HWND h); // client coordinates, empty when `h` does not own the caret

// Cursors.
void ApplyCursor();
HCURSOR CursorFromShape(Qt::CursorShape shape);                     // shared, never destroyed
HCURSOR CreateCursorFromImage(const QImage& image, QPoint hotSpot); // owned by the caller (DestroyCursor)
const QCursor* CursorShapeOf(HCURSOR cursor);

// Timers.
void KillWindowTimers(HWND h);

// Scroll bars of the non-client area (defprocs.cpp).
void PaintScrollBars(HWND h, HDC windowDC);
int ScrollBarHitTest(HWND h, QPoint windowPoint); // HTVSCROLL / HTHSCROLL / HTNOWHERE
void StartScrollBarTracking(HWND h, int hit, QPoint screen);
bool ScrollBarTrackingActive();
// Feeds mouse moves and the release to the tracking; true when it took the event.
bool TrackScrollBarMouse(UINT message, QPoint screen);
void CancelScrollBarTracking(HWND h);

// The built-in classes' procedures (defprocs*.cpp).
LRESULT EditWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticWindowProc(HWND, UINT, WPARAM, LPARAM);

// Notifications of a control to its parent (WM_COMMAND with the control's id and the code).
void NotifyParent(HWND h, int code);
// The brush and colours for a control's painting: WM_CTLCOLOR* to the parent (or the window itself
// when it has none); DefWindowProc's answer when nobody chooses.
HBRUSH ControlColor(HWND h, HDC dc, UINT ctlColorMessage);
// The same, asking `target` (null: nobody) in place of the parent.
HBRUSH ControlColorFrom(HWND target, HWND h, HDC dc, UINT ctlColorMessage);

// Runs `paint` with the context of WM_PAINT: wParam's when the caller gives one (a subclass painting
// through its own PaintWindow), else BeginPaint's.
template <class F> void PaintWith(HWND h, WPARAM wParam, F&& paint) {
    if (wParam) {
        paint(reinterpret_cast<HDC>(wParam));
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    TScopeGuard end{[h, &ps] { EndPaint(h, &ps); }};
    paint(dc);
}

// For tests: the backing image of a window (drawing in progress finished first), its client part,
// and what the user sees, child windows included.
QImage* WindowBackingImage(HWND h);
QImage WindowClientImage(HWND h);
// What a context of the whole window and of its client area may draw on, in their own coordinates:
// the part of the window that can be seen.
QRect WholeWindowBounds(HWND h);
QRect ClientBounds(HWND h);
QImage GrabWindow(HWND h);
// The Qt widget behind a window, for tests and for the forms layer (palette, native dialogs' parent).
QWidget* WindowWidget(HWND h);
HWND WindowFromWidget(const QWidget* w);
// Counts MessageBeep calls, for tests.
int BeepCount();

} // namespace tavrin
