// Input: Qt's keyboard, input-method and mouse events turned into messages; the layer's key state,
// pointer position, double clicks, focus, activation, capture and caret.
#include "platform/windows/gdi.h"
#include "platform/windows/window_p.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>
#include <cstring>
#include <string>

namespace tavrin {

namespace {

// ---- Keys --------------------------------------------------------------------------------------------

bool IsDown(int vk) {
    // The high bit of a key's byte means held down, bit 0 is the toggle. The mask keeps every code
    // inside the 256-byte table.
    return User().Keys[vk & 0xFF] & 0x80;
}

void SetDown(int vk, bool down) {
    // Only the high bit changes, so a released Caps Lock keeps its toggle: 0x81 becomes 0x01.
    BYTE& k = User().Keys[vk & 0xFF];
    k = down ? BYTE(k | 0x80) : BYTE(k & ~0x80);
}

// Set-1 scan codes of a US keyboard, as the key messages carry them in bits 16-23.
int ScanCodeOf(int vk) {
    static const char* const letters = "\x1e\x30\x2e\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19\x10"
                                       "\x13\x1f\x14\x16\x2f\x11\x2d\x15\x2c";
    if (vk >= 'A' && vk <= 'Z') return (unsigned char)letters[vk - 'A'];
    // The digits run from 1 to 9 on the keyboard, so '3' gives 0x02 + 2 = 0x04. '0' sits after '9'
    // and needs its own line.
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    if (vk == '0') return 0x0B;
    if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
    switch (vk) {
    case VK_ESCAPE:
        return 0x01;
    case VK_OEM_MINUS:
        return 0x0C;
    case VK_OEM_PLUS:
        return 0x0D;
    case VK_BACK:
        return 0x0E;
    case VK_TAB:
        return 0x0F;
    case VK_OEM_4:
        return 0x1A;
    case VK_OEM_6:
        return 0x1B;
    case VK_RETURN:
        return 0x1C;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return 0x1D;
    case VK_OEM_1:
        return 0x27;
    case VK_OEM_7:
        return 0x28;
    case VK_OEM_3:
        return 0x29;
    case VK_SHIFT:
    case VK_LSHIFT:
        return 0x2A;
    case VK_OEM_5:
        return 0x2B;
    case VK_OEM_COMMA:
        return 0x33;
    case VK_OEM_PERIOD:
        return 0x34;
    case VK_OEM_2:
        return 0x35;
    case VK_RSHIFT:
        return 0x36;
    case VK_MULTIPLY:
        return 0x37;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return 0x38;
    case VK_SPACE:
        return 0x39;
    case VK_CAPITAL:
        return 0x3A;
    case VK_NUMLOCK:
        return 0x45;
    case VK_SCROLL:
        return 0x46;
    case VK_HOME:
    case VK_NUMPAD7:
        return 0x47;
    case VK_UP:
    case VK_NUMPAD8:
        return 0x48;
    case VK_PRIOR:
    case VK_NUMPAD9:
        return 0x49;
    case VK_SUBTRACT:
        return 0x4A;
    case VK_LEFT:
    case VK_NUMPAD4:
        return 0x4B;
    case VK_NUMPAD5:
        return 0x4C;
    case VK_RIGHT:
    case VK_NUMPAD6:
        return 0x4D;
    case VK_ADD:
        return 0x4E;
    case VK_END:
    case VK_NUMPAD1:
        return 0x4F;
    case VK_DOWN:
    case VK_NUMPAD2:
        return 0x50;
    case VK_NEXT:
    case VK_NUMPAD3:
        return 0x51;
    case VK_INSERT:
    case VK_NUMPAD0:
        return 0x52;
    case VK_DELETE:
    case VK_DECIMAL:
        return 0x53;
    case VK_F11:
        return 0x57;
    case VK_F12:
        return 0x58;
    case VK_DIVIDE:
        // The same code as VK_OEM_2. The extended bit from IsExtendedKey is what tells the two
        // keys apart in the message.
        return 0x35;
    case VK_LWIN:
        return 0x5B;
    case VK_RWIN:
        return 0x5C;
    case VK_APPS:
        return 0x5D;
    default:
        // Keys without an entry, VK_F13 for instance, send their messages with an empty scan code
        // field.
        return 0;
    }
}

// Navigation keys share their scan codes with keypad digits (VK_HOME and VK_NUMPAD7 are both
// 0x47), so a handler that reads lParam needs this flag to separate them.
bool IsExtendedKey(int vk, const QKeyEvent* e) {
    switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_RCONTROL:
    case VK_RMENU:
        return true;
    case VK_RETURN:
        return e->key() == Qt::Key_Enter; // the keypad's Enter
    default:
        return false;
    }
}

// Qt names a key by the character it gives, so shifted symbols are led back to their key on a US
// layout: Key_Exclam becomes '1' and Key_Colon becomes VK_OEM_1. The keypad modifier picks the
// keypad's own codes for digits and operators. Several Qt keys may therefore share one result.
int VirtualKeyOf(const QKeyEvent* e) {
    int k = e->key();
    bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (k - Qt::Key_0) : '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Meta:
        return VK_LWIN;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_AltGr:
        return VK_RMENU;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_Asterisk:
        return keypad ? VK_MULTIPLY : '8';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Plus:
        return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Period:
        return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Question:
        return VK_OEM_2;
    default:
        break;
    }
    // A key that types something beyond ASCII comes through the input method, as on a Far-East system.
    QString t = e->text();
    if (!t.isEmpty() && t.at(0).unicode() >= 0x80) return VK_PROCESSKEY;
    // Not a dead end: the key message still goes out with this code, and CharactersOf can still
    // take characters from the event's text.
    return 0xFF;
}

