// The class library's own messages (CM_*, and the CN_* notifications reflected back to the control that
// caused them), typed views of message records, and the tables that route a message number to a
// control's handler.
//
// A class declares its handlers in a static member function of its own (public or not), as it declares
// its published properties; T_CLASS finds it, and it runs at the first dispatch to the class:
//
//   static void DeclareMessages(TMessageTable<TMyControl>& t);   // in the class body
//   void TMyControl::DeclareMessages(TMessageTable<TMyControl>& t) {
//       t.On<&TMyControl::WMPaint>(WM_PAINT).On<&TMyControl::CMCancelMode>(CM_CANCELMODE);
//   }
//
// A handler takes the plain TMessage or a view of it (TWMMouse, TWMKey, ...). Dispatch looks the number
// up in the tables of the object's class and its ancestors, nearest first: a descendant's handler
// replaces its ancestor's for that number, and may call the ancestor's directly (inherited::WMPaint).
#pragma once

#include "platform/classes/object.h"
#include "platform/windows/winuser.h"

#include <type_traits>

#pragma GCC visibility push(default)

namespace tavrin {

class TControl;
class TWinControl;

// ---------------------------------------------------------------------------------------------------
// Message numbers of the class library.

enum : UINT {
    CM_ACTIVATE = CM_BASE + 0,
    CM_DEACTIVATE = CM_BASE + 1,
    CM_GOTFOCUS = CM_BASE + 2,
    CM_LOSTFOCUS = CM_BASE + 3,
    // LParam: the control that was pressed (TCMCancelMode).
    CM_CANCELMODE = CM_BASE + 4,
    // WParam: the key code, LParam: the key data; sent to the form, which passes it on to its controls.
    CM_DIALOGKEY = CM_BASE + 5,
    CM_DIALOGCHAR = CM_BASE + 6,
    // LParam: the control that has the focus now.
    CM_FOCUSCHANGED = CM_BASE + 7,
    CM_PARENTFONTCHANGED = CM_BASE + 8,
    CM_PARENTCOLORCHANGED = CM_BASE + 9,
    // LParam: the point, in the control's coordinates; the result is non-zero where the control is.
    CM_HITTEST = CM_BASE + 10,
    CM_VISIBLECHANGED = CM_BASE + 11,
    CM_ENABLEDCHANGED = CM_BASE + 12,
    CM_COLORCHANGED = CM_BASE + 13,
    CM_FONTCHANGED = CM_BASE + 14,
    CM_CURSORCHANGED = CM_BASE + 15,
    CM_TEXTCHANGED = CM_BASE + 16,
    CM_MOUSEENTER = CM_BASE + 17,
    CM_MOUSELEAVE = CM_BASE + 18,
    CM_SHOWINGCHANGED = CM_BASE + 19,
    CM_ENTER = CM_BASE + 20,
    CM_EXIT = CM_BASE + 21,
    // WParam: the key code; non-zero result: the control handles the key itself.
    CM_WANTSPECIALKEY = CM_BASE + 22,
    CM_SHOWHINTCHANGED = CM_BASE + 23,
    CM_PARENTSHOWHINTCHANGED = CM_BASE + 24,
    CM_TABSTOPCHANGED = CM_BASE + 25,
    // WParam: the key code, LParam: the focused control; non-zero result: handled.
    CM_CHILDKEY = CM_BASE + 26,
    // LParam: THintInfo*.
    CM_HINTSHOW = CM_BASE + 27,
    CM_RECREATEWND = CM_BASE + 28,
    CM_INVALIDATE = CM_BASE + 29,
    // LParam: the control inserted or removed, WParam: non-zero when inserted.
    CM_CONTROLCHANGE = CM_BASE + 30,
    // WParam: the key state and the wheel distance as WM_MOUSEWHEEL, LParam: the screen point.
    CM_MOUSEWHEEL = CM_BASE + 31,
    // Posted to a form by Release: it frees itself once the message arrives.
    CM_RELEASE = CM_BASE + 32,
    CM_BORDERCHANGED = CM_BASE + 33,
    CM_SYSCOLORCHANGE = CM_BASE + 34,
};

// Notifications a parent window receives about a child window, passed on to the child's control.
enum : UINT {
    CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM,
    CN_COMMAND = CN_BASE + WM_COMMAND,
    CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM,
    CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN,
    CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG,
    CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT,
    CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX,
    CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX,
    CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR,
    CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC,
    CN_DELETEITEM = CN_BASE + WM_DELETEITEM,
    CN_DRAWITEM = CN_BASE + WM_DRAWITEM,
    CN_HSCROLL = CN_BASE + WM_HSCROLL,
    CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM,
    CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY,
    CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM,
    CN_VSCROLL = CN_BASE + WM_VSCROLL,
    // Sent to the focused control before a key message of the window system is handled; a non-zero
    // result means the key was used up (a dialog key) and the key message is dropped.
    CN_KEYDOWN = CN_BASE + WM_KEYDOWN,
    CN_KEYUP = CN_BASE + WM_KEYUP,
    CN_CHAR = CN_BASE + WM_CHAR,
    CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN,
    CN_SYSCHAR = CN_BASE + WM_SYSCHAR,
    CN_NOTIFY = CN_BASE + WM_NOTIFY,
};

// The range of the class library's own messages: never passed to a window's default procedure.
constexpr bool IsLibraryMessage(UINT msg) {
    return msg >= CM_BASE && msg < 0xC000;
}

// ---------------------------------------------------------------------------------------------------
// Typed views of a message record.
//
// A view decodes the parameters into named fields when it is made; Result writes through to the
// message. Fields are copies: a handler that changes one and hands the message on to the default
// handling writes the parameter itself (view.Message.WParam = ...). A view converts to the TMessage it
// was made from, so it can be passed wherever a TMessage& is expected.

struct TMessageView {
    explicit TMessageView(TMessage& m) : Message(m), Msg(m.Msg), Result(m.Result) {}
    TMessageView(const TMessageView&) = delete;
    TMessageView& operator=(const TMessageView&) = delete;
    operator TMessage&() const { return Message; }

