// The basic types of the window system: handles, message parameters, colour references.
//
// Handles are typed pointers to objects of this layer (opaque outside platform/windows), so that a
// window cannot be passed where a device context is expected. Null is the invalid handle.
#pragma once

#include "platform/classes/types.h"

#include <cstdint>

#pragma GCC visibility push(default)

namespace tavrin {

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
// 0x00BBGGRR, as the class library's colours without the system-colour bit.
using COLORREF = uint32_t;

struct TWindow;          // a window, behind a Qt widget
struct TDeviceContext;   // a drawing surface with its selected objects, clip and origin
struct TGdiObject;       // pens, brushes, fonts, bitmaps, palettes, regions
struct TGdiPen;
struct TGdiBrush;
struct TGdiFont;
struct TGdiBitmap;
struct TGdiPalette;
struct TGdiRegion;
struct TCursorResource;  // a mouse cursor shape
struct TModule;          // a module whose resources can be loaded (the program itself)

using HWND = TWindow*;
using HDC = TDeviceContext*;
using HGDIOBJ = TGdiObject*;
using HPEN = TGdiPen*;
using HBRUSH = TGdiBrush*;
using HFONT = TGdiFont*;
using HBITMAP = TGdiBitmap*;
using HPALETTE = TGdiPalette*;
using HRGN = TGdiRegion*;
using HCURSOR = TCursorResource*;
using HICON = TCursorResource*;
using HINSTANCE = TModule*;

// Win32 spells them RECT, POINT and SIZE; the layouts are the same.
using RECT = TRect;
using POINT = TPoint;
using SIZE = TSize;

constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(uint8_t(r)) | (COLORREF(uint8_t(g)) << 8) | (COLORREF(uint8_t(b)) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16)); }
// Signed coordinates packed in an LPARAM, as mouse messages carry them.
constexpr int GET_X_LPARAM(LPARAM lp) { return int(int16_t(lp & 0xFFFF)); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return int(int16_t((lp >> 16) & 0xFFFF)); }

} // namespace tavrin

#pragma GCC visibility pop
