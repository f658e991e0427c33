// Painting: update regions, WM_PAINT and its context, device contexts on windows' backing images at any
// time, and getting the pixels onto the screen.
#include "platform/rtl/scopeguard.h"
#include "platform/windows/gdi_p.h"
#include "platform/windows/window_p.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <unordered_set>

namespace tavrin {

namespace {

// Areas that need repainting gather in each window's Update region, and the window waits once in a
// queue until DispatchQueuedPaints hands it to PaintNow, which sends WM_NCPAINT and WM_PAINT.
// BeginPaint turns the update region into the clip of a context that draws on the window's Backing
// image, and EndPaint asks the Qt widget to show that area. Contexts can also be opened outside
// painting, and a timer shows what they draw. A delivered message can destroy windows, so code
// that goes on using a handle after one checks LiveWindow again.
std::vector<HWND>& PaintQueue() {
    static std::vector<HWND> queue;
    return queue;
}

// Every context made by GetDC / GetWindowDC / BeginPaint, so ReleaseDC knows its own.
std::unordered_set<HDC>& WindowDCs() {
    static std::unordered_set<HDC> set;
    return set;
}

QImage& ScreenSurface() {
    static QImage image(1, 1, QImage::Format_RGB32);
    return image;
}

// While contexts are held open across the event loop, what they draw is shown now and then, so pixels
// drawn outside any paint message reach the screen even before the context is released.
QTimer& ShowTimer() {
    static QTimer* timer = [] {
        auto* t = new QTimer;
        t->setInterval(50);
        QObject::connect(t, &QTimer::timeout, [] {
            bool any = false;
            for (HDC dc : WindowDCs()) {
                if (HWND h = LiveWindow(dc->Window)) {
                    ShowAllPixels(h);
                    any = true;
                }
            }
            // Screen contexts have no window and do not keep the timer running. OpenDC starts it
            // again with the next window context.
            if (!any) ShowTimer().stop();
        });
        return t;
    }();
    return *timer;
}

// The origin puts the context's (0, 0) at the window's corner or, with ClientOffset added, at the
// client area's corner. A missing clip is not the same as an empty region: BeginPaint passes the
// latter when nothing needs painting.
HDC OpenDC(HWND h, bool wholeWindow, std::optional<QRegion> clip) {
    HDC dc;
    if (wholeWindow)
        dc = CreateSurfaceDC(&h->Backing, h, h->BackingOrigin(), WholeWindowBounds(h), std::move(clip));
    else
        dc = CreateSurfaceDC(&h->Backing, h, h->ClientOffset() + h->BackingOrigin(), ClientBounds(h),
                             std::move(clip));
    h->DCs.push_back({dc, wholeWindow});
    WindowDCs().insert(dc);
    if (qApp && !ShowTimer().isActive()) ShowTimer().start();
    return dc;
}

// The context is destroyed last because its Window field is needed to find the list that holds it.
// If the window has died, just the set entry and the context itself remain to be dropped.
void CloseDC(HDC dc) {
    WindowDCs().erase(dc);
    if (HWND h = LiveWindow(dc->Window)) {
        auto& list = h->DCs;
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& d) { return d.DC == dc; }), list.end());
    }
    DestroySurfaceDC(dc);
}

QRegion ClientRegion(HWND h) {
    return QRegion(QRect(QPoint(0, 0), h->ClientSize()));
}

QRegion RegionOf(HWND h, const RECT* rect) {
    if (!rect) return ClientRegion(h);
    // Clipped to the client area before it becomes a QRect, whose far edge would overflow for a
    // rectangle far out.
    QSize client = h->ClientSize();
    // For a client area of 100 x 80, the rectangle (-10, 20, 50, 200) becomes left 0, top 20,
    // right 50, bottom 80, a QRect 50 wide and 60 high. Inverted or outlying rectangles give an
    // empty region.
    int left = std::max(rect->Left, 0), top = std::max(rect->Top, 0);
    int right = std::min(rect->Right, client.width()), bottom = std::min(rect->Bottom, client.height());
    if (left >= right || top >= bottom) return QRegion();
    return QRegion(QRect(left, top, right - left, bottom - top));
}