// The bytes of the WM_CHAR messages a key press makes: its text in UTF-8, or the control code that
// Ctrl with a letter types.
std::string CharactersOf(const QKeyEvent* e, int vk) {
    Qt::KeyboardModifiers m = e->modifiers();
    // Ctrl held together with Alt does not count as Ctrl here, so a character typed with both, as
    // AltGr combinations may be reported, still comes from the event's text.
    bool ctrl = (m & Qt::ControlModifier) && !(m & Qt::AltModifier);
    // Delete is a key without a character. The test for "\x7f" further down drops that text for
    // other keys too, while Ctrl+Backspace returns the same byte on purpose before reaching it.
    if (vk == VK_DELETE) return {};
    // Shift+Tab types the same character as Tab. A handler that wants to go backwards has to look
    // at the state of Shift.
    if (e->key() == Qt::Key_Backtab) return "\t";
    if (ctrl) {
        // Letters give their position in the alphabet: Ctrl+A is 1, Ctrl+C is 3, Ctrl+Z is 26.
        if (vk >= 'A' && vk <= 'Z') return std::string(1, char(vk - 'A' + 1));
        switch (vk) {
        case VK_OEM_4:
            return "\x1b";
        case VK_OEM_5:
            return "\x1c";
        case VK_OEM_6:
            return "\x1d";
        case VK_BACK:
            return "\x7f";
        case VK_RETURN:
            return "\n";
        default:
            return {};
        }
    }
    QString t = e->text();
    if (t.isEmpty() || t == QStringLiteral("\x7f")) return {};
    // One character can become several bytes, and so several messages: U+00E9 gives 0xC3 and 0xA9.
    return t.toUtf8().toStdString();
}

// The time in milliseconds for the message about to be sent. An event without a timestamp is timed
// by a clock started on first use; the added 1 keeps its first reading from being 0.
LONG EventTime(const QInputEvent* e) {
    if (e->timestamp()) return LONG(e->timestamp());
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return LONG(clock.elapsed() + 1);
}

LPARAM KeyParam(int vk, const QKeyEvent* e, bool press, bool alt) {
    // The low word is the repeat count, always 1, and the scan code starts at bit 16. A first
    // press of F1 (scan code 0x3B) without Alt gives 0x003B0001.
    uint32_t lp = 1u | (uint32_t(ScanCodeOf(vk)) << 16);
    if (IsExtendedKey(vk, e)) lp |= KF_EXTENDED_BIT;
    if (alt) lp |= KF_ALTDOWN_BIT;
    // This bit says the key was down before the message, which holds for a release as well as for
    // an auto-repeated press.
    if (!press || e->isAutoRepeat()) lp |= KF_REPEAT_BIT;
    if (!press) lp |= KF_UP_BIT;
    return LPARAM(lp);
}

// Keys go to the layer's own focus, not to the Qt widget that received the event; that widget's
// window serves only when no live window has the focus. A target whose root window is disabled
// gives null, and the callers then drop the input.
HWND KeyboardTarget(TWindowWidget* w) {
    auto& u = User();
    HWND target = LiveWindow(u.Focus) ? u.Focus : LiveWindow(w->Window);
    if (!target || (RootWindow(target)->Style & WS_DISABLED)) return nullptr;
    return target;
}

// ---- Mouse -------------------------------------------------------------------------------------------

WPARAM MouseKeys() {
    // Reads the key table, so SyncModifiers and SyncButtons must have run for the current event
    // before this is called.
    WPARAM k = 0;
    if (IsDown(VK_LBUTTON)) k |= MK_LBUTTON;
    if (IsDown(VK_RBUTTON)) k |= MK_RBUTTON;
    if (IsDown(VK_MBUTTON)) k |= MK_MBUTTON;
    if (IsDown(VK_SHIFT)) k |= MK_SHIFT;
    if (IsDown(VK_CONTROL)) k |= MK_CONTROL;
    return k;
}

// The result indexes DownMessages and UpMessages. Buttons beyond these three give -1, and
// TranslateMouseEvent must drop them before it uses the index.
int ButtonIndex(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return 0;
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return -1;
    }
}

