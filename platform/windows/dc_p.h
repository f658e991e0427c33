// Inside the window system: what a device context is. Not for code outside platform/.
//
// A device context draws into a QImage: a window's backing image, or the pixels of a bitmap selected
// into a memory context. It keeps the Win32 state that drawing functions read (selected pen, brush,
// font and bitmap, text and background colours, background mode, raster operation, clip region,
// origin). Its QPainter on the image is begun on first drawing and kept across drawing calls; it ends
// (Flush) whenever the pixels are wanted elsewhere: read, shown, blitted from, replaced, or drawn on by
// another context, so several contexts on one image never hold painters at the same time.
#pragma once

#include "platform/windows/wintypes.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>

#include <memory>
#include <optional>
#include <vector>

namespace tavrin {

struct TDeviceContext {
    enum class Kind { Window, Memory };

    Kind ContextKind = Kind::Memory;
    HWND Window = nullptr;       // the window of GetDC/GetWindowDC/BeginPaint, else null
    QImage* Target = nullptr;    // the pixels drawn on; for a memory DC, the selected bitmap's image
    QPoint Origin;               // device point (0, 0) lies at Origin in Target (child windows on a
                                 // shared image, graphic controls painted on their parent)
    std::optional<QRegion> Clip; // in device coordinates; none = the whole surface
    QRect Bounds;                // the drawable area in device coordinates (always clips)

    HPEN Pen = nullptr;
    HBRUSH Brush = nullptr;
    HFONT Font = nullptr;
    HBITMAP Bitmap = nullptr; // memory DCs: the selected bitmap
    HPALETTE Palette = nullptr;
    COLORREF TextColor = 0x000000;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = 2; // OPAQUE
    int Rop2 = 13;  // R2_COPYPEN
    POINT PenPos;   // MoveToEx / LineTo

    // Further state of the drawing functions.
    QPoint ViewportOrg;             // logical (0, 0) lies at ViewportOrg in device coordinates
    std::optional<QRegion> AppClip; // SelectClipRgn/ExcludeClipRect/IntersectClipRect, device coordinates
    UINT TextAlign = 0;             // TA_LEFT | TA_TOP
    int PolyFillMode = 1;           // ALTERNATE
    QPoint BrushOrg;
    HBITMAP DefaultBitmap = nullptr; // memory DCs: the 1 × 1 monochrome bitmap selected at creation

    struct TSavedState;
    std::vector<TSavedState> Saved; // SaveDC / RestoreDC

    TDeviceContext();
    TDeviceContext(const TDeviceContext&) = delete;
    TDeviceContext& operator=(const TDeviceContext&) = delete;

    // The painter on Target, begun when none is active, with the context's origin and clip applied and
    // the default composition mode and brush origin. What a drawing function changes beyond those it
    // sets again on every use (pen, brush, font) or undoes before returning (a narrower clip).
    QPainter& Painter();
    // Ends the painter so the image can be read, shown, replaced or drawn on by another painter. Cheap
    // when none is active.
    void Flush();
    // The origin or the clip changed: a live painter takes them up on its next use.
    void GeometryChanged() { FGeometryDirty = true; }
    // The visible area in device coordinates: bounds, the surface's clip and the clip of SelectClipRgn.
    QRegion VisibleRegion() const;
    // The clip of the live painter in image coordinates, kept from when it was set (valid after Painter()):
    // for drawing that writes the image's pixels itself.
    const QRegion& ImageClip() const { return FImageClip; }

    ~TDeviceContext();

private:
    void ApplyGeometry();

    std::unique_ptr<QPainter> FPainter;
    QRegion FImageClip;
    bool FGeometryDirty = false;
};

// The state SaveDC keeps: selected objects (held, so they outlive a DeleteObject until restored),
// colours, modes, clip and origin.
struct TDeviceContext::TSavedState {
    HPEN Pen;
    HBRUSH Brush;
    HFONT Font;
    HPALETTE Palette;
    COLORREF TextColor;
    COLORREF BkColor;
    int BkMode;
    int Rop2;
    POINT PenPos;
    QPoint ViewportOrg;
    std::optional<QRegion> AppClip;
    UINT TextAlign;
    QPoint BrushOrg;
    int PolyFillMode;
};

// A context drawing on `target` (not owned) with device (0, 0) at `origin` and the given drawable
// bounds (device coordinates). Used by the window manager for GetDC/BeginPaint and by bitmaps.
HDC CreateSurfaceDC(QImage* target, HWND window, QPoint origin, QRect bounds,
                    std::optional<QRegion> clip = std::nullopt);
// Frees a context made by CreateSurfaceDC (after flushing it).
void DestroySurfaceDC(HDC dc);

} // namespace tavrin
