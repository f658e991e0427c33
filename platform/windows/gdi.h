// The drawing half of the window system: system colours and metrics, GDI objects (pens, brushes, fonts,
// bitmaps, regions), device contexts and the drawing functions over them, with Win32's names, values
// and pixel rules.
//
// Handles are typed (wintypes.h). Where Win32 takes any GDI object (SelectObject, DeleteObject), there is
// one overload per handle type, so callers never cast; GetStockBrush/GetStockPen/GetStockFont give the
// stock objects typed.
#pragma once

#include "platform/windows/wintypes.h"

#include <string>

#pragma GCC visibility push(default)

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// System colours (one classic desktop scheme) and system metrics.

enum : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_DESKTOP = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_3DFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_3DSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
};
inline constexpr int SystemColorCount = 25;

// The colour of a COLOR_* index; 0 for an index outside the scheme.
COLORREF GetSysColor(int index);
// A stock solid brush of that colour (never to be deleted; DeleteObject ignores it). Null outside.
HBRUSH GetSysColorBrush(int index);

enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CYCAPTION = 4,
    SM_CXBORDER = 5,
    SM_CYBORDER = 6,
    SM_CXDLGFRAME = 7,
    SM_CXFIXEDFRAME = 7,
    SM_CYDLGFRAME = 8,
    SM_CYFIXEDFRAME = 8,
    SM_CYVTHUMB = 9,
    SM_CXHTHUMB = 10,
    SM_CXICON = 11,
    SM_CYICON = 12,
    SM_CXCURSOR = 13,
    SM_CYCURSOR = 14,
    SM_CYMENU = 15,
    SM_CXFULLSCREEN = 16,
    SM_CYFULLSCREEN = 17,
    SM_CYKANJIWINDOW = 18,
    SM_MOUSEPRESENT = 19,
    SM_CYVSCROLL = 20,
    SM_CXHSCROLL = 21,
    SM_DEBUG = 22,
    SM_SWAPBUTTON = 23,
    SM_CXMIN = 28,
    SM_CYMIN = 29,
    SM_CXSIZE = 30,
    SM_CYSIZE = 31,
    SM_CXFRAME = 32,
    SM_CXSIZEFRAME = 32,
    SM_CYFRAME = 33,
    SM_CYSIZEFRAME = 33,
    SM_CXMINTRACK = 34,
    SM_CYMINTRACK = 35,
    SM_CXDOUBLECLK = 36,
    SM_CYDOUBLECLK = 37,
    SM_CXICONSPACING = 38,
    SM_CYICONSPACING = 39,
    SM_MENUDROPALIGNMENT = 40,
    SM_DBCSENABLED = 42,
    SM_CMOUSEBUTTONS = 43,
    SM_CXEDGE = 45,
    SM_CYEDGE = 46,
    SM_CXSMICON = 49,
    SM_CYSMICON = 50,
    SM_CYSMCAPTION = 51,
    SM_CXMENUSIZE = 54,
    SM_CYMENUSIZE = 55,
    SM_CXDRAG = 68,
    SM_CYDRAG = 69,
    SM_CXMENUCHECK = 71,
    SM_CYMENUCHECK = 72,
    SM_MOUSEWHEELPRESENT = 75,
    SM_CXVIRTUALSCREEN = 78,
    SM_CYVIRTUALSCREEN = 79,
    SM_CMONITORS = 80,
    SM_IMMENABLED = 82,
};
// Classic metrics; the screen size is that of the primary screen. 0 for an unknown index.
int GetSystemMetrics(int index);

enum : int {
    TECHNOLOGY = 2,
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMCOLORS = 24,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SIZEPALETTE = 104,
};
inline constexpr int DT_RASDISPLAY = 1;
int GetDeviceCaps(HDC dc, int index);

// ---------------------------------------------------------------------------------------------------
// Rectangles and points.

BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL CopyRect(RECT* dest, const RECT* src);
BOOL IsRectEmpty(const RECT* r);
BOOL PtInRect(const RECT* r, POINT p);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL OffsetRect(RECT* r, int dx, int dy);
// Both return FALSE (and an empty dest) when the result is empty.
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---------------------------------------------------------------------------------------------------
// GDI objects.

enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};
enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };
enum : int {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    LONG_PTR lbHatch = 0;
};

enum : int {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900,
};
enum : BYTE { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2 };

struct LOGFONT {
    LONG lfHeight = 0; // < 0: character height in pixels; > 0: cell height; 0: the default size
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 1; // DEFAULT_CHARSET
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = DEFAULT_PITCH;
    std::string lfFaceName; // UTF-8
};
using LOGFONTA = LOGFONT;

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
using TEXTMETRICA = TEXTMETRIC;

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The brush keeps its own copy of the bitmap's pixels; a monochrome pattern takes the text and
// background colours of the context it is used in.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
HFONT CreateFontIndirect(const LOGFONT* lf);
inline HFONT CreateFontIndirectA(const LOGFONT* lf) {
    return CreateFontIndirect(lf);
}
// The description a font was made from; the size of a LOGFONT, or 0 for no font.
int GetObjectA(HFONT font, int size, LOGFONT* lf);
// `bits` (may be null) are rows top-down, each padded to an even number of bytes, as Win32 lays out
// device bitmaps. 1 bit per pixel: 0 black, 1 white.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A bitmap of the context's format: the selected bitmap's for a memory context (so monochrome for a
// fresh one), the screen's otherwise.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : int { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL PtInRegion(HRGN rgn, int x, int y);

enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15,
    SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17,
};
// Stock objects live for the whole program; DeleteObject ignores them.
HGDIOBJ GetStockObject(int index);
HBRUSH GetStockBrush(int index);
HPEN GetStockPen(int index);
HFONT GetStockFont(int index);

// Each returns the object of the same kind selected before, or null when `dc` is null.
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HFONT SelectObject(HDC dc, HFONT font);
// Selecting a bitmap into a memory context makes its pixels the drawing surface. A bitmap can be
// selected into one context at a time; a second selection fails and returns null.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Frees the object. An object still selected into a context is freed when it is deselected (or the
// context is deleted), so no context is ever left pointing at freed memory.
BOOL DeleteObject(HGDIOBJ object);
BOOL DeleteObject(HPEN pen);
BOOL DeleteObject(HBRUSH brush);
BOOL DeleteObject(HFONT font);
BOOL DeleteObject(HBITMAP bitmap);
BOOL DeleteObject(HRGN region);
BOOL DeleteObject(HPALETTE palette);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
enum : UINT { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7 };

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};
// BITMAP for a bitmap, LOGFONT for a font; returns false for other objects.
BOOL GetBitmapInfo(HBITMAP bitmap, BITMAP* info);
BOOL GetFontInfo(HFONT font, LOGFONT* info);

// ---------------------------------------------------------------------------------------------------
// Device contexts.

// A memory context with a 1 × 1 monochrome bitmap selected, as Win32 makes it. `dc` may be null.
HDC CreateCompatibleDC(HDC dc);
// Frees a memory context; the objects selected into it are deselected, not freed.
BOOL DeleteDC(HDC dc);
// Pushes the context's state (selected objects, colours, modes, clip, origin, pen position); returns
// the new depth, or 0 on failure.
int SaveDC(HDC dc);
// Restores the state saved at depth `saved`, or `-saved` levels back when negative.
BOOL RestoreDC(HDC dc, int saved);

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

COLORREF SetTextColor(HDC dc, COLORREF color); // each returns the previous value
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// The mix of pens and brushes with the surface (lines, shapes); text, FillRect and blits ignore it.
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);

// Clipping. Rectangles are in logical coordinates; the clip always lies within the context's surface
// (and a paint context's update region).
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// Replaces the clip by a copy of `region` (device coordinates); null removes it.
int SelectClipRgn(HDC dc, HRGN region);
// The smallest rectangle around the visible area, in logical coordinates.
int GetClipBox(HDC dc, RECT* r);
BOOL RectVisible(HDC dc, const RECT* r);

// ---------------------------------------------------------------------------------------------------
// Drawing. Lines exclude their end point; shapes include left/top and exclude right/bottom.

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
// count polylines of counts[i] points each, one after the other in points; the pen position stays.
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
int FillRect(HDC dc, const RECT* r, HBRUSH brush);
int FrameRect(HDC dc, const RECT* r, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* r);
// A dotted rectangle drawn with XOR: drawing it twice removes it.
BOOL DrawFocusRect(HDC dc, const RECT* r);
// Several polygons filled as one shape (holes where the fill mode leaves them), each outlined.
BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons);
enum : int { ALTERNATE = 1, WINDING = 2 };
// How Polygon and PolyPolygon decide what is inside: ALTERNATE (even-odd) or WINDING (non-zero).
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
// A rectangle with corners rounded by ellipses of the given width and height.
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
// Parts of the ellipse in the rectangle, counter-clockwise from the ray towards (x1, y1) to the ray
// towards (x2, y2): the curve alone (Arc), closed by a chord (Chord) or by two radii (Pie).
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

enum : DWORD {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};
// BLACKNESS, WHITENESS, PATCOPY, PATINVERT, DSTINVERT with the selected brush.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// A monochrome source turns its 0 pixels into the destination's text colour and its 1 pixels into its
// background colour; a colour source copied into a monochrome bitmap gives 1 where it has the source
// context's background colour.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);

// ---------------------------------------------------------------------------------------------------
// Text. Strings are UTF-8; a length of -1 means up to the terminating zero.

