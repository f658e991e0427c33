// The system colour scheme, system metrics, device capabilities and rectangle helpers.
#include "platform/windows/gdi_p.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>

namespace tavrin {

namespace {

// The classic desktop scheme, one entry per COLOR_* index, in index order.
constexpr std::array<COLORREF, SystemColorCount> Scheme = {
    RGB(0xC0, 0xC0, 0xC0), //  0 COLOR_SCROLLBAR
    RGB(0x00, 0x80, 0x80), //  1 COLOR_BACKGROUND
    RGB(0x00, 0x00, 0x80), //  2 COLOR_ACTIVECAPTION
    RGB(0x80, 0x80, 0x80), //  3 COLOR_INACTIVECAPTION
    RGB(0xC0, 0xC0, 0xC0), //  4 COLOR_MENU
    RGB(0xFF, 0xFF, 0xFF), //  5 COLOR_WINDOW
    RGB(0x00, 0x00, 0x00), //  6 COLOR_WINDOWFRAME
    RGB(0x00, 0x00, 0x00), //  7 COLOR_MENUTEXT
    RGB(0x00, 0x00, 0x00), //  8 COLOR_WINDOWTEXT
    RGB(0xFF, 0xFF, 0xFF), //  9 COLOR_CAPTIONTEXT
    RGB(0xC0, 0xC0, 0xC0), // 10 COLOR_ACTIVEBORDER
    RGB(0xC0, 0xC0, 0xC0), // 11 COLOR_INACTIVEBORDER
    RGB(0x80, 0x80, 0x80), // 12 COLOR_APPWORKSPACE
    RGB(0x00, 0x00, 0x80), // 13 COLOR_HIGHLIGHT
    RGB(0xFF, 0xFF, 0xFF), // 14 COLOR_HIGHLIGHTTEXT
    RGB(0xC0, 0xC0, 0xC0), // 15 COLOR_BTNFACE
    RGB(0x80, 0x80, 0x80), // 16 COLOR_BTNSHADOW
    RGB(0x80, 0x80, 0x80), // 17 COLOR_GRAYTEXT
    RGB(0x00, 0x00, 0x00), // 18 COLOR_BTNTEXT
    RGB(0xC0, 0xC0, 0xC0), // 19 COLOR_INACTIVECAPTIONTEXT
    RGB(0xFF, 0xFF, 0xFF), // 20 COLOR_BTNHIGHLIGHT
    RGB(0x00, 0x00, 0x00), // 21 COLOR_3DDKSHADOW
    RGB(0xC0, 0xC0, 0xC0), // 22 COLOR_3DLIGHT
    RGB(0x00, 0x00, 0x00), // 23 COLOR_INFOTEXT
    RGB(0xFF, 0xFF, 0xE1), // 24 COLOR_INFOBK
};

// The fallback serves before a GUI application exists, in a program with a plain QCoreApplication,
// which the cast rejects, and when Qt knows no primary screen. Nothing is cached, so a changed
// screen shows in the next call.
QSize PrimaryScreenSize() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = app->primaryScreen()) return s->geometry().size();
    return QSize(1024, 768);
}

} // namespace

// An index outside the table yields 0, which is also the value of black: a caller cannot tell a
// bad index from an entry such as COLOR_WINDOWTEXT.
COLORREF GetSysColor(int index) {
    if (index < 0 || index >= SystemColorCount) return 0;
    return Scheme[size_t(index)];
}

// The brushes are made together on the first call and shared from then on, so asking twice for
// COLOR_BTNFACE gives the same handle. A bad index gets a null handle, though it too triggers the
// creation if it comes first.
HBRUSH GetSysColorBrush(int index) {
    static std::array<HBRUSH, SystemColorCount> brushes = [] {
        std::array<HBRUSH, SystemColorCount> b{};
        for (int i = 0; i < SystemColorCount; ++i) {
            b[size_t(i)] = CreateSolidBrush(Scheme[size_t(i)]);
            // Stock sets these shared brushes apart from those that a caller makes with
            // CreateSolidBrush for itself.
            b[size_t(i)]->Stock = true;
        }
        return b;
    }();
    if (index < 0 || index >= SystemColorCount) return nullptr;
    return brushes[size_t(index)];
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
        return PrimaryScreenSize().width();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return PrimaryScreenSize().height();
    case SM_CYFULLSCREEN:
        // The screen less one caption. The 19 is the value of SM_CYCAPTION below and must change
        // with it: a height of 768 gives 749.
        return PrimaryScreenSize().height() - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 19;
    case SM_CYKANJIWINDOW:
        return 0;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_DEBUG:
    case SM_SWAPBUTTON:
        return 0;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_MENUDROPALIGNMENT:
        return 0;
    case SM_DBCSENABLED:
        return 1; // a Far-East system: double-byte input and text
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_MOUSEWHEELPRESENT:
        return 1;
    case SM_CMONITORS:
        return 1;
    case SM_IMMENABLED:
        return 1;
    default:
        // An index without a case reads as 0, the same answer as for a metric that is off, such as
        // SM_DEBUG.
        return 0;
    }
}

