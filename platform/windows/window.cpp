// Windows: the class registry, creation and destruction, the tree, geometry and stacking, showing and
// enabling, window longs and text, and the Qt widget behind each window.
#include "platform/windows/gdi_p.h"
#include "platform/windows/window_p.h"

#include "platform/rtl/scopeguard.h"
#include "platform/rtl/sysutils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace tavrin {

// The state that the windows share: the classes, the live windows, the order of the top-level
// ones, and who has focus, capture and activation. It is built on first use, so it does not depend
// on the order in which source files are initialised.
TUserState& User() {
    static TUserState state;
    return state;
}

namespace {

// Letters a to z are folded by hand, so the result does not hang on the C locale: "Edit" matches
// "EDIT", while bytes outside those letters must be equal as they are.
bool SameClassName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// RegisterClassA refuses a name that is found here, so there is at most one match. A null name
// finds nothing.
TWindowClass* FindClass(const char* name) {
    if (!name) return nullptr;
    for (auto& c : User().Classes)
        if (SameClassName(c->Name, name)) return c.get();
    return nullptr;
}

// The strings are copied into the class and Info is pointed at the copies, as the caller's may be
// gone after the registration. The class lies behind a unique_ptr, so a growing list does not move
// it: the Class pointer of a window and the pointers in Info hold until UnregisterClassA erases
// the class.
TWindowClass* AddClass(const WNDCLASSA& wc, bool builtIn) {
    auto c = std::make_unique<TWindowClass>();
    c->Name = wc.lpszClassName;
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) c->MenuName = wc.lpszMenuName;
    c->Info = wc;
    c->Info.lpszClassName = c->Name.c_str();
    c->Info.lpszMenuName = c->MenuName.empty() ? nullptr : c->MenuName.c_str();
    c->BuiltIn = builtIn;
    User().Classes.push_back(std::move(c));
    return User().Classes.back().get();
}

void RegisterBuiltIn(const char* name, UINT style, WNDPROC proc, const char* cursor, HBRUSH background) {
    WNDCLASSA wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorA(nullptr, cursor);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    AddClass(wc, true);
}

void EnsureInitialised() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a call that arrives from within them returns at once and
    // nothing is registered twice.
    done = true;
    // By the Windows convention a class background may be a colour index plus one in place of a
    // brush. The one keeps colour 0 apart from a null brush. COLOR_BTNFACE is 15, so the value
    // here is 16; it is no pointer and must not be followed.
    auto face = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    RegisterBuiltIn("WINDOW", 0, DefWindowProcA, IDC_ARROW, face);
    RegisterBuiltIn("EDIT", CS_DBLCLKS | CS_PARENTDC, EditWindowProc, IDC_IBEAM, nullptr);
    RegisterBuiltIn("LISTBOX", CS_DBLCLKS | CS_PARENTDC, ListBoxWindowProc, IDC_ARROW, nullptr);
    RegisterBuiltIn("COMBOBOX", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, ComboBoxWindowProc,
                    IDC_ARROW, nullptr);
    RegisterBuiltIn("BUTTON", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, ButtonWindowProc, IDC_ARROW,
                    nullptr);
    RegisterBuiltIn("STATIC", CS_DBLCLKS | CS_PARENTDC, StaticWindowProc, IDC_ARROW, nullptr);
}

// Widgets whose event() is running: deleting one of them (or an ancestor) now would pull the stack
// from under Qt, so they are deleted once the event loop returns.
std::vector<TWindowWidget*>& WidgetsInEvent() {
    static std::vector<TWindowWidget*> list;
    return list;
}

// Deleting a widget deletes its Qt children with it, so a widget also counts as busy while the
// event() of a descendant runs.
bool WidgetBusy(TWindowWidget* w) {
    for (TWindowWidget* x : WidgetsInEvent())
        if (x == w || w->isAncestorOf(x)) return true;
    return false;
}

void DisposeWidget(TWindowWidget* w) {
    if (!w) return;
    // Cleared before anything else: the widget may outlive its window, and with a null Window its
    // event(), paintEvent() and inputMethodQuery() no longer reach for it.
    w->Window = nullptr;
    if (WidgetBusy(w)) {
        w->hide();
        // Taken from its parent, which might be deleted before the event loop comes round and
        // would take this widget with it.
        if (w->parentWidget()) w->setParent(nullptr);
        w->deleteLater();
    } else {
        delete w;
    }
}

// ---------------------------------------------------------------------------------------------------
// Stacking.

std::vector<HWND>& SiblingList(HWND h) {
    // The front of a list is the top of the stacking, its back the bottom. Drawing order, hit
    // tests and GetWindow rest on this.
    return h->Parent ? h->Parent->Children : User().TopLevels;
}

// The list is found through h->Parent, so this must run before Parent changes, as in SetParent,
// and while the parent still exists, as in FreeWindow, which frees the children first.
void RemoveFromSiblings(HWND h) {
    auto& list = SiblingList(h);
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

bool IsTopmost(HWND h) {
    return h->IsTopLevel() && (h->ExStyle & WS_EX_TOPMOST);
}

// Puts `h` into its sibling list at `after` (HWND_TOP, HWND_BOTTOM or a sibling to go below), keeping
// topmost top-level windows above the others. Returns whether its place changed.
bool PlaceInSiblings(HWND h, HWND after) {
    auto& list = SiblingList(h);
    auto old = std::find(list.begin(), list.end(), h);
    size_t oldIndex = old == list.end() ? size_t(-1) : size_t(old - list.begin());
    if (old != list.end()) list.erase(old);
    // The band is the range of indices that h may take once it is out of the list. With topmost T
    // and U above ordinary A and B, firstOrdinary is 2: an ordinary window gets the band 2 to 4,
    // so HWND_TOP puts it at 2 and HWND_BOTTOM at 4. A topmost one gets 0 to 2. Children have no
    // bands.
    size_t bandBegin = 0, bandEnd = list.size();
    if (h->IsTopLevel()) {
        size_t firstOrdinary = 0;
        while (firstOrdinary < list.size() && IsTopmost(list[firstOrdinary]))
            ++firstOrdinary;
        if (IsTopmost(h))
            bandEnd = firstOrdinary;
        else
            bandBegin = firstOrdinary;
    }
    size_t at = bandBegin;
    if (after == HWND_BOTTOM) {
        at = bandEnd;
    } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto s = std::find(list.begin(), list.end(), after);
        // Below a sibling is one index further, kept inside the band: for an ordinary window,
        // going below T in that list gives 1, which is raised to 2. A window that is not in this
        // list leaves h at the top of its band.
        if (s != list.end()) at = std::clamp(size_t(s - list.begin()) + 1, bandBegin, bandEnd);
    }
    list.insert(list.begin() + long(at), h);
    // Both indices are places in the list with h in it, so equal ones mean that it stayed. A
    // window that was not listed before had size_t(-1) and counts as moved.
    return at != oldIndex;
}

// Makes Qt's stacking of the widget follow the list.
void PushStacking(HWND h) {
    if (!h->Widget || (h->IsTopLevel() && !PlatformStacksWindows())) return;
    auto& list = SiblingList(h);
    auto it = std::find(list.begin(), list.end(), h);
    if (it == list.end()) return;
    // Only the widget of h is moved, to just under its neighbour above, which relies on the other
    // widgets following the list already. The last top-level window is lowered to the bottom
    // instead of being tied to its neighbour.
    if (it == list.begin())
        h->Widget->raise();
    else if (h->Parent)
        h->Widget->stackUnder((*(it - 1))->Widget);
    else if (it + 1 == list.end())
        h->Widget->lower();
    else
        h->Widget->stackUnder((*(it - 1))->Widget);
}

// ---------------------------------------------------------------------------------------------------
// Top-level windows in Qt.