    TMessage& Message;
    UINT Msg;
    LRESULT& Result;
};

// WM_LBUTTONDOWN ... WM_MOUSEMOVE: MK_* keys, the point in client coordinates.
struct TWMMouse : TMessageView {
    explicit TWMMouse(TMessage& m)
        : TMessageView(m), Keys(UINT(m.WParam)), XPos(GET_X_LPARAM(m.LParam)), YPos(GET_Y_LPARAM(m.LParam)) {}
    TPoint Pos() const { return {XPos, YPos}; }
    UINT Keys;
    int XPos;
    int YPos;
};

// WM_MOUSEWHEEL / CM_MOUSEWHEEL: keys, the distance (WHEEL_DELTA a notch), the point on the screen.
struct TWMMouseWheel : TMessageView {
    explicit TWMMouseWheel(TMessage& m)
        : TMessageView(m), Keys(LOWORD(m.WParam)), WheelDelta(int16_t(HIWORD(m.WParam))),
          XPos(GET_X_LPARAM(m.LParam)), YPos(GET_Y_LPARAM(m.LParam)) {}
    UINT Keys;
    int WheelDelta;
    int XPos;
    int YPos;
};

// WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYS*, CN_KEYDOWN, CN_CHAR, CM_DIALOGKEY, CM_DIALOGCHAR.
struct TWMKey : TMessageView {
    explicit TWMKey(TMessage& m) : TMessageView(m), CharCode(WORD(m.WParam)), KeyData(LONG(m.LParam)) {}
    WORD CharCode;
    LONG KeyData;
};

struct TWMPaint : TMessageView {
    explicit TWMPaint(TMessage& m) : TMessageView(m), DC(reinterpret_cast<HDC>(m.WParam)) {}
    // A context to paint into, or null: the handler then paints the update region (BeginPaint).
    HDC DC;
};

struct TWMEraseBkgnd : TMessageView {
    explicit TWMEraseBkgnd(TMessage& m) : TMessageView(m), DC(reinterpret_cast<HDC>(m.WParam)) {}
    HDC DC;
};

struct TWMSetCursor : TMessageView {
    explicit TWMSetCursor(TMessage& m)
        : TMessageView(m), CursorWnd(reinterpret_cast<HWND>(m.WParam)), HitTest(int16_t(LOWORD(m.LParam))),
          MouseMsg(HIWORD(m.LParam)) {}
    HWND CursorWnd;
    int HitTest;
    UINT MouseMsg;
};

struct TWMWindowPosChanged : TMessageView {
    explicit TWMWindowPosChanged(TMessage& m)
        : TMessageView(m), WindowPos(reinterpret_cast<WINDOWPOS*>(m.LParam)) {}
    WINDOWPOS* WindowPos; // null when a graphic control reports its own move
};
using TWMWindowPosChanging = TWMWindowPosChanged;

struct TWMSize : TMessageView {
    explicit TWMSize(TMessage& m)
        : TMessageView(m), SizeType(UINT(m.WParam)), Width(LOWORD(m.LParam)), Height(HIWORD(m.LParam)) {}
    UINT SizeType;
    int Width;
    int Height;
};

struct TWMMove : TMessageView {
    explicit TWMMove(TMessage& m)
        : TMessageView(m), XPos(GET_X_LPARAM(m.LParam)), YPos(GET_Y_LPARAM(m.LParam)) {}
    int XPos;
    int YPos;
};

// WM_SETFOCUS (FocusedWnd: the window that lost it) and WM_KILLFOCUS (the window that gets it).
struct TWMFocus : TMessageView {
    explicit TWMFocus(TMessage& m) : TMessageView(m), FocusedWnd(reinterpret_cast<HWND>(m.WParam)) {}
    HWND FocusedWnd;
};
using TWMSetFocus = TWMFocus;
using TWMKillFocus = TWMFocus;

struct TWMActivate : TMessageView {
    explicit TWMActivate(TMessage& m)
        : TMessageView(m), Active(LOWORD(m.WParam)), Minimized(HIWORD(m.WParam) != 0),
          ActiveWindow(reinterpret_cast<HWND>(m.LParam)) {}
    UINT Active; // WA_INACTIVE, WA_ACTIVE, WA_CLICKACTIVE
    bool Minimized;
    HWND ActiveWindow;
};

struct TWMShowWindow : TMessageView {
    explicit TWMShowWindow(TMessage& m) : TMessageView(m), Show(m.WParam != 0), Status(int(m.LParam)) {}
    bool Show;
    int Status;
};

struct TWMCommand : TMessageView {
    explicit TWMCommand(TMessage& m)
        : TMessageView(m), ItemID(LOWORD(m.WParam)), NotifyCode(HIWORD(m.WParam)),
          Ctl(reinterpret_cast<HWND>(m.LParam)) {}
    UINT ItemID;
    UINT NotifyCode;
    HWND Ctl;
};

struct TWMDrawItem : TMessageView {
    explicit TWMDrawItem(TMessage& m)
        : TMessageView(m), Ctl(UINT(m.WParam)), DrawItemStruct(reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam)) {}
    UINT Ctl;
    DRAWITEMSTRUCT* DrawItemStruct;
};

