// Device contexts: creation, painters on the target image, saved states, clipping and origins.
#include "platform/windows/dc_p.h"
#include "platform/windows/gdi_p.h"

#include <unordered_map>

namespace tavrin {

namespace {

// The context whose painter is active on an image. A painter on an image excludes every other, so a
// context that wants to draw ends the one before it.
std::unordered_map<const QImage*, TDeviceContext*>& ActivePainters() {
    // Holds plain pointers, owning neither images nor contexts. Painter() adds an entry when it
    // begins painting and Flush() removes it, so an entry lasts as long as the painter is active.
    static std::unordered_map<const QImage*, TDeviceContext*> map;
    return map;
}

void SelectDefaults(HDC dc) {
    dc->Pen = StockPen(BLACK_PEN);
    dc->Brush = StockBrush(WHITE_BRUSH);
    dc->Font = StockFont(SYSTEM_FONT);
}

} // namespace

// Ends whichever context is painting on the image, found through the map. Flush erases the entry,
// so the iterator must not be used after the call.
void FlushSurface(const QImage* image) {
    auto& map = ActivePainters();
    auto it = map.find(image);
    if (it != map.end()) it->second->Flush();
}

TDeviceContext::TDeviceContext() = default;

QRegion TDeviceContext::VisibleRegion() const {
    QRegion r(Bounds);
    if (Clip) r &= *Clip;
    if (AppClip) r &= *AppClip;
    return r;
}

QPainter& TDeviceContext::Painter() {
    if (FPainter && FPainter->isActive()) {
        // Origin and clip changes only raise a flag; several in a row cost one update here, at the
        // next drawing.
        if (FGeometryDirty) ApplyGeometry();
        // A raster operation or pattern alignment of the previous call must not leak into this one.
        if (FPainter->compositionMode() != QPainter::CompositionMode_SourceOver)
            FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (FPainter->brushOrigin() != QPointF(0, 0)) FPainter->setBrushOrigin(QPointF(0, 0));
        return *FPainter;
    }
    if (!Target || Target->isNull()) {
        // Nothing to draw on: a painter without a device swallows everything.
        if (!FPainter) FPainter = std::make_unique<QPainter>();
        return *FPainter;
    }
    // Ends another context's painter on the same image first, since QPainter::begin fails on a
    // device that is already being painted.
    FlushSurface(Target);
    if (!FPainter) FPainter = std::make_unique<QPainter>();
    FPainter->begin(Target);
    ActivePainters()[Target] = this;
    // begin() resets the painter's settings, so the hints are set again for each new painting
    // session. They keep edges and text in hard pixels without blending.
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FPainter->setRenderHint(QPainter::TextAntialiasing, false);
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    ApplyGeometry();
    return *FPainter;
}

void TDeviceContext::ApplyGeometry() {
    FGeometryDirty = false;
    // The clip is in image coordinates, set before the translation to the logical origin.
    FPainter->resetTransform();
    // Bounds of 100 × 50 at (0, 0) with Origin (10, 20) clip to the 100 × 50 rectangle at (10, 20)
    // in the image.
    FImageClip = VisibleRegion().translated(Origin);
    FPainter->setClipRegion(FImageClip);
    // ViewportOrg moves what is drawn but not the clip, which is kept in device coordinates. With
    // Origin (10, 20) and ViewportOrg (5, 5), logical (0, 0) lands on image pixel (15, 25).
    FPainter->translate(Origin + ViewportOrg);
}

void TDeviceContext::Flush() {
    if (!FPainter || !FPainter->isActive()) return;
    FPainter->end();
    auto& map = ActivePainters();
    // Looks the entry up by Target, so Target must still be the image the painter was begun on.
    // Code that changes Target has to flush first, as SelectBitmap does.
    auto it = map.find(Target);
    if (it != map.end() && it->second == this) map.erase(it);
}

TDeviceContext::~TDeviceContext() {
    // Comes first, while Target is still valid: releasing the bitmap below may free the very image
    // being painted.
    Flush();
    for (auto& s : Saved) {
        ReleaseObject(s.Pen);
        ReleaseObject(s.Brush);
        ReleaseObject(s.Font);
        ReleaseObject(s.Palette);
    }
    ReleaseObject(Pen);
    ReleaseObject(Brush);
    ReleaseObject(Font);
    ReleaseObject(Palette);
    if (Bitmap) {
        Bitmap->SelectedInto = nullptr;
        ReleaseObject(Bitmap);
    }
    // Deleted last, once the selected bitmap, which may be this same one, has been marked as no
    // longer selected.
    if (DefaultBitmap) DeleteObject(DefaultBitmap);
}

HDC CreateSurfaceDC(QImage* target, HWND window, QPoint origin, QRect bounds, std::optional<QRegion> clip) {
    auto* dc = new TDeviceContext;
    dc->ContextKind = TDeviceContext::Kind::Window;
    dc->Window = window;
    dc->Target = target;
    dc->Origin = origin;
    dc->Bounds = bounds;
    dc->Clip = std::move(clip);
    SelectDefaults(dc);
    return dc;
}

void DestroySurfaceDC(HDC dc) {
    delete dc;
}

HDC CreateCompatibleDC(HDC) {
    auto* dc = new TDeviceContext;
    dc->ContextKind = TDeviceContext::Kind::Memory;
    SelectDefaults(dc);
    dc->DefaultBitmap = NewBitmap(1, 1, 1);
    // Gives the context a Target from the start. Until SelectBitmap brings another bitmap, Bounds
    // is 1 × 1 and drawing is clipped to that pixel.
    SelectBitmap(dc, dc->DefaultBitmap);
    return dc;
}

BOOL DeleteDC(HDC dc) {
    if (!dc) return false;
    delete dc;
    return true;
}

HBITMAP SelectBitmap(HDC dc, HBITMAP bitmap) {
    if (!dc || dc->ContextKind != TDeviceContext::Kind::Memory) return nullptr;
    // Selecting null goes back to the default bitmap, which frees the current one for selection
    // into another context.
    if (!bitmap) bitmap = dc->DefaultBitmap;
    if (bitmap == dc->Bitmap) return bitmap;
    if (bitmap->SelectedInto) return nullptr; // Win32 refuses a bitmap selected elsewhere
    // The painter and its map entry belong to the old image. Ending them here also makes the next
    // Painter() begin anew and take up the new Bounds, so GeometryChanged is not needed.
    dc->Flush();
    HBITMAP old = dc->Bitmap;
    bitmap->SelectedInto = dc;
    HoldObject(bitmap);
    dc->Bitmap = bitmap;
    dc->Target = &bitmap->Image;
    dc->Bounds = QRect(QPoint(0, 0), bitmap->Image.size());
    if (old) {
        old->SelectedInto = nullptr;
        ReleaseObject(old); // may free a bitmap whose DeleteObject came while selected
    }
    return old;
}

// ---------------------------------------------------------------------------------------------------
// Saved states.

int SaveDC(HDC dc) {
    if (!dc) return 0;
    // Filled by position: the order must match the members of TSavedState, and a new member needs
    // its place here and in RestoreDC.
    TDeviceContext::TSavedState s{dc->Pen,     dc->Brush,     dc->Font,     dc->Palette,     dc->TextColor,
                                  dc->BkColor, dc->BkMode,    dc->Rop2,     dc->PenPos,      dc->ViewportOrg,
                                  dc->AppClip, dc->TextAlign, dc->BrushOrg, dc->PolyFillMode};
    HoldObject(s.Pen);
    HoldObject(s.Brush);
    HoldObject(s.Font);
    HoldObject(s.Palette);
    dc->Saved.push_back(std::move(s));
    // The level just saved, counted from 1, which RestoreDC accepts as its argument.
    return int(dc->Saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    if (!dc) return false;
    int depth = int(dc->Saved.size());
    // With three levels saved, -1 gives 3, the latest, and -2 gives 2; 0 stays 0 and is refused
    // below.
    int target = saved < 0 ? depth + saved + 1 : saved; // the level to return to
    if (target < 1 || target > depth) return false;
    dc->GeometryChanged();
    // Drops the levels above the target along with their object holds. The target level itself is
    // taken off afterwards, so restoring level 2 of 3 leaves one saved.
    while (int(dc->Saved.size()) > target) {
        auto& s = dc->Saved.back();
        ReleaseObject(s.Pen);
        ReleaseObject(s.Brush);
        ReleaseObject(s.Font);
        ReleaseObject(s.Palette);
        dc->Saved.pop_back();
    }
    TDeviceContext::TSavedState s = std::move(dc->Saved.back());
    dc->Saved.pop_back();
    // The saved state's holds pass to the context; the context's current holds end.
    ReleaseObject(dc->Pen);
    ReleaseObject(dc->Brush);
    ReleaseObject(dc->Font);
    ReleaseObject(dc->Palette);
    dc->Pen = s.Pen;
    dc->Brush = s.Brush;
    dc->Font = s.Font;
    dc->Palette = s.Palette;
    dc->TextColor = s.TextColor;
    dc->BkColor = s.BkColor;
    dc->BkMode = s.BkMode;
    dc->Rop2 = s.Rop2;
    dc->PenPos = s.PenPos;
    dc->ViewportOrg = s.ViewportOrg;
    dc->AppClip = std::move(s.AppClip);
    dc->TextAlign = s.TextAlign;
    dc->BrushOrg = s.BrushOrg;
    dc->PolyFillMode = s.PolyFillMode;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Simple state.

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->TextColor;
    // Dropping the high byte keeps a stored colour from ever equalling CLR_INVALID, the answer for
    // a null context.
    dc->TextColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC dc) {
    return dc ? dc->TextColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->BkColor;
    dc->BkColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetBkColor(HDC dc) {
    return dc ? dc->BkColor : CLR_INVALID;
}
int SetBkMode(HDC dc, int mode) {
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->BkMode;
    dc->BkMode = mode;
    return old;
}
int GetBkMode(HDC dc) {
    return dc ? dc->BkMode : 0;
}
int SetROP2(HDC dc, int mode) {
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int old = dc->Rop2;
    dc->Rop2 = mode;
    return old;
}
int GetROP2(HDC dc) {
    return dc ? dc->Rop2 : 0;
}
UINT SetTextAlign(HDC dc, UINT align) {
    if (!dc) return 0xFFFFFFFF;
    UINT old = dc->TextAlign;
    dc->TextAlign = align;
    return old;
}
UINT GetTextAlign(HDC dc) {
    return dc ? dc->TextAlign : 0xFFFFFFFF;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc) return false;
    if (previous) *previous = {dc->ViewportOrg.x(), dc->ViewportOrg.y()};
    // Only raises a flag, so it may precede the change itself; the painter reads the new origin at
    // its next use.
    dc->GeometryChanged();
    dc->ViewportOrg = QPoint(x, y);
    return true;
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
    if (!dc) return false;
    // Goes through SetViewportOrgEx, so previous receives the origin from before the offset.
    return SetViewportOrgEx(dc, dc->ViewportOrg.x() + dx, dc->ViewportOrg.y() + dy, previous);
}
BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
    if (!dc || !origin) return false;
    *origin = {dc->ViewportOrg.x(), dc->ViewportOrg.y()};
    return true;
}
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc) return false;
    if (previous) *previous = {dc->BrushOrg.x(), dc->BrushOrg.y()};
    // Stored without touching the painter: Painter() puts the painter's own brush origin back to
    // (0, 0), so drawing code has to apply this value itself.
    dc->BrushOrg = QPoint(x, y);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Clipping.