int RegionKind(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void Invalidate(HWND h, const QRegion& region, bool erase) {
    QRegion r = region & ClientRegion(h);
    if (r.isEmpty()) return;
    h->Update += r;
    // The flag is only ever raised here: a later call without erase does not cancel an erase
    // already requested.
    if (erase) h->EraseNeeded = true;
    QueuePaint(h);
}

void EraseNow(HWND h) {
    if (!h->EraseNeeded || h->Update.isEmpty()) return;
    // Cleared before sending, so a nested call from the handler does not erase again. Update stays
    // as it is, so the WM_PAINT is still due afterwards.
    h->EraseNeeded = false;
    HDC dc = OpenDC(h, false, h->Update);
    TScopeGuard close{[dc] { CloseDC(dc); }};
    Deliver(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
}

} // namespace

COLORREF ClassBackgroundColor(HWND h) {
    HBRUSH b = h->Class ? BrushFromClassBackground(h->Class->Info.hbrBackground) : nullptr;
    if (b && b->Style == BS_SOLID) return b->Color;
    return GetSysColor(COLOR_BTNFACE);
}

HBRUSH BrushFromClassBackground(HBRUSH background) {
    auto v = reinterpret_cast<uintptr_t>(background);
    // A small value is a colour index plus one: 6 selects system colour 5. Zero is no brush and
    // passes through as null, and larger values are real brush pointers.
    if (v >= 1 && v <= uintptr_t(SystemColorCount)) return GetSysColorBrush(int(v - 1));
    return background;
}

void QueuePaint(HWND h) {
    if (h->PaintQueued) return;
    h->PaintQueued = true;
    PaintQueue().push_back(h);
    DispatchQueuedPaintsLater();
}

// Must run before a window is freed, since DispatchQueuedPaints writes to each queued window
// without checking that it is alive.
void DequeuePaint(HWND h) {
    auto& q = PaintQueue();
    q.erase(std::remove(q.begin(), q.end(), h), q.end());
    h->PaintQueued = false;
}

void DispatchQueuedPaints() {
    std::vector<HWND> list;
    // Swapping gives handlers an empty queue to add to while this list is walked. The flags are
    // cleared for the whole list before any delivery, otherwise QueuePaint would ignore a window
    // invalidated by an earlier handler.
    list.swap(PaintQueue());
    for (HWND h : list)
        h->PaintQueued = false; // a destroyed window left the queue when it died
    for (HWND h : list)
        if (LiveWindow(h)) QtEntry([&] { PaintNow(h); });
}

void PaintNow(HWND h) {
    // A hidden or NoRedraw window keeps its Update and FrameDirty for a later call.
    if (!IsWindowVisible(h) || h->NoRedraw) return;
    if (h->FrameDirty) {
        h->FrameDirty = false;
        Deliver(h, WM_NCPAINT, 1, 0);
        if (!LiveWindow(h)) return;
    }
    if (!h->Update.isEmpty()) Deliver(h, WM_PAINT, 0, 0);
}

void ShowPixels(HWND h, const QRegion& windowRegion) {
    if (h->Widget && !windowRegion.isEmpty()) h->Widget->update(windowRegion);
}

void ShowAllPixels(HWND h) {
    if (h->Widget) h->Widget->update();
}

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
    if (!h) {
        for (HWND t : User().Live)
            Invalidate(t, ClientRegion(t), erase);
        return TRUE;
    }
    if (!LiveWindow(h)) return FALSE;
    Invalidate(h, RegionOf(h, rect), erase);
    return TRUE;
}

BOOL InvalidateRgn(HWND h, HRGN region, BOOL erase) {
    if (!LiveWindow(h)) return FALSE;
    Invalidate(h, region ? region->Region : ClientRegion(h), erase);
    return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rect) {
    if (!LiveWindow(h)) return FALSE;
    if (!rect) {
        h->Update = QRegion();
        h->EraseNeeded = false;
    } else {
        // EraseNeeded stays set for whatever remains. The window may also stay queued, but
        // PaintNow sends no WM_PAINT once Update is empty.
        h->Update -= RegionOf(h, rect);
    }
    return TRUE;
}

