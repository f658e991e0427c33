// Cursors: the standard shapes, cursors made from bit planes or images, and the shape shown over the
// window under the pointer.
#include "platform/windows/resources_p.h"
#include "platform/windows/window_p.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <map>
#include <string>

namespace tavrin {

namespace {

// Keeps one process-wide cursor state and puts the resulting shape on a Qt widget. Handles come
// from a standard shape, an image or a pair of bit planes. SetCursor and ShowCursor change the
// shared state and then call ApplyCursor, which finds the widget to dress and calls Qt when the
// widget, the handle or the hidden flag differs from the last time. Handles marked Shared are
// cached and survive DestroyCursor; the others belong to whoever created them.
struct TCursorState {
    // Null means two things: with CurrentSet it is a chosen empty cursor and hides the pointer,
    // without it nothing was chosen yet and the arrow shows.
    HCURSOR Current = nullptr;
    bool CurrentSet = false;
    int ShowCount = 0;
    // A QPointer, so it turns null when Qt deletes the widget and ApplyCursor does not call
    // unsetCursor on a dead one.
    QPointer<QWidget> AppliedTo;
    HCURSOR Applied = nullptr;
    bool AppliedHidden = false;
};

TCursorState& Cursors() {
    static TCursorState s;
    return s;
}

Qt::CursorShape ShapeOfId(int id) {
    switch (id) {
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32640:
        return Qt::SizeAllCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    case 32650:
        return Qt::BusyCursor;
    case 32651:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Kept apart from ShapeOfId because that function answers unknown ids with the arrow too. An id
// missing here is refused by LoadCursorA, whatever ShapeOfId says.
bool KnownCursorId(int id) {
    switch (id) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32516:
    case 32640:
    case 32641:
    case 32642:
    case 32643:
    case 32644:
    case 32645:
    case 32646:
    case 32648:
    case 32649:
    case 32650:
    case 32651:
        return true;
    default:
        return false;
    }
}

} // namespace

// Gives the same handle for the same shape on each call, which lets ApplyCursor compare handles to
// see whether anything changed.
HCURSOR CursorFromShape(Qt::CursorShape shape) {
    static auto* shared = new std::map<int, TCursorResource*>; // shared for the program's life
    auto& c = (*shared)[int(shape)];
    if (!c) {
        c = new TCursorResource;
        c->Cursor = QCursor(shape);
        // Makes DestroyCursor leave it alone; a deleted resource would stay in the map as a
        // dangling pointer.
        c->Shared = true;
    }
    return c;
}

HCURSOR CreateCursorFromImage(const QImage& image, QPoint hotSpot) {
    auto* c = new TCursorResource;
    c->Cursor = QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
    return c;
}

const QCursor* CursorShapeOf(HCURSOR cursor) {
    return cursor ? &cursor->Cursor : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
    if (!name) return nullptr;
    if (IS_INTRESOURCE(name)) {
        int id = int(reinterpret_cast<uintptr_t>(name));
        if (instance || !KnownCursorId(id)) return nullptr;
        return CursorFromShape(ShapeOfId(id));
    }
    // A cursor resource of the program: an image with its hot spot in the middle.
    UseLayerResources();
    QImage image(QStringLiteral(":/cursors/") + QString::fromUtf8(name));
    if (image.isNull()) return nullptr;
    static auto* loaded = new std::map<std::string, HCURSOR>;
    // Reached once the image has loaded, so a name without an image returns null earlier and
    // leaves no empty entry in the cache.
    auto& c = (*loaded)[name];
    if (!c) {
        c = CreateCursorFromImage(image, QPoint(image.width() / 2, image.height() / 2));
        c->Shared = true;
    }
    return c;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height, const void* andPlane,
                     const void* xorPlane) {
    if (width <= 0 || height <= 0 || !andPlane || !xorPlane) return nullptr;
    auto* andBits = static_cast<const uint8_t*>(andPlane);
    auto* xorBits = static_cast<const uint8_t*>(xorPlane);
    // Rows are padded to 16 bits: a width of 16 takes 2 bytes, a width of 17 takes 4.
    int stride = ((width + 15) / 16) * 2;
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int byte = y * stride + x / 8;
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of the row's second byte.
            int bit = 7 - (x % 8);
            bool a = (andBits[byte] >> bit) & 1;
            bool o = (xorBits[byte] >> bit) & 1;
            // AND 1 XOR 0 is see-through; 1/1 (inverting) shows as black, the nearest a pixmap can do.
            QRgb px = a && !o     ? qRgba(0, 0, 0, 0)
                      : (!a && o) ? qRgba(255, 255, 255, 255)
                                  : qRgba(0, 0, 0, 255);
            image.setPixel(x, y, px);
        }
    }
    return CreateCursorFromImage(image, QPoint(xHotSpot, yHotSpot));
}

BOOL DestroyCursor(HCURSOR cursor) {
    if (!cursor) return FALSE;
    if (cursor->Shared) return TRUE;
    auto& s = Cursors();
    if (s.Current == cursor) s.Current = nullptr;
    // Forgotten so that a later cursor allocated at the same address is not mistaken for the one
    // already applied.
    if (s.Applied == cursor) s.Applied = nullptr;
    delete cursor;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& s = Cursors();
    HCURSOR old = s.Current;
    s.Current = cursor;
    s.CurrentSet = true;
    ApplyCursor();
    return old;
}

HCURSOR GetCursor() {
    auto& s = Cursors();
    if (!s.CurrentSet) return CursorFromShape(Qt::ArrowCursor);
    return s.Current;
}

int ShowCursor(BOOL show) {
    auto& s = Cursors();
    // A counter, not a switch: two hiding calls take it from 0 to -2, and two showing calls are
    // needed before the pointer is visible again.
    s.ShowCount += show ? 1 : -1;
    s.Applied = nullptr; // re-apply
    ApplyCursor();
    return s.ShowCount;
}

// The shape goes on the top-level widget under the pointer (or holding the capture), so every child
// widget shows it until the next WM_SETCURSOR chooses another.
void ApplyCursor() {
    auto& s = Cursors();
    auto& u = User();
    HWND over = LiveWindow(u.Capture) ? u.Capture : LiveWindow(u.PointerWindow);
    QWidget* target = over ? RootWindow(over)->Widget : nullptr;
    // The widget left behind gets its inherited cursor back, and Applied is cleared so the next
    // target is set afresh.
    if (s.AppliedTo && s.AppliedTo != target) {
        s.AppliedTo->unsetCursor();
        s.AppliedTo = nullptr;
        s.Applied = nullptr;
    }
    if (!target) return;
    bool hidden = s.ShowCount < 0 || (s.CurrentSet && !s.Current);
    HCURSOR shown = s.CurrentSet ? s.Current : CursorFromShape(Qt::ArrowCursor);
    if (s.AppliedTo == target && s.Applied == shown && s.AppliedHidden == hidden) return;
    // A null shown occurs only with CurrentSet and no Current, which also makes hidden true, so it
    // is not dereferenced.
    target->setCursor(hidden ? QCursor(Qt::BlankCursor) : shown->Cursor);
    s.AppliedTo = target;
    s.Applied = shown;
    s.AppliedHidden = hidden;
}

} // namespace tavrin
