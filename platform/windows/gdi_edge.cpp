// Three-dimensional edges and frame controls in the classic look, drawn pixel by pixel from the scheme's
// colours.
#include "platform/windows/gdi_p.h"

#include <algorithm>

namespace tavrin {

namespace {

// Paints one solid strip of a system colour, and is the way edge layers, arrows and check-mark
// pixels reach the device context. DrawFrameControl picks a control painter by type and state;
// push buttons and scroll buttons get their face from DrawEdge, which lays up to two one-pixel
// layers and then the middle. Only the radio button is built from ellipses instead. Nothing is
// kept between calls, but order matters throughout, because later fills cover earlier ones. A
// width or height of zero or less draws nothing.
void FillColor(HDC dc, int left, int top, int width, int height, int colorIndex) {
    if (width <= 0 || height <= 0) return;
    RECT r{left, top, left + width, top + height};
    FillRect(dc, &r, GetSysColorBrush(colorIndex));
}

// One layer of an edge: top and left in one colour, then bottom and right in the other, so the
// top-right and bottom-left corner pixels take the bottom-right colour. Moves the sides drawn inward.
void DrawLayer(HDC dc, RECT& rc, UINT flags, int topLeft, int bottomRight) {
    int w = rc.Right - rc.Left, h = rc.Bottom - rc.Top;
    // The outer layer may have used up a tiny rectangle, so the inner one can arrive here with
    // nothing left to draw on.
    if (w <= 0 || h <= 0) return;
    if (flags & BF_TOP) FillColor(dc, rc.Left, rc.Top, w, 1, topLeft);
    if (flags & BF_LEFT) FillColor(dc, rc.Left, rc.Top, 1, h, topLeft);
    if (flags & BF_BOTTOM) FillColor(dc, rc.Left, rc.Bottom - 1, w, 1, bottomRight);
    if (flags & BF_RIGHT) FillColor(dc, rc.Right - 1, rc.Top, 1, h, bottomRight);
    // A side that was not drawn stays put, so the next layer runs right up to it.
    if (flags & BF_LEFT) ++rc.Left;
    if (flags & BF_TOP) ++rc.Top;
    if (flags & BF_RIGHT) --rc.Right;
    if (flags & BF_BOTTOM) --rc.Bottom;
}

enum class TArrow { Up, Down, Left, Right };

// A solid triangle of n + 1 rows (the widest 2n + 1 pixels) centred in r, moved by (dx, dy).
void DrawArrow(HDC dc, const RECT& r, TArrow dir, int dx, int dy, int colorIndex) {
    int w = r.Right - r.Left, h = r.Bottom - r.Top;
    int s = std::min(w, h);
    // In a 16 × 16 rectangle n is 3: the arrow is 7 pixels across and 4 along, with rows of 7, 5,
    // 3 and 1. The lower limit keeps it at least 3 by 2.
    int n = std::max(1, (s - 2) / 4);
    bool vertical = dir == TArrow::Up || dir == TArrow::Down;
    int across = 2 * n + 1, along = n + 1;
    int x0 = r.Left + ((vertical ? w - across : w - along) / 2) + dx;
    int y0 = r.Top + ((vertical ? h - along : h - across) / 2) + dy;
    for (int k = 0; k <= n; ++k) {
        // Row k from the wide end.
        int length = across - 2 * k;
        // k counts from the wide end, so Down and Right step forward from the origin while Up and
        // Left start n pixels further on and step back.
        switch (dir) {
        case TArrow::Down:
            FillColor(dc, x0 + k, y0 + k, length, 1, colorIndex);
            break;
        case TArrow::Up:
            FillColor(dc, x0 + k, y0 + n - k, length, 1, colorIndex);
            break;
        case TArrow::Right:
            FillColor(dc, x0 + k, y0 + k, 1, length, colorIndex);
            break;
        case TArrow::Left:
            FillColor(dc, x0 + n - k, y0 + k, 1, length, colorIndex);
            break;
        }
    }
}

// Takes the rectangle by value and passes no BF_ADJUST, so the caller's rectangle keeps its size.
// Flat is tested first and therefore wins over pushed.
void DrawButtonFace(HDC dc, RECT rc, UINT state) {
    if (state & DFCS_FLAT)
        DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_FLAT);
    else if (state & DFCS_PUSHED)
        DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    else
        DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

BOOL DrawScrollControl(HDC dc, RECT* r, UINT state) {
    DrawButtonFace(dc, *r, state);
    TArrow dir = TArrow::Down;
    // The low byte names the arrow; the state flags tested elsewhere in this function lie above
    // it.
    switch (state & 0xFF) {
    case DFCS_SCROLLUP:
        dir = TArrow::Up;
        break;
    case DFCS_SCROLLDOWN:
    case DFCS_SCROLLCOMBOBOX:
        dir = TArrow::Down;
        break;
    case DFCS_SCROLLLEFT:
        dir = TArrow::Left;
        break;
    case DFCS_SCROLLRIGHT:
        dir = TArrow::Right;
        break;
    default:
        return false;
    }
    int shift = (state & DFCS_PUSHED) ? 1 : 0;
    // The highlight copy goes first, one pixel down and right, so that the shadow-coloured arrow
    // covers all but its rim and looks engraved.
    if (state & DFCS_INACTIVE) {
        DrawArrow(dc, *r, dir, shift + 1, shift + 1, COLOR_BTNHIGHLIGHT);
        DrawArrow(dc, *r, dir, shift, shift, COLOR_BTNSHADOW);
    } else {
        DrawArrow(dc, *r, dir, shift, shift, COLOR_BTNTEXT);
    }
    return true;
}

// The classic check mark, 7 × 7.
constexpr const char* CheckMark[7] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};

BOOL DrawCheckBox(HDC dc, RECT* r, UINT state) {
    int w = r->Right - r->Left, h = r->Bottom - r->Top;
    int s = std::min(w, h);
    if (s <= 0) return true;
    // The box is a square of the shorter side, at the left and centred vertically: 13 wide and 20
    // high gives a 13-pixel box starting 3 pixels down.
    RECT box{r->Left, r->Top + (h - s) / 2, r->Left + s, r->Top + (h - s) / 2 + s};
    bool dim = state & (DFCS_PUSHED | DFCS_INACTIVE);
    if (state & DFCS_FLAT) {
        FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT in{box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1};
        FillRect(dc, &in, GetSysColorBrush(dim ? COLOR_BTNFACE : COLOR_WINDOW));
    } else {
        RECT in = box;
        // BF_ADJUST shrinks the rectangle past both edge layers; without it the fill below would
        // paint over them.
        DrawEdge(dc, &in, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(dc, &in, GetSysColorBrush(dim ? COLOR_BTNFACE : COLOR_WINDOW));
    }
    if (state & DFCS_CHECKED) {
        // A 13-pixel box puts the 7-pixel mark 3 pixels in from each side.
        int x0 = box.Left + (s - 7) / 2, y0 = box.Top + (s - 7) / 2;
        int color = (state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                if (CheckMark[y][x] == '#') FillColor(dc, x0 + x, y0 + y, 1, 1, color);
    }
    return true;
}

BOOL DrawRadioButton(HDC dc, RECT* r, UINT state) {
    int w = r->Right - r->Left, h = r->Bottom - r->Top;
    int s = std::min(w, h);
    if (s <= 0) return true;
    int left = r->Left, top = r->Top + (h - s) / 2;
    // The pen and brushes selected below are undone in one go by RestoreDC, so the caller's
    // selections survive.
    int saved = SaveDC(dc);
    SelectObject(dc, GetStockPen(NULL_PEN));
    SelectObject(dc, GetSysColorBrush(COLOR_BTNSHADOW));
    Ellipse(dc, left, top, left + s, top + s);
    // Shifted by one pixel, this disc leaves a shadow crescent at the upper left; the interior
    // drawn next leaves a highlight crescent at the lower right.
    SelectObject(dc, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    Ellipse(dc, left + 1, top + 1, left + s + 1, top + s + 1);
    SelectObject(dc,
                 GetSysColorBrush((state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW));
    Ellipse(dc, left + 1, top + 1, left + s, top + s);
    if (state & DFCS_CHECKED) {
        SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
        // With s = 13 the dot is 4 pixels wide and starts 5 pixels in.
        int d = std::max(2, s / 3);
        int c = left + (s - d) / 2 + 1, m = top + (s - d) / 2 + 1;
        Ellipse(dc, c, m, c + d, m + d);
    }
    RestoreDC(dc, saved);
    return true;
}

} // namespace

BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags) {
    if (!dc || !r) return false;
    // Works on a copy, since the caller's rectangle may change only under BF_ADJUST.
    RECT rc = *r;
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (outer) {
        int tl = COLOR_3DLIGHT, br = COLOR_3DDKSHADOW; // raised
        if (outer & BDR_SUNKENOUTER) {
            tl = COLOR_BTNSHADOW;
            br = COLOR_BTNHIGHLIGHT;
        }
        if (flags & BF_FLAT) tl = br = COLOR_BTNSHADOW;
        // Tested after BF_FLAT, so mono colours win when both flags are given.
        if (flags & BF_MONO) tl = br = COLOR_WINDOWFRAME;
        DrawLayer(dc, rc, flags, tl, br);
    }
    if (inner) {
        int tl = COLOR_BTNHIGHLIGHT, br = COLOR_BTNSHADOW; // raised
        if (inner & BDR_SUNKENINNER) {
            tl = COLOR_3DDKSHADOW;
            br = COLOR_3DLIGHT;
        }
        if (flags & BF_FLAT) tl = br = COLOR_BTNFACE;
        if (flags & BF_MONO) tl = br = COLOR_WINDOW;
        DrawLayer(dc, rc, flags, tl, br);
    }
    // Two full layers turn a 3-pixel width into Left one past Right, so the middle is filled only
    // if something remains.
    if ((flags & BF_MIDDLE) && rc.Right > rc.Left && rc.Bottom > rc.Top) {
        RECT m = rc;
        FillRect(dc, &m, GetSysColorBrush((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    if (flags & BF_ADJUST) *r = rc;
    return true;
}

BOOL DrawFrameControl(HDC dc, RECT* r, UINT type, UINT state) {
    if (!dc || !r) return false;
    switch (type) {
    case DFC_SCROLL:
        return DrawScrollControl(dc, r, state);
    case DFC_BUTTON:
        if (state & DFCS_BUTTONPUSH) {
            DrawButtonFace(dc, *r, state);
            // Two pixels a side match the two edge layers of the face, leaving the caller the area
            // inside them.
            if (state & DFCS_ADJUSTRECT) InflateRect(r, -2, -2);
            return true;
        }
        if (state & DFCS_BUTTONRADIO) return DrawRadioButton(dc, r, state);
        // Any button state without the push or radio bit ends up as a check box.
        return DrawCheckBox(dc, r, state);
    default:
        return false;
    }
}

} // namespace tavrin