// The order must match ButtonIndex. PressMessage also relies on each double-click message being 2
// above its down message: WM_LBUTTONDOWN is 0x0201 and WM_LBUTTONDBLCLK is 0x0203.
constexpr UINT DownMessages[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT UpMessages[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};

void SyncButtons(Qt::MouseButtons buttons) {
    // All three buttons are set from Qt's full button state at each event, so a release that never
    // arrived here is made good by the next mouse or wheel event.
    SetDown(VK_LBUTTON, buttons & Qt::LeftButton);
    SetDown(VK_RBUTTON, buttons & Qt::RightButton);
    SetDown(VK_MBUTTON, buttons & Qt::MiddleButton);
}

// The layer decides double clicks: the same button pressed again on the same window within the
// double-click time and rectangle. A class without CS_DBLCLKS gets a second down instead.
UINT PressMessage(HWND target, int button, QPoint screen, bool client) {
    auto& u = User();
    auto& c = u.LastClick;
    // The caller must have stored the event's time in u.Message already.
    LONG now = u.Message.Time;
    // The conversion to unsigned turns a time that ran backwards into a very large number, which
    // fails the test. Distances are measured from the first press, half the metric to each side: a
    // width of 4 allows 2 pixels left or right.
    bool twice = c.Valid && c.Button == button && c.Window == target &&
                 DWORD(now - c.Time) <= u.DoubleClickTime &&
                 std::abs(screen.x() - c.Pos.x()) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                 std::abs(screen.y() - c.Pos.y()) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (twice) {
        // The pair is used up, so a third quick press starts a new one: four fast clicks give
        // down, double, down, double.
        c.Valid = false;
        // The class style matters only in the client area. On a frame or caption the double click
        // is reported whatever the class says.
        bool allowed = !client || (target->Class->Info.style & CS_DBLCLKS);
        return allowed ? DownMessages[button] + 2 : DownMessages[button];
    }
    c = {true, button, target, now, screen};
    return DownMessages[button];
}

void SendMouseLeave(HWND except) {
    auto& u = User();
    HWND t = u.LeaveTracked;
    if (!t || t == except) return;
    // Tracking ends before the message goes out, so a request lasts for one leave and a handler
    // may ask for tracking again from inside WM_MOUSELEAVE.
    u.LeaveTracked = nullptr;
    if (LiveWindow(t)) {
        t->TrackLeave = false;
        Deliver(t, WM_MOUSELEAVE, 0, 0);
    }
}

void MirrorQtFocus(HWND h) {
    // Qt's focus follows the layer's. Without a widget to give it to, the focus is taken away only
    // from a widget that belongs to one of the layer's windows; a foreign Qt widget keeps it.
    if (h && h->Widget) {
        h->Widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* f = QApplication::focusWidget();
    if (f && WindowFromWidget(f)) f->clearFocus();
}

void ActivateOtherWindow(HWND leaving) {
    auto& u = User();
    auto usable = [&](HWND t) {
        return t && t != leaving && LiveWindow(t) && (t->Style & WS_VISIBLE) && !(t->Style & WS_DISABLED) &&
               !t->NoActivate;
    };
    // The owner comes first, so closing a dialog leads back to the window it belongs to. Otherwise
    // the first usable window in TopLevels is taken, and if there is none, null leaves the layer
    // without an active window.
    HWND next = usable(leaving->Owner) ? leaving->Owner : nullptr;
    if (!next)
        for (HWND t : u.TopLevels)
            if (usable(t)) {
                next = t;
                break;
            }
    ActivateWindow(next, false);
}

// ---- The caret ---------------------------------------------------------------------------------------

struct TCaretState {
    // Null when there is no caret. There is one caret for the whole layer, not one for each
    // window.
    HWND Owner = nullptr;
    QSize Size;
    // In the owner's client coordinates; RedrawCaret adds ClientOffset to reach the widget's.
    QPoint Pos;
    // Counts hides not yet undone. The caret can be drawn only at 0.
    int HideLevel = 1;
    bool BlinkOn = true;
    // Made by the first RestartBlink and kept from one caret to the next; destroying a caret only
    // stops it.
    QTimer* Timer = nullptr;
};

TCaretState& Caret() {
    static TCaretState c;
    return c;
}

void RedrawCaret() {
    auto& c = Caret();
    // This only schedules a repaint of the rectangle the caret has now. Code that moves the caret
    // must therefore call it both before and after the change, and code that destroys it must call
    // it while Owner is still set.
    if (c.Owner && LiveWindow(c.Owner) && c.Owner->Widget)
        c.Owner->Widget->update(QRect(c.Pos + c.Owner->ClientOffset(), c.Size));
}

void RestartBlink() {
    auto& c = Caret();
    if (!qApp) return;
    if (!c.Timer) {
        c.Timer = new QTimer;
        QObject::connect(c.Timer, &QTimer::timeout, [] {
            auto& k = Caret();
            k.BlinkOn = !k.BlinkOn;
            RedrawCaret();
        });
    }
    // Each restart begins with the visible half of the blink, so a caret that keeps moving stays
    // visible. The timer runs only while there is an owner and no hide is pending.
    c.BlinkOn = true;
    if (c.Owner && c.HideLevel == 0)
        c.Timer->start(int(GetCaretBlinkTime()));
    else
        c.Timer->stop();
}

void TellInputMethod() {
    auto& c = Caret();
    if (c.Owner && c.Owner->Widget && c.Owner->Widget->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Translation of Qt's events.

void SyncModifiers(Qt::KeyboardModifiers m) {
    // Qt tells that a modifier is held but not on which side. A side already known to be down is
    // kept, otherwise the left one is assumed: Shift reported without a recorded press sets
    // VK_SHIFT and VK_LSHIFT. When the modifier is up, both sides are cleared.
    auto sync = [](int vk, int left, int right, bool down) {
        SetDown(vk, down);
        if (!down) {
            SetDown(left, false);
            SetDown(right, false);
        } else if (!IsDown(left) && !IsDown(right)) {
            SetDown(left, true);
        }
    };
    sync(VK_SHIFT, VK_LSHIFT, VK_RSHIFT, m & Qt::ShiftModifier);
    sync(VK_CONTROL, VK_LCONTROL, VK_RCONTROL, m & Qt::ControlModifier);
    sync(VK_MENU, VK_LMENU, VK_RMENU, m & Qt::AltModifier);
}

namespace {

bool DeliverKeyMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Deliver(h, message, wParam, lParam);
    // False means the key was not taken, so the characters of the press follow.
    return false;
}
TKeyMessageDispatch KeyDispatch = &DeliverKeyMessage;

bool DispatchKeyMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    return KeyDispatch(h, message, wParam, lParam);
}

} // namespace

TKeyMessageDispatch SetKeyMessageDispatch(TKeyMessageDispatch dispatch) {
    TKeyMessageDispatch old = KeyDispatch;
    // Null brings back plain delivery, so KeyDispatch can be called without a test. The previous
    // function is returned for a caller that wants to restore it or pass keys on to it.
    KeyDispatch = dispatch ? dispatch : &DeliverKeyMessage;
    return old;
}

void TranslateKeyEvent(TWindowWidget* w, QKeyEvent* e) {
    auto& u = User();
    bool press = e->type() == QEvent::KeyPress;
    int vk = VirtualKeyOf(e);
    // Must come before the key's own change below. The event's modifiers may lack the modifier
    // being pressed or still hold the one being released, and the code that follows then has the
    // last word. The table is kept up to date even when no window takes the key.
    SyncModifiers(e->modifiers());
    if (press) {
        ClearPendingActivation();
        BYTE& k = u.Keys[vk & 0xFF];
        // The toggle flips on a fresh press only, not on auto-repeat. Caps Lock goes from 0x00 to
        // 0x81 when pressed, 0x01 when released, 0x80 at the next press and 0x00 at its release.
        if (!(k & 0x80) && !e->isAutoRepeat()) k ^= 1; // the toggle (Caps Lock's light)
        k |= 0x80;
        if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) SetDown(vk, true);
    } else {
        SetDown(vk, false);
        if (vk == VK_SHIFT) SetDown(VK_LSHIFT, false), SetDown(VK_RSHIFT, false);
        if (vk == VK_CONTROL) SetDown(VK_LCONTROL, false), SetDown(VK_RCONTROL, false);
        if (vk == VK_MENU) SetDown(VK_LMENU, false), SetDown(VK_RMENU, false);
    }
    u.Message.Time = EventTime(e);
    u.Message.Pos = MAKELONG(u.CursorPos.x(), u.CursorPos.y());
    HWND target = KeyboardTarget(w);
    if (!target) return;
    Qt::KeyboardModifiers m = e->modifiers();
    // Alt makes a system key only without Ctrl, so Ctrl+Alt combinations arrive as ordinary keys.
    // F10 is a system key by itself. The Alt bit in lParam follows another rule: it is set
    // whenever Alt is held, with or without Ctrl.
    bool alt = (m & Qt::AltModifier) && !(m & Qt::ControlModifier);
    bool sys = alt || vk == VK_F10 || (vk == VK_MENU && !(m & Qt::ControlModifier));
    LPARAM lp = KeyParam(vk, e, press, (m & Qt::AltModifier) != 0);
    QtEntry([&] {
        UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        // Releases go straight to the window. Only presses and characters pass through the
        // replaceable dispatch.
        if (!press) {
            Deliver(target, msg, WPARAM(vk), lp);
            return;
        }
        // A key the class library took as a dialog key makes no characters.
        if (DispatchKeyMessage(target, msg, WPARAM(vk), lp)) return;
        // The characters go where the key went, even if its handler moved the focus meanwhile.
        std::string text = CharactersOf(e, vk);
        for (unsigned char b : text) {
            // The handler of any byte may destroy the window, which ends the rest of the text.
            // Whether the dispatch took one character does not stop the next.
            if (!LiveWindow(target)) return;
            DispatchKeyMessage(target, alt ? WM_SYSCHAR : WM_CHAR, WPARAM(b), lp);
        }
    });
}

void TranslateInputMethodEvent(TWindowWidget* w, QInputMethodEvent* e) {
    e->accept();
    QString commit = e->commitString();
    // Changes to the text still being composed carry no commit string and send no messages; only
    // finished text becomes characters.
    if (commit.isEmpty()) return;
    HWND target = KeyboardTarget(w);
    if (!target) return;
    std::string bytes = commit.toUtf8().toStdString();
    QtEntry([&] {
        for (unsigned char b : bytes) {
            if (!LiveWindow(target)) return;
            // No key stands behind this text, so lParam is just a repeat count of 1 with no scan
            // code.
            DispatchKeyMessage(target, WM_CHAR, WPARAM(b), 1);
        }
    });
}

// Finds the window a Qt mouse event belongs to and sends it the matching message. The widget that
// got the event serves only to work out the screen position. The target is then the capturing
// window or the one under the pointer, and it passes through hit testing, activation and the
// cursor message before the mouse message itself. Each of these steps may run handlers that
// destroy it, hence the repeated LiveWindow tests.
void TranslateMouseEvent(TWindowWidget* w, QMouseEvent* e) {
    auto& u = User();
    HWND receiver = LiveWindow(w->Window);
    if (!receiver) return;
    QPoint screen = WindowOriginOnScreen(receiver) + e->position().toPoint();
    QEvent::Type type = e->type();
    // Qt's own double click counts as one more press, because PressMessage does the pairing
    // itself.
    bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    bool release = type == QEvent::MouseButtonRelease;
    // The 0 for a move is never used as an index; it only lets the event pass the test on the next
    // line.
    int button = (press || release) ? ButtonIndex(e->button()) : 0;
    if ((press || release) && button < 0) return;
    // Key table, pointer position and message time are all set before any handler runs, so
    // handlers that ask for them see the state of this event.
    SyncModifiers(e->modifiers());
    SyncButtons(e->buttons());
    u.CursorPos = screen;
    u.CursorPosKnown = true;
    u.Message.Time = EventTime(e);
    u.Message.Pos = MAKELONG(screen.x(), screen.y());
    if (press) ClearPendingActivation();

    QtEntry([&] {
        // While a scroll bar is being tracked it sees the mouse first, ahead of any capture. Only
        // what TrackScrollBarMouse declines continues below.
        if (ScrollBarTrackingActive()) {
            UINT m = press ? DownMessages[button] : release ? UpMessages[button] : WM_MOUSEMOVE;
            if (TrackScrollBarMouse(m, screen)) return;
        }
        HWND target;
        int hit = HTCLIENT;
        // A capturing window gets no hit test. The hit stays HTCLIENT, so it receives client
        // messages even when the pointer is outside it.
        if (u.Capture && LiveWindow(u.Capture)) {
            target = u.Capture;
        } else {
            target = InputWindowFromPoint(screen);
            if (!target) return;
            if (RootWindow(target)->Style & WS_DISABLED) {
                // A window under a modal one: the click is refused.
                if (press) MessageBeep(0);
                return;
            }
            hit = int(Deliver(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x(), screen.y())));
            // A transparent window (a static text, a group box) lets its parent have the pointer.
            while (hit == HTTRANSPARENT && LiveWindow(target) && target->Parent) {
                target = target->Parent;
                hit = int(Deliver(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x(), screen.y())));
            }
            if (!LiveWindow(target)) return;
        }
        // The window the pointer came from hears of the leave before the new target receives its
        // message.
        SendMouseLeave(target);
        u.PointerWindow = target;
        UINT base = press ? DownMessages[button] : release ? UpMessages[button] : WM_MOUSEMOVE;
        bool captured = u.Capture == target;
        if (press && !captured) {
            HWND top = RootWindow(target);
            // A press in a top-level window that is not active asks the target first. Its answer
            // decides two things separately: whether the window is activated, and whether the
            // click is swallowed. A swallowed click never reaches PressMessage, so it cannot
            // become the first half of a double click.
            if (top != u.Active && !top->NoActivate) {
                LRESULT r =
                    Deliver(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, base));
                if (!LiveWindow(target)) return;
                if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) ActivateWindow(top, false);
                if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT || !LiveWindow(target)) return;
            }
        }
        if (!captured && !release) {
            Deliver(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, base));
            if (!LiveWindow(target)) return;
        }
        bool client = captured || hit == HTCLIENT;
        UINT msg = press ? PressMessage(target, button, screen, client) : base;
        if (client) {
            // Under capture these coordinates may be negative or beyond the window's size.
            QPoint c = screen - ClientOriginOnScreen(target);
            Deliver(target, msg, MouseKeys(), MAKELPARAM(c.x(), c.y()));
        } else {
            // Client and non-client mouse messages run in the same order, so a shift converts one
            // to the other: WM_LBUTTONDOWN, 0x0201 - 0x0200 + 0x00A0 = 0x00A1, is
            // WM_NCLBUTTONDOWN. These carry the hit code and screen coordinates.
            Deliver(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(hit),
                    MAKELPARAM(screen.x(), screen.y()));
        }
    });
}

