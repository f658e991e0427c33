// Colours, fonts, pens, brushes and the canvas.
#include "platform/graphics/graphics.h"
#include "platform/windows/gdi_p.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tavrin {

// Turns colour, font, pen and brush settings into GDI handles and draws with them on a device
// context. A setter that really changes a value goes through Changed, which drops the cached
// handle and raises OnChange; the handle is built again when Handle is next called. The canvas
// listens to its own font, pen and brush and keeps a bit set, FState, of what is currently
// selected into its context. Drawing methods raise OnChanging, let RequiredState select whatever
// is out of date, call the GDI function and then raise OnChange. A change to a pen or font
// therefore costs nothing until something is drawn with it.
COLORREF ColorToRGB(TColor color) {
    int32_t c = int32_t(color);
    // A negative value has the top bit set and names a system colour by its low byte: 0x80000005
    // asks GetSysColor for index 5.
    if (c < 0) return GetSysColor(c & 0xFF);
    // Other values are already 0x00BBGGRR once the top byte is masked off, so 0x020000FF gives
    // plain red, 0x0000FF.
    return COLORREF(c) & 0xFFFFFF;
}

// ---------------------------------------------------------------------------------------------------

void TGraphicsObject::Changed() {
    // The handle goes before the notice, so a listener that calls Handle from OnChange gets one
    // built from the new values and not the stale one.
    FreeHandle();
    OnChange(this);
}

// ---------------------------------------------------------------------------------------------------
// TFont

void TFont::DeclareProperties(TPublish<TFont>& p) {
    // Height and Size are two views of the same FHeight: setting either one changes what the other
    // reads.
    p.Property("Charset", &TFont::Charset, &TFont::SetCharset)
        .Property("Color", &TFont::Color, &TFont::SetColor)
        .Property("Height", &TFont::Height, &TFont::SetHeight)
        .Property("Name", &TFont::Name, &TFont::SetName)
        .Property("Pitch", &TFont::Pitch, &TFont::SetPitch)
        .Property("Size", &TFont::Size, &TFont::SetSize)
        .Property("Style", &TFont::Style, &TFont::SetStyle);
}

void TPen::DeclareProperties(TPublish<TPen>& p) {
    p.Property("Color", &TPen::Color, &TPen::SetColor)
        .Property("Mode", &TPen::Mode, &TPen::SetMode)
        .Property("Style", &TPen::Style, &TPen::SetStyle)
        .Property("Width", &TPen::Width, &TPen::SetWidth);
}

void TBrush::DeclareProperties(TPublish<TBrush>& p) {
    // Color stands ahead of Style because SetColor turns a clear brush solid; a reader that sets
    // them in this order ends with the stored style.
    p.Property("Color", &TBrush::Color, &TBrush::SetColor)
        .Property("Style", &TBrush::Style, &TBrush::SetStyle);
}

TFont::TFont() = default;
// Each class frees the handle in its own destructor: once the base destructor runs, a virtual call
// would reach the empty TGraphicsObject::FreeHandle.
TFont::~TFont() {
    FreeHandle();
}

void TFont::FreeHandle() {
    if (FHandle) DeleteObject(FHandle); // a context still holding it frees it when it lets go
    FHandle = nullptr;
}

void TFont::Assign(TPersistent* source) {
    if (auto* f = dynamic_cast<TFont*>(source)) {
        if (f == this) return;
        // Compared before copying, since afterwards both sides are equal. The fields are then
        // written directly and not through the setters, which gives one notice for the whole copy
        // and none when nothing differs.
        bool same = FCharset == f->FCharset && FColor == f->FColor && FHeight == f->FHeight &&
                    FName == f->FName && FPitch == f->FPitch && FStyle == f->FStyle;
        FCharset = f->FCharset;
        FColor = f->FColor;
        FHeight = f->FHeight;
        FName = f->FName;
        FPitch = f->FPitch;
        FStyle = f->FStyle;
        if (!same) Changed();
        return;
    }
    // A null or a source of another class ends up here, because dynamic_cast gives null for both.
    inherited::Assign(source);
}