struct TWMMeasureItem : TMessageView {
    explicit TWMMeasureItem(TMessage& m)
        : TMessageView(m), IDCtl(UINT(m.WParam)),
          MeasureItemStruct(reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam)) {}
    UINT IDCtl;
    MEASUREITEMSTRUCT* MeasureItemStruct;
};

// WM_CTLCOLOR* and CN_CTLCOLOR*: the context the child paints with and the child window.
struct TWMCtlColor : TMessageView {
    explicit TWMCtlColor(TMessage& m)
        : TMessageView(m), ChildDC(reinterpret_cast<HDC>(m.WParam)),
          ChildWnd(reinterpret_cast<HWND>(m.LParam)) {}
    HDC ChildDC;
    HWND ChildWnd;
};

// WM_HSCROLL / WM_VSCROLL: the request, the thumb position, and the scroll-bar window (null for the
// window's own bars).
struct TWMScroll : TMessageView {
    explicit TWMScroll(TMessage& m)
        : TMessageView(m), ScrollCode(int16_t(LOWORD(m.WParam))), Pos(int16_t(HIWORD(m.WParam))),
          ScrollBar(reinterpret_cast<HWND>(m.LParam)) {}
    int ScrollCode;
    int Pos;
    HWND ScrollBar;
};

struct TWMTimer : TMessageView {
    explicit TWMTimer(TMessage& m) : TMessageView(m), TimerID(UINT_PTR(m.WParam)) {}
    UINT_PTR TimerID;
};