BOOL ValidateRgn(HWND h, HRGN region) {
    if (!LiveWindow(h)) return FALSE;
    if (!region) return ValidateRect(h, nullptr);
    h->Update -= region->Region;
    return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* rect, BOOL erase) {
    if (!LiveWindow(h)) return FALSE;
    if (erase) EraseNow(h);
    if (!LiveWindow(h)) return FALSE;
    QRect b = h->Update.boundingRect();
    // RECT's right and bottom are exclusive while QRect's right() is inclusive, so they are
    // computed from the size: left 0 and width 10 give 10, not 9.
    if (rect)
        *rect = h->Update.isEmpty() ? RECT{}
                                    : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return !h->Update.isEmpty();
}

int GetUpdateRgn(HWND h, HRGN region, BOOL erase) {
    if (!LiveWindow(h) || !region) return ERROR;
    if (erase) EraseNow(h);
    if (!LiveWindow(h)) return ERROR;
    region->Region = h->Update;
    return RegionKind(h->Update);
}

BOOL UpdateWindow(HWND h) {
    if (!LiveWindow(h)) return FALSE;
    PaintNow(h);
    return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rect, HRGN region, UINT flags) {
    if (!h) {
        // A copy, because messages sent along the way can create or destroy top-level windows.
        std::vector<HWND> tops = User().TopLevels;
        for (HWND t : tops)
            if (LiveWindow(t)) RedrawWindow(t, nullptr, nullptr, flags);
        return TRUE;
    }
    if (!LiveWindow(h)) return FALSE;
    QRegion r = region ? (region->Region & ClientRegion(h)) : RegionOf(h, rect);
    if (flags & RDW_INVALIDATE) {
        if (flags & RDW_FRAME) h->FrameDirty = true;
        h->Update += r;
        if (flags & RDW_ERASE) h->EraseNeeded = true;
        // Unlike Invalidate, this queues the window for a dirty frame even when no client area is
        // affected.
        if (!r.isEmpty() || h->FrameDirty) QueuePaint(h);
    }
    if (flags & RDW_VALIDATE) {
        h->Update -= r;
        if (flags & RDW_NOFRAME) h->FrameDirty = false;
        if (flags & RDW_NOERASE) h->EraseNeeded = false;
    }
    if ((flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN)) {
        std::vector<HWND> children = h->Children;
        for (HWND c : children) {
            if (!LiveWindow(c)) continue;
            // Moves the shared area into the child's client coordinates. With the child at (20,
            // 30) and a client offset of (2, 2), the parent's point (20, 30) becomes (-2, -2),
            // which the recursive call clips away.
            QRegion part = (r & QRegion(c->Rect)).translated(-c->Rect.topLeft() - c->ClientOffset());
            // With RDW_UPDATENOW even an untouched child is visited, so that updates it already
            // had pending are painted too.
            if (part.isEmpty() && !(flags & RDW_UPDATENOW)) continue;
            // An empty part has to travel as an empty region object, since a null region would
            // mean the child's whole client area.
            auto* rgn = static_cast<HRGN>(CreateRectRgn(0, 0, 0, 0));
            rgn->Region = part;
            RedrawWindow(c, nullptr, rgn, flags);
            DeleteObject(rgn);
        }
    }
    if (flags & RDW_UPDATENOW) {
        PaintNow(h);
    } else if (flags & RDW_ERASENOW) {
        if (h->FrameDirty && IsWindowVisible(h)) {
            h->FrameDirty = false;
            Deliver(h, WM_NCPAINT, 1, 0);
        }
        if (LiveWindow(h)) EraseNow(h);
    }
    return TRUE;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
    if (!LiveWindow(h) || !ps) return nullptr;
    if (h->FrameDirty) {
        h->FrameDirty = false;
        Deliver(h, WM_NCPAINT, 1, 0);
        if (!LiveWindow(h)) return nullptr;
    }
    // Clipped again because the client area may have shrunk since the region was collected.
    QRegion update = h->Update & ClientRegion(h);
    bool erase = h->EraseNeeded;
    // Emptied before WM_ERASEBKGND goes out, so anything invalidated during erasing or painting
    // starts a new update region and leads to another WM_PAINT.
    h->Update = QRegion();
    h->EraseNeeded = false;
    HDC dc = OpenDC(h, false, update);
    QRect b = update.boundingRect();
    ps->hdc = dc;
    ps->rcPaint =
        update.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    ps->fErase = FALSE;
    ps->fRestore = FALSE;
    ps->fIncUpdate = FALSE;
    if (erase && !update.isEmpty())
        ps->fErase = Deliver(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc || !WindowDCs().count(ps->hdc)) return FALSE;
    HDC dc = ps->hdc;
    if (HWND w = LiveWindow(dc->Window)) {
        // The painted area is read from the context before CloseDC destroys it, then shifted by
        // its origin from client to backing image coordinates.
        QRegion shown = dc->Clip ? *dc->Clip : QRegion(dc->Bounds);
        ShowPixels(w, shown.translated(dc->Origin));
    }
    (void)h;
    CloseDC(dc);
    return TRUE;
}