namespace {

int RegionKind(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Accepts corners in either order and treats right and bottom as exclusive. (30, 10) to (10, 20)
// with ViewportOrg (5, 0) becomes a 20 × 10 rectangle at (15, 10).
QRect LogicalToDevice(HDC dc, int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    return QRect(QPoint(left, top) + dc->ViewportOrg, QSize(right - left, bottom - top));
}

} // namespace

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return ERROR;
    dc->GeometryChanged();
    // Subtraction needs a region to start from; with no application clip yet, that is the whole
    // drawable area.
    QRegion base = dc->AppClip ? *dc->AppClip : QRegion(dc->Bounds);
    dc->AppClip = base.subtracted(QRegion(LogicalToDevice(dc, left, top, right, bottom)));
    return RegionKind(dc->VisibleRegion());
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return ERROR;
    dc->GeometryChanged();
    QRegion base = dc->AppClip ? *dc->AppClip : QRegion(dc->Bounds);
    dc->AppClip = base.intersected(QRegion(LogicalToDevice(dc, left, top, right, bottom)));
    return RegionKind(dc->VisibleRegion());
}

// Replaces the application's clip and leaves the surface's own Clip in force. The region is taken
// as device coordinates, with no shift by ViewportOrg.
int SelectClipRgn(HDC dc, HRGN region) {
    if (!dc) return ERROR;
    dc->GeometryChanged();
    if (region)
        dc->AppClip = region->Region;
    else
        dc->AppClip.reset();
    return RegionKind(dc->VisibleRegion());
}

int GetClipBox(HDC dc, RECT* r) {
    if (!dc || !r) return ERROR;
    QRegion visible = dc->VisibleRegion();
    // Back to logical coordinates: a box starting at device x = 15 with ViewportOrg.x = 5 is
    // reported from 10.
    QRect box = visible.boundingRect().translated(-dc->ViewportOrg);
    if (visible.isEmpty())
        *r = RECT{};
    else
        *r = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    return RegionKind(visible);
}

BOOL RectVisible(HDC dc, const RECT* r) {
    if (!dc || !r) return false;
    return dc->VisibleRegion().intersects(LogicalToDevice(dc, r->Left, r->Top, r->Right, r->Bottom));
}

} // namespace tavrin
