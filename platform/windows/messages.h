// Message numbers, notification codes, style bits and key codes of the window system, with Win32's
// names and values, and the message record that window procedures of objects receive.
//
// The values are Win32's so that code written against that system reads the same here; the drawing
// constants (COLOR_*, SM_*, DT_*, ...) live in gdi.h.
#pragma once

#include "platform/windows/wintypes.h"

#pragma GCC visibility push(default)

namespace tavrin {

// Supplies only compile-time numbers plus one small record, so including it adds nothing that
// runs. A message number selects the meaning of the two parameters, the groups below give names to
// the values or bits packed into those parameters, and the handler's answer goes back through the
// record's result. Numbers are unique only within their own group: the same value often recurs for
// another control, function or message, and the compiler accepts one in place of the other. Some
// names are aliases, some are single bits and some are values inside a multi-bit field, so each
// group needs its own way of testing.
inline constexpr BOOL FALSE = 0;
// In Win32 any non-zero BOOL counts as true, so test a result against FALSE rather than comparing
// it with TRUE: a function may answer 2, which is true but not equal to 1.
inline constexpr BOOL TRUE = 1;

// A message as an object's window procedure sees it: the number, both parameters and the result,
// which the handler sets.
struct TMessage {
    // Decides how the other three fields are read; WParam and LParam have no fixed type of their
    // own.
    UINT Msg = 0;
    WPARAM WParam = 0;
    // In Win32 this may hold a pointer, a handle, or two 16-bit halves. Mouse coordinates in the
    // halves are signed: on a screen left of the primary one, x can arrive as 0xFFF6, which means
    // -10 and not 65526.
    LPARAM LParam = 0;
    // Starts at 0, but what 0 means depends on the message. In Win32 it lets creation continue
    // after WM_CREATE, yet refuses it for WM_NCCREATE, and for WM_QUERYENDSESSION it objects to
    // the session ending. A handler must therefore set the result on purpose for messages whose
    // answer is read.
    LRESULT Result = 0;
};

// ---------------------------------------------------------------------------------------------------
// Window messages.

inline constexpr UINT WM_NULL = 0x0000;
// In Win32 this comes after WM_NCCREATE, once the window exists but before it is shown; a result
// of -1 makes the creation fail.
inline constexpr UINT WM_CREATE = 0x0001;
// Win32 sends this to a window before its children are destroyed, so they can still be reached
// here. WM_NCDESTROY comes last, and is the place to release state that other messages still need.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
// The Win32 length leaves out the terminating null, so a buffer for WM_GETTEXT needs one character
// more: a length of 5 calls for a size of 6.
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
// In Win32 the message keeps coming back while the window has an invalid region. A handler has to
// validate it, normally through BeginPaint and EndPaint, or painting never settles.
inline constexpr UINT WM_PAINT = 0x000F;
// A request rather than a fact: the default Win32 handling destroys the window, and a handler that
// swallows the message keeps it open.
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
// Ends a Win32 message loop by making GetMessage return 0. It belongs to the thread and not to a
// window, so a window procedure should not wait for it.
inline constexpr UINT WM_QUIT = 0x0012;
// A non-zero result says the background has been erased; zero leaves it marked for erasing when
// painting begins.
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
// The older name for WM_SETTINGCHANGE, with the same number. A switch can list only one of the
// two, since duplicate case values do not compile.
inline constexpr UINT WM_WININICHANGE = 0x001A;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_FONTCHANGE = 0x001D;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_CHILDACTIVATE = 0x0022;
// In Win32 this can arrive before WM_NCCREATE, so a handler must not count on state that is set up
// during creation.
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
// The ten non-client mouse messages run in the same order as the client ones from WM_MOUSEMOVE to
// WM_MBUTTONDBLCLK, each 0x160 lower: 0x0201 - 0x160 = 0x00A1 turns WM_LBUTTONDOWN into
// WM_NCLBUTTONDOWN. Their wParam is a hit code, not the MK_* bits, and their coordinates are
// relative to the screen.
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_NCMBUTTONUP = 0x00A8;
inline constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// Lower bound of the keyboard range and equal to WM_KEYDOWN, so it is meant for range tests. With
// WM_KEYLAST the inclusive range is 0x0100 to 0x0108; the IME messages from 0x010D up fall outside
// it.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
// The four system key messages are the plain ones plus 4: WM_KEYDOWN 0x0100 becomes 0x0104 and
// WM_CHAR 0x0102 becomes 0x0106. Win32 sends them for keys pressed with Alt and for F10; a handler
// that keeps them from the default processing also disables menu keys and Alt+F4.
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
inline constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
inline constexpr UINT WM_IME_COMPOSITION = 0x010F;
inline constexpr UINT WM_INITDIALOG = 0x0110;
// Menus, accelerators and controls share this message. In Win32 the low word of wParam is the
// identifier and the high word the notification code, while lParam is the control's handle, or 0
// for a menu or accelerator.
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
// Win32 produces this only when no other messages are waiting and merges overdue ticks into one,
// so counting timer messages does not measure time.
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
// The seven colour messages from here to WM_CTLCOLORSTATIC are consecutive, 0x0132 to 0x0138, so
// one range test catches them all. In Win32 the result is a brush for the background, which stays
// the property of the handler's side.
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// Shares its number with WM_MOUSEMOVE and opens the client mouse range, which ends at
// WM_MOUSELAST, the same number as WM_MOUSEWHEEL. WM_MOUSELEAVE, WM_MOUSEHOVER and the non-client
// messages lie outside the range and need their own tests.
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Unlike the button messages, the Win32 wheel message carries screen coordinates, and the high
// word of wParam is the signed rotation.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
inline constexpr UINT WM_SIZING = 0x0214;
// Tells a window that it has lost the mouse capture, including when it released the capture
// itself. Cleaning up a drag here covers the cases where no button-up message will come.
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_IME_SETCONTEXT = 0x0281;
inline constexpr UINT WM_IME_NOTIFY = 0x0282;
inline constexpr UINT WM_IME_CHAR = 0x0286;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
// Unlike WM_PAINT, this names the device context to draw on in wParam, and the PRF_* bits in
// lParam say which parts are wanted. WM_PRINTCLIENT asks for the client area alone.
inline constexpr UINT WM_PRINT = 0x0317;
inline constexpr UINT WM_PRINTCLIENT = 0x0318;
// Numbers from here to 0x7FFF are private to a window class in Win32, and controls use them for
// their own messages, so the same number can mean different things to two windows. Messages shared
// across a whole program start at WM_APP.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// The first numbers of the class library's own messages: component messages (CM_*) sent between
// controls, and notifications reflected back to the control that caused them (CN_* = CN_BASE + the
// window message, e.g. CN_BASE + WM_COMMAND).
inline constexpr UINT CM_BASE = 0xB000;
// Adding the base keeps a reflected message apart from the original: 0xBC00 + 0x0111 = 0xBD11 for
// WM_COMMAND. Messages below WM_USER land in 0xBC00 to 0xBFFF, just under 0xC000, where Win32's
// registered messages begin. The component messages have the room from 0xB000 to 0xBBFF, and one
// numbered higher would collide with a reflected message.
inline constexpr UINT CN_BASE = 0xBC00;

// ---------------------------------------------------------------------------------------------------
// Parameters of window messages.

// WM_ACTIVATE wParam; WM_MOUSEACTIVATE results.
inline constexpr UINT WA_INACTIVE = 0;
// In Win32 the activation state is only the low word of wParam; the high word tells whether the
// window is minimized, so take the low word before comparing.
inline constexpr UINT WA_ACTIVE = 1;
inline constexpr UINT WA_CLICKACTIVE = 2;
inline constexpr int MA_ACTIVATE = 1;
// The two EAT results discard the click that caused the activation, so the window never receives
// the button message. The other two let it through.
inline constexpr int MA_ACTIVATEANDEAT = 2;
inline constexpr int MA_NOACTIVATE = 3;
inline constexpr int MA_NOACTIVATEANDEAT = 4;

// WM_SIZE wParam.
inline constexpr UINT SIZE_RESTORED = 0;
inline constexpr UINT SIZE_MINIMIZED = 1;
inline constexpr UINT SIZE_MAXIMIZED = 2;

// WM_NCHITTEST results (the hit code of WM_SETCURSOR and of non-client mouse messages).
inline constexpr int HTERROR = -2;
// Asks Win32 to try the next window of the same thread beneath this one. The code is negative, so
// when it is taken from a 16-bit half it must be sign-extended: 0xFFFF has to become -1, not
// 65535.
inline constexpr int HTTRANSPARENT = -1;
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTSYSMENU = 3;
inline constexpr int HTGROWBOX = 4;
inline constexpr int HTSIZE = 4;
inline constexpr int HTMENU = 5;
inline constexpr int HTHSCROLL = 6;
inline constexpr int HTVSCROLL = 7;
inline constexpr int HTMINBUTTON = 8;
inline constexpr int HTMAXBUTTON = 9;
// The eight sizing edges and corners are consecutive from here to HTBOTTOMRIGHT, 10 to 17, so a
// range test recognises a resize. HTBORDER at 18 is the edge of a window that cannot be sized, and
// must stay out of that range.
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;
inline constexpr int HTBORDER = 18;
inline constexpr int HTCLOSE = 20;
inline constexpr int HTHELP = 21;

// Mouse message wParam: buttons and keys held.
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;
// One notch of a wheel. Fine-grained wheels send smaller steps, so keep the remainder between
// messages: 40 + 40 + 40 makes one notch, while dividing each step by 120 would give 0 three
// times. A rotation of -240 is two notches towards the user.
inline constexpr int WHEEL_DELTA = 120;

// WM_SYSCOMMAND wParam.
inline constexpr UINT SC_SIZE = 0xF000;
// Win32 uses the low four bits of the command internally, so mask wParam with 0xFFF0 before
// comparing: 0xF012 & 0xFFF0 = 0xF010, which is SC_MOVE. A direct comparison would miss it.
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MAXIMIZE = 0xF030;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;

// WM_GETDLGCODE results.
inline constexpr UINT DLGC_WANTARROWS = 0x0001;
inline constexpr UINT DLGC_WANTTAB = 0x0002;
inline constexpr UINT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS. Win32 passes the message in question through lParam, so a
// control can claim just one key instead of all of them.
inline constexpr UINT DLGC_WANTMESSAGE = 0x0004;
inline constexpr UINT DLGC_HASSETSEL = 0x0008;
inline constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr UINT DLGC_RADIOBUTTON = 0x0040;
inline constexpr UINT DLGC_WANTCHARS = 0x0080;
inline constexpr UINT DLGC_STATIC = 0x0100;
inline constexpr UINT DLGC_BUTTON = 0x2000;

// WM_PRINT / WM_PRINTCLIENT lParam.
inline constexpr UINT PRF_CHECKVISIBLE = 0x0001;
inline constexpr UINT PRF_NONCLIENT = 0x0002;
inline constexpr UINT PRF_CLIENT = 0x0004;
inline constexpr UINT PRF_ERASEBKGND = 0x0008;
inline constexpr UINT PRF_CHILDREN = 0x0010;

// ---------------------------------------------------------------------------------------------------
// Window styles and class styles.

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The top bit, 0x80000000, does not fit a signed 32-bit integer, so style words have to stay
// unsigned. WS_OVERLAPPED is 0 and cannot be found with a bit test; a window is overlapped when
// neither this bit nor WS_CHILD is set.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, so test (style & WS_CAPTION) == WS_CAPTION. A bare non-zero test would also accept a
// window that has just WS_BORDER: 0x00800000 & 0x00C00000 is 0x00800000.
inline constexpr DWORD WS_CAPTION = 0x00C00000; // WS_BORDER | WS_DLGFRAME
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// The same bit as WS_GROUP, just as WS_MAXIMIZEBOX is the same bit as WS_TABSTOP. Controls read
// the pair as dialog navigation and framed windows read it as caption buttons, so look at the kind
// of window first.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// The caption, system menu, sizing frame and both caption buttons together: 0x00C00000 +
// 0x00080000 + 0x00040000 + 0x00020000 + 0x00010000 = 0x00CF0000.
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
// WS_POPUP, WS_BORDER and WS_SYSMENU. WS_CAPTION is not complete here, because WS_DLGFRAME is
// missing.
inline constexpr DWORD WS_POPUPWINDOW = 0x80880000;
inline constexpr DWORD WS_CHILDWINDOW = 0x40000000;

// Extended styles live in a separate word from the WS_* styles and reuse its bits:
// WS_EX_CONTROLPARENT equals WS_TABSTOP and WS_EX_NOACTIVATE equals WS_DISABLED. Mixing the two
// words compiles and sets an unrelated style.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_OVERLAPPEDWINDOW = 0x00000300;
// WS_EX_WINDOWEDGE 0x100, WS_EX_TOOLWINDOW 0x080 and WS_EX_TOPMOST 0x008, so using it also puts
// the window above ordinary ones.
inline constexpr DWORD WS_EX_PALETTEWINDOW = 0x00000188;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Class styles apply to every window of a class. This one and CS_HREDRAW repaint the whole client
// area when its height or width changes; without them Win32 invalidates only the newly uncovered
// part.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
// Without this bit Win32 sends no double-click messages to the class's windows; the second press
// arrives as another ordinary button-down.
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
inline constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

// GetWindowLong / SetWindowLong indices.
inline constexpr int GWL_WNDPROC = -4;
// The GWLP_* names equal their GWL_* partners, so the choice of function, not of index, decides
// whether a full pointer fits. The indices are negative because Win32 reads zero and above as byte
// offsets into the window's extra bytes.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWLP_HINSTANCE = -6;
// For a top-level window this slot holds the owner, despite its name. Win32 changes the parent of
// a child through SetParent.
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
inline constexpr int GWLP_USERDATA = -21;

// GetClassLong / SetClassLong indices.
inline constexpr int GCL_MENUNAME = -8;
// Class indices overlap the window ones: GCLP_HCURSOR and GWL_ID are both -12, and GCL_CBCLSEXTRA
// and GWL_EXSTYLE are both -20. Passing one to the other family's function compiles and reaches
// the wrong value.
inline constexpr int GCLP_HBRBACKGROUND = -10;
inline constexpr int GCLP_HCURSOR = -12;
inline constexpr int GCLP_HICON = -14;
inline constexpr int GCLP_WNDPROC = -24;
inline constexpr int GCL_CBWNDEXTRA = -18;
inline constexpr int GCL_CBCLSEXTRA = -20;
inline constexpr int GCL_STYLE = -26;

// GetWindow.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
// GetAncestor.
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
// Follows owners as well as parents, so a dialog leads to the main window that owns it, while
// GA_ROOT stops at the dialog.
inline constexpr UINT GA_ROOTOWNER = 3;
// ChildWindowFromPointEx.
inline constexpr UINT CWP_ALL = 0x0000;
inline constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
inline constexpr UINT CWP_SKIPDISABLED = 0x0002;
inline constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
// Most of these flags switch something off: passing 0 moves, sizes, restacks and activates the
// window. To have a changed frame style take effect and nothing else, combine SWP_NOSIZE,
// SWP_NOMOVE, SWP_NOZORDER, SWP_NOACTIVATE and SWP_FRAMECHANGED: 0x01 + 0x02 + 0x04 + 0x10 + 0x20
// = 0x37.
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_DRAWFRAME = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOREPOSITION = 0x0200;
// Skips WM_WINDOWPOSCHANGING, so the window gets no chance to adjust the new position or size.
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
// Set by the window manager in WM_WINDOWPOSCHANGED when the client area kept its size / place, so
// the default handling sends no WM_SIZE / WM_MOVE.
inline constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
inline constexpr UINT SWP_NOCLIENTMOVE = 0x1000;
inline constexpr UINT SWP_DEFERERASE = 0x2000;
inline constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
// Shows the window at its normal size without activating it. SW_SHOWNA also leaves the activation
// alone but keeps the present size and state, so a maximized window stays maximized.
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
// WM_SHOWWINDOW lParam: why a window is shown or hidden (0 = ShowWindow was called).
inline constexpr int SW_PARENTCLOSING = 1;
// These two reasons reuse the values of the ShowWindow commands, 1 and 3 being also SW_SHOWNORMAL
// and SW_SHOWMAXIMIZED, so they make sense only as the lParam of WM_SHOWWINDOW.
inline constexpr int SW_PARENTOPENING = 3;

// RedrawWindow flags.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
// Has an effect in Win32 only together with RDW_INVALIDATE, and so does RDW_FRAME.
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
// Makes Win32 deliver the paint messages before the call returns. RDW_ERASENOW does so for the
// frame and background only and leaves WM_PAINT to its usual time.
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;

// ---------------------------------------------------------------------------------------------------
// Scroll bars.

inline constexpr int SB_HORZ = 0;
// Selects a bar, and shares its numbers with the request codes below: 1 is both SB_VERT and
// SB_LINEDOWN.
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;
// WM_HSCROLL / WM_VSCROLL request codes (LOWORD of wParam).
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged, with SB_THUMBPOSITION when it is let go. The
// position in the high word of wParam has just 16 bits, so 70000 would arrive as 4464; longer
// ranges need the track position from GetScrollInfo.
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_LEFT = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_RIGHT = 7;
inline constexpr int SB_ENDSCROLL = 8;
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
// Range, page, position and track position: 0x01 + 0x02 + 0x04 + 0x10 = 0x17. SIF_DISABLENOSCROLL
// is left out because it asks for behaviour rather than naming a field, so add it separately.
inline constexpr UINT SIF_ALL = 0x0017;
inline constexpr UINT ESB_ENABLE_BOTH = 0x0000;
inline constexpr UINT ESB_DISABLE_LTUP = 0x0001;
inline constexpr UINT ESB_DISABLE_RTDN = 0x0002;
inline constexpr UINT ESB_DISABLE_BOTH = 0x0003;

// ---------------------------------------------------------------------------------------------------
// Edit boxes ("EDIT").

inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_OEMCONVERT = 0x0400;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr UINT EM_GETSEL = 0x00B0;
// In Win32 a start of 0 with an end of -1 selects all the text, and a start of -1 removes the
// selection.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETRECT = 0x00B2;
inline constexpr UINT EM_SETRECT = 0x00B3;
inline constexpr UINT EM_SETRECTNP = 0x00B4;
inline constexpr UINT EM_SCROLL = 0x00B5;
inline constexpr UINT EM_LINESCROLL = 0x00B6;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
// The caller stores the buffer's size in its first 16-bit word before sending. Win32 adds no
// terminating null to the copied line, so the returned count must be used to end the string.
inline constexpr UINT EM_GETLINE = 0x00C4;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// Limits what the user can enter; in Win32 text set through WM_SETTEXT may still be longer.
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_SETMARGINS = 0x00D3;
inline constexpr UINT EM_GETMARGINS = 0x00D4;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EM_POSFROMCHAR = 0x00D6;
inline constexpr UINT EM_CHARFROMPOS = 0x00D7;
// EM_SETMARGINS wParam.
inline constexpr UINT EC_LEFTMARGIN = 0x0001;
inline constexpr UINT EC_RIGHTMARGIN = 0x0002;
// All sixteen bits are set, so it also passes a bit test for either margin. Compare the whole
// value before testing those bits.
inline constexpr UINT EC_USEFONTINFO = 0xFFFF;

// Notifications sent to the parent in WM_COMMAND (HIWORD of wParam).
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;
// Win32 sends this before the changed text is drawn and EN_CHANGE after it. Changing the text in
// either handler raises the notifications again, so guard against recursion.
inline constexpr UINT EN_UPDATE = 0x0400;
inline constexpr UINT EN_ERRSPACE = 0x0500;
inline constexpr UINT EN_MAXTEXT = 0x0501;
inline constexpr UINT EN_HSCROLL = 0x0601;
inline constexpr UINT EN_VSCROLL = 0x0602;

// ---------------------------------------------------------------------------------------------------
// List boxes ("LISTBOX").

inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOREDRAW = 0x0004;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
// Decides what an owner-drawn list stores. Without it, and without LBS_SORT being involved, the
// pointer passed to LB_ADDSTRING is kept as the item's data, so the text is not copied.
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_USETABSTOPS = 0x0080;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_MULTICOLUMN = 0x0200;
inline constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
inline constexpr DWORD LBS_NODATA = 0x2000;
inline constexpr DWORD LBS_NOSEL = 0x4000;
// Mixes list box bits with general window styles: LBS_NOTIFY 0x1 and LBS_SORT 0x2, plus WS_VSCROLL
// 0x00200000 and WS_BORDER 0x00800000. Indexes remembered from before an insertion can shift
// because of the sorting.
inline constexpr DWORD LBS_STANDARD = 0x00A00003;

inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;
// An index of -1 clears the selection, and Win32 then returns LB_ERR although nothing went wrong.
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETCARETINDEX = 0x019E;
inline constexpr UINT LB_GETCARETINDEX = 0x019F;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LB_INITSTORAGE = 0x01A8;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
inline constexpr int LB_OKAY = 0;
// Also the answer of LB_GETCURSEL when nothing is selected, so check for it before using the
// result as an index. Item data of -1 looks the same as a failure.
inline constexpr int LB_ERR = -1;
inline constexpr int LB_ERRSPACE = -2;

// Negative, while the high word of wParam is unsigned: the code arrives as 0xFFFE, or 65534, and
// matches only after conversion to a signed 16-bit value.
inline constexpr int LBN_ERRSPACE = -2;
// Sent in Win32 only when the list has LBS_NOTIFY, and for the user's changes, not for those made
// by LB_SETCURSEL.
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int LBN_SELCANCEL = 3;
inline constexpr int LBN_SETFOCUS = 4;
inline constexpr int LBN_KILLFOCUS = 5;

// ---------------------------------------------------------------------------------------------------
// Combo boxes ("COMBOBOX").

inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
// The kind is a value in the low two bits, not a flag. Since 3 contains both 1 and 2, compare
// (style & 3) with the wanted kind; a bit test for CBS_DROPDOWN would accept this one too.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
inline constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;

inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_GETTOPINDEX = 0x015B;
inline constexpr UINT CB_SETTOPINDEX = 0x015C;
inline constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr int CB_OKAY = 0;
inline constexpr int CB_ERR = -1;
inline constexpr int CB_ERRSPACE = -2;

// Differs from CB_ERRSPACE, which is -2: one is a notification code and the other a message
// result. Focus codes also differ between controls, 4 being CBN_KILLFOCUS here but LBN_SETFOCUS
// for a list box, so identify the sender first.
inline constexpr int CBN_ERRSPACE = -1;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_DBLCLK = 2;
inline constexpr int CBN_SETFOCUS = 3;
inline constexpr int CBN_KILLFOCUS = 4;
inline constexpr int CBN_EDITCHANGE = 5;
inline constexpr int CBN_EDITUPDATE = 6;
inline constexpr int CBN_DROPDOWN = 7;
inline constexpr int CBN_CLOSEUP = 8;
inline constexpr int CBN_SELENDOK = 9;
inline constexpr int CBN_SELENDCANCEL = 10;

// ---------------------------------------------------------------------------------------------------
// Buttons ("BUTTON") and static texts ("STATIC").

inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
// The low four bits hold one button kind, so mask and compare. BS_AUTOCHECKBOX is 3, which as bits
// would look like BS_DEFPUSHBUTTON and BS_CHECKBOX together.
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD BS_LEFTTEXT = 0x0020;
inline constexpr DWORD BS_LEFT = 0x0100;
inline constexpr DWORD BS_RIGHT = 0x0200;
// Both horizontal bits together, 0x0100 + 0x0200, as BS_VCENTER is both vertical ones. Test for
// the pair before testing either side; with neither bit set the button kind chooses its default.
inline constexpr DWORD BS_CENTER = 0x0300;
inline constexpr DWORD BS_TOP = 0x0400;
inline constexpr DWORD BS_BOTTOM = 0x0800;
inline constexpr DWORD BS_VCENTER = 0x0C00;
inline constexpr DWORD BS_PUSHLIKE = 0x1000;
inline constexpr DWORD BS_MULTILINE = 0x2000;
inline constexpr DWORD BS_NOTIFY = 0x4000;
inline constexpr DWORD BS_FLAT = 0x8000;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
// Acts like a user's click and so raises BN_CLICKED, whereas BM_SETCHECK changes the mark without
// that notification.
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BST_UNCHECKED = 0x0000;
inline constexpr UINT BST_CHECKED = 0x0001;
inline constexpr UINT BST_INDETERMINATE = 0x0002;
// BM_GETSTATE combines this and BST_FOCUS with the check state in the low two bits: a checked
// button with the focus gives 0x0001 + 0x0008 = 0x0009. Mask with 3 before comparing with
// BST_CHECKED.
inline constexpr UINT BST_PUSHED = 0x0004;
inline constexpr UINT BST_FOCUS = 0x0008;
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT BN_PAINT = 1;
inline constexpr UINT BN_HILITE = 2;
inline constexpr UINT BN_UNHILITE = 3;
inline constexpr UINT BN_DISABLE = 4;
inline constexpr UINT BN_DOUBLECLICKED = 5;
inline constexpr UINT BN_SETFOCUS = 6;
inline constexpr UINT BN_KILLFOCUS = 7;

inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_SIMPLE = 0x000B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
inline constexpr DWORD SS_OWNERDRAW = 0x000D;
// Five bits wide, unlike the four of BS_TYPEMASK, so the two masks cannot replace each other.
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOPREFIX = 0x0080;
// Needed for the STN_* notifications. Without it a Win32 static text answers hit tests with
// HTTRANSPARENT, and clicks go to the window behind it.
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr UINT STN_CLICKED = 0;
inline constexpr UINT STN_DBLCLK = 1;

// ---------------------------------------------------------------------------------------------------
// Owner drawing (WM_DRAWITEM, WM_MEASUREITEM).

inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
// The ODA_* bits say why drawing was asked for and the ODS_* bits what the item looks like now. A
// handler that redraws the whole item can go by the state alone.
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// ---------------------------------------------------------------------------------------------------
// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A' = 0x41, '0' = 0x30).

inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
// The Alt key. In Win32 key messages carry this code, VK_SHIFT or VK_CONTROL for either side; the
// left and right codes from VK_LSHIFT on are for key state queries.
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_KANA = 0x15;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_CONVERT = 0x1C;
inline constexpr int VK_NONCONVERT = 0x1D;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
// Key codes must not be compared with the characters of WM_CHAR: 0x25 is also '%', and VK_DELETE,
// 0x2E, is also '.'.
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SELECT = 0x29;
inline constexpr int VK_PRINT = 0x2A;
inline constexpr int VK_EXECUTE = 0x2B;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_HELP = 0x2F;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_APPS = 0x5D;
// Digits follow in order, so the digit is the code minus 0x60: 0x67 gives 7. Lower-case letters
// overlap these codes, 'a' being 0x61, so convert a letter to upper case before using it as a key
// code.
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_NUMPAD1 = 0x61;
inline constexpr int VK_NUMPAD2 = 0x62;
inline constexpr int VK_NUMPAD3 = 0x63;
inline constexpr int VK_NUMPAD4 = 0x64;
inline constexpr int VK_NUMPAD5 = 0x65;
inline constexpr int VK_NUMPAD6 = 0x66;
inline constexpr int VK_NUMPAD7 = 0x67;
inline constexpr int VK_NUMPAD8 = 0x68;
inline constexpr int VK_NUMPAD9 = 0x69;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SEPARATOR = 0x6C;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
// Function keys are consecutive, so key n is 0x70 + n - 1: F24 is 0x70 + 23 = 0x87.
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F2 = 0x71;
inline constexpr int VK_F3 = 0x72;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F5 = 0x74;
inline constexpr int VK_F6 = 0x75;
inline constexpr int VK_F7 = 0x76;
inline constexpr int VK_F8 = 0x77;
inline constexpr int VK_F9 = 0x78;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F11 = 0x7A;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_F13 = 0x7C;
inline constexpr int VK_F14 = 0x7D;
inline constexpr int VK_F15 = 0x7E;
inline constexpr int VK_F16 = 0x7F;
inline constexpr int VK_F17 = 0x80;
inline constexpr int VK_F18 = 0x81;
inline constexpr int VK_F19 = 0x82;
inline constexpr int VK_F20 = 0x83;
inline constexpr int VK_F21 = 0x84;
inline constexpr int VK_F22 = 0x85;
inline constexpr int VK_F23 = 0x86;
inline constexpr int VK_F24 = 0x87;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;
// The characters noted beside the OEM codes are those of the US layout. On other layouts the
// numbered ones may produce different characters, so take typed text from WM_CHAR.
inline constexpr int VK_OEM_1 = 0xBA;      // ;:
inline constexpr int VK_OEM_PLUS = 0xBB;   // =+
inline constexpr int VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr int VK_OEM_MINUS = 0xBD;  // -_
inline constexpr int VK_OEM_PERIOD = 0xBE; // .>
inline constexpr int VK_OEM_2 = 0xBF;      // /?
inline constexpr int VK_OEM_3 = 0xC0;      // `~
inline constexpr int VK_OEM_4 = 0xDB;      // [{
inline constexpr int VK_OEM_5 = 0xDC;      // \|
inline constexpr int VK_OEM_6 = 0xDD;      // ]}
inline constexpr int VK_OEM_7 = 0xDE;      // '"
inline constexpr int VK_OEM_102 = 0xE2;
// Stands in for the real key while an input method is handling it, so it should not trigger
// shortcuts.
inline constexpr int VK_PROCESSKEY = 0xE5;

// Key message lParam bits above the repeat count (bits 0-15) and scan code (bits 16-23).
inline constexpr uint32_t KF_EXTENDED_BIT =
    1u << 24; // arrows, Insert, Delete, Home, End, Page Up/Down, right Ctrl/Alt
inline constexpr uint32_t KF_ALTDOWN_BIT = 1u << 29; // the context code: Alt is held
inline constexpr uint32_t KF_REPEAT_BIT = 1u << 30;  // the key was already down (auto-repeat)
// These masks apply to the whole lParam, not to its high word. Releasing a key sets this bit and
// KF_REPEAT_BIT together, 0xC0000000, so the repeat bit means auto-repeat only in key-down
// messages. The unsigned 1u matters because bit 31 is the sign bit of a 32-bit int.
inline constexpr uint32_t KF_UP_BIT = 1u << 31;      // the transition state: the key is being released

// ---------------------------------------------------------------------------------------------------
// Message boxes and beeps.

inline constexpr UINT MB_OK = 0x0000;
// Message box options are separate fields to combine: buttons in the lowest hex digit, icon in the
// next and default button in the third. MB_YESNO + MB_ICONQUESTION + MB_DEFBUTTON2 = 0x0124.
// Within a field compare masked values, since MB_ICONWARNING 0x30 contains the bits of both
// MB_ICONERROR and MB_ICONQUESTION.
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONWARNING = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr int IDOK = 1;
// Win32 also returns this when a box with a Cancel button is closed by Escape. A box with only Yes
// and No offers no such way out.
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// ---------------------------------------------------------------------------------------------------
// Mouse tracking (TrackMouseEvent).

inline constexpr DWORD TME_HOVER = 0x00000001;
// Tracking is a single request: once WM_MOUSELEAVE has been sent it ends, so ask again when the
// mouse next moves over the window.
inline constexpr DWORD TME_LEAVE = 0x00000002;
// Combined with the kind to stop, such as TME_CANCEL | TME_LEAVE = 0x80000002.
inline constexpr DWORD TME_CANCEL = 0x80000000;

} // namespace tavrin

#pragma GCC visibility pop
