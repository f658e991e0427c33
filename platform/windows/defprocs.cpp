// The default window procedure (text, painting, erasing, the non-client area with borders and scroll
// bars, cursors, closing, activation) and the procedures of the "STATIC" and "BUTTON" classes.
#include "platform/windows/gdi_p.h"
#include "platform/windows/window_p.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <string>

namespace tavrin {

namespace {

// Answers window messages for windows that do not handle them, and runs the two simplest control
// classes on top of that. StaticWindowProc and ButtonWindowProc keep their state in the window's
// Control, made on first use and dropped at WM_NCDESTROY, and hand other messages to
// DefWindowProcA. Scroll bars are drawn from style bits and the window's Bars; a press on one
// starts a single shared tracking state, which mouse messages and a timer drive until release.
// Sent messages can destroy the window, so LiveWindow is asked again before further use in many
// places.
bool QtFramed(HWND h) {
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be present; testing
    // for a nonzero result would also accept a plain border.
    return h->IsTopLevel() && (h->Style & WS_CAPTION) == WS_CAPTION;
}

// Computes the space around the client area. The frame styles exclude each other in the order
// tested, the edges add to them, and the scroll bars come last. WM_NCPAINT draws in the same order
// and must stay in step.
QMargins StandardNonClient(HWND h) {
    int b = 0;
    if (!QtFramed(h)) {
        if (h->Style & WS_THICKFRAME)
            b = GetSystemMetrics(SM_CXFRAME);
        else if ((h->Style & WS_DLGFRAME) || (h->ExStyle & WS_EX_DLGMODALFRAME))
            b = GetSystemMetrics(SM_CXDLGFRAME);
        else if (h->Style & WS_BORDER)
            b = GetSystemMetrics(SM_CXBORDER);
    }
    if (h->ExStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
    if (h->ExStyle & WS_EX_STATICEDGE) b += 1;
    QMargins m(b, b, b, b);
    // A bar gets its margin only if it fits: with a border of 3, a window 15 wide has 9 pixels
    // inside, too few for a bar of 16, and the client area keeps them.
    int inner = h->Rect.width() - 2 * b, innerH = h->Rect.height() - 2 * b;
    if ((h->Style & WS_VSCROLL) && inner >= GetSystemMetrics(SM_CXVSCROLL))
        m.setRight(m.right() + GetSystemMetrics(SM_CXVSCROLL));
    if ((h->Style & WS_HSCROLL) && innerH >= GetSystemMetrics(SM_CYHSCROLL))
        m.setBottom(m.bottom() + GetSystemMetrics(SM_CYHSCROLL));
    return m;
}

RECT ToRect(const QRect& r) {
    // RECT excludes its right and bottom, while QRect::right() is the last column inside; hence
    // left + width.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// ---- Scroll bars -------------------------------------------------------------------------------------

enum TPart { NoPart, Arrow1, Page1, Thumb, Page2, Arrow2 };

// Layout of one bar in window coordinates. An empty Bar means the window lacks the scroll style;
// without HasThumb, ThumbRect stays empty.
struct TBarGeometry {
    QRect Bar, First, Second, Track, ThumbRect;
    bool HasThumb = false;
    int ThumbSpan = 0; // pixels the thumb can travel
};

// The last position that still shows a full page: a range of 0 to 99 with Page 10 ends at 90. A
// Page of 0 or 1 leaves Max itself.
int MaxScrollPos(const TScrollBarState& s) {
    return s.Max - std::max(int(s.Page) - 1, 0);
}

bool BarEnabled(const TScrollBarState& s) {
    // A page covering the whole range leaves nothing to scroll: for 0 to 99, a Page of 99 still
    // enables the bar and 100 does not.
    return s.Disabled != ESB_DISABLE_BOTH && s.Max > s.Min && (s.Page == 0 || int(s.Page) <= s.Max - s.Min);
}

TBarGeometry BarGeometry(HWND h, int bar) {
    TBarGeometry g;
    QRect client = h->ClientInWindow();
    bool vertical = bar == SB_VERT;
    if (vertical) {
        if (!(h->Style & WS_VSCROLL)) return g;
        // The bar lies directly beside the client area, so its place depends on the margins that
        // WM_NCCALCSIZE left for it.
        g.Bar = QRect(client.right() + 1, client.top(), GetSystemMetrics(SM_CXVSCROLL), client.height());
    } else {
        if (!(h->Style & WS_HSCROLL)) return g;
        g.Bar = QRect(client.left(), client.bottom() + 1, client.width(), GetSystemMetrics(SM_CYHSCROLL));
    }
    int length = vertical ? g.Bar.height() : g.Bar.width();
    int thick = vertical ? g.Bar.width() : g.Bar.height();
    // On a short bar the arrows share the length: 20 pixels long and 16 thick gives two arrows of
    // 10 and an empty track.
    int arrow = std::min(thick, length / 2);
    if (vertical) {
        g.First = QRect(g.Bar.left(), g.Bar.top(), thick, arrow);
        g.Second = QRect(g.Bar.left(), g.Bar.top() + length - arrow, thick, arrow);
        g.Track = QRect(g.Bar.left(), g.Bar.top() + arrow, thick, length - 2 * arrow);
    } else {
        g.First = QRect(g.Bar.left(), g.Bar.top(), arrow, thick);
        g.Second = QRect(g.Bar.left() + length - arrow, g.Bar.top(), arrow, thick);
        g.Track = QRect(g.Bar.left() + arrow, g.Bar.top(), length - 2 * arrow, thick);
    }
    const TScrollBarState& s = h->Bars[bar];
    int track = vertical ? g.Track.height() : g.Track.width();
    // The thumb is at least 8 pixels long, so a shorter track shows none and the bar answers on
    // its arrows alone.
    if (!BarEnabled(s) || track < 8) return g;
    int range = s.Max - s.Min + 1;
    // Proportional to the page: a track of 168 with Page 10 of 100 gives 16 pixels, while Page 1
    // would give 1 and is raised to 8. Without a page the thumb is a square. The product is 64-bit
    // so large ranges do not overflow.
    int thumb = s.Page ? std::max(8, int(int64_t(track) * int(s.Page) / range)) : thick;
    thumb = std::min(thumb, track);
    g.ThumbSpan = track - thumb;
    int span = MaxScrollPos(s) - s.Min;
    // During a drag the thumb follows the mouse through TrackPos, even if the program has not
    // moved Pos yet.
    int pos = s.Tracking ? s.TrackPos : s.Pos;
    // Continuing with a track of 168 and a thumb of 16: ThumbSpan is 152, and position 45 of a
    // span of 90 puts the thumb 76 pixels in.
    int offset = span > 0 ? int(int64_t(g.ThumbSpan) * (pos - s.Min) / span) : 0;
    offset = std::clamp(offset, 0, g.ThumbSpan);
    g.ThumbRect = vertical ? QRect(g.Track.left(), g.Track.top() + offset, thick, thumb)
                           : QRect(g.Track.left() + offset, g.Track.top(), thumb, thick);
    g.HasThumb = true;
    return g;
}

TPart PartAt(const TBarGeometry& g, QPoint p, bool vertical) {
    if (g.First.contains(p)) return Arrow1;
    if (g.Second.contains(p)) return Arrow2;
    // Without a thumb the track belongs to no part, so pressing it does nothing.
    if (!g.HasThumb || !g.Track.contains(p)) return NoPart;
    if (g.ThumbRect.contains(p)) return Thumb;
    bool before = vertical ? p.y() < g.ThumbRect.top() : p.x() < g.ThumbRect.left();
    return before ? Page1 : Page2;
}

// State of the press in progress. It is shared by all windows, so starting a new press first ends
// the earlier one.
struct TScrollTracking {
    bool Active = false;
    HWND Window = nullptr;
    int Bar = SB_VERT;
    TPart Part = NoPart;
    bool Over = true;    // the pointer is over the pressed part
    QPoint Start;        // window coordinates of the press
    int StartOffset = 0; // the thumb's offset at the press
    QPoint Pointer;      // window coordinates, last seen
    QTimer* Repeat = nullptr;
};

TScrollTracking& Tracking() {
    static TScrollTracking t;
    return t;
}

void SendScroll(HWND h, int bar, int code, int pos = 0) {
    // The position travels in the high word, which holds 16 bits. During a drag the full value can
    // be read with GetScrollInfo and SIF_TRACKPOS.
    Deliver(h, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), 0);
}

void RepaintFrame(HWND h) {
    // Nothing is drawn here; the frame is marked and a paint is queued.
    h->FrameDirty = true;
    QueuePaint(h);
}

// Sends one scroll command for the held arrow or page area. StartScrollBarTracking calls it at the
// press, and the timer repeats it.
void StepTracking() {
    auto& t = Tracking();
    HWND h = LiveWindow(t.Window);
    if (!t.Active || !h) return;
    bool vertical = t.Bar == SB_VERT;
    TBarGeometry g = BarGeometry(h, t.Bar);
    // Worked out anew at each step, because the thumb moves while the pointer rests. Once the
    // thumb arrives under the pointer, PartAt says Thumb instead of Page1 or Page2 and paging
    // stops.
    t.Over = PartAt(g, t.Pointer, vertical) == t.Part ||
             ((t.Part == Page1 || t.Part == Page2) && g.Track.contains(t.Pointer) &&
              !g.ThumbRect.contains(t.Pointer) && PartAt(g, t.Pointer, vertical) == t.Part);
    // Tracking stays active, so repeating resumes if the pointer comes back to the part.
    if (!t.Over) return;
    switch (t.Part) {
    case Arrow1:
        SendScroll(h, t.Bar, SB_LINEUP);
        break;
    case Arrow2:
        SendScroll(h, t.Bar, SB_LINEDOWN);
        break;
    case Page1:
        SendScroll(h, t.Bar, SB_PAGEUP);
        break;
    case Page2:
        SendScroll(h, t.Bar, SB_PAGEDOWN);
        break;
    default:
        break;
    }
}

// Ends the press. With notify the window hears of the final position and the end of scrolling;
// without it the press is dropped silently, as on a cancel or before a new press.
void EndTracking(bool notify) {
    auto& t = Tracking();
    if (!t.Active) return;
    // Cleared before anything is sent, so handlers run by the messages below find no press in
    // progress.
    t.Active = false;
    if (t.Repeat) t.Repeat->stop();
    HWND h = LiveWindow(t.Window);
    t.Window = nullptr;
    if (!h) return;
    TScrollBarState& s = h->Bars[t.Bar];
    bool thumb = t.Part == Thumb && s.Tracking;
    // Copied before the messages go out, since their handlers may change the bar's state.
    int pos = s.TrackPos;
    s.Tracking = false;
    RepaintFrame(h);
    if (!notify) return;
    if (thumb) SendScroll(h, t.Bar, SB_THUMBPOSITION, pos);
    // The handler of SB_THUMBPOSITION may have destroyed the window.
    if (LiveWindow(h)) SendScroll(h, t.Bar, SB_ENDSCROLL);
}

void PaintBar(HWND h, HDC dc, int bar) {
    TBarGeometry g = BarGeometry(h, bar);
    if (g.Bar.isEmpty()) return;
    bool vertical = bar == SB_VERT;
    const TScrollBarState& s = h->Bars[bar];
    auto& t = Tracking();
    // The pressed look applies to one bar of one window, so all three are compared with the shared
    // state.
    bool tracking = t.Active && t.Window == h && t.Bar == bar;
    bool enabled = BarEnabled(s) && !(h->Style & WS_DISABLED);
    UINT inactive = enabled ? 0u : UINT(DFCS_INACTIVE);
    RECT r = ToRect(g.First);
    UINT pressed1 = tracking && t.Part == Arrow1 && t.Over ? (DFCS_PUSHED | DFCS_FLAT) : 0;
    DrawFrameControl(dc, &r, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive | pressed1);
    r = ToRect(g.Second);
    UINT pressed2 = tracking && t.Part == Arrow2 && t.Over ? (DFCS_PUSHED | DFCS_FLAT) : 0;
    DrawFrameControl(dc, &r, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive | pressed2);
    // The classic track: a 50 % dither of highlight and face, black where a page press repeats.
    static HBRUSH dither = [] {
        static const uint8_t rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0,
                                         0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
        HBITMAP b = CreateBitmap(8, 8, 1, 1, rows);
        HBRUSH brush = CreatePatternBrush(b);
        DeleteObject(b);
        return brush;
    }();
    // A monochrome pattern brush is drawn in the context's text and background colours, so both
    // are set for the dither and put back at the end.
    COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    auto fillTrack = [&](QRect part, TPart which) {
        if (part.isEmpty()) return;
        RECT pr = ToRect(part);
        bool down = tracking && t.Part == which && t.Over;
        FillRect(dc, &pr, down ? GetSysColorBrush(COLOR_3DDKSHADOW) : dither);
    };
    if (g.HasThumb) {
        if (vertical) {
            fillTrack(
                QRect(g.Track.left(), g.Track.top(), g.Track.width(), g.ThumbRect.top() - g.Track.top()),
                Page1);
            // bottom() is the last row inside. A track of 100 rows with the thumb on rows 20 to 35
            // has 20 rows before it and 99 - 35 = 64 after it.
            fillTrack(QRect(g.Track.left(), g.ThumbRect.bottom() + 1, g.Track.width(),
                            g.Track.bottom() - g.ThumbRect.bottom()),
                      Page2);
        } else {
            fillTrack(
                QRect(g.Track.left(), g.Track.top(), g.ThumbRect.left() - g.Track.left(), g.Track.height()),
                Page1);
            fillTrack(QRect(g.ThumbRect.right() + 1, g.Track.top(), g.Track.right() - g.ThumbRect.right(),
                            g.Track.height()),
                      Page2);
        }
        RECT tr = ToRect(g.ThumbRect);
        DrawEdge(dc, &tr, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    } else {
        // Tracking does not start on NoPart, so this fill comes out as the dither and not as a
        // pressed area.
        fillTrack(g.Track, NoPart);
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
}

// ---- Controls' shared bits ---------------------------------------------------------------------------

HBRUSH DefaultControlColor(UINT message, HDC dc) {
    // Sets the text and background colours as well as returning a brush: the control fills with
    // the brush and then draws its text with the colours left in the context.
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    return GetSysColorBrush(COLOR_3DFACE);
}

HFONT DefaultControlFont() {
    return GetStockFont(DEFAULT_GUI_FONT);
}

// Creates the state on the first message that asks for it. The cast gives null when Control
// already holds another class's state, and the window procedures then fall back to DefWindowProcA.
template <class TState> TState* StateOf(HWND h) {
    if (!h->Control) h->Control = std::make_unique<TState>();
    return dynamic_cast<TState*>(h->Control.get());
}

std::string WindowText(HWND h) {
    int n = GetWindowTextLengthA(h);
    // One more than the length for the terminating zero, cut off again below to what was really
    // copied.
    std::string s(size_t(n) + 1, '\0');
    int got = GetWindowTextA(h, s.data(), n + 1);
    s.resize(size_t(std::max(0, got)));
    return s;
}

// ---- "STATIC" ----------------------------------------------------------------------------------------

struct TStaticState : TClassProcState {
    // Kept as handed over by WM_SETFONT and not freed here; null means the default GUI font.
    HFONT Font = nullptr;
};

void PaintStatic(HWND h, HDC dc, TStaticState* st) {
    RECT r;
    GetClientRect(h, &r);
    DWORD type = h->Style & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_STATIC;
        dis.CtlID = UINT(h->Id);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (h->Style & WS_DISABLED) ? ODS_DISABLED : 0;
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = r;
        // The parent draws the whole control; without a parent nothing is drawn.
        if (HWND p = GetParent(h)) Deliver(p, WM_DRAWITEM, WPARAM(h->Id), reinterpret_cast<LPARAM>(&dis));
        return;
    }
    // Asks the parent first, which may also change the text colour and background colour in the
    // context.
    HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &r, brush);
    HFONT oldFont = SelectObject(dc, st->Font ? st->Font : DefaultControlFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    UINT format = DT_EXPANDTABS;
    if (type == SS_CENTER)
        format |= DT_CENTER | DT_WORDBREAK;
    else if (type == SS_RIGHT)
        format |= DT_RIGHT | DT_WORDBREAK;
    else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
        format |= DT_LEFT | DT_SINGLELINE;
    else
        format |= DT_LEFT | DT_WORDBREAK;
    if (h->Style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // DT_VCENTER works on a single line only, so word breaking is taken out of the format.
    if (h->Style & SS_CENTERIMAGE) format = (format & ~UINT(DT_WORDBREAK)) | DT_VCENTER | DT_SINGLELINE;
    // After ControlColor on purpose, so that a disabled text is grey whatever colour the parent
    // chose.
    if (h->Style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::string text = WindowText(h);
    DrawTextA(dc, text.c_str(), int(text.size()), &r, format);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

// ---- "BUTTON" ----------------------------------------------------------------------------------------

struct TButtonState : TClassProcState {
    HFONT Font = nullptr;
    UINT Check = BST_UNCHECKED;
    // How the button looks now. It can be false while Tracking is true, when the pointer has been
    // dragged off the button with the mouse button still down.
    bool Pushed = false;
    bool Focused = false;
    bool Tracking = false; // the left button went down on it
    bool SpaceDown = false;
};

DWORD ButtonType(HWND h) {
    return h->Style & BS_TYPEMASK;
}

bool IsCheckType(DWORD t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
           t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

void SetPushed(HWND h, TButtonState* b, bool pushed) {
    // Mouse moves during a press arrive here one after another; without this test each would cause
    // a repaint.
    if (b->Pushed == pushed) return;
    b->Pushed = pushed;
    InvalidateRect(h, nullptr, FALSE);
}

void UncheckGroupSiblings(HWND h) {
    HWND p = h->Parent;
    if (!p) return;
    // The group runs from the nearest sibling with WS_GROUP at or before h (creation order) to the next.
    std::vector<HWND> order(p->Children.rbegin(), p->Children.rend());
    // Works on a copy of the children, so handlers run by the messages below cannot disturb the
    // iteration.
    auto at = std::find(order.begin(), order.end(), h);
    if (at == order.end()) return;
    auto first = at;
    // Among A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A; the loop below then
    // covers A, B and C and stops at D.
    while (first != order.begin() && !((*first)->Style & WS_GROUP))
        --first;
    for (auto it = first; it != order.end(); ++it) {
        // The first button usually carries WS_GROUP itself, so the end test must skip it.
        if (it != first && ((*it)->Style & WS_GROUP)) break;
        HWND s = *it;
        if (s != h && s->Class == h->Class && ButtonType(s) == BS_AUTORADIOBUTTON)
            SendMessageA(s, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Performs a completed click: the automatic types update their own check mark, then the parent is
// told. The other types leave Check as it is, and the parent can set it with BM_SETCHECK.
void ClickButton(HWND h, TButtonState* b) {
    switch (ButtonType(h)) {
    case BS_AUTOCHECKBOX:
        b->Check = b->Check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
    case BS_AUTO3STATE:
        // Cycles through unchecked (0), checked (1) and indeterminate (2), then back to 0.
        b->Check = (b->Check + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON:
        b->Check = BST_CHECKED;
        UncheckGroupSiblings(h);
        break;
    default:
        break;
    }
    // Unchecking the siblings sends messages, and one of their handlers may have destroyed this
    // window and its state.
    if (!LiveWindow(h)) return;
    InvalidateRect(h, nullptr, FALSE);
    NotifyParent(h, BN_CLICKED);
}

void DrawButtonText(HWND h, HDC dc, RECT r, UINT format, bool disabled) {
    std::string text = WindowText(h);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    if (disabled) {
        // Classic disabled text: embossed, a highlight copy one pixel down-right under the shadow.
        RECT e = r;
        OffsetRect(&e, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, text.c_str(), int(text.size()), &e, format);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    }
    DrawTextA(dc, text.c_str(), int(text.size()), &r, format);
    SetBkMode(dc, oldMode);
}

void PaintButton(HWND h, HDC dc, TButtonState* b) {
    RECT client;
    GetClientRect(h, &client);
    DWORD type = ButtonType(h);
    bool disabled = h->Style & WS_DISABLED;
    if (type == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = UINT(h->Id);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState =
            (b->Pushed ? ODS_SELECTED : 0) | (b->Focused ? ODS_FOCUS : 0) | (disabled ? ODS_DISABLED : 0);
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = client;
        if (HWND p = GetParent(h)) Deliver(p, WM_DRAWITEM, WPARAM(h->Id), reinterpret_cast<LPARAM>(&dis));
        return;
    }
    HFONT oldFont = SelectObject(dc, b->Font ? b->Font : DefaultControlFont());
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORBTN);
        FillRect(dc, &client, brush);
        RECT r = client;
        if (type == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            // The default button's outer frame takes one pixel on each side, and everything after
            // it is laid out inside.
            InflateRect(&r, -1, -1);
        }
        // A pressed default button gets a flat shadow frame instead of the sunken edge of an
        // ordinary one.
        if (b->Pushed && type == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            RECT in = r;
            InflateRect(&in, -1, -1);
            FillRect(dc, &in, GetSysColorBrush(COLOR_BTNFACE));
        } else {
            DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (b->Pushed ? DFCS_PUSHED : 0u));
        }
        RECT text = r;
        InflateRect(&text, -2, -2);
        // Moves the label with the press, which makes the button seem to sink.
        if (b->Pushed) OffsetRect(&text, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawButtonText(h, dc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, disabled);
        if (b->Focused) {
            RECT f = r;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    } else if (type == BS_GROUPBOX) {
        HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &client, brush);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        RECT frame = client;
        // Starts the frame half a text line down, so that its top edge runs through the middle of
        // the caption.
        frame.Top += tm.tmHeight / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        std::string text = WindowText(h);
        if (!text.empty()) {
            RECT t{client.Left + 8, client.Top, client.Right - 8, client.Top + tm.tmHeight};
            RECT calc = t;
            DrawTextA(dc, text.c_str(), int(text.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
            // Clears the frame line behind the caption, 2 pixels wider on each side. In a box 100
            // wide with a caption of 30, the caption spans 8 to 38 and the gap 6 to 40.
            RECT back{calc.Left - 2, calc.Top, std::min(calc.Right + 2, t.Right), calc.Bottom};
            FillRect(dc, &back, brush);
            DrawButtonText(h, dc, t, DT_SINGLELINE | DT_LEFT, disabled);
        }
    } else {
        HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &client, brush);
        int box = 13;
        bool leftText = h->Style & BS_LEFTTEXT;
        // Centres the 13-pixel box: a control 21 high places it 4 pixels down.
        int top = client.Top + (client.Bottom - client.Top - box) / 2;
        RECT br = leftText ? RECT{client.Right - box, top, client.Right, top + box}
                           : RECT{client.Left, top, client.Left + box, top + box};
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        UINT state = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
        if (b->Check == BST_CHECKED) state |= DFCS_CHECKED;
        // The third state is shown as a check mark in its inactive, grey form.
        if (b->Check == BST_INDETERMINATE) state |= DFCS_CHECKED | DFCS_BUTTON3STATE | DFCS_INACTIVE;
        if (b->Pushed) state |= DFCS_PUSHED;
        if (disabled) state |= DFCS_INACTIVE;
        DrawFrameControl(dc, &br, DFC_BUTTON, state);
        RECT text = leftText ? RECT{client.Left, client.Top, client.Right - box - 4, client.Bottom}
                             : RECT{client.Left + box + 4, client.Top, client.Right, client.Bottom};
        DrawButtonText(h, dc, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, disabled);
        if (b->Focused) {
            std::string s = WindowText(h);
            RECT calc = text;
            DrawTextA(dc, s.c_str(), int(s.size()), &calc, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
            int height = calc.Bottom - calc.Top;
            // Repeats the vertical centring of the text to put the focus rectangle one pixel
            // outside it: text 13 high in 21 rows starts at 4, so the rectangle runs from 3 to 18.
            // The right side is capped at the text area.
            RECT f{calc.Left - 1, text.Top + (text.Bottom - text.Top - height) / 2 - 1,
                   std::min(calc.Right + 1, text.Right),
                   text.Top + (text.Bottom - text.Top - height) / 2 + height + 1};
            DrawFocusRect(dc, &f);
        }
    }
    SelectObject(dc, oldFont);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Shared with the other built-in classes.

void NotifyParent(HWND h, int code) {
    HWND p = GetParent(h);
    // The low word of wParam carries the control's id and the high word the code. The parent's
    // handler may destroy the control, so callers must check before using it again.
    if (p) Deliver(p, WM_COMMAND, MAKEWPARAM(int(h->Id), code), reinterpret_cast<LPARAM>(h));
}

HBRUSH ControlColor(HWND h, HDC dc, UINT message) {
    return ControlColorFrom(GetParent(h), h, dc, message);
}

// Asks target for the brush, or the control's own default procedure when there is no target. A
// null answer means no choice was made; the default colours are then set in the context and their
// brush returned.
HBRUSH ControlColorFrom(HWND target, HWND h, HDC dc, UINT message) {
    LRESULT r = target
                    ? Deliver(target, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h))
                    : DefWindowProcA(h, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    HBRUSH brush = reinterpret_cast<HBRUSH>(r);
    return brush ? BrushFromClassBackground(brush) : DefaultControlColor(message, dc);
}

// ---------------------------------------------------------------------------------------------------
// Scroll bars.

void PaintScrollBars(HWND h, HDC dc) {
    PaintBar(h, dc, SB_VERT);
    PaintBar(h, dc, SB_HORZ);
    // With both bars shown, neither reaches the square where they meet, so it is filled
    // separately.
    if ((h->Style & WS_VSCROLL) && (h->Style & WS_HSCROLL)) {
        QRect client = h->ClientInWindow();
        RECT corner = ToRect(QRect(client.right() + 1, client.bottom() + 1, GetSystemMetrics(SM_CXVSCROLL),
                                   GetSystemMetrics(SM_CYHSCROLL)));
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

// Takes window coordinates. A bar whose style is missing has an empty rectangle, which contains no
// point.
int ScrollBarHitTest(HWND h, QPoint p) {
    if (BarGeometry(h, SB_VERT).Bar.contains(p)) return HTVSCROLL;
    if (BarGeometry(h, SB_HORZ).Bar.contains(p)) return HTHSCROLL;
    return HTNOWHERE;
}

void StartScrollBarTracking(HWND h, int hit, QPoint screen) {
    // Before every test, so that even a press which is refused below ends the earlier one.
    EndTracking(false);
    int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    if (h->Style & WS_DISABLED) return;
    QPoint p = screen - WindowOriginOnScreen(h);
    TBarGeometry g = BarGeometry(h, bar);
    TPart part = PartAt(g, p, bar == SB_VERT);
    if (part == NoPart || !BarEnabled(h->Bars[bar])) return;
    auto& t = Tracking();
    t.Active = true;
    t.Window = h;
    t.Bar = bar;
    t.Part = part;
    t.Over = true;
    t.Start = t.Pointer = p;
    if (part == Thumb) {
        TScrollBarState& s = h->Bars[bar];
        s.Tracking = true;
        // Starts the drag from the current position, so the thumb does not jump when BarGeometry
        // switches over to TrackPos.
        s.TrackPos = s.Pos;
        t.StartOffset =
            bar == SB_VERT ? g.ThumbRect.top() - g.Track.top() : g.ThumbRect.left() - g.Track.left();
        RepaintFrame(h);
        // A press on the thumb sends nothing yet and needs no timer; messages follow from mouse
        // moves that change the position.
        return;
    }
    RepaintFrame(h);
    StepTracking();
    // The timer needs a Qt application to run; without one, the press has its single step and no
    // repeat.
    if (!qApp) return;
    if (!t.Repeat) {
        t.Repeat = new QTimer;
        QObject::connect(t.Repeat, &QTimer::timeout, [] {
            // Shortens the first pause to the repeat rate: a held arrow steps at once, after 400
            // ms, and then every 50 ms. Each new press starts with 400 again.
            Tracking().Repeat->setInterval(50);
            QtEntry([] { StepTracking(); });
        });
    }
    t.Repeat->start(400); // the pause before a held arrow or page press repeats
}

bool ScrollBarTrackingActive() {
    return Tracking().Active;
}

// Feeds mouse messages to the press in progress. True means the message was used up by tracking
// and should not reach the window as an ordinary one.
bool TrackScrollBarMouse(UINT message, QPoint screen) {
    auto& t = Tracking();
    HWND h = LiveWindow(t.Window);
    if (!t.Active || !h) {
        t.Active = false;
        return false;
    }
    t.Pointer = screen - WindowOriginOnScreen(h);
    if (message == WM_MOUSEMOVE) {
        TScrollBarState& s = h->Bars[t.Bar];
        TBarGeometry g = BarGeometry(h, t.Bar);
        if (t.Part == Thumb) {
            int delta = t.Bar == SB_VERT ? t.Pointer.y() - t.Start.y() : t.Pointer.x() - t.Start.x();
            // Measured from the press, not from the last move, so rounding does not add up. The
            // limits keep the thumb at its end while the pointer goes past the track.
            int offset = std::clamp(t.StartOffset + delta, 0, g.ThumbSpan);
            int span = MaxScrollPos(s) - s.Min;
            // The inverse of the offset in BarGeometry, rounded to the nearest position. With
            // ThumbSpan 152 and a span of 90, offset 77 gives (6930 + 76) / 152 = 46, where plain
            // division would give 45.
            int pos = g.ThumbSpan > 0 ? s.Min + int((int64_t(offset) * span + g.ThumbSpan / 2) / g.ThumbSpan)
                                      : s.Min;
            // Several pixels may stand for the same position; the window hears only of real
            // changes.
            if (pos != s.TrackPos) {
                s.TrackPos = pos;
                RepaintFrame(h);
                SendScroll(h, t.Bar, SB_THUMBTRACK, pos);
            }
        } else {
            // For arrows and page areas a move just changes the pressed look; the scroll commands
            // come from the timer.
            bool over = PartAt(g, t.Pointer, t.Bar == SB_VERT) == t.Part;
            if (over != t.Over) {
                t.Over = over;
                RepaintFrame(h);
            }
        }
        return true;
    }
    if (message == WM_LBUTTONUP) EndTracking(true);
    return true;
}

// A null window cancels the press wherever it is.
void CancelScrollBarTracking(HWND h) {
    auto& t = Tracking();
    if (t.Active && (!h || t.Window == h)) EndTracking(false);
}

int SetScrollInfo(HWND h, int bar, const SCROLLINFO* si, BOOL redraw) {
    if (!LiveWindow(h) || !si || (bar != SB_HORZ && bar != SB_VERT)) return 0;
    TScrollBarState& s = h->Bars[bar];
    if (si->fMask & SIF_RANGE) {
        s.Min = si->nMin;
        // A maximum below the minimum collapses to an empty range instead of a negative one.
        s.Max = std::max(si->nMin, si->nMax);
    }
    // Comes after the range because it depends on it: for 0 to 99 the page is capped at 100.
    if (si->fMask & SIF_PAGE) s.Page = std::min<UINT>(si->nPage, UINT(s.Max - s.Min + 1));
    if (si->fMask & SIF_POS) s.Pos = si->nPos;
    // Done on every call, even without SIF_POS: if the page grows to 10 on a range of 0 to 99, a
    // position of 95 is pulled back to 90.
    s.Pos = std::clamp(s.Pos, s.Min, std::max(s.Min, MaxScrollPos(s)));
    // A bar with nothing to scroll disappears, unless asked to stay disabled.
    bool needed = s.Max > s.Min && (s.Page == 0 || int(s.Page) <= s.Max - s.Min);
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    bool shown = h->Style & bit;
    bool want = needed || ((si->fMask & SIF_DISABLENOSCROLL) && shown);
    // Only a call that sets range or page may show or hide the bar, so moving the position does
    // not bring back a bar hidden with ShowScrollBar.
    if ((si->fMask & (SIF_RANGE | SIF_PAGE)) && want != shown) {
        h->Style = want ? (h->Style | bit) : (h->Style & ~bit);
        // Showing or hiding a bar changes the margins, so the frame must be calculated again; a
        // repaint alone would leave the client area at its old size.
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (redraw && shown) {
        RepaintFrame(h);
    }
    // The position after clamping, which may differ from the one asked for.
    return s.Pos;
}

BOOL GetScrollInfo(HWND h, int bar, SCROLLINFO* si) {
    if (!LiveWindow(h) || !si || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
    const TScrollBarState& s = h->Bars[bar];
    if (si->fMask & SIF_RANGE) {
        si->nMin = s.Min;
        si->nMax = s.Max;
    }
    if (si->fMask & SIF_PAGE) si->nPage = s.Page;
    if (si->fMask & SIF_POS) si->nPos = s.Pos;
    // Differs from the position only while the thumb is being dragged.
    if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s.Tracking ? s.TrackPos : s.Pos;
    return TRUE;
}

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
    if (!LiveWindow(h) || (bar != SB_HORZ && bar != SB_VERT)) return 0;
    int old = h->Bars[bar].Pos;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    // Uses the common path, so the new position is clamped to range and page like any other.
    SetScrollInfo(h, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND h, int bar) {
    if (!LiveWindow(h) || (bar != SB_HORZ && bar != SB_VERT)) return 0;
    return h->Bars[bar].Pos;
}

BOOL SetScrollRange(HWND h, int bar, int minPos, int maxPos, BOOL redraw) {
    if (!LiveWindow(h) || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    // Like any change of range, this can show or hide the bar and pull the position inside the new
    // limits.
    SetScrollInfo(h, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, int* minPos, int* maxPos) {
    if (!LiveWindow(h) || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
    if (minPos) *minPos = h->Bars[bar].Min;
    if (maxPos) *maxPos = h->Bars[bar].Max;
    return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show) {
    if (!LiveWindow(h)) return FALSE;
    DWORD bits = bar == SB_VERT   ? WS_VSCROLL
                 : bar == SB_HORZ ? WS_HSCROLL
                 : bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL)
                                  : 0;
    if (!bits) return FALSE;
    DWORD style = show ? (h->Style | bits) : (h->Style & ~bits);
    // Avoids recalculating the frame when the bars are already as wanted.
    if (style == h->Style) return TRUE;
    h->Style = style;
    SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL EnableScrollBar(HWND h, UINT bar, UINT arrows) {
    if (!LiveWindow(h)) return FALSE;
    if (bar == SB_VERT || bar == SB_BOTH) h->Bars[SB_VERT].Disabled = arrows;
    if (bar == SB_HORZ || bar == SB_BOTH) h->Bars[SB_HORZ].Disabled = arrows;
    // The flags take no space away, so a repaint is enough and the client area keeps its size.
    RepaintFrame(h);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// The default procedure.

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = LiveWindow(hwnd);
    // A destroyed window gets 0 for every message, so callers may pass a handle that has just
    // gone.
    if (!h) return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Stores the first text directly, without sending WM_SETTEXT through the window's own
        // procedure. A name that is really a resource number is not a pointer to text and is
        // skipped.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            DefaultTextMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cs->lpszName));
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        QMargins m = StandardNonClient(h);
        r->Left += m.left();
        r->Top += m.top();
        // In a window smaller than its margins the client area becomes empty rather than negative.
        r->Right = std::max(r->Left, r->Right - m.right());
        r->Bottom = std::max(r->Top, r->Bottom - m.bottom());
        return 0;
    }
    case WM_NCHITTEST: {
        // The message carries screen coordinates, while the rectangles below are relative to the
        // window's corner.
        QPoint p = QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) - WindowOriginOnScreen(h);
        if (!QRect(QPoint(0, 0), h->Rect.size()).contains(p)) return HTNOWHERE;
        if (h->ClientInWindow().contains(p)) return HTCLIENT;
        if (int sb = ScrollBarHitTest(h, p)) return sb;
        QRect client = h->ClientInWindow();
        if ((h->Style & WS_VSCROLL) && (h->Style & WS_HSCROLL) && p.x() > client.right() &&
            p.y() > client.bottom())
            return HTGROWBOX;
        return HTBORDER;
    }
    case WM_NCPAINT: {
        if (h->NonClient.isNull()) return 0;
        HDC dc = GetWindowDC(h);
        RECT r{0, 0, h->Rect.width(), h->Rect.height()};
        if (!QtFramed(h)) {
            if (h->Style & WS_THICKFRAME) {
                DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
                // Starts at 2 because the raised edge has already used two pixels. With a frame
                // width of 4, two more rings in the face colour fill the rest, matching the margin
                // from StandardNonClient.
                for (int i = 2; i < GetSystemMetrics(SM_CXFRAME); ++i) {
                    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
                    InflateRect(&r, -1, -1);
                }
            } else if ((h->Style & WS_DLGFRAME) || (h->ExStyle & WS_EX_DLGMODALFRAME)) {
                DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
                FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
                InflateRect(&r, -1, -1);
            } else if (h->Style & WS_BORDER) {
                FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
                InflateRect(&r, -1, -1);
            }
        }
        if (h->ExStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        if (h->ExStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        PaintScrollBars(h, dc);
        ReleaseDC(h, dc);
        return 0;
    }
    case WM_NCACTIVATE:
        return TRUE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            StartScrollBarTracking(h, int(wParam), QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return DefaultTextMessage(h, message, wParam, lParam);
    case WM_PAINT: {
        if (wParam) return 0; // painting into the caller's context: nothing of the window's own
        PAINTSTRUCT ps;
        // Nothing is drawn, but the pair marks the window as painted; otherwise its update area
        // would remain and WM_PAINT would keep coming.
        if (BeginPaint(h, &ps)) EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = BrushFromClassBackground(h->Class->Info.hbrBackground);
        // Zero reports that the background was not erased.
        if (!brush) return 0;
        RECT r;
        GetClientRect(h, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are used by the system and are masked off before the command is
        // compared.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(h, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(h, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(h, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(h, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Sent to the root window, so Alt+F4 with the focus in a child closes the whole window and
        // not the child.
        if (wParam == WPARAM(VK_F4) && (lParam & KF_ALTDOWN_BIT))
            SendMessageA(RootWindow(h), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SETCURSOR: {
        // The parent may choose first; then the class cursor of the window under the pointer.
        if (h->Parent && (h->Style & WS_CHILD) && Deliver(h->Parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        int hit = short(LOWORD(lParam));
        switch (hit) {
        case HTCLIENT: {
            // wParam names the window under the pointer, which is not h when a child has passed
            // the message up.
            HWND over = LiveWindow(reinterpret_cast<HWND>(wParam));
            HCURSOR c = over ? over->Class->Info.hCursor : nullptr;
            if (!c) return FALSE;
            SetCursor(c);
            return TRUE;
        }
        case HTERROR:
            // The high word holds the mouse message behind the question; only a press beeps, so
            // mere movement stays silent.
            if (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN ||
                HIWORD(lParam) == WM_MBUTTONDOWN)
                MessageBeep(0);
            return FALSE;
        case HTLEFT:
        case HTRIGHT:
            SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
            return TRUE;
        case HTTOP:
        case HTBOTTOM:
            SetCursor(LoadCursorA(nullptr, IDC_SIZENS));
            return TRUE;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
        case HTGROWBOX:
            SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE));
            return TRUE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            SetCursor(LoadCursorA(nullptr, IDC_SIZENESW));
            return TRUE;
        default:
            SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return TRUE;
        }
    }
    case WM_MOUSEACTIVATE:
        if (h->Parent && (h->Style & WS_CHILD)) {
            if (LRESULT r = Deliver(h->Parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
        }
        return RootWindow(h)->NoActivate ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_ACTIVATE:
        // A nonzero high word means the window is minimised; it then gets no focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(h);
        return 0;
    case WM_CANCELMODE:
        CancelScrollBarTracking(h);
        if (GetCapture() == h) ReleaseCapture();
        return 0;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        if (h->Parent && (h->Style & WS_CHILD)) return Deliver(h->Parent, message, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_CONTEXTMENU carries screen coordinates, while a client-area button message is
        // relative to the client area. The non-client message below already has screen coordinates
        // and is passed on unchanged.
        ClientToScreen(h, &p);
        Deliver(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(p.X, p.Y));
        return 0;
    }
    case WM_NCRBUTTONUP:
        Deliver(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), lParam);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(DefaultControlColor(message, reinterpret_cast<HDC>(wParam)));
    case WM_SETREDRAW:
        h->NoRedraw = !wParam;
        return 0;
    case WM_GETMINMAXINFO: {
        auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
        if (mm) {
            int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
            mm->ptMaxSize = POINT{sw, sh};
            mm->ptMaxPosition = POINT{0, 0};
            mm->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
            mm->ptMaxTrackSize = POINT{sw, sh};
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp) return 0;
        // WM_MOVE and WM_SIZE are produced here, so a window procedure that handles
        // WM_WINDOWPOSCHANGED without passing it on receives neither from this route.
        if (!(wp->flags & SWP_NOCLIENTMOVE)) {
            QPoint p = h->Rect.topLeft() + h->ClientOffset();
            Deliver(h, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
        }
        // The WM_MOVE handler may have destroyed the window.
        if (LiveWindow(h) && !(wp->flags & SWP_NOCLIENTSIZE)) {
            QSize c = h->ClientSize();
            WPARAM kind = IsIconic(h) ? SIZE_MINIMIZED : IsZoomed(h) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            Deliver(h, WM_SIZE, kind, MAKELPARAM(c.width(), c.height()));
        }
        return 0;
    }
    case WM_QUERYENDSESSION:
        return TRUE;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// "STATIC".

LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = LiveWindow(hwnd);
    if (!h) return 0;
    auto* st = StateOf<TStaticState>(h);
    if (!st) return DefWindowProcA(h, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        // Turned into the extended style at creation, so that StandardNonClient reserves the pixel
        // and WM_NCPAINT draws the edge.
        if (h->Style & SS_SUNKEN) h->ExStyle |= WS_EX_STATICEDGE;
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_PAINT:
        PaintWith(h, wParam, [&](HDC dc) { PaintStatic(h, dc, st); });
        return 0;
    case WM_PRINTCLIENT:
        PaintStatic(h, reinterpret_cast<HDC>(wParam), st);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint fills everything
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(h, message, wParam, lParam);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        st->Font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(st->Font);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_NCHITTEST:
        // Lets the mouse through to the window beneath; only a label with SS_NOTIFY takes clicks.
        if (!(h->Style & SS_NOTIFY)) return HTTRANSPARENT;
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        if (h->Style & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (h->Style & SS_NOTIFY) NotifyParent(h, STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCDESTROY:
        // Frees the state that st points to, so st must not be used from here on.
        h->Control.reset();
        return DefWindowProcA(h, message, wParam, lParam);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------------
// "BUTTON".

LRESULT ButtonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = LiveWindow(hwnd);
    if (!h) return 0;
    auto* b = StateOf<TButtonState>(h);
    if (!b) return DefWindowProcA(h, message, wParam, lParam);
    DWORD type = ButtonType(h);
    switch (message) {
    case WM_PAINT:
        PaintWith(h, wParam, [&](HDC dc) { PaintButton(h, dc, b); });
        return 0;
    case WM_PRINTCLIENT:
        PaintButton(h, reinterpret_cast<HDC>(wParam), b);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(h, message, wParam, lParam);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        b->Font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(b->Font);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        b->Focused = true;
        InvalidateRect(h, nullptr, FALSE);
        if (h->Style & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        b->Focused = false;
        // Losing the focus with the space bar down cancels the press: WM_KEYUP then finds
        // SpaceDown false and does not click.
        if (b->SpaceDown) {
            b->SpaceDown = false;
            SetPushed(h, b, false);
        }
        InvalidateRect(h, nullptr, FALSE);
        if (h->Style & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK:
        // These types report a double click as such. For the others it falls through as another
        // press, so two quick clicks on a push button count as two.
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW ||
            (h->Style & BS_NOTIFY)) {
            NotifyParent(h, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX) return 0;
        if (GetFocus() != h) SetFocus(h);
        // Handlers of the focus change may have destroyed the window, and b with it.
        if (!LiveWindow(h)) return 0;
        // With the capture, moves and the release arrive here even when the pointer has left the
        // button.
        SetCapture(h);
        b->Tracking = true;
        SetPushed(h, b, true);
        return 0;
    case WM_MOUSEMOVE:
        if (b->Tracking && GetCapture() == h) {
            RECT r;
            GetClientRect(h, &r);
            SetPushed(h, b, PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        }
        return 0;
    case WM_LBUTTONUP:
        if (b->Tracking) {
            RECT r;
            GetClientRect(h, &r);
            bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            // Cleared before the capture is released, so a WM_CAPTURECHANGED that follows finds
            // nothing to cancel.
            b->Tracking = false;
            if (GetCapture() == h) ReleaseCapture();
            SetPushed(h, b, false);
            // Clicks last, with capture and pressed look already undone, since the parent's
            // handler may do anything, including destroying the button. A release outside does not
            // click.
            if (inside && LiveWindow(h)) ClickButton(h, b);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture: the press ends without a click.
        if (b->Tracking && reinterpret_cast<HWND>(lParam) != h) {
            b->Tracking = false;
            SetPushed(h, b, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Key repeats are ignored; the click comes on release of the space bar.
        if (wParam == WPARAM(VK_SPACE) && !(lParam & KF_REPEAT_BIT) && type != BS_GROUPBOX) {
            b->SpaceDown = true;
            SetPushed(h, b, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == WPARAM(VK_SPACE) && b->SpaceDown) {
            b->SpaceDown = false;
            SetPushed(h, b, false);
            ClickButton(h, b);
        }
        return 0;
    case WM_CHAR:
        return 0;
    case WM_GETDLGCODE:
        if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_NCHITTEST:
        // The frame encloses other controls, so the mouse must pass through it to reach what lies
        // beneath.
        if (type == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProcA(h, message, wParam, lParam);
    case BM_GETCHECK:
        return IsCheckType(type) ? b->Check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheckType(type)) {
            // Values above 2 count as checked, and so does the indeterminate state on a type with
            // two states, by the next line.
            UINT c = UINT(wParam) > BST_INDETERMINATE ? BST_CHECKED : UINT(wParam);
            if (c == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) c = BST_CHECKED;
            if (c != b->Check) {
                b->Check = c;
                InvalidateRect(h, nullptr, FALSE);
            }
        }
        return 0;
    case BM_GETSTATE:
        return (IsCheckType(type) ? b->Check : 0) | (b->Pushed ? BST_PUSHED : 0) |
               (b->Focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(h, b, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // Button styles live in the low 16 bits, and the window styles above them are kept.
        // 0x50010001 with wParam 0 becomes 0x50010000, a default push button turned into an
        // ordinary one.
        h->Style = (h->Style & 0xFFFF0000u) | (DWORD(wParam) & 0xFFFFu);
        if (lParam) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (type == BS_GROUPBOX) return 0;
        // Plays a real press and release at client point (0, 0), so focus, capture, check mark and
        // notification follow the same path as with the mouse. The press may destroy the window,
        // hence the test before the release.
        Deliver(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        if (LiveWindow(h)) Deliver(h, WM_LBUTTONUP, 0, 0);
        return 0;
    case WM_NCDESTROY:
        // Deletes the object behind b; nothing after this may touch it.
        h->Control.reset();
        return DefWindowProcA(h, message, wParam, lParam);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

} // namespace tavrin