enum : UINT {
    DT_TOP = 0x0000,
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
    DT_EXPANDTABS = 0x0040,
    DT_TABSTOP = 0x0080,
    DT_NOCLIP = 0x0100,
    DT_EXTERNALLEADING = 0x0200,
    DT_CALCRECT = 0x0400,
    DT_NOPREFIX = 0x0800,
    DT_INTERNAL = 0x1000,
    DT_EDITCONTROL = 0x2000,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_MODIFYSTRING = 0x10000,
    DT_RTLREADING = 0x20000,
    DT_WORD_ELLIPSIS = 0x40000,
    DT_HIDEPREFIX = 0x100000,
    DT_PREFIXONLY = 0x200000,
};
// Draws text formatted in `r`: aligned, clipped to r unless DT_NOCLIP, "&x" underlining x and "&&"
// showing one ampersand unless DT_NOPREFIX, an ellipsis only with DT_END_ELLIPSIS; DT_VCENTER and
// DT_BOTTOM apply to single lines. DT_CALCRECT draws nothing and sets r's right and bottom to the
// text's extent. Returns the height of the text.
int DrawTextA(HDC dc, const char* text, int length, RECT* r, UINT format);
inline int DrawText(HDC dc, const char* text, int length, RECT* r, UINT format) {
    return DrawTextA(dc, text, length, r, format);
}

enum : UINT { ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004 };
enum : UINT {
    TA_LEFT = 0,
    TA_TOP = 0,
    TA_UPDATECP = 1,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
// Text with its reference point (top-left by default) at (x, y), background filled when OPAQUE.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);
// ETO_OPAQUE fills r with the background colour first; ETO_CLIPPED clips the text to r.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* r, const char* text, int length,
                 const int* dx);
BOOL GetTextExtentPointA(HDC dc, const char* text, int length, SIZE* size);
inline BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size) {
    return GetTextExtentPointA(dc, text, length, size);
}
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm);
inline BOOL GetTextMetricsA(HDC dc, TEXTMETRIC* tm) {
    return GetTextMetrics(dc, tm);
}
// The installed face a requested face name is drawn with at a character height in pixels (0: the face
// that serves any height), bold or italic when `styled`: the substitution table, else the name.
std::string SubstituteFontFace(const std::string& face, int pixels = 0, bool styled = false);

// ---------------------------------------------------------------------------------------------------
// Edges and frame controls, in the classic look.

enum : UINT {
    BDR_RAISEDOUTER = 0x0001,
    BDR_SUNKENOUTER = 0x0002,
    BDR_RAISEDINNER = 0x0004,
    BDR_SUNKENINNER = 0x0008,
    BDR_OUTER = 0x0003,
    BDR_INNER = 0x000C,
    BDR_RAISED = 0x0005,
    BDR_SUNKEN = 0x000A,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
};
enum : UINT {
    BF_LEFT = 0x0001,
    BF_TOP = 0x0002,
    BF_RIGHT = 0x0004,
    BF_BOTTOM = 0x0008,
    BF_TOPLEFT = BF_TOP | BF_LEFT,
    BF_TOPRIGHT = BF_TOP | BF_RIGHT,
    BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT,
    BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
    BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
    BF_MIDDLE = 0x0800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};
// Raised: outer light (top, left) and dark shadow (bottom, right), inner highlight and shadow; sunken
// the reverse. BF_FLAT draws a one-pixel shadow frame (and a face-coloured inner one), BF_MIDDLE fills
// the inside with the button face, BF_ADJUST shrinks r to the inside.
BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags);

enum : UINT { DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4 };
enum : UINT {
    DFCS_SCROLLUP = 0x0000,
    DFCS_SCROLLDOWN = 0x0001,
    DFCS_SCROLLLEFT = 0x0002,
    DFCS_SCROLLRIGHT = 0x0003,
    DFCS_SCROLLCOMBOBOX = 0x0005,
    DFCS_BUTTONCHECK = 0x0000,
    DFCS_BUTTONRADIO = 0x0004,
    DFCS_BUTTON3STATE = 0x0008,
    DFCS_BUTTONPUSH = 0x0010,
    DFCS_INACTIVE = 0x0100,
    DFCS_PUSHED = 0x0200,
    DFCS_CHECKED = 0x0400,
    DFCS_ADJUSTRECT = 0x2000,
    DFCS_FLAT = 0x4000,
    DFCS_MONO = 0x8000,
};
// Scroll arrows and the combo box button: a raised button with a black arrow; pushed it is sunken (a
// flat shadow frame with DFCS_FLAT) and the arrow moves one pixel right and down. Buttons: push
// buttons and check boxes.
BOOL DrawFrameControl(HDC dc, RECT* r, UINT type, UINT state);

// ---------------------------------------------------------------------------------------------------
// The program's module and its bitmap resources.

// The module handle of the program itself.
extern const HINSTANCE HInstance;
// The bitmap resource `name` of the module (":/bitmaps/<name>" in the Qt resources), in its own pixel
// format (a 1-bit resource stays 1-bit). Null when there is no such resource or it is damaged.
HBITMAP LoadBitmapA(HINSTANCE instance, const char* name);

} // namespace tavrin

#pragma GCC visibility pop