void TranslateWheelEvent(TWindowWidget* w, QWheelEvent* e) {
    auto& u = User();
    HWND receiver = LiveWindow(w->Window);
    if (!receiver) return;
    QPoint screen = WindowOriginOnScreen(receiver) + e->position().toPoint();
    SyncModifiers(e->modifiers());
    SyncButtons(e->buttons());
    u.CursorPos = screen;
    u.CursorPosKnown = true;
    u.Message.Time = EventTime(e);
    u.Message.Pos = MAKELONG(screen.x(), screen.y());
    int delta = e->angleDelta().y();
    // Only vertical turning makes a message. A purely horizontal event still updates the pointer
    // position and key state above.
    if (delta == 0) return;
    // The wheel turns for the focused window, which passes it to its parent when it does not scroll.
    HWND target = LiveWindow(u.Focus) ? u.Focus : InputWindowFromPoint(screen);
    if (!target || (RootWindow(target)->Style & WS_DISABLED)) return;
    QtEntry([&] {
        Deliver(target, WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeys()), delta),
                MAKELPARAM(screen.x(), screen.y()));
    });
}

void TranslateLeaveEvent(TWindowWidget* w) {
    HWND h = LiveWindow(w->Window);
    // Leaving a child's widget may just mean entering another window of the same tree, so only
    // top-level windows count here. Moves between windows are noticed by TranslateMouseEvent.
    if (!h || !h->IsTopLevel()) return;
    auto& u = User();
    // The test keeps a late leave from one tree from clearing a pointer window that already lies
    // in another.
    if (u.PointerWindow && IsDescendantOrSelf(h, u.PointerWindow)) u.PointerWindow = nullptr;
    if (u.LeaveTracked && IsDescendantOrSelf(h, u.LeaveTracked)) QtEntry([] { SendMouseLeave(nullptr); });
}

