// The window manager: window classes, windows, messages and their procedures, painting, input state
// (focus, capture, keys, pointer, caret), cursors and timers, with Win32's names and behaviour.
//
// Every window is a Qt widget behind a handle; the layer keeps the window system's state itself (tree,
// geometry, styles, update regions, focus, capture, key state) so code and tests see one truth, and
// translates Qt's input into messages. Everything runs on the GUI thread.
//
// A message reaches a window through its current window procedure (GWL_WNDPROC), which may be replaced
// and chained with CallWindowProcA; the procedure of the window's class performs the native behaviour
// (an edit box inserts the character of a WM_CHAR) and can be called directly.
//
// Exceptions thrown by window procedures propagate to whoever sent the message; where Qt called into
// the layer (input, timers, posted messages, painting) they go to the handler of SetExceptionHandler.
//
// Text is UTF-8. Window procedures receive one WM_CHAR per byte of a typed character.
#pragma once

#include "platform/classes/typinfo.h"
#include "platform/windows/messages.h"
#include "platform/windows/wintypes.h"

#include <exception>

#pragma GCC visibility push(default)

namespace tavrin {

struct TMenu;
using HMENU = TMenu*;
using ATOM = WORD;
using UINT_PTR = uintptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// A message handler of an object: what MakeObjectInstance turns into a window procedure.
T_EVENT(TWndMethod, TMessage&);

constexpr WPARAM MAKEWPARAM(int lo, int hi) {
    return WPARAM(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}
constexpr LRESULT MAKELRESULT(int lo, int hi) {
    return LRESULT(MAKELPARAM(lo, hi));
}
constexpr DWORD MAKELONG(int lo, int hi) {
    return DWORD(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}
// Integer resource names (IDC_*): a small number in place of a string.
inline const char* MAKEINTRESOURCEA(int id) {
    return reinterpret_cast<const char*>(uintptr_t(uint16_t(id)));
}
inline bool IS_INTRESOURCE(const char* name) {
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

// CreateWindowExA: let the window manager choose the position or size of a top-level window.
inline constexpr int CW_USEDEFAULT = int(0x80000000);

// Stacking positions of SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// Standard cursors for LoadCursorA(nullptr, ...).
inline const char* const IDC_ARROW = MAKEINTRESOURCEA(32512);
inline const char* const IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline const char* const IDC_WAIT = MAKEINTRESOURCEA(32514);
inline const char* const IDC_CROSS = MAKEINTRESOURCEA(32515);
inline const char* const IDC_UPARROW = MAKEINTRESOURCEA(32516);
inline const char* const IDC_SIZE = MAKEINTRESOURCEA(32640);
inline const char* const IDC_ICON = MAKEINTRESOURCEA(32641);
inline const char* const IDC_SIZENWSE = MAKEINTRESOURCEA(32642);
inline const char* const IDC_SIZENESW = MAKEINTRESOURCEA(32643);
inline const char* const IDC_SIZEWE = MAKEINTRESOURCEA(32644);
inline const char* const IDC_SIZENS = MAKEINTRESOURCEA(32645);
inline const char* const IDC_SIZEALL = MAKEINTRESOURCEA(32646);
inline const char* const IDC_NO = MAKEINTRESOURCEA(32648);
inline const char* const IDC_HAND = MAKEINTRESOURCEA(32649);
inline const char* const IDC_APPSTARTING = MAKEINTRESOURCEA(32650);
inline const char* const IDC_HELP = MAKEINTRESOURCEA(32651);

// ---------------------------------------------------------------------------------------------------
// Structures passed with messages.

struct WNDCLASSA {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0; // bytes of GetWindowLong storage at offsets 0, 8, ...
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    // A brush, or a system colour index + 1 cast to HBRUSH, as Win32 allows.
    HBRUSH hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTA {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// lParam of WM_WINDOWPOSCHANGING (the handler may change it) and WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

// lParam of WM_STYLECHANGING / WM_STYLECHANGED (wParam is GWL_STYLE or GWL_EXSTYLE).
struct STYLESTRUCT {
    DWORD styleOld = 0;
    DWORD styleNew = 0;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = false; // the background still needs erasing (WM_ERASEBKGND returned 0)
    RECT rcPaint;        // the bounds of the update region, client coordinates
    BOOL fRestore = false;
    BOOL fIncUpdate = false;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// lParam of WM_DRAWITEM, sent to the parent of an owner-drawn list box, combo box or button.
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0; // (UINT)-1 for an empty list that only draws its focus rectangle
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    LPARAM itemData = 0;
};

// lParam of WM_MEASUREITEM.
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    LPARAM itemData = 0;
};

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

// ---------------------------------------------------------------------------------------------------
// Window classes.
//
// Built in: "EDIT", "LISTBOX", "COMBOBOX", "BUTTON", "STATIC" (their procedures perform the native
// behaviour) and "WINDOW", a plain custom-drawn class with DefWindowProcA, a button-face background
// and the arrow cursor, for forms and custom controls. A class library superclasses them: take the
// class with GetClassInfoA, keep its procedure as the default one, register a class of its own name
// with its own procedure. Class names are compared without regard to ASCII letter case.

ATOM RegisterClassA(const WNDCLASSA* wc); // 0 when the name is taken or missing
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, const char* className, WNDCLASSA* wc);
int GetClassNameA(HWND window, char* buffer, int size);
LONG_PTR GetClassLongPtrA(HWND window, int index);
LONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value);

// ---------------------------------------------------------------------------------------------------
// Windows.

// Creates a window of a registered class. A parent makes a child window at (x, y) in the parent's
// client coordinates (menu is then its identifier, GWL_ID); no parent, or WS_POPUP, makes a top-level
// window at screen coordinates (a parent is then its owner). Sends WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE (lParam: CREATESTRUCTA with `param`), WM_SIZE and WM_MOVE, and shows the window when the
// style has WS_VISIBLE. Null when the class is unknown or the procedure refused the creation.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Hides the window, sends WM_DESTROY to it and then to its children (parents first), WM_NCDESTROY to
// the children and then to it, and frees it. Owned top-level windows are destroyed first.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsChild(HWND parent, HWND window);

// Null makes the window top-level: placed in screen coordinates, free to extend beyond its former
// parent, stacked above ordinary windows when it has WS_EX_TOPMOST. A window with WS_CHILD that is
// made top-level this way is never activated and never takes the focus (a drop-down list). Returns the
// old parent.
HWND SetParent(HWND window, HWND newParent);
// The parent of a child window, the owner of a top-level one.
HWND GetParent(HWND window);
HWND GetAncestor(HWND window, UINT flags);
HWND GetWindow(HWND window, UINT relation);
HWND GetTopWindow(HWND window); // the topmost child; null window = the topmost top-level window
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND window);
// Calls `callback` for each child window, depth first, until it returns FALSE.
BOOL EnumChildWindows(HWND parent, BOOL (*callback)(HWND, LPARAM), LPARAM param);

// `insertAfter`: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or a sibling to go below. Sends
// WM_WINDOWPOSCHANGING (which may change the request) and, when something changed,
// WM_WINDOWPOSCHANGED (whose default handling sends WM_MOVE and WM_SIZE). SWP_SHOWWINDOW /
// SWP_HIDEWINDOW show and hide (without WM_SHOWWINDOW, as Win32); showing a top-level window
// activates it unless SWP_NOACTIVATE.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND window);
// Sends WM_SHOWWINDOW when the visibility changes, then positions. Returns the previous visibility.
BOOL ShowWindow(HWND window, int command);
// The window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
// Sends WM_ENABLE when the state changes; a disabled window loses the focus and the capture. Returns
// whether the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// The window rectangle in screen coordinates (a top-level window's frame included).
BOOL GetWindowRect(HWND window, RECT* rect);
// (0, 0, client width, client height).
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// From one window's client coordinates to another's; a null window means the screen. Returns the
// offset (x in the low word, y in the high word).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The deepest visible window at a screen point (disabled child windows are passed through to their
// parent), or null.
HWND WindowFromPoint(POINT point);
// The child of `parent` at a point of its client area, the parent itself when no child is there, null
// when the point lies outside.
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);

// GWL_WNDPROC, GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWLP_USERDATA, GWL_HWNDPARENT, GWL_HINSTANCE and the
// class's extra bytes (offsets from 0). The values are pointer-sized: a window procedure fits. Setting
// GWL_WNDPROC returns the previous procedure; GWL_STYLE / GWL_EXSTYLE send WM_STYLECHANGING and
// WM_STYLECHANGED (frame changes take effect with SetWindowPos(SWP_FRAMECHANGED)).
LONG_PTR GetWindowLongA(HWND window, int index);
LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value);
inline LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    return GetWindowLongA(window, index);
}
inline LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    return SetWindowLongA(window, index, value);
}
inline WNDPROC GetWindowProc(HWND window) {
    return reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
}
// Replaces the window's procedure; returns the previous one.
inline WNDPROC SetWindowProc(HWND window, WNDPROC proc) {
    return reinterpret_cast<WNDPROC>(SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

int GetWindowTextA(HWND window, char* buffer, int size);
int GetWindowTextLengthA(HWND window);
BOOL SetWindowTextA(HWND window, const char* text);

// ---------------------------------------------------------------------------------------------------
// Messages and procedures.

// Calls the window's current procedure at once and returns its result; 0 for a window that is gone.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message; the Qt event loop delivers queued messages in order. FALSE for a dead window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The default behaviour of a window: text, painting and erasing, the non-client area (borders, scroll
// bars), cursors, closing, activation.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A window procedure that calls `method` (the window handle is not passed on: the object knows its
// window). Each instance is a distinct procedure, so it can be installed, compared and chained like
// any other. Raises EOutOfResources when too many are alive. Release it with FreeObjectInstance.
WNDPROC MakeObjectInstance(TWndMethod method);
void FreeObjectInstance(WNDPROC instance);

// The time (milliseconds, the clock of input events) and screen position of the input event that the
// message being handled came from.
LONG GetMessageTime();
DWORD GetMessagePos();

// Where exceptions go that window procedures throw while Qt delivers input, timers, queued messages or
// paint requests. The default handler prints the message to stderr. Returns the previous handler.
using TExceptionHandler = void (*)(std::exception_ptr);
TExceptionHandler SetExceptionHandler(TExceptionHandler handler);

// How key and character messages made from input reach their window: the message loop's step before
// the window's procedure, where a class library takes its dialog keys and mnemonics (in front of any
// procedure that replaced the window's own). It answers true when it took the message instead of
// delivering it: a key taken so makes no characters. The default delivers the message. Returns the
// previous one.
using TKeyMessageDispatch = bool (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
TKeyMessageDispatch SetKeyMessageDispatch(TKeyMessageDispatch dispatch);

// Runs the Qt event loop until `done` is set or `window` is destroyed, with every other visible
// top-level window disabled meanwhile (re-enabled afterwards).
void RunModalLoop(HWND window, const bool& done);
// Delivers what is waiting (input, queued messages, paint and timers) without blocking.
void ProcessPendingMessages();

// ---------------------------------------------------------------------------------------------------
// Painting. Each window keeps a backing image that device contexts draw on at any time; Qt shows it.

// Adds `rect` (client coordinates; null = the whole client area) to the update region; `erase` makes
// the next BeginPaint send WM_ERASEBKGND first. The window gets one WM_PAINT from the event loop.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL ValidateRgn(HWND window, HRGN region);
// The bounds of the update region; FALSE when it is empty. `erase` sends WM_ERASEBKGND when due.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// Sends WM_PAINT at once when the update region is not empty.
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
// A context on the client area clipped to the update region (WM_NCPAINT and WM_ERASEBKGND sent first
// when due); the region is emptied.
HDC BeginPaint(HWND window, PAINTSTRUCT* ps);
BOOL EndPaint(HWND window, const PAINTSTRUCT* ps);
// A context on the client area (GetDC) or the whole window (GetWindowDC); null window = a screen
// context for measuring. What is drawn is in the backing image at once and on the screen when the
// context is released or the event loop runs.
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// The window that a context from GetDC, GetWindowDC or BeginPaint draws on.
HWND WindowFromDC(HDC dc);

// ---------------------------------------------------------------------------------------------------
// Scroll bars of a window (WS_VSCROLL / WS_HSCROLL). A bar whose range fits in its page is hidden
// (its style bit cleared) unless SIF_DISABLENOSCROLL; dragging and clicking it sends WM_VSCROLL /
// WM_HSCROLL.

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows);

// ---------------------------------------------------------------------------------------------------
// Focus, activation, capture, keys and the pointer.

// WM_KILLFOCUS (wParam = the new window) to the old focus window, then WM_SETFOCUS (wParam = the old)
// to the new one; activates the new window's top-level window. Returns the old focus window.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);

// While a window has the capture, every mouse message goes to it, in its client coordinates. Taking
// the capture from another window sends that one WM_CAPTURECHANGED (lParam = the new window).
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// The layer's key and button state, updated by every input event it delivers: the high bit (value
// negative) while down, bit 0 toggled by each press (Caps Lock's state).
short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);
BOOL GetKeyboardState(BYTE* state256);
BOOL SetKeyboardState(const BYTE* state256);

// The pointer in screen coordinates, updated by every mouse event. SetCursorPos moves the real pointer
// too.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

// 500 ms; two presses of a button this close in time and within SM_CXDOUBLECLK × SM_CYDOUBLECLK on a
// window whose class has CS_DBLCLKS make a double click. The double click of two presses on different
// windows is the class library's business: GetMessageTime tells when each press happened.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);

// WM_MOUSELEAVE when the pointer leaves the window (TME_LEAVE).
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

// ---------------------------------------------------------------------------------------------------
// Cursors. The shape follows SetCursor at once over the window under the pointer (or holding the
// capture); each mouse move first sends WM_SETCURSOR, whose default handling sets the class cursor.

// nullptr instance: the standard cursors (IDC_*); they are shared and never destroyed.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
// A cursor from monochrome planes (rows of ((width + 15) / 16) * 2 bytes, top-down): AND 1 XOR 0 is
// transparent, 0/0 black, 0/1 white, 1/1 inverted.
HCURSOR CreateCursor(HINSTANCE instance, int xHotSpot, int yHotSpot, int width, int height,
                     const void* andPlane, const void* xorPlane);
BOOL DestroyCursor(HCURSOR cursor);
// Returns the previous cursor. Null hides the pointer.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// A counter: the pointer shows while it is 0 or more.
int ShowCursor(BOOL show);

// ---------------------------------------------------------------------------------------------------
// The caret: one per program, owned by a window, drawn over it (never into its backing image) and
// blinking.

BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
// Client coordinates of the caret's window.
BOOL GetCaretPos(POINT* point);
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
UINT GetCaretBlinkTime();

// ---------------------------------------------------------------------------------------------------
// Timers.

// WM_TIMER (wParam = id) every `elapse` ms, or a call of `callback`; the same window and id replace
// the running timer. A null window gets a new id. 0 on failure.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---------------------------------------------------------------------------------------------------
// Beeps and message boxes.

BOOL MessageBeep(UINT type);
// A modal message box (MB_OK ... MB_RETRYCANCEL, MB_ICON*); returns IDOK, IDCANCEL, ...
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

} // namespace tavrin

#pragma GCC visibility pop