struct TWMNoParams : TMessageView {
    using TMessageView::TMessageView;
};
using TWMCancelMode = TWMNoParams;
using TWMDestroy = TWMNoParams;
using TWMNCDestroy = TWMNoParams;
using TWMClose = TWMNoParams;
using TWMGetDlgCode = TWMNoParams;
using TWMCaptureChanged = TWMNoParams;

// CM_CANCELMODE: Sender is the control the mouse button went down on.
struct TCMCancelMode : TMessageView {
    explicit TCMCancelMode(TMessage& m) : TMessageView(m), Sender(reinterpret_cast<TControl*>(m.LParam)) {}
    TControl* Sender;
};

// CM_FOCUSCHANGED: the control that has the focus now.
struct TCMFocusChanged : TMessageView {
    explicit TCMFocusChanged(TMessage& m)
        : TMessageView(m), Sender(reinterpret_cast<TWinControl*>(m.LParam)) {}
    TWinControl* Sender;
};

// CM_HITTEST: the point in the control's coordinates.
struct TCMHitTest : TMessageView {
    explicit TCMHitTest(TMessage& m)
        : TMessageView(m), XPos(GET_X_LPARAM(m.LParam)), YPos(GET_Y_LPARAM(m.LParam)) {}
    int XPos;
    int YPos;
};

// CM_CONTROLCHANGE.
struct TCMControlChange : TMessageView {
    explicit TCMControlChange(TMessage& m)
        : TMessageView(m), Control(reinterpret_cast<TControl*>(m.WParam)), Inserting(m.LParam != 0) {}
    TControl* Control;
    bool Inserting;
};

// ---------------------------------------------------------------------------------------------------
// Message tables.

// The handler of one message number: a function that calls one member function of the object.
using TMessageThunk = void (*)(TObject* self, TMessage& msg);

namespace detail {
template <class M> struct HandlerTraits;
template <class C, class V> struct HandlerTraits<void (C::*)(V&)> {
    using Class = C;
    using View = V;
};

template <auto Handler> void InvokeHandler(TObject* self, TMessage& msg) {
    using Traits = HandlerTraits<decltype(Handler)>;
    using C = typename Traits::Class;
    using V = typename Traits::View;
    C* object = static_cast<C*>(self);
    if constexpr (std::is_same_v<V, TMessage>) {
        (object->*Handler)(msg);
    } else {
        V view(msg);
        (object->*Handler)(view);
    }
}

// Adds one handler to the table a class's declarations fill.
void AddMessageHandler(TMessageSink& sink, UINT msg, TMessageThunk thunk);
// The handler of `msg` for objects of class `cls`: its own, else its nearest ancestor's; null when none.
TMessageThunk FindMessageHandler(TClass cls, UINT msg);
} // namespace detail

// TMessageTable<C>::On (the table is in object.h). Handler: a member function of C or of an ancestor,
// taking TMessage& or a view of it.
template <class C> template <auto Handler> TMessageTable<C>& TMessageTable<C>::On(UINT msg) {
    using Traits = detail::HandlerTraits<decltype(Handler)>;
    static_assert(std::is_base_of_v<typename Traits::Class, C>, "the handler is not a member of this class");
    static_assert(std::is_same_v<typename Traits::View, TMessage> ||
                      (std::is_base_of_v<TMessageView, typename Traits::View> &&
                       std::is_constructible_v<typename Traits::View, TMessage&>),
                  "a handler takes a TMessage& or a view of it");
    detail::AddMessageHandler(*FSink, msg, &detail::InvokeHandler<Handler>);
    return *this;
}

} // namespace tavrin

#pragma GCC visibility pop