void TranslateActivation(TWindowWidget* w, bool active) {
    HWND h = LiveWindow(w->Window);
    if (!h || !h->IsTopLevel()) return;
    auto& u = User();
    if (active) {
        // While a request made by the layer is outstanding, other activations reported by Qt are
        // ignored, so they cannot undo it. The wait ends when the requested widget reports in, or
        // through ClearPendingActivation.
        if (u.PendingActivation) {
            // Our own request coming back (or one overtaken by a later request).
            if (u.PendingActivation == w) u.PendingActivation = nullptr;
            return;
        }
        if (u.QuietShown == w) {
            u.QuietShown = nullptr; // the platform activated a window shown without activation
            return;
        }
        if (u.Active != h && !h->NoActivate && !(h->Style & WS_DISABLED))
            QtEntry([&] { ActivateWindow(h, true); });
    } else {
        if (u.PendingActivation) return;
        QWidget* now = QApplication::activeWindow();
        if (now && WindowFromWidget(now)) return; // another of our windows takes over; its activation follows
        // None of the layer's windows took over, so the activation has left them altogether and
        // the layer keeps no active window.
        if (u.Active == h) QtEntry([] { ActivateWindow(nullptr, true); });
    }
}

void ClearPendingActivation() {
    // Called on each key or button press. Should the platform never answer a request, this is what
    // lets TranslateActivation listen to Qt again.
    User().PendingActivation = nullptr;
    User().QuietShown = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Activation and focus.

void ActivateWindow(HWND h, bool fromQt) {
    // Tells the old window it is losing the activation, records the new one, raises it and then
    // tells it, and places the focus last. Messages run handlers that may destroy windows or
    // activate others, so the state is tested again between steps. A null h deactivates without a
    // successor. Calls for the window already active end early, which also stops handlers that
    // activate it again from looping.
    auto& u = User();
    if (h) h = RootWindow(h);
    if (h && (h->NoActivate || !LiveWindow(h))) return;
    if (h == u.Active) return;
    HWND old = LiveWindow(u.Active);
    if (old) {
        // Modes end with the window that loses the activation.
        HWND cancel = (u.Capture && IsDescendantOrSelf(old, u.Capture)) ? u.Capture
                      : (u.Focus && IsDescendantOrSelf(old, u.Focus))   ? u.Focus
                                                                        : nullptr;
        if (cancel) Deliver(cancel, WM_CANCELMODE, 0, 0);
        if (LiveWindow(old)) Deliver(old, WM_NCACTIVATE, FALSE, 0);
        if (LiveWindow(old))
            Deliver(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(h));
    }
    // The handlers just called may have destroyed the new window; the layer then ends up with none
    // active.
    if (h && !LiveWindow(h)) h = nullptr;
    u.Active = h;
    if (!h) {
        if (HWND f = u.Focus) {
            // Cleared before the message, so GetFocus already returns null inside the handler.
            u.Focus = nullptr;
            MirrorQtFocus(nullptr);
            if (LiveWindow(f)) Deliver(f, WM_KILLFOCUS, 0, 0);
        }
        return;
    }
    RaiseTopLevel(h);
    if (!fromQt && h->Widget) {
        // Set before the call, so that an answer from Qt arriving during it is recognized as our
        // own. With fromQt the platform has already switched and nothing is requested.
        u.PendingActivation = h->Widget;
        h->Widget->activateWindow();
    }
    Deliver(h, WM_NCACTIVATE, TRUE, 0);
    // Skipped if the handler of the previous message activated another window, which has then been
    // told already.
    if (LiveWindow(h) && u.Active == h)
        Deliver(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(h)), reinterpret_cast<LPARAM>(old));
    // The keyboard follows the activation when the window's handler did not place it.
    if (LiveWindow(h) && u.Active == h && !(u.Focus && IsDescendantOrSelf(h, u.Focus))) SetFocus(h);
}