Qt::WindowFlags TopLevelFlags(HWND h) {
    DWORD s = h->Style, ex = h->ExStyle;
    Qt::WindowFlags f;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the comparison asks for both: a window
    // with a mere border gets no title bar. PushGeometry and QtFrameMargins test it the same way.
    if ((s & WS_CAPTION) == WS_CAPTION) {
        f = (ex & WS_EX_TOOLWINDOW) ? Qt::Tool : (ex & WS_EX_DLGMODALFRAME) ? Qt::Dialog : Qt::Window;
        // CustomizeWindowHint turns off Qt's own choice of title bar buttons, so that a button
        // appears only where a style bit below asks for it.
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (s & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (s & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
        if (s & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
    } else if (h->NoActivate || (ex & WS_EX_TOOLWINDOW)) {
        // A frameless tool window (a drop-down list): no taskbar entry, no activation, placed exactly.
        f = Qt::ToolTip | Qt::FramelessWindowHint;
    } else {
        f = Qt::Window | Qt::FramelessWindowHint;
    }
    if (ex & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    if (h->NoActivate) f |= Qt::WindowDoesNotAcceptFocus;
    return f;
}

// An owner's widget is the Qt parent of its owned top-level windows, which keeps them above it. Qt
// deletes children with their parent, one more reason why DestroyWindow ends the owned windows
// first.
QWidget* QtParentOf(HWND h) {
    if (h->Parent) return h->Parent->Widget;
    return h->Owner ? h->Owner->Widget : nullptr;
}

void ShowWidget(HWND h, bool activate) {
    QWidget* w = h->Widget;
    if (!w) return;
    if (h->IsTopLevel()) {
        bool quiet = !activate || h->NoActivate;
        // Recorded only for a widget that is hidden until now, as show() on a visible one brings
        // nothing up.
        if (quiet && !w->isVisible()) User().QuietShown = w;
        w->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
        w->show();
        // The quiet mode was for this one show. The attribute goes back to the window's own
        // setting, so a later show made by Qt itself does not inherit it.
        w->setAttribute(Qt::WA_ShowWithoutActivating, h->NoActivate);
    } else {
        w->show();
    }
}

// Re-reads the Qt flags of a top-level window from its styles; Qt hides a window whose flags change.
void UpdateTopLevelFlags(HWND h) {
    if (!h->Widget || !h->IsTopLevel()) return;
    Qt::WindowFlags f = TopLevelFlags(h);
    // Equal flags end it here, which spares the window the hiding and showing again. Otherwise
    // geometry and visibility are restored below, without activation, since a change of style is
    // no reason to take the focus.
    if (h->Widget->windowFlags() == f) return;
    h->Widget->setWindowFlags(f);
    h->Widget->setGeometry(QtTopLevelGeometry(h));
    if (h->Style & WS_VISIBLE) ShowWidget(h, false);
}

void UpdateChildMask(HWND h) {
    if (!h->Widget) return;
    if (!h->Parent) {
        // A child made top-level drops the clip it had inside its parent (a drop-down shows whole).
        if (!h->Widget->mask().isEmpty()) h->Widget->clearMask();
        return;
    }
    QRect parentClient = h->Parent->ClientInWindow();
    // Rect counts from the parent's client area, while Qt places a child from the corner of the
    // parent's whole widget. ClientOffset bridges the two.
    QRect mine(h->Rect.topLeft() + h->Parent->ClientOffset(), h->Rect.size());
    if (parentClient.contains(mine)) {
        if (!h->Widget->mask().isEmpty()) h->Widget->clearMask();
        return;
    }
    // Children are clipped to their parent's client area, as borders and scroll bars are not theirs.
    QRect visible = parentClient.intersected(mine).translated(-mine.topLeft());
    // The mask is in the child's own coordinates. With a client area of 100 x 100 at the corner
    // and a child of 50 x 20 at (80, 0), the overlap (80, 0, 20 x 20) becomes (0, 0, 20 x 20). A
    // child wholly outside gets one pixel beyond its edge as mask, because Qt takes an empty
    // region for no mask and would show the child whole.
    h->Widget->setMask(visible.isEmpty() ? QRegion(-2, -2, 1, 1) : QRegion(visible));
}

void PushGeometry(HWND h) {
    QWidget* w = h->Widget;
    if (!w) return;
    if (h->IsTopLevel()) {
        // A caption without a sizing border means that the user must not resize the window. The
        // limits are set before the geometry, as Qt holds a new size within the minimum and
        // maximum, which may still be those of an earlier fixed size.
        bool fixed = (h->Style & WS_CAPTION) == WS_CAPTION && !(h->Style & WS_THICKFRAME);
        const QRect g = QtTopLevelGeometry(h);
        if (fixed) {
            w->setFixedSize(g.size());
        } else {
            w->setMinimumSize(0, 0);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        if (w->geometry() != g) w->setGeometry(g);
        UpdateChildMask(h);
    } else {
        QRect g(h->Rect.topLeft() + h->Parent->ClientOffset(), h->Rect.size());
        if (w->geometry() != g) w->setGeometry(g);
        UpdateChildMask(h);
    }
}

// Frame margins added or removed in 64 bits and clamped: a typed rectangle at the limits of int
// must not overflow on its way between the frame and the client area.
static int ClampInt(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, INT_MIN + 1, INT_MAX));
}
// A sign of 1 grows the rectangle by the margins, -1 shrinks it. The right and bottom of a QRect
// are its last pixels, so they move by the margin alone: left 100 and right 199 with margins of 4
// become 96 and 203, and the width goes from 100 to 108.
static QRect WithMargins(const QRect& r, const QMargins& m, int sign) {
    return QRect(QPoint(ClampInt(std::int64_t(r.left()) - sign * m.left()),
                        ClampInt(std::int64_t(r.top()) - sign * m.top())),
                 QPoint(ClampInt(std::int64_t(r.right()) + sign * m.right()),
                        ClampInt(std::int64_t(r.bottom()) + sign * m.bottom())));
}
static QRect MarginsAdded(const QRect& r, const QMargins& m) {
    return WithMargins(r, m, 1);
}
static QRect MarginsRemoved(const QRect& r, const QMargins& m) {
    return WithMargins(r, m, -1);
}

// The rectangle of a window as WINDOWPOS and GetWindowRect give it: in its parent's client coordinates,
// screen coordinates for a top-level window (frame included).
QRect OuterRect(HWND h) {
    // The Rect of a top-level window leaves out the window manager's frame, so the frame is added
    // as Qt reports it now. SetWindowPos takes it off again.
    if (!h->IsTopLevel()) return h->Rect;
    return MarginsAdded(h->Rect, QtFrameMargins(h));
}

void InvalidateParentArea(HWND h, const QRect& oldRect, const QRect& newRect, bool stillVisible) {
    HWND p = h->Parent;
    if (!p || !IsWindowVisible(p)) return;
    // What h uncovers in its parent is the old place without the new one: moving a 50 x 20 child
    // from x = 0 to x = 10 exposes a strip 10 wide. With stillVisible false the whole old place is
    // exposed. Both rectangles are in the parent's client coordinates, and the part outside the
    // client area is cut off.
    QRegion exposed(oldRect);
    if (stillVisible) exposed -= QRegion(newRect);
    exposed &= QRegion(QRect(QPoint(0, 0), p->ClientSize()));
    if (exposed.isEmpty()) return;
    p->Update += exposed;
    p->EraseNeeded = true;
    QueuePaint(p);
}

// The whole tree is marked at once, so a handler that calls DestroyWindow on a child of a dying
// window gets FALSE and cannot free it out of turn.
void MarkDestroying(HWND h) {
    h->Destroying = true;
    for (HWND c : h->Children)
        MarkDestroying(c);
}

void SendDestroy(HWND h) {
    if (!LiveWindow(h)) return;
    Deliver(h, WM_DESTROY, 0, 0);
    // A copy, as a handler may create or destroy children while the loop runs. One that is gone by
    // its turn is stopped by the check at the top. The parent hears WM_DESTROY before its
    // children.
    std::vector<HWND> children = h->Children;
    for (HWND c : children)
        SendDestroy(c);
}

void FreeWindow(HWND h) {
    auto& u = User();
    // A handler of WM_NCDESTROY or of a child's end may already have freed the window; the set is
    // asked for the handle without touching the object.
    if (!u.Live.count(h)) return;
    // Children go first, so that a parent still exists when they take themselves out of its list.
    // WM_NCDESTROY thus runs from the innermost window outwards, the reverse of WM_DESTROY.
    std::vector<HWND> children = h->Children;
    for (HWND c : children)
        FreeWindow(c);
    Deliver(h, WM_NCDESTROY, 0, 0);
    // From here on the window is taken out of whatever could still reach it: input state, timers,
    // paint queue, posted messages and device contexts. The contexts must let go before the object
    // is deleted, as they draw into its Backing member.
    ForgetWindowInput(h);
    KillWindowTimers(h);
    DequeuePaint(h);
    PurgePostedMessages(h);
    OrphanDCs(h);
    RemoveFromSiblings(h);
    if (u.LastLive == h) u.LastLive = nullptr;
    u.Live.erase(h);
    h->Dead = true;
    DisposeWidget(h->Widget);
    h->Widget = nullptr;
    h->Control.reset();
    if (h->CompositionFont) DeleteObject(h->CompositionFont);
    h->CompositionFont = nullptr;
    // A window whose Busy count is not zero is still in use further up the stack, so its memory is
    // left in place with Dead set.
    if (h->Busy == 0) delete h;
}

void UpdateWindowTitle(HWND h) {
    if (h->IsTopLevel() && h->Widget) h->Widget->setWindowTitle(QString::fromUtf8(h->Text.c_str()));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Geometry helpers shared with the other parts.

bool PlatformStacksWindows() {
    // The answer is fixed at the first call, which must therefore come when the QGuiApplication
    // exists and its platform is known.
    static const bool stacks = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                               QGuiApplication::platformName() != QLatin1String("minimal");
    return stacks;
}

void RaiseTopLevel(HWND h) {
    if (!h->IsTopLevel()) return;
    // PlaceInSiblings stands first in the condition, so the list is brought up to date even where
    // the platform does no stacking. A window that was already in front is not raised again.
    if (PlaceInSiblings(h, HWND_TOP) && h->Widget && PlatformStacksWindows()) h->Widget->raise();
}

QMargins QtFrameMargins(HWND h) {
    // Zero margins also stand for a frame that is not known yet: before the native window exists
    // there is no handle to ask. FollowFrame makes up for it later.
    if (!h->IsTopLevel() || !h->Widget || (h->Style & WS_CAPTION) != WS_CAPTION) return {};
    QWindow* wh = h->Widget->windowHandle();
    return wh ? wh->frameMargins() : QMargins();
}

void FollowFrame(HWND h) {
    if (!LiveWindow(h) || !h->IsTopLevel()) return;
    const QMargins live = QtFrameMargins(h);
    if (live == h->Frame) return;
    // The outer rectangle the program asked for, with the frame it was placed in then.
    QRect outer = MarginsAdded(h->Rect, h->Frame);
    // Take a client rectangle at (100, 100) of 300 x 200, placed when no frame was known, and a
    // live frame of 4 at the left, right and bottom and 24 at the top. The outer rectangle stays
    // (100, 100, 300 x 200), so SetWindowPos shrinks the inside to 292 x 172 at (104, 124). With
    // KeepsClient the outer size becomes 308 x 228 and the inside stays 300 x 200.
    if (h->KeepsClient) outer.setSize(MarginsAdded(h->Rect, live).size());
    SetWindowPos(h, nullptr, outer.x(), outer.y(), outer.width(), outer.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Climbs through parents, not owners, so an owned dialog is its own root. A null handle gives
// null.
HWND RootWindow(HWND h) {
    while (h && h->Parent)
        h = h->Parent;
    return h;
}

// Owners do not count here either. A null h is nobody's descendant.
bool IsDescendantOrSelf(HWND ancestor, HWND h) {
    for (; h; h = h->Parent)
        if (h == ancestor) return true;
    return false;
}

// Origins saturate: a typed position far out must not overflow the sum of the nested offsets.
static QPoint SaturatedOffset(QPoint a, QPoint b) {
    return QPoint(SaturatedAdd(a.x(), b.x()), SaturatedAdd(a.y(), b.y()));
}

// This and ClientOriginOnScreen call each other up the tree until a top-level window ends the
// climb. With a top-level window at (100, 100), a client offset of (2, 2) and a child at (10, 10),
// the parent's client origin is (102, 102) and the child starts at (112, 112).
QPoint WindowOriginOnScreen(HWND h) {
    if (h->IsTopLevel()) return h->Rect.topLeft();
    return SaturatedOffset(ClientOriginOnScreen(h->Parent), h->Rect.topLeft());
}

QPoint ClientOriginOnScreen(HWND h) {
    return SaturatedOffset(WindowOriginOnScreen(h), h->ClientOffset());
}

void RetargetDCs(HWND h) {
    for (auto& d : h->DCs) {
        // What a context has drawn but not yet carried out belongs to the old origin and bounds,
        // so it is flushed before they change.
        d.DC->Flush();
        d.DC->Target = &h->Backing;
        if (d.WholeWindow) {
            d.DC->Origin = h->BackingOrigin();
            d.DC->Bounds = WholeWindowBounds(h);
        } else {
            // A client context starts at the client area, a whole-window one at the window's
            // corner. Both are shifted by BackingOrigin, since the image holds the seen part and
            // not the whole window.
            d.DC->Origin = h->ClientOffset() + h->BackingOrigin();
            d.DC->Bounds = ClientBounds(h);
        }
    }
}

void OrphanDCs(HWND h) {
    // A program may still hold a context of a window that has died. It keeps a valid target, this
    // empty image, in place of a pointer into the deleted window.
    static QImage nowhere;
    for (auto& d : h->DCs) {
        d.DC->Flush();
        d.DC->Target = &nowhere;
        d.DC->Window = nullptr;
    }
    h->DCs.clear();
}

namespace {

// The screens together, in screen coordinates; a large square when there is no screen at all.
QRect ScreensRect() {
    QRect all;
    if (qApp)
        for (QScreen* s : QGuiApplication::screens())
            all |= s->geometry();
    return all.isEmpty() ? QRect(0, 0, 4096, 4096) : all;
}

// The part of h that can be seen, in window coordinates: inside the screens for a top-level window,
// inside what its parent's client area shows for a child.
// whole & part moved back by `by`, in 64 bits: a window placed far out would overflow the shift.
// The result lies inside whole, so it fits again.
QRect IntersectMovedBack(const QRect& whole, const QRect& part, std::int64_t byX, std::int64_t byY) {
    if (whole.isEmpty() || part.isEmpty()) return QRect();
    // With a window 300 wide at x = -50 and screens from 0 to 1023, left is max(0, 0 + 50) = 50
    // and right is min(299, 1023 + 50) = 299: the first 50 columns hang off the screen.
    std::int64_t left = std::max<std::int64_t>(whole.left(), part.left() - byX);
    std::int64_t top = std::max<std::int64_t>(whole.top(), part.top() - byY);
    std::int64_t right = std::min<std::int64_t>(whole.right(), part.right() - byX);
    std::int64_t bottom = std::min<std::int64_t>(whole.bottom(), part.bottom() - byY);
    if (left > right || top > bottom) return QRect();
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

QRect SeenPart(HWND h) {
    QRect whole(QPoint(0, 0), h->Rect.size().expandedTo(QSize(0, 0)));
    if (h->IsTopLevel()) return IntersectMovedBack(whole, ScreensRect(), h->Rect.left(), h->Rect.top());
    HWND p = h->Parent;
    // Uses the parent's Seen as it stands, so the parent must be brought up to date first.
    // UpdateBacking does so by going from the outside inwards.
    QRect parentSeen = p->Seen & p->ClientInWindow();
    return IntersectMovedBack(whole, parentSeen, std::int64_t(p->ClientOffset().x()) + h->Rect.left(),
                              std::int64_t(p->ClientOffset().y()) + h->Rect.top());
}

} // namespace

QRect WindowRectOf(int x, int y, int width, int height) {
    // Qt's rectangles keep their far edge: a size is kept as long as that edge is an int.
    auto fit = [](int at, int size) {
        // A negative size becomes 0. At x = 100 the widest size is INT_MAX - 100, which puts the
        // far edge at INT_MAX - 1; at a negative position the full INT_MAX is allowed.
        return int(std::clamp<std::int64_t>(size, 0, std::int64_t(INT_MAX) - std::max(at, 0)));
    };
    // Its near edge must leave room below for that far edge of an empty rectangle (at - 1).
    x = std::max(x, INT_MIN + 1);
    y = std::max(y, INT_MIN + 1);
    return QRect(x, y, fit(x, width), fit(y, height));
}

QRect QtTopLevelGeometry(HWND h) {
    // Qt gets a size no larger than the screens together, while Rect keeps the size that was asked
    // for. The event handler compares against this value, not against Rect, to tell a change by
    // the user from our own.
    return QRect(h->Rect.topLeft(), h->Rect.size().boundedTo(ScreensRect().size()));
}

// The backing image covers just the seen part of a window, so its size follows the screens and not
// the size that a program asks for. When that part changes, a new image is made, the old pixels
// are kept and the rest is marked for painting.
void UpdateBacking(HWND h) {
    const QRect seen = SeenPart(h);
    if (seen != h->Seen) {
        // Pending drawing was meant for the old image and has to land there before it is copied.
        FlushSurface(&h->Backing);
        QImage image;
        if (!seen.isEmpty()) {
            image = QImage(seen.size(), QImage::Format_RGB32);
            image.fill(ColorRefToQColor(ClassBackgroundColor(h)));
            if (!h->Backing.isNull()) {
                QPainter p(&image);
                // Puts the old pixels where they stay at the same place in the window: if the seen
                // part began at x = 0 and now begins at 50, the old image is drawn at -50.
                p.drawImage(h->Seen.topLeft() - seen.topLeft(), h->Backing);
            }
        }
        // What comes into view (moved or scrolled there) was never drawn: it is painted now.
        QRegion fresh = QRegion(seen) - QRegion(h->Seen);
        h->Backing = std::move(image);
        h->Seen = seen;
        if (!fresh.isEmpty() && IsWindowVisible(h)) {
            // The update region is in client coordinates, hence the shift; what falls on borders
            // or scroll bars is cut off here and dealt with by FrameDirty below.
            QRegion client = fresh.translated(-h->ClientOffset()) & QRect(QPoint(0, 0), h->ClientSize());
            if (!client.isEmpty()) {
                h->Update += client;
                h->EraseNeeded = true;
            }
            if (!(QRegion(h->ClientInWindow()).contains(fresh.boundingRect()))) h->FrameDirty = true;
            QueuePaint(h);
        }
    }
    // Done even if the seen part is the same, as the client offset may have changed with the
    // frame.
    RetargetDCs(h);
    for (HWND c : h->Children)
        UpdateBacking(c);
}

void ApplyGeometry(HWND h, const QRect& oldRect, bool recalcFrame, bool& clientSized, bool& clientMoved) {
    // Taken with the margins as they are before WM_NCCALCSIZE measures them again, so the results
    // at the end compare old with new. If the window dies in that message, clientSized and
    // clientMoved are not set: a caller must check LiveWindow before it reads them.
    QSize oldClient = QSize(std::max(0, oldRect.width() - h->NonClient.left() - h->NonClient.right()),
                            std::max(0, oldRect.height() - h->NonClient.top() - h->NonClient.bottom()));
    QPoint oldClientPos = oldRect.topLeft() + h->ClientOffset();
    if (recalcFrame) {
        RECT r{h->Rect.left(), h->Rect.top(), h->Rect.left() + h->Rect.width(),
               h->Rect.top() + h->Rect.height()};
        RECT window = r;
        // The procedure shrinks r from the window rectangle to the client rectangle. If 100, 100,
        // 400, 300 comes back as 102, 102, 398, 298, the margins are 2 on each side. Negative
        // ones, from a client area larger than the window, become 0.
        Deliver(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
        if (!LiveWindow(h)) return;
        h->NonClient = QMargins(std::max(0, r.Left - window.Left), std::max(0, r.Top - window.Top),
                                std::max(0, window.Right - r.Right), std::max(0, window.Bottom - r.Bottom));
    }
    // The image comes before the widget: setting the geometry can make Qt paint, and paintEvent
    // shows the backing.
    UpdateBacking(h);
    PushGeometry(h);
    // A new size or frame of this window changes how much of its children may show, even if they
    // did not move.
    for (HWND c : h->Children)
        UpdateChildMask(c);
    clientSized = h->ClientSize() != oldClient;
    clientMoved = h->Rect.topLeft() + h->ClientOffset() != oldClientPos;
}

HWND InputWindowFromPoint(QPoint screen) {
    // The lists run from top to bottom, so the first hit is the window in front. A disabled
    // top-level window is still returned; it is up to the caller what to do with it.
    for (HWND t : User().TopLevels) {
        if (!(t->Style & WS_VISIBLE) || !t->Rect.contains(screen)) continue;
        HWND h = t;
        for (;;) {
            QPoint client = screen - ClientOriginOnScreen(h);
            // A point on the frame or the scroll bars belongs to this window itself, so its
            // children are not asked.
            if (!QRect(QPoint(0, 0), h->ClientSize()).contains(client)) break;
            HWND next = nullptr;
            for (HWND c : h->Children) {
                if ((c->Style & WS_VISIBLE) && c->Rect.contains(client)) {
                    next = c;
                    break;
                }
            }
            // A disabled child hands the point to its parent.
            if (!next || (next->Style & WS_DISABLED)) break;
            h = next;
        }
        return h;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The widget.

TWindowWidget::TWindowWidget(HWND window, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), Window(window) {
    // paintEvent draws from the backing image, so Qt need not clear anything beforehand, which
    // would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Without compression a repeated key arrives as single events and not as one event with a
    // count.
    setAttribute(Qt::WA_KeyCompression, false);
    setAutoFillBackground(false);
    // Moves are reported with no button down too, as WM_MOUSEMOVE needs them.
    setMouseTracking(true);
    // Our windows live until DestroyWindow, and the program ends when the class library says so: none
    // of them keeps a host's Qt program running, nor ends it when closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The layer decides who has the focus; Qt only mirrors it (SetFocus calls setFocus).
    setFocusPolicy(Qt::NoFocus);
}

// WidgetBusy walks this list and follows its pointers, so a widget that goes away must leave no
// entry behind.
TWindowWidget::~TWindowWidget() {
    auto& list = WidgetsInEvent();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool TWindowWidget::event(QEvent* e) {
    // A widget whose window has gone waits for deleteLater and is treated as a plain QWidget.
    if (!Window) return QWidget::event(e);
    WidgetsInEvent().push_back(this);
    ++InEvent;
    TScopeGuard leave{[this] {
        --InEvent;
        auto& list = WidgetsInEvent();
        auto it = std::find(list.rbegin(), list.rend(), this);
        // event() can nest, when a handler runs a modal loop, so the list may hold this widget
        // more than once. The last entry is the one of this call; std::next(it).base() turns the
        // reverse iterator into a forward one at the same element.
        if (it != list.rend()) list.erase(std::next(it).base());
    }};

    // The window manager's frame is known only once the window is mapped, and shows first in these.
    switch (e->type()) {
    case QEvent::Paint:
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        // A stream of move and paint events during a drag would queue the check over and over, so
        // FrameCheckQueued lets one through at a time.
        if (Window->IsTopLevel() && !Window->FrameCheckQueued && QtFrameMargins(Window) != Window->Frame) {
            // Not from inside Qt's painting or geometry handling: from the event loop.
            Window->FrameCheckQueued = true;
            HWND h = Window;
            // Passing this as context drops the call if the widget is deleted first. Comparing
            // Window with h covers a widget that has been disposed of but not yet deleted.
            QTimer::singleShot(0, this, [this, h] {
                if (Window != h || !LiveWindow(h)) return;
                h->FrameCheckQueued = false;
                QtEntry([h] { FollowFrame(h); });
            });
        }
        break;
    default:
        break;
    }

    // Input goes to the translators and ends here. It is not passed to QWidget, which would act on
    // it a second time or hand it on to the parent widget.
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        TranslateKeyEvent(this, static_cast<QKeyEvent*>(e));
        return true;
    case QEvent::ShortcutOverride:
        // Every key is the window's: no Qt shortcut takes it first.
        e->accept();
        return true;
    case QEvent::InputMethod:
        TranslateInputMethodEvent(this, static_cast<QInputMethodEvent*>(e));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        TranslateMouseEvent(this, static_cast<QMouseEvent*>(e));
        return true;
    case QEvent::Wheel:
        TranslateWheelEvent(this, static_cast<QWheelEvent*>(e));
        return true;
    case QEvent::Leave:
        TranslateLeaveEvent(this);
        return true;
    // Swallowed: focus and context menus are handled by messages, and Qt's own reaction would
    // compete with them.
    case QEvent::Enter:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::ContextMenu:
        return true;
    case QEvent::Close: {
        // The close button asks; the window's procedure decides (DefWindowProc destroys it).
        e->ignore();
        // The handler of WM_CLOSE may destroy the window, and the widget with it, so the members
        // are read afterwards only if the pointer still holds.
        QPointer<TWindowWidget> self(this);
        QtEntry([&] { SendMessageA(Window, WM_CLOSE, 0, 0); });
        // A window that the procedure hid or destroyed has closed: say so, for a host program's quit
        // waits until every window has agreed to close.
        if (!self || !Window || !IsWindowVisible(Window)) e->accept();
        return true;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        TranslateActivation(this, e->type() == QEvent::WindowActivate);
        return QWidget::event(e);
    case QEvent::Move:
    case QEvent::Resize:
        // PushGeometry causes these events as well. Geometry that equals what was pushed is our
        // own echo and is left alone; acting on it would send the window round in circles.
        if (Window->IsTopLevel() && isWindow() && geometry() != QtTopLevelGeometry(Window) && isVisible()) {
            // The window system moved or resized the window (the user dragged its frame).
            HWND h = Window;
            QRect g = geometry();
            QtEntry([&] {
                QMargins m = QtFrameMargins(h);
                // SetWindowPos expects the outer rectangle and takes the frame off again, so the
                // margins are added to Qt's geometry, which has none.
                QRect outer = MarginsAdded(g, m);
                SetWindowPos(h, nullptr, outer.x(), outer.y(), outer.width(), outer.height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
            });
        }
        return QWidget::event(e);
    default:
        return QWidget::event(e);
    }
}

void TWindowWidget::paintEvent(QPaintEvent* e) {
    HWND h = Window;
    if (!h) return;
    // Show what the backing image holds; a window still waiting to paint gets its WM_PAINT from the
    // event loop, not from inside Qt's painting (a handler may run a modal loop, a message box).
    if (h->FrameDirty || !h->Update.isEmpty()) QueuePaint(h);
    // Drawing that still waits in a device context would otherwise be missing from the picture.
    FlushSurface(&h->Backing);
    QPainter p(this);
    p.setClipRegion(e->region());
    if (!h->Backing.isNull()) p.drawImage(h->Seen.topLeft(), h->Backing);
    QRect caret;
    if (CaretShownOn(h, caret)) {
        // XOR with white inverts the pixels under the caret, which shows on any background. It is
        // drawn on the screen alone and not into the backing, so hiding the caret takes no more
        // than another paint.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(caret.translated(h->ClientOffset()), Qt::white);
    }
}

QVariant TWindowWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
    HWND h = Window;
    if (!h) return QWidget::inputMethodQuery(query);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        QRect r = CaretRect(h);
        if (h->CompositionStyle != 0) {
            // Placed by the window: the composition goes there, a line of its font high.
            const int height = h->CompositionFont ? QFontMetrics(h->CompositionFont->Font).height()
                                                  : std::max(r.height(), 1);
            r = QRect(h->CompositionPos, QSize(1, height));
        }
        // Some rectangle is needed even without a caret, as the input method places its candidate
        // list by it: a thin one at the client corner, up to 16 high.
        if (r.isEmpty()) r = QRect(0, 0, 1, std::min(16, h->ClientSize().height()));
        return r.translated(h->ClientOffset());
    }
    case Qt::ImFont:
        if (h->CompositionFont) return h->CompositionFont->Font;
        return QWidget::inputMethodQuery(query);
    case Qt::ImHints:
        // A password field asks the input method to hide the text and not to learn or predict from
        // it.
        if (h->Class && SameClassName(h->Class->Name, "EDIT") && (h->Style & ES_PASSWORD))
            return int(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        return int(Qt::ImhNone);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

QWidget* WindowWidget(HWND h) {
    return LiveWindow(h) ? h->Widget : nullptr;
}

// Climbs from a foreign widget, say one embedded by a host program, to the nearest one that
// belongs to a window.
HWND WindowFromWidget(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (auto* tw = dynamic_cast<const TWindowWidget*>(w)) return LiveWindow(tw->Window);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Classes.

ATOM RegisterClassA(const WNDCLASSA* wc) {
    // The built-in classes must be there first, so that a program that registers a name such as
    // "edit" is refused as a duplicate.
    EnsureInitialised();
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return 0;
    if (FindClass(wc->lpszClassName)) return 0;
    AddClass(*wc, false);
    return ATOM(0xC000 + User().Classes.size());
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
    EnsureInitialised();
    TWindowClass* c = FindClass(className);
    if (!c || c->BuiltIn) return FALSE;
    // Windows point at their class, so it has to stay until the last of them is gone.
    for (HWND h : User().Live)
        if (h->Class == c) return FALSE;
    auto& list = User().Classes;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
    return TRUE;
}

// The strings in the copy are still those of the class, so they hold as long as it is registered.
BOOL GetClassInfoA(HINSTANCE, const char* className, WNDCLASSA* wc) {
    EnsureInitialised();
    TWindowClass* c = FindClass(className);
    if (!c || !wc) return FALSE;
    *wc = c->Info;
    return TRUE;
}

int GetClassNameA(HWND h, char* buffer, int size) {
    if (!LiveWindow(h) || !buffer || size <= 0) return 0;
    // One byte is kept for the terminator: "LISTBOX" into a buffer of 5 gives "LIST" and returns
    // 4.
    int n = std::min<int>(size - 1, int(h->Class->Name.size()));
    std::memcpy(buffer, h->Class->Name.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

LONG_PTR GetClassLongPtrA(HWND h, int index) {
    if (!LiveWindow(h)) return 0;
    const WNDCLASSA& wc = h->Class->Info;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<LONG_PTR>(wc.hbrBackground);
    case GCLP_HCURSOR:
        return reinterpret_cast<LONG_PTR>(wc.hCursor);
    case GCLP_HICON:
        return reinterpret_cast<LONG_PTR>(wc.hIcon);
    case GCLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(wc.lpfnWndProc);
    case GCL_STYLE:
        return LONG_PTR(wc.style);
    case GCL_CBWNDEXTRA:
        return wc.cbWndExtra;
    case GCL_CBCLSEXTRA:
        return wc.cbClsExtra;
    default:
        return 0;
    }
}

LONG_PTR SetClassLongPtrA(HWND h, int index, LONG_PTR value) {
    if (!LiveWindow(h)) return 0;
    WNDCLASSA& wc = h->Class->Info;
    // Read before the change, as the caller gets the previous value. The change is to the class
    // and so touches its other windows too, built-in classes included.
    LONG_PTR old = GetClassLongPtrA(h, index);
    switch (index) {
    case GCLP_HBRBACKGROUND:
        wc.hbrBackground = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        wc.hCursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        wc.hIcon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_WNDPROC:
        // A window copies the procedure when it is created, so this reaches windows created later,
        // not those that exist.
        wc.lpfnWndProc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        wc.style = UINT(value);
        break;
    default:
        return 0;
    }
    return old;
}

// ---------------------------------------------------------------------------------------------------
// Creation and destruction.

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    EnsureInitialised();
    TWindowClass* cls = FindClass(className);
    if (!cls) return nullptr;
    if (parent && !LiveWindow(parent)) return nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child && !parent) return nullptr; // a child window needs its parent
    // Neither child nor popup means an overlapped window, which gets a caption even if the caller
    // did not ask.
    if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS; // an overlapped window
    if (!child && (style & WS_CAPTION) == WS_CAPTION) exStyle |= WS_EX_WINDOWEDGE;
    if (!child) {
        // A default x decides for y as well, and a default width for the height: what the caller
        // passed for the other one is not used.
        if (x == CW_USEDEFAULT) x = y = 100;
        if (width == CW_USEDEFAULT) width = 400, height = 300;
    }

    auto* h = new TWindow;
    h->Class = cls;
    h->Proc = cls->Info.lpfnWndProc;
    // Held back until the end, where ShowWindow sets it. With the bit already on, ShowWindow would
    // take the window for shown and send no WM_SHOWWINDOW.
    h->Style = style & ~WS_VISIBLE;
    h->ExStyle = exStyle;
    h->Instance = instance;
    // For a child window the menu argument carries its control id, which GetDlgItem looks for.
    h->Id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    h->Parent = child ? parent : nullptr;
    // Owners are top-level windows: given a button as parent, a popup is owned by the window that
    // the button sits in.
    h->Owner = child ? nullptr : (parent ? RootWindow(parent) : nullptr);
    h->NoActivate = !child && (exStyle & WS_EX_NOACTIVATE);
    // The byte count is rounded up to whole slots. With 8-byte slots 4 bytes give (4 + 7) / 8 = 1
    // slot and 0 bytes give none.
    h->Extra.assign(size_t(std::max(0, cls->Info.cbWndExtra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
    h->Rect = WindowRectOf(x, y, width, height);
    if (style & WS_VSCROLL) h->Bars[SB_VERT].Max = 100;
    if (style & WS_HSCROLL) h->Bars[SB_HORZ].Max = 100;
    // The window is entered before its first message, so a handler can already use the handle.
    User().Live.insert(h);
    PlaceInSiblings(h, HWND_TOP);
    h->Widget = new TWindowWidget(h, QtParentOf(h), child ? Qt::Widget : TopLevelFlags(h));
    // An explicit hide also stops Qt from showing a new child widget by itself when its parent is
    // shown.
    h->Widget->hide(); // shown only through ShowWindow / SetWindowPos
    if (!child) h->Widget->setAttribute(Qt::WA_ShowWithoutActivating, h->NoActivate);

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = height;
    cs.cx = width;
    cs.y = y;
    cs.x = x;
    cs.style = LONG(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // Ends a window that was refused or whose handler threw. It gets WM_NCDESTROY from FreeWindow
    // but no WM_DESTROY. If the handler has already destroyed it, nothing is left to do.
    auto fail = [&] {
        if (!LiveWindow(h)) return;
        MarkDestroying(h);
        FreeWindow(h);
    };
    try {
        if (!Deliver(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
            fail();
            return nullptr;
        }
        if (!LiveWindow(h)) return nullptr;
        bool sized, moved;
        // The frame is measured after WM_NCCREATE and before WM_CREATE, so that handlers of
        // WM_CREATE find the real client size.
        ApplyGeometry(h, h->Rect, true, sized, moved);
        if (!LiveWindow(h)) return nullptr;
        // Here the window counts as created, so it goes the full way and hears WM_DESTROY too.
        if (Deliver(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
            DestroyWindow(h);
            return nullptr;
        }
        if (!LiveWindow(h)) return nullptr;
        QSize c = h->ClientSize();
        Deliver(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width(), c.height()));
        QPoint p = h->Rect.topLeft() + h->ClientOffset();
        if (LiveWindow(h)) Deliver(h, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
        h->FrameDirty = true;
        h->Update = QRegion(QRect(QPoint(0, 0), h->ClientSize()));
        h->EraseNeeded = true;
        // Asks the style that was passed in, since the window's own had the bit taken out.
        if (LiveWindow(h) && (style & WS_VISIBLE)) ShowWindow(h, SW_SHOW);
    } catch (...) {
        fail();
        throw;
    }
    // Null if a handler destroyed the window while it was being shown.
    return LiveWindow(h);
}

BOOL DestroyWindow(HWND h) {
    if (!LiveWindow(h) || h->Destroying) return FALSE;
    // Owned windows go first, as they cannot outlive their owner.
    if (h->IsTopLevel()) {
        // Collected first, because destroying them changes TopLevels.
        std::vector<HWND> owned;
        for (HWND t : User().TopLevels)
            if (t->Owner == h) owned.push_back(t);
        for (HWND t : owned)
            DestroyWindow(t);
    }
    // Asked again, as the handlers of the owned windows have run and may have destroyed this one.
    if (!LiveWindow(h) || h->Destroying) return FALSE;
    // Marked before the hiding below, which sends messages: a second DestroyWindow from a handler
    // returns FALSE instead of starting over.
    MarkDestroying(h);
    if (h->Style & WS_VISIBLE)
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (!LiveWindow(h)) return TRUE;
    // Focus and capture leave the dying windows before they hear of their end.
    auto& u = User();
    if (u.Capture && IsDescendantOrSelf(h, u.Capture)) ReleaseCapture();
    // The focus goes to the parent, unless that one is dying as well, in which case nobody gets
    // it.
    if (u.Focus && IsDescendantOrSelf(h, u.Focus))
        SetFocus(h->Parent && !h->Parent->Destroying ? h->Parent : nullptr);
    if (u.Active == h) ActivateWindow(nullptr, false);
    // For a dialog with one button the order is WM_DESTROY to the dialog, then to the button, then
    // WM_NCDESTROY to the button and last to the dialog. During WM_DESTROY the children thus still
    // exist.
    SendDestroy(h);
    FreeWindow(h);
    return TRUE;
}

BOOL IsWindow(HWND h) {
    return LiveWindow(h) != nullptr;
}

BOOL IsChild(HWND parent, HWND h) {
    if (!LiveWindow(parent) || !LiveWindow(h)) return FALSE;
    return h != parent && IsDescendantOrSelf(parent, h);
}

// ---------------------------------------------------------------------------------------------------
// The tree.

HWND SetParent(HWND h, HWND newParent) {
    if (!LiveWindow(h)) return nullptr;
    // A window cannot move into itself or into one of its descendants: the tree would become a
    // ring and the climbs through Parent would not end.
    if (newParent && (!LiveWindow(newParent) || IsDescendantOrSelf(h, newParent))) return nullptr;
    HWND old = h->Parent;
    if (newParent == old) return old;
    bool visible = h->Style & WS_VISIBLE;
    // Must come before Parent changes, since the list to leave is found through it.
    RemoveFromSiblings(h);
    h->Parent = newParent;
    h->Owner = nullptr;
    // A child window made top-level is a drop-down: never activated, never focused by a click.
    h->NoActivate = !newParent && (h->Style & WS_CHILD);
    PlaceInSiblings(h, HWND_TOP);
    if (newParent)
        h->Widget->setParent(newParent->Widget, Qt::Widget);
    else
        h->Widget->setParent(nullptr, TopLevelFlags(h));
    if (!newParent) h->Widget->setAttribute(Qt::WA_ShowWithoutActivating, h->NoActivate);
    bool sized, moved;
    // Rect keeps its numbers, which now count from the new parent's client area or, without one,
    // from the screen. A caller who wants the window to stay in place has to move it.
    ApplyGeometry(h, h->Rect, true, sized, moved);
    if (!LiveWindow(h)) return old;
    PushStacking(h);
    h->Update = QRegion(QRect(QPoint(0, 0), h->ClientSize()));
    h->EraseNeeded = true;
    h->FrameDirty = true;
    QueuePaint(h);
    if (old) InvalidateParentArea(h, h->Rect, h->Rect, false);
    if (visible) ShowWidget(h, false);
    return old;
}

HWND GetParent(HWND h) {
    if (!LiveWindow(h)) return nullptr;
    // For a top-level window this is the owner, which GetAncestor with GA_PARENT does not report.
    return h->Parent ? h->Parent : h->Owner;
}

HWND GetAncestor(HWND h, UINT flags) {
    if (!LiveWindow(h)) return nullptr;
    switch (flags) {
    case GA_PARENT:
        return h->Parent;
    case GA_ROOT:
        return RootWindow(h);
    case GA_ROOTOWNER: {
        HWND r = RootWindow(h);
        // Climbs from owner to owner. The root is taken again at each step, as SetParent may have
        // put an owner into another window since.
        while (r->Owner)
            r = RootWindow(r->Owner);
        return r;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND h, UINT relation) {
    if (!LiveWindow(h)) return nullptr;
    if (relation == GW_OWNER) return h->IsTopLevel() ? h->Owner : nullptr;
    if (relation == GW_CHILD) return h->Children.empty() ? nullptr : h->Children.front();
    auto& list = SiblingList(h);
    auto it = std::find(list.begin(), list.end(), h);
    switch (relation) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        // Next is the window below, previous the one above, as the list starts at the top.
        return it + 1 == list.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == list.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND h) {
    if (!h) return User().TopLevels.empty() ? nullptr : User().TopLevels.front();
    if (!LiveWindow(h) || h->Children.empty()) return nullptr;
    return h->Children.front();
}

HWND GetDlgItem(HWND parent, int id) {
    if (!LiveWindow(parent)) return nullptr;
    // Looks at direct children only. If two have the same id, the one higher in the stacking is
    // found.
    for (HWND c : parent->Children)
        if (c->Id == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND h) {
    return LiveWindow(h) && h->Parent ? int(h->Id) : 0;
}

BOOL EnumChildWindows(HWND parent, BOOL (*callback)(HWND, LPARAM), LPARAM param) {
    if (!LiveWindow(parent) || !callback) return FALSE;
    std::vector<HWND> all;
    // Depth first, each child followed by its own descendants: with A holding A1, and then B, the
    // order is A, A1, B. The list is complete before the first call, so a callback may destroy or
    // restack windows; the dead ones are skipped.
    auto collect = [&](auto&& self, HWND p) -> void {
        for (HWND c : p->Children) {
            all.push_back(c);
            self(self, c);
        }
    };
    collect(collect, parent);
    for (HWND c : all)
        if (LiveWindow(c) && !callback(c, param)) return FALSE;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Position, size, stacking, showing.

BOOL SetWindowPos(HWND h, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!LiveWindow(h)) return FALSE;
    QRect outer = OuterRect(h);
    WINDOWPOS wp;
    wp.hwnd = h;
    wp.hwndInsertAfter = insertAfter;
    // Fields that the flags rule out are filled with the present values, so a handler of
    // WM_WINDOWPOSCHANGING sees the real rectangle.
    wp.x = (flags & SWP_NOMOVE) ? outer.x() : x;
    wp.y = (flags & SWP_NOMOVE) ? outer.y() : y;
    wp.cx = (flags & SWP_NOSIZE) ? outer.width() : std::max(0, cx);
    wp.cy = (flags & SWP_NOSIZE) ? outer.height() : std::max(0, cy);
    wp.flags = flags;
    if (!(flags & SWP_NOSENDCHANGING)) {
        Deliver(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!LiveWindow(h)) return FALSE;
        // Read again, since the handler may itself have moved the window. From here on the values
        // and flags that it left in wp count, not the arguments.
        outer = OuterRect(h);
    }
    UINT f = wp.flags;
    wp.cx = std::max(0, wp.cx);
    wp.cy = std::max(0, wp.cy);
    // What does not change is not done, and says so in the flags.
    if (wp.x == outer.x() && wp.y == outer.y()) f |= SWP_NOMOVE;
    if (wp.cx == outer.width() && wp.cy == outer.height()) f |= SWP_NOSIZE;
    bool visible = h->Style & WS_VISIBLE;
    if ((f & SWP_SHOWWINDOW) && visible) f &= ~SWP_SHOWWINDOW;
    if ((f & SWP_HIDEWINDOW) && !visible) f &= ~SWP_HIDEWINDOW;
    if ((f & SWP_SHOWWINDOW) && (f & SWP_HIDEWINDOW)) f &= ~SWP_HIDEWINDOW;

    QRect oldRect = h->Rect;
    if (!(f & SWP_NOZORDER)) {
        bool changed = false;
        if (h->IsTopLevel() && (wp.hwndInsertAfter == HWND_TOPMOST || wp.hwndInsertAfter == HWND_NOTOPMOST)) {
            bool topmost = wp.hwndInsertAfter == HWND_TOPMOST;
            if (topmost != bool(h->ExStyle & WS_EX_TOPMOST)) {
                h->ExStyle = topmost ? (h->ExStyle | WS_EX_TOPMOST) : (h->ExStyle & ~WS_EX_TOPMOST);
                // The style bit is changed before PlaceInSiblings runs, as the bands there are
                // drawn by it.
                UpdateTopLevelFlags(h);
                changed = true;
            }
        }
        changed |= PlaceInSiblings(h, wp.hwndInsertAfter);
        if (changed)
            PushStacking(h);
        else
            f |= SWP_NOZORDER;
    }

    if (f & SWP_HIDEWINDOW) {
        // The style goes first, so that IsWindowVisible already says no while the focus looks for
        // another window.
        h->Style &= ~WS_VISIBLE;
        FocusRevertOnHide(h);
        if (LiveWindow(h) && h->Widget) h->Widget->hide();
    }
    if (!LiveWindow(h)) return FALSE;

    bool sized = false, moved = false;
    bool geometry = !(f & SWP_NOMOVE) || !(f & SWP_NOSIZE);
    if (geometry || (f & SWP_FRAMECHANGED)) {
        QSize oldClient = h->ClientSize();
        if (geometry) {
            QRect target = WindowRectOf(wp.x, wp.y, wp.cx, wp.cy);
            if (h->IsTopLevel()) {
                // The outer rectangle is turned into Rect with the frame known now, and that frame
                // is remembered. If Qt reports another one later, FollowFrame sees the difference
                // and places the window again.
                h->Frame = QtFrameMargins(h);
                target = MarginsRemoved(target, h->Frame);
            }
            h->Rect = target;
        }
        if ((f & SWP_FRAMECHANGED) && h->IsTopLevel()) UpdateTopLevelFlags(h);
        // The frame is measured again for a new size or on request; a mere move keeps the margins.
        ApplyGeometry(h, oldRect, !(f & SWP_NOSIZE) || (f & SWP_FRAMECHANGED), sized, moved);
        if (!LiveWindow(h)) return FALSE;
        if ((f & SWP_FRAMECHANGED) || !(f & SWP_NOSIZE)) h->FrameDirty = true;
        QRect client(QPoint(0, 0), h->ClientSize());
        UINT cs = h->Class->Info.style;
        // The horizontal and vertical redraw styles ask for a full repaint when the client width
        // or height changes, as centred contents shift as a whole. Growing from 100 x 50 to 120 x
        // 50 repaints everything with CS_HREDRAW, and without it only the strip from x = 100 to
        // 119. Shrinking leaves nothing to paint.
        bool whole = (f & SWP_FRAMECHANGED) ||
                     (sized && (((cs & CS_HREDRAW) && client.width() != oldClient.width()) ||
                                ((cs & CS_VREDRAW) && client.height() != oldClient.height())));
        // Without a redraw style only the area the window gained needs painting.
        QRegion fresh = whole   ? QRegion(client)
                        : sized ? QRegion(client) - QRegion(QRect(QPoint(0, 0), oldClient))
                                : QRegion();
        if (!fresh.isEmpty() && !(f & SWP_NOREDRAW)) {
            h->Update += fresh;
            h->EraseNeeded = true;
        }
        if (h->FrameDirty || !h->Update.isEmpty()) QueuePaint(h);
        if (visible && !(f & (SWP_HIDEWINDOW | SWP_NOREDRAW)))
            InvalidateParentArea(h, oldRect, h->Rect, true);
    }
    if (f & SWP_HIDEWINDOW) InvalidateParentArea(h, oldRect, h->Rect, false);

    if (f & SWP_SHOWWINDOW) {
        h->Style |= WS_VISIBLE;
        // Child windows are not activated; activation belongs to top-level windows that accept it.
        bool activate = h->IsTopLevel() && !(f & SWP_NOACTIVATE) && !h->NoActivate;
        ShowWidget(h, activate);
        // A window that appears is painted whole, whatever SWP_NOREDRAW says: nothing of it is on screen.
        h->Update = QRegion(QRect(QPoint(0, 0), h->ClientSize()));
        h->EraseNeeded = true;
        h->FrameDirty = true;
        QueuePaint(h);
        if (activate) ActivateWindow(h, false);
    } else if (h->IsTopLevel() && !(f & SWP_NOACTIVATE) && !h->NoActivate && (h->Style & WS_VISIBLE) &&
               !(f & SWP_HIDEWINDOW)) {
        // A window that was visible already is activated too, unless SWP_NOACTIVATE is given.
        // BringWindowToTop relies on this.
        ActivateWindow(h, false);
    }
    if (!LiveWindow(h)) return TRUE;

    if (!sized) f |= SWP_NOCLIENTSIZE;
    if (!moved) f |= SWP_NOCLIENTMOVE;
    // With all three bits set and no showing, hiding or frame change, nothing happened and
    // WM_WINDOWPOSCHANGED is not sent. This also ends the exchange when a handler sets the
    // position that the window already has.
    const UINT nothing = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    bool changed = (f & nothing) != nothing || (f & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED));
    if (changed) {
        // Reported as it came out, since the position may have been adjusted on the way.
        QRect now = OuterRect(h);
        wp.x = now.x();
        wp.y = now.y();
        wp.cx = now.width();
        wp.cy = now.height();
        wp.flags = f;
        Deliver(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    }
    return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(h, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT(SWP_NOREDRAW)));
}

BOOL BringWindowToTop(HWND h) {
    // Leaves out SWP_NOACTIVATE, so a visible top-level window is activated as well as raised.
    return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND h, int command) {
    if (!LiveWindow(h)) return FALSE;
    bool was = h->Style & WS_VISIBLE;
    bool show = command != SW_HIDE;
    if (show != was) {
        Deliver(h, WM_SHOWWINDOW, show, 0);
        if (!LiveWindow(h)) return was;
    }
    UINT flags = SWP_NOSIZE | SWP_NOMOVE;
    switch (command) {
    case SW_HIDE:
        SetWindowPos(h, nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
        return was;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWMINNOACTIVE:
        flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
        // SW_SHOWNA leaves the stacking alone; the other two quiet commands bring the window to
        // the top without activating it.
        if (command == SW_SHOWNA) flags |= SWP_NOZORDER;
        break;
    default:
        flags |= SWP_SHOWWINDOW;
        // Showing a control changes neither its place among its siblings nor the activation.
        if (!h->IsTopLevel()) flags |= SWP_NOZORDER | SWP_NOACTIVATE;
        break;
    }
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, flags);
    // Qt's minimised and maximised states are set after the normal show, once the styles and the
    // activation are settled.
    if (LiveWindow(h) && h->IsTopLevel() && h->Widget) {
        if (command == SW_SHOWMAXIMIZED)
            h->Widget->showMaximized();
        else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE)
            h->Widget->showMinimized();
        else if (command == SW_RESTORE && (h->Widget->isMinimized() || h->Widget->isMaximized()))
            h->Widget->showNormal();
    }
    return was;
}

BOOL IsWindowVisible(HWND h) {
    if (!LiveWindow(h)) return FALSE;
    // A window shows only if its parents do as well: a control with WS_VISIBLE in a hidden dialog
    // gives FALSE. Owners are not asked.
    for (; h; h = h->Parent)
        if (!(h->Style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

BOOL IsIconic(HWND h) {
    return LiveWindow(h) && h->IsTopLevel() && h->Widget && h->Widget->isMinimized();
}
BOOL IsZoomed(HWND h) {
    return LiveWindow(h) && h->IsTopLevel() && h->Widget && h->Widget->isMaximized();
}

// Returns whether the window was disabled before, which is TRUE when a disabled one is enabled.
BOOL EnableWindow(HWND h, BOOL enable) {
    if (!LiveWindow(h)) return FALSE;
    bool wasDisabled = h->Style & WS_DISABLED;
    if (bool(enable) == !wasDisabled) return wasDisabled;
    if (!enable) {
        h->Style |= WS_DISABLED;
        Deliver(h, WM_CANCELMODE, 0, 0);
        if (!LiveWindow(h)) return wasDisabled;
        auto& u = User();
        // A disabled window gets no input, so it and its descendants give up the capture and the
        // focus before WM_ENABLE tells it.
        if (u.Capture && IsDescendantOrSelf(h, u.Capture)) ReleaseCapture();
        if (u.Focus && IsDescendantOrSelf(h, u.Focus)) SetFocus(nullptr);
    } else {
        h->Style &= ~WS_DISABLED;
    }
    if (LiveWindow(h)) Deliver(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND h) {
    // Looks at the window's own style: a control in a disabled dialog still counts as enabled.
    return LiveWindow(h) && !(h->Style & WS_DISABLED);
}

// ---------------------------------------------------------------------------------------------------
// Coordinates.

BOOL GetWindowRect(HWND h, RECT* rect) {
    if (!LiveWindow(h) || !rect) return FALSE;
    if (h->IsTopLevel()) {
        QRect r = OuterRect(h);
        *rect = Bounds(r.left(), r.top(), r.width(), r.height());
    } else {
        // Not through a QRect: a child's screen origin plus a typed size may pass the int range, and
        // Bounds saturates where QRect's own sum would overflow.
        QPoint origin = WindowOriginOnScreen(h);
        *rect = Bounds(origin.x(), origin.y(), h->Rect.width(), h->Rect.height());
    }
    return TRUE;
}

BOOL GetClientRect(HWND h, RECT* rect) {
    if (!LiveWindow(h) || !rect) return FALSE;
    QSize s = h->ClientSize();
    *rect = RECT{0, 0, s.width(), s.height()};
    return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* p) {
    if (!LiveWindow(h) || !p) return FALSE;
    QPoint o = ClientOriginOnScreen(h);
    p->X += o.x();
    p->Y += o.y();
    return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* p) {
    if (!LiveWindow(h) || !p) return FALSE;
    QPoint o = ClientOriginOnScreen(h);
    p->X -= o.x();
    p->Y -= o.y();
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    if ((from && !LiveWindow(from)) || (to && !LiveWindow(to))) return 0;
    // Null stands for the screen, whose origin is (0, 0). From a client origin of (110, 120) to
    // one of (100, 100) the shift is (10, 20), so the point (5, 5) becomes (15, 25).
    QPoint d = (from ? ClientOriginOnScreen(from) : QPoint()) - (to ? ClientOriginOnScreen(to) : QPoint());
    for (UINT i = 0; points && i < count; ++i) {
        points[i].X += d.x();
        points[i].Y += d.y();
    }
    // The shift is returned with x in the low word and y in the high one, so it is cut to 16 bits.
    // The points get it in full, and null points ask for the shift alone.
    return int(MAKELONG(d.x(), d.y()));
}

HWND WindowFromPoint(POINT point) {
    return InputWindowFromPoint(QPoint(point.X, point.Y));
}

// Looks one level deep, unlike WindowFromPoint. A point in the client area that hits no child
// gives the parent, one outside it gives null.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
    if (!LiveWindow(parent)) return nullptr;
    QPoint p(point.X, point.Y);
    if (!QRect(QPoint(0, 0), parent->ClientSize()).contains(p)) return nullptr;
    for (HWND c : parent->Children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->Style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->Style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->ExStyle & WS_EX_TRANSPARENT)) continue;
        if (c->Rect.contains(p)) return c;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    // Without a skip flag hidden and disabled children are found too.
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

// ---------------------------------------------------------------------------------------------------
// Window longs and text.

LONG_PTR GetWindowLongA(HWND h, int index) {
    if (!LiveWindow(h)) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(h->Proc);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(h->Instance);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(GetParent(h));
    case GWL_ID:
        return h->Id;
    case GWL_STYLE:
        return LONG_PTR(h->Style);
    case GWL_EXSTYLE:
        return LONG_PTR(h->ExStyle);
    case GWLP_USERDATA:
        return h->UserData;
    default:
        // The index counts bytes: with 8-byte slots index 8 is slot 1. One beyond the extra memory
        // reads as 0.
        if (index >= 0 && size_t(index) / sizeof(LONG_PTR) < h->Extra.size())
            return h->Extra[size_t(index) / sizeof(LONG_PTR)];
        return 0;
    }
}

LONG_PTR SetWindowLongA(HWND h, int index, LONG_PTR value) {
    if (!LiveWindow(h)) return 0;
    LONG_PTR old = GetWindowLongA(h, index);
    switch (index) {
    case GWL_WNDPROC:
        h->Proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_HINSTANCE:
        h->Instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWL_ID:
        h->Id = value;
        break;
    case GWLP_USERDATA:
        h->UserData = value;
        break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        // A handler of WM_STYLECHANGING may alter styleNew, and what it leaves there is stored.
        // Storing does not touch the frame or the Qt widget: SetWindowPos with SWP_FRAMECHANGED
        // brings them in line.
        STYLESTRUCT ss{DWORD(old), DWORD(value)};
        Deliver(h, WM_STYLECHANGING, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
        if (!LiveWindow(h)) return old;
        if (index == GWL_STYLE)
            h->Style = ss.styleNew;
        else
            h->ExStyle = (ss.styleNew & ~WS_EX_TOPMOST) | (h->ExStyle & WS_EX_TOPMOST); // via SetWindowPos
        Deliver(h, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
        break;
    }
    case GWL_HWNDPARENT:
        if (h->IsTopLevel()) {
            HWND owner = LiveWindow(reinterpret_cast<HWND>(value));
            // An owner inside the window itself would make a ring, so the old owner stays.
            if (owner && IsDescendantOrSelf(h, owner)) break;
            h->Owner = owner ? RootWindow(owner) : nullptr;
            bool visible = h->Style & WS_VISIBLE;
            // A new Qt parent hides the widget and may reset its place, hence the geometry and the
            // quiet show that follow.
            h->Widget->setParent(QtParentOf(h), TopLevelFlags(h));
            h->Widget->setGeometry(QtTopLevelGeometry(h));
            if (visible) ShowWidget(h, false);
        }
        break;
    default:
        if (index >= 0 && size_t(index) / sizeof(LONG_PTR) < h->Extra.size())
            h->Extra[size_t(index) / sizeof(LONG_PTR)] = value;
        else
            return 0;
        break;
    }
    return old;
}

int GetWindowTextA(HWND h, char* buffer, int size) {
    if (!LiveWindow(h) || !buffer || size <= 0) return 0;
    // Emptied beforehand, so the caller has a proper string even if the procedure leaves the
    // buffer alone.
    buffer[0] = 0;
    // Goes through the window's procedure, since a control may keep its text elsewhere than in the
    // Text field.
    return int(SendMessageA(h, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND h) {
    return LiveWindow(h) ? int(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetWindowTextA(HWND h, const char* text) {
    if (!LiveWindow(h)) return FALSE;
    // A null text is sent as an empty string, so a procedure does not meet a null pointer here.
    return SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

// The default text handling, for DefWindowProcA.
LRESULT DefaultTextMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
        h->Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        UpdateWindowTitle(h);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        int size = int(wParam);
        if (!buffer || size <= 0) return 0;
        // The size includes the terminator: "Hello" into a buffer of 4 gives "Hel" and returns 3,
        // the length without the terminator.
        int n = std::min<int>(size - 1, int(h->Text.size()));
        std::memcpy(buffer, h->Text.data(), size_t(n));
        buffer[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(h->Text.size());
    default:
        return 0;
    }
}

} // namespace tavrin