int GetDeviceCaps(HDC dc, int index) {
    // A memory context reports its bitmap's depth; everything else is the screen.
    bool memory = dc && dc->ContextKind == TDeviceContext::Kind::Memory && dc->Bitmap;
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return PrimaryScreenSize().width();
    case VERTRES:
        return PrimaryScreenSize().height();
    case HORZSIZE:
        // Millimetres at 96 dots per inch, the figure LOGPIXELSX reports: 25.4 / 96 is written as
        // 254 / 960 to stay in integers. The multiplication comes first, as 254 / 960 alone would
        // be 0. A width of 1920 gives 487680 / 960 = 508.
        return PrimaryScreenSize().width() * 254 / 960;
    case VERTSIZE:
        return PrimaryScreenSize().height() * 254 / 960;
    case BITSPIXEL:
        // Only a memory context with a bitmap reads dc->Bitmap; a null dc or a window's context
        // reports the screen's 24 bits.
        return memory ? dc->Bitmap->BitCount : 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // A colour count needs a colour table: a bitmap of up to 8 bits gives the size of its
        // table, deeper ones and the screen give -1.
        return memory && dc->Bitmap->BitCount <= 8 ? int(dc->Bitmap->ColorTable.size()) : -1;
    case RASTERCAPS:
        return 0x0001 | 0x0008 | 0x0800; // RC_BITBLT | RC_BITMAP64 | RC_STRETCHBLT
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r) return false;
    *r = RECT{left, top, right, bottom};
    return true;
}
BOOL SetRectEmpty(RECT* r) {
    // The null check is left to SetRect, whose result is passed on.
    return SetRect(r, 0, 0, 0, 0);
}
BOOL CopyRect(RECT* dest, const RECT* src) {
    if (!dest || !src) return false;
    *dest = *src;
    return true;
}
BOOL IsRectEmpty(const RECT* r) {
    // Right and Bottom lie just outside the rectangle, so {5, 5, 5, 9} is empty, and so is one
    // whose edges are the wrong way round. Null counts as empty.
    return !r || r->Right <= r->Left || r->Bottom <= r->Top;
}
BOOL PtInRect(const RECT* r, POINT p) {
    // The left and top edges belong to the rectangle, the right and bottom ones do not: {0, 0, 10,
    // 10} holds (0, 0) and (9, 9) but not (10, 5). Two rectangles side by side thus share no
    // point.
    return r && p.X >= r->Left && p.X < r->Right && p.Y >= r->Top && p.Y < r->Bottom;
}
// Negative amounts shrink. {10, 10, 20, 20} by -3 becomes {13, 13, 17, 17}; by -6 it becomes {16,
// 16, 14, 14}, which is stored as it is and counts as empty for IsRectEmpty.
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return false;
    *r = RECT{r->Left - dx, r->Top - dy, r->Right + dx, r->Bottom + dy};
    return true;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return false;
    *r = RECT{r->Left + dx, r->Top + dy, r->Right + dx, r->Bottom + dy};
    return true;
}
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return false;
    // Worked out in a local first, so dest may be the same rectangle as a or b. {0, 0, 10, 10} and
    // {5, 5, 20, 20} give {5, 5, 10, 10}.
    RECT r{std::max(a->Left, b->Left), std::max(a->Top, b->Top), std::min(a->Right, b->Right),
           std::min(a->Bottom, b->Bottom)};
    // Rectangles that merely touch meet in zero width or height. The result is then cleared, so
    // the caller does not see inverted edges.
    if (IsRectEmpty(&r)) {
        *dest = RECT{};
        return false;
    }
    *dest = r;
    return true;
}
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return false;
    // An empty rectangle adds nothing, wherever it lies: {0, 0, 0, 0} with {5, 5, 9, 9} gives {5,
    // 5, 9, 9}, not a rectangle stretched to the origin.
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dest = RECT{};
        return false;
    }
    if (ea) {
        *dest = *b;
        return true;
    }
    if (eb) {
        *dest = *a;
        return true;
    }
    *dest = RECT{std::min(a->Left, b->Left), std::min(a->Top, b->Top), std::max(a->Right, b->Right),
                 std::max(a->Bottom, b->Bottom)};
    return true;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    // A null pointer equals nothing, not even another null.
    return a && b && *a == *b;
}

} // namespace tavrin