void GiveActivationBack(HWND h) {
    h = LiveWindow(h);
    if (!h || !IsWindowVisible(h) || (h->Style & WS_DISABLED)) return;
    auto& u = User();
    if (u.Active != h) {
        ActivateWindow(h, false);
    } else if (h->Widget) {
        // Still active for the program, but the platform may have moved on: asked again.
        u.PendingActivation = h->Widget;
        h->Widget->activateWindow();
    }
}

HWND SetActiveWindow(HWND h) {
    HWND old = User().Active;
    if (h && !LiveWindow(h)) return nullptr;
    ActivateWindow(h, false);
    return old;
}

HWND GetActiveWindow() {
    return LiveWindow(User().Active);
}
HWND GetForegroundWindow() {
    return LiveWindow(User().Active);
}

BOOL SetForegroundWindow(HWND h) {
    if (!LiveWindow(h)) return FALSE;
    // TRUE says only that h is a live window; ActivateWindow still declines one whose root has
    // NoActivate set.
    ActivateWindow(h, false);
    return TRUE;
}

HWND SetFocus(HWND h) {
    auto& u = User();
    if (h && !LiveWindow(h)) return nullptr;
    HWND old = u.Focus;
    if (h == old) return old;
    if (h) {
        HWND top = RootWindow(h);
        if (top != u.Active && !top->NoActivate) {
            ActivateWindow(top, false);
            // Activation may already have given h the focus with all its messages, or its handlers
            // may have destroyed h. Either way nothing is left to do.
            if (u.Focus == h || !LiveWindow(h)) return old;
        }
    }
    // Read again because activation may have moved the focus since old was taken. The kill message
    // must go to the present holder, while the caller is still given the window that had the focus
    // at the start.
    HWND previous = u.Focus;
    u.Focus = h;
    if (previous && LiveWindow(previous)) {
        Deliver(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
        if (u.Focus != h) return old; // the handler placed the focus elsewhere
    }
    if (h && LiveWindow(h)) {
        // Qt's focus moves first, so a caret placed or shown by the WM_SETFOCUS handler can pass
        // TellInputMethod's hasFocus test.
        MirrorQtFocus(h);
        Deliver(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    } else {
        MirrorQtFocus(nullptr);
    }
    return old;
}

HWND GetFocus() {
    return LiveWindow(User().Focus);
}

void FocusRevertOnHide(HWND h) {
    auto& u = User();
    if (h->IsTopLevel()) {
        // An active window hands over to another one. A top-level window can also hold the focus
        // without being active, through NoActivate, and then the focus is simply dropped.
        if (u.Active == h)
            ActivateOtherWindow(h);
        else if (u.Focus && IsDescendantOrSelf(h, u.Focus))
            SetFocus(nullptr);
        return;
    }
    // Hiding the focused window gives the focus back to its parent.
    if (u.Focus && IsDescendantOrSelf(h, u.Focus)) SetFocus(h->Parent);
}

// ---------------------------------------------------------------------------------------------------
// Capture.

HWND SetCapture(HWND h) {
    auto& u = User();
    HWND old = LiveWindow(u.Capture);
    // A dead handle changes nothing; the present holder keeps the capture and is returned.
    if (h && !LiveWindow(h)) return old;
    if (h == old) return old;
    u.Capture = h;
    // Qt's grab is released only if this widget holds it, so a grab taken by some other widget
    // survives.
    if (old && old->Widget && QWidget::mouseGrabber() == old->Widget) old->Widget->releaseMouse();
    // Without a visible widget, or where PlatformStacksWindows is false, the capture exists in the
    // layer alone: TranslateMouseEvent still redirects the events that reach it.
    if (h && h->Widget && h->Widget->isVisible() && PlatformStacksWindows()) h->Widget->grabMouse();
    if (old) Deliver(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
    ApplyCursor();
    return old;
}

BOOL ReleaseCapture() {
    auto& u = User();
    HWND old = LiveWindow(u.Capture);
    // Cleared before WM_CAPTURECHANGED is sent, so a handler that calls ReleaseCapture again finds
    // nothing to release and does not recurse.
    u.Capture = nullptr;
    if (!old) return TRUE;
    if (old->Widget && QWidget::mouseGrabber() == old->Widget) old->Widget->releaseMouse();
    Deliver(old, WM_CAPTURECHANGED, 0, 0);
    ApplyCursor();
    return TRUE;
}

HWND GetCapture() {
    return LiveWindow(User().Capture);
}

// ---------------------------------------------------------------------------------------------------
// Keys, pointer, double clicks.

short GetKeyState(int vk) {
    BYTE k = User().Keys[vk & 0xFF];
    // The held bit becomes the sign bit, so a caller can test for a negative result. A held Caps
    // Lock that is switched on, 0x81, gives 0x8001.
    return short((k & 0x80 ? 0x8000 : 0) | (k & 1));
}

short GetAsyncKeyState(int vk) {
    return short(User().Keys[vk & 0xFF] & 0x80 ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state) {
    if (!state) return FALSE;
    std::memcpy(state, User().Keys, 256);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* state) {
    if (!state) return FALSE;
    // Modifier and button states set here last only until the next event, when SyncModifiers and
    // SyncButtons overwrite them.
    std::memcpy(User().Keys, state, 256);
    return TRUE;
}

BOOL GetCursorPos(POINT* p) {
    if (!p) return FALSE;
    auto& u = User();
    // Qt is asked only until the position is first known; from then on mouse and wheel events and
    // SetCursorPos maintain it.
    if (!u.CursorPosKnown && qApp) {
        u.CursorPos = QCursor::pos();
        u.CursorPosKnown = true;
    }
    *p = POINT{u.CursorPos.x(), u.CursorPos.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    auto& u = User();
    u.CursorPos = QPoint(x, y);
    u.CursorPosKnown = true;
    if (qApp) QCursor::setPos(x, y);
    return TRUE;
}

UINT GetDoubleClickTime() {
    return User().DoubleClickTime;
}

BOOL SetDoubleClickTime(UINT ms) {
    // Zero brings back the default of 500 ms.
    User().DoubleClickTime = ms ? ms : 500;
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* t) {
    if (!t) return FALSE;
    auto& u = User();
    HWND h = LiveWindow(t->hwndTrack);
    // Requests without TME_LEAVE are accepted but start nothing.
    if (!(t->dwFlags & TME_LEAVE)) return TRUE;
    if (t->dwFlags & TME_CANCEL) {
        if (u.LeaveTracked == h) u.LeaveTracked = nullptr;
        if (h) h->TrackLeave = false;
        return TRUE;
    }
    if (!h) return FALSE;
    if (u.PointerWindow == h) {
        // One window is tracked at a time, so an earlier one receives its leave message before h
        // takes its place.
        if (u.LeaveTracked && u.LeaveTracked != h) SendMouseLeave(h);
        u.LeaveTracked = h;
        h->TrackLeave = true;
    } else {
        PostMessageA(h, WM_MOUSELEAVE, 0, 0); // the pointer is not there: it has left already
    }
    return TRUE;
}

void ForgetWindowInput(HWND h) {
    // Drops h from the input state without WM_KILLFOCUS or WM_CAPTURECHANGED, unlike SetFocus and
    // ReleaseCapture. The window must still be readable, since its widget is needed to release the
    // mouse grab.
    auto& u = User();
    if (u.Focus == h) {
        u.Focus = nullptr;
        MirrorQtFocus(nullptr);
    }
    if (u.Capture == h) {
        u.Capture = nullptr;
        if (h->Widget && QWidget::mouseGrabber() == h->Widget) h->Widget->releaseMouse();
    }
    if (u.Active == h) u.Active = nullptr;
    if (u.PointerWindow == h) u.PointerWindow = nullptr;
    if (u.LeaveTracked == h) u.LeaveTracked = nullptr;
    if (u.LastClick.Window == h) u.LastClick.Valid = false, u.LastClick.Window = nullptr;
    if (Caret().Owner == h) {
        Caret().Owner = nullptr;
        if (Caret().Timer) Caret().Timer->stop();
    }
    CancelScrollBarTracking(h);
}

// ---------------------------------------------------------------------------------------------------
// The caret.

BOOL CreateCaret(HWND h, HBITMAP, int width, int height) {
    if (!LiveWindow(h)) return FALSE;
    // Creating a caret ends the existing one, whichever window owned it.
    DestroyCaret();
    auto& c = Caret();
    c.Owner = h;
    // A size of zero or less becomes the thickness of a window border, which makes a thin line.
    c.Size = QSize(width > 0 ? width : GetSystemMetrics(SM_CXBORDER),
                   height > 0 ? height : GetSystemMetrics(SM_CYBORDER));
    c.Pos = QPoint(0, 0);
    c.HideLevel = 1; // a new caret is hidden until ShowCaret
    c.BlinkOn = true;
    RestartBlink();
    return TRUE;
}

BOOL DestroyCaret() {
    auto& c = Caret();
    if (!c.Owner) return FALSE;
    RedrawCaret();
    c.Owner = nullptr;
    if (c.Timer) c.Timer->stop();
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    auto& c = Caret();
    if (!c.Owner) return FALSE;
    // The first redraw erases the caret at its old place, the one after the move paints it at the
    // new one.
    RedrawCaret();
    c.Pos = QPoint(x, y);
    RestartBlink();
    RedrawCaret();
    TellInputMethod();
    return TRUE;
}

BOOL GetCaretPos(POINT* p) {
    auto& c = Caret();
    if (!p || !c.Owner) return FALSE;
    *p = POINT{c.Pos.x(), c.Pos.y()};
    return TRUE;
}

BOOL ShowCaret(HWND h) {
    auto& c = Caret();
    if (!c.Owner || (h && h != c.Owner)) return FALSE;
    // Hides nest: after two calls of HideCaret it takes two of ShowCaret. The count stops at 0, so
    // surplus calls are not saved up against a later hide.
    if (c.HideLevel > 0 && --c.HideLevel == 0) {
        RestartBlink();
        RedrawCaret();
        TellInputMethod();
    }
    return TRUE;
}

BOOL HideCaret(HWND h) {
    auto& c = Caret();
    if (!c.Owner || (h && h != c.Owner)) return FALSE;
    if (c.HideLevel++ == 0) {
        RedrawCaret();
        // With the count above 0 this stops the timer.
        RestartBlink();
    }
    return TRUE;
}

UINT GetCaretBlinkTime() {
    // The timer flips the caret at this interval, so it is visible for 530 ms and then gone for
    // 530 ms.
    return 530;
}

bool CaretShownOn(HWND h, QRect& clientRect) {
    auto& c = Caret();
    if (c.Owner != h || c.HideLevel > 0 || !c.BlinkOn || User().Grabbing) return false;
    clientRect = QRect(c.Pos, c.Size);
    return true;
}

QRect CaretRect(HWND h) {
    auto& c = Caret();
    // Unlike CaretShownOn, this ignores hiding and blinking and gives the caret's place at any
    // moment. It is empty for a window that does not own the caret.
    return c.Owner == h ? QRect(c.Pos, c.Size) : QRect();
}

} // namespace tavrin
