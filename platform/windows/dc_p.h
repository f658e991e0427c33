// Inside the window system: what a device context is. Not for code outside platform/.
//
// A device context draws into a QImage: a window's backing image, or the pixels of a bitmap selected
// into a memory context. It keeps the Win32 state that drawing functions read (selected pen, brush,
// font and bitmap, text and background colours, background mode, raster operation, clip region,
// origin) and begins a QPainter on the image only while drawing, so several contexts on one image
// never hold painters at the same time.
#pragma once

#include "platform/windows/wintypes.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>

#include <memory>
#include <optional>
#include <vector>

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
    QPoint BrushOrg;
    HBITMAP DefaultBitmap = nullptr; // memory DCs: the 1 × 1 monochrome bitmap selected at creation

    struct TSavedState;
    std::vector<TSavedState> Saved; // SaveDC / RestoreDC

    TDeviceContext();
    TDeviceContext(const TDeviceContext&) = delete;
    TDeviceContext& operator=(const TDeviceContext&) = delete;

    // Begins (once) and returns a painter on Target with origin, clip and raster operation applied.
    // Ending it is the caller's business (Flush); the drawing functions flush after each call.
    QPainter& Painter();
    // Ends the painter so the image can be read, shown or drawn from. Cheap when none is active.
    void Flush();
    // The visible area in device coordinates: bounds, the surface's clip and the clip of SelectClipRgn.
    QRegion VisibleRegion() const;

    ~TDeviceContext();

private:
    std::unique_ptr<QPainter> FPainter;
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
};

// A context drawing on `target` (not owned) with device (0, 0) at `origin` and the given drawable
// bounds (device coordinates). Used by the window manager for GetDC/BeginPaint and by bitmaps.
HDC CreateSurfaceDC(QImage* target, HWND window, QPoint origin, QRect bounds,
                    std::optional<QRegion> clip = std::nullopt);
// Frees a context made by CreateSurfaceDC (after flushing it).
void DestroySurfaceDC(HDC dc);