void TFont::SetCharset(TFontCharset value) {
    if (FCharset == value) return;
    FCharset = value;
    Changed();
}
void TFont::SetColor(TColor value) {
    if (FColor == value) return;
    FColor = value;
    // The colour is not part of the font handle, but it still has to go through Changed: the
    // canvas calls SetTextColor only when it selects the font again.
    Changed();
}
void TFont::SetHeight(int value) {
    if (FHeight == value) return;
    FHeight = value;
    Changed();
}
void TFont::SetName(const TFontName& value) {
    // An empty name is ignored and the font keeps the face it has.
    if (FName == value || value.empty()) return;
    FName = value;
    Changed();
}
void TFont::SetPitch(TFontPitch value) {
    if (FPitch == value) return;
    FPitch = value;
    Changed();
}
int TFont::Size() const {
    // MulDiv rounds to the nearest whole number: height -11 at 96 pixels per inch gives -792 / 96
    // = -8.25, so size 8. A positive cell height reads as a negative size. The divisor cannot be
    // zero, as SetPixelsPerInch replaces values below 1 by 96.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}
void TFont::SetSize(int value) {
    // The height must hold the size in pixels, or the size would read back as another number.
    const std::int64_t height = -(std::int64_t(value) * FPixelsPerInch + (value < 0 ? -36 : 36)) / 72;
    if (height < -INT_MAX || height > INT_MAX) {
        // The largest size is the check turned round: at 96 pixels per inch it is 1610612735.
        // Throwing before SetHeight leaves the font untouched and raises no notice.
        const int limit = int(std::int64_t(INT_MAX) * 72 / FPixelsPerInch);
        throw EInvalidOperation(Format(SFontSizeRange, {-limit, limit}));
    }
    SetHeight(int(height));
}
void TFont::SetStyle(TFontStyles value) {
    if (FStyle == value) return;
    FStyle = value;
    Changed();
}

HFONT TFont::Handle() {
    // Built from the current fields and kept until Changed or the destructor frees it, so repeated
    // calls return the same handle.
    if (!FHandle) {
        LOGFONT lf;
        lf.lfHeight = FHeight;
        lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = FStyle.Contains(fsItalic);
        lf.lfUnderline = FStyle.Contains(fsUnderline);
        lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
        lf.lfCharSet = BYTE(FCharset);
        lf.lfPitchAndFamily = FPitch == fpFixed      ? FIXED_PITCH
                              : FPitch == fpVariable ? VARIABLE_PITCH
                                                     : DEFAULT_PITCH;
        lf.lfFaceName = FName;
        FHandle = CreateFontIndirect(&lf);
    }
    return FHandle;
}

// ---------------------------------------------------------------------------------------------------
// TPen

TPen::~TPen() {
    FreeHandle();
}

void TPen::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

void TPen::Assign(TPersistent* source) {
    if (auto* p = dynamic_cast<TPen*>(source)) {
        if (p == this) return;
        // The mode counts as a difference although it is not in the pen handle: the canvas sets it
        // with SetROP2 when it selects the pen, so it needs the notice too.
        bool same = FColor == p->FColor && FMode == p->FMode && FStyle == p->FStyle && FWidth == p->FWidth;
        FColor = p->FColor;
        FMode = p->FMode;
        FStyle = p->FStyle;
        FWidth = p->FWidth;
        if (!same) Changed();
        return;
    }
    inherited::Assign(source);
}

void TPen::SetColor(TColor value) {
    if (FColor == value) return;
    FColor = value;
    Changed();
}
void TPen::SetMode(TPenMode value) {
    if (FMode == value) return;
    FMode = value;
    Changed();
}
void TPen::SetStyle(TPenStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    Changed();
}
void TPen::SetWidth(int value) {
    // A negative width is ignored, with no notice.
    if (value < 0 || FWidth == value) return;
    FWidth = value;
    Changed();
}

HPEN TPen::Handle() {
    if (!FHandle) {
        // Indexed by TPenStyle, so the entries must keep the order of that enumeration: psClear,
        // the sixth, picks PS_NULL. A style added to the enumeration needs its entry at the same
        // place here.
        static constexpr int styles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                         PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        FHandle = CreatePen(styles[FStyle], FWidth, ColorToRGB(FColor));
    }
    return FHandle;
}

int PenModeToRop2(TPenMode mode) {
    // Indexed by TPenMode in declaration order; pmCopy, with index 4, gives R2_COPYPEN.
    static constexpr int rops[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                   R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                   R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                   R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    return rops[mode];
}

// ---------------------------------------------------------------------------------------------------
// TBrush

TBrush::~TBrush() {
    FreeHandle();
}

void TBrush::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

void TBrush::Assign(TPersistent* source) {
    if (auto* b = dynamic_cast<TBrush*>(source)) {
        if (b == this) return;
        bool same = FColor == b->FColor && FStyle == b->FStyle && FBitmap == b->FBitmap;
        FColor = b->FColor;
        FStyle = b->FStyle;
        // Only the pointer is copied. Both brushes then refer to one bitmap that neither owns, so
        // it must outlive its use by both.
        FBitmap = b->FBitmap;
        if (!same) Changed();
        return;
    }
    inherited::Assign(source);
}

void TBrush::SetBitmap(TBitmap* value) {
    // Compares pointers, not pixels: setting the bitmap that is already set keeps the cached
    // handle.
    if (FBitmap == value) return;
    FBitmap = value;
    Changed();
}
void TBrush::SetColor(TColor value) {
    if (FColor == value) return;
    FColor = value;
    // A clear brush given a colour paints again, as the class library's brushes do.
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    Changed();
}

HBRUSH TBrush::Handle() {
    if (!FHandle) {
        // A bitmap without a handle or with a zero side cannot serve as a pattern, so the brush
        // falls back to its style and colour.
        if (FBitmap && FBitmap->HandleAllocated() && !FBitmap->Empty()) {
            FHandle = CreatePatternBrush(FBitmap->Handle());
        } else {
            switch (FStyle) {
            case bsSolid:
                FHandle = CreateSolidBrush(ColorToRGB(FColor));
                break;
            case bsClear: {
                LOGBRUSH lb;
                lb.lbStyle = BS_NULL;
                FHandle = CreateBrushIndirect(&lb);
                break;
            }
            default:
                // The hatch styles follow one another from bsHorizontal in the order of the HS_
                // constants, so the difference is the hatch index: bsCross is 6 and bsHorizontal
                // 2, which gives 4, HS_CROSS.
                FHandle = CreateHatchBrush(int(FStyle) - int(bsHorizontal), ColorToRGB(FColor));
                break;
            }
        }
    }
    return FHandle;
}

// ---------------------------------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    // The three objects live as long as the canvas. SetFont, SetPen and SetBrush assign into them
    // and never replace them, so these handlers stay connected.
    FFont->OnChange = MethodOf<&TCanvas::FontChanged>(this);
    FPen->OnChange = MethodOf<&TCanvas::PenChanged>(this);
    FBrush->OnChange = MethodOf<&TCanvas::BrushChanged>(this);
}

TCanvas::~TCanvas() {
    // Let go of the context's selections before the objects go (a descendant frees its own context).
    if (FHandle) DeselectHandles();
}

HDC TCanvas::Handle() {
    // The caller may draw on the context it gets, so OnChanging is raised here as it is before the
    // canvas's own drawing. No OnChange follows from this call.
    Changing();
    RequiredState(AllValid);
    return FHandle;
}

void TCanvas::SetHandle(HDC value) {
    if (FHandle == value) return;
    // The old context is left with stock objects but not deleted; whoever supplied it still has to
    // release it.
    if (FHandle) DeselectHandles();
    FHandle = value;
    // Only HandleValid is set for a new context, so the first drawing selects font, pen and brush
    // into it. With null no bit remains, and the next use calls CreateHandle.
    FState = value ? unsigned(HandleValid) : 0u;
}

void TCanvas::DeselectHandles() {
    if (!FHandle) return;
    // Once one of the three is selected all of them are swapped for stock objects, so the context
    // no longer holds a handle that the font, pen or brush may delete. HandleValid stays, since
    // the context itself is kept.
    if (FState & (FontValid | PenValid | BrushValid)) {
        SelectObject(FHandle, GetStockPen(BLACK_PEN));
        SelectObject(FHandle, GetStockBrush(HOLLOW_BRUSH));
        SelectObject(FHandle, GetStockFont(SYSTEM_FONT));
    }
    FState &= ~unsigned(FontValid | PenValid | BrushValid);
}

void TCanvas::Refresh() {
    // Needed after outside code has selected its own objects into the context: FState would still
    // call ours selected, and RequiredState would skip them.
    DeselectHandles();
}

void TCanvas::RequiredState(unsigned state) {
    // Only what is asked for and not yet valid: state 13 (handle, pen, brush) with FState 3
    // (handle, font) leaves 12, so just the pen and brush are selected.
    unsigned needed = state & ~FState;
    if (!needed) return;
    if (needed & HandleValid) {
        // The context comes first because the steps below select into it. FHandle is private, so
        // an override of CreateHandle hands its context over through SetHandle.
        if (!FHandle) CreateHandle();
        if (!FHandle) throw EInvalidOperation(SNoCanvasHandle);
        FState |= HandleValid;
    }
    if (needed & FontValid) {
        SelectObject(FHandle, FFont->Handle());
        // The text colour belongs to the context and not to the font handle, so it is set together
        // with the font.
        SetTextColor(FHandle, ColorToRGB(FFont->Color()));
        FState |= FontValid;
    }
    if (needed & PenValid) {
        SelectObject(FHandle, FPen->Handle());
        SetROP2(FHandle, PenModeToRop2(FPen->Mode()));
        FState |= PenValid;
    }
    if (needed & BrushValid) {
        SelectObject(FHandle, FBrush->Handle());
        // Background colour and mode follow the brush, which is why text and line drawing ask for
        // BrushValid too: they decide what lies behind letters and in the gaps of a dashed pen.
        if (FBrush->Style() == bsSolid && !FBrush->Bitmap()) {
            SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
            SetBkMode(FHandle, OPAQUE);
        } else {
            // Hatches and patterns show what is under their gaps; text drawn with them has no background.
            SetBkColor(FHandle, ~ColorToRGB(FBrush->Color()) & 0xFFFFFF);
            SetBkMode(FHandle, TRANSPARENT);
        }
        FState |= BrushValid;
    }
}

void TCanvas::FontChanged(TObject*) {
    // When this runs the font has already dropped its handle, so a stock font takes its place in
    // the context. Without the bit nothing of ours is selected, and there may be no context at
    // all.
    if (FState & FontValid) {
        FState &= ~unsigned(FontValid);
        SelectObject(FHandle, GetStockFont(SYSTEM_FONT));
    }
}
void TCanvas::PenChanged(TObject*) {
    if (FState & PenValid) {
        FState &= ~unsigned(PenValid);
        SelectObject(FHandle, GetStockPen(BLACK_PEN));
    }
}
void TCanvas::BrushChanged(TObject*) {
    if (FState & BrushValid) {
        FState &= ~unsigned(BrushValid);
        SelectObject(FHandle, GetStockBrush(HOLLOW_BRUSH));
    }
}

void TCanvas::Changed() {
    OnChange(this);
}
void TCanvas::Changing() {
    OnChanging(this);
}

TPoint TCanvas::PenPos() {
    // Reading the position needs the context alone, and as nothing is drawn no notice is raised.
    RequiredState(HandleValid);
    POINT p{};
    GetCurrentPositionEx(FHandle, &p);
    return p;
}

TRect TCanvas::ClipRect() {
    RequiredState(HandleValid);
    RECT r{};
    GetClipBox(FHandle, &r);
    return r;
}

void TCanvas::MoveTo(int x, int y) {
    RequiredState(HandleValid);
    MoveToEx(FHandle, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
    // OnChanging comes before RequiredState, so a handler that alters the pen or brush still
    // affects this line. If no context can be had, the exception leaves before OnChange.
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::tavrin::LineTo(FHandle, x, y);
    Changed();
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::tavrin::Polyline(FHandle, points.data(), int(points.size()));
    Changed();
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::tavrin::Polygon(FHandle, points.data(), int(points.size()));
    Changed();
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::tavrin::Rectangle(FHandle, left, top, right, bottom);
    Changed();
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::tavrin::Ellipse(FHandle, left, top, right, bottom);
    Changed();
}

void TCanvas::FillRect(const TRect& r) {
    Changing();
    // The pen is not asked for, as the rectangle is filled without an outline.
    RequiredState(HandleValid | BrushValid);
    ::tavrin::FillRect(FHandle, &r, FBrush->Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& r) {
    Changing();
    RequiredState(HandleValid | BrushValid);
    ::tavrin::FrameRect(FHandle, &r, FBrush->Handle());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
    Changing();
    RequiredState(HandleValid | BrushValid);
    ::tavrin::DrawFocusRect(FHandle, &r);
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    Changing();
    RequiredState(HandleValid | FontValid | BrushValid);
    ::tavrin::TextOutA(FHandle, x, y, text.c_str(), int(text.size()));
    // The position is moved by hand to the end of the text, at the same y, so a following LineTo
    // or PenPos starts there. TextWidth measures with the font that is already selected.
    MoveToEx(FHandle, x + TextWidth(text), y, nullptr);
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    Changing();
    RequiredState(HandleValid | FontValid | BrushValid);
    UINT options = ETO_CLIPPED;
    // ETO_OPAQUE fills r with the background colour set by RequiredState, which for a solid brush
    // is its own colour. Unlike TextOut, this leaves the pen position alone.
    if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
    ::tavrin::ExtTextOutA(FHandle, x, y, options, &r, text.c_str(), int(text.size()), nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const std::string& text) {
    // The font must be selected first, because GDI measures with whatever font the context holds.
    RequiredState(HandleValid | FontValid);
    SIZE s{};
    GetTextExtentPointA(FHandle, text.c_str(), int(text.size()), &s);
    return s;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    // Leaving before Changing means that a null or empty graphic raises neither notice.
    if (!graphic || graphic->Empty()) return;
    Changing();
    RequiredState(AllValid);
    graphic->Draw(this, Bounds(x, y, graphic->Width(), graphic->Height()));
    Changed();
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    Changing();
    RequiredState(AllValid);
    graphic->Draw(this, r);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
    if (!canvas) return;
    Changing();
    RequiredState(AllValid);
    // Handle creates the source context if there is none, raises OnChanging on the source canvas
    // as well, and throws when it has no context to give.
    HDC src = canvas->Handle();
    StretchBlt(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left, source.Top,
               source.Width(), source.Height(), DWORD(FCopyMode));
    Changed();
}

TColor TCanvas::Pixels(int x, int y) {
    RequiredState(HandleValid);
    // GetPixel reports a point outside the clipping region as CLR_INVALID, 0xFFFFFFFF, which
    // becomes -1 here; callers should test for it before using the result as a colour.
    return TColor(int32_t(GetPixel(FHandle, x, y)));
}

void TCanvas::SetPixels(int x, int y, TColor color) {
    Changing();
    RequiredState(HandleValid | PenValid);
    // System colours are accepted too, but the context stores plain RGB, so Pixels does not read
    // back the system colour value.
    SetPixel(FHandle, x, y, ColorToRGB(color));
    Changed();
}

} // namespace tavrin