HDC GetDC(HWND h) {
    if (!h) {
        QRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        // The bounds span the screen although the surface behind them is a single pixel.
        HDC dc = CreateSurfaceDC(&ScreenSurface(), nullptr, QPoint(0, 0), screen);
        WindowDCs().insert(dc);
        return dc;
    }
    if (!LiveWindow(h)) return nullptr;
    return OpenDC(h, false, std::nullopt);
}

HDC GetWindowDC(HWND h) {
    if (!h) return GetDC(nullptr);
    if (!LiveWindow(h)) return nullptr;
    return OpenDC(h, true, std::nullopt);
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc || !WindowDCs().count(dc)) return 0;
    // The whole window is shown, as there is no update region here to tell which part was drawn
    // on.
    if (HWND w = LiveWindow(dc->Window)) ShowAllPixels(w);
    CloseDC(dc);
    return 1;
}

HWND WindowFromDC(HDC dc) {
    if (!dc || !WindowDCs().count(dc)) return nullptr;
    return LiveWindow(dc->Window);
}

// The pointer refers to the window's own image and is valid only while the window lives;
// WindowClientImage returns an independent copy instead.
QImage* WindowBackingImage(HWND h) {
    if (!LiveWindow(h)) return nullptr;
    FlushSurface(&h->Backing);
    return &h->Backing;
}

QImage WindowClientImage(HWND h) {
    if (!LiveWindow(h)) return QImage();
    FlushSurface(&h->Backing);
    return h->Backing.copy(h->ClientInWindow().translated(h->BackingOrigin()));
}

QRect WholeWindowBounds(HWND h) {
    return QRect(QPoint(0, 0), h->Rect.size()) & h->Seen;
}

QRect ClientBounds(HWND h) {
    // Seen is in window coordinates, so the intersection comes before the shift. With a client
    // area at (4, 20) sized 200 x 100 and Seen covering (0, 0) to (100, 50), the result is 96 x 30
    // at (0, 0).
    return (h->ClientInWindow() & h->Seen).translated(-h->ClientOffset());
}

QImage GrabWindow(HWND h) {
    if (!LiveWindow(h) || !h->Widget) return QImage();
    // What is waiting to be painted is painted first, the window and all inside it.
    std::vector<HWND> all{h};
    // The list grows while it is walked, so it is indexed rather than iterated. Parents come
    // before their children.
    for (size_t i = 0; i < all.size(); ++i)
        for (HWND c : all[i]->Children)
            all.push_back(c);
    for (HWND w : all)
        if (LiveWindow(w)) PaintNow(w);
    if (!LiveWindow(h)) return QImage();
    User().Grabbing = true;
    // Resets the flag even if the grab throws.
    TScopeGuard done{[] { User().Grabbing = false; }};
    return h->Widget->grab().toImage();
}

} // namespace tavrin
