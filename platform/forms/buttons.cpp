/*
 * Draws buttons that carry a glyph beside their caption: TBitBtn, a windowed button painted on
 * request from Windows, and TSpeedButton, a graphic control that follows the mouse and paints
 * itself. Both pass their area, layout settings and state to DrawButtonFace, which places glyph
 * and text and leaves the picture to DrawGlyph. A TBitBtn's kind supplies caption, modal result
 * and a stock glyph that is built at first use and then shared. TSpeedButton keeps FDown for the
 * lasting position and FState for the look; buttons of one parent with the same nonzero group
 * index release each other through UpdateExclusive.
 */
#include "platform/forms/buttons.h"

#include "platform/windows/gdi.h"

#include <algorithm>
#include <cstdint>
#include <array>

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// Kinds and their glyphs.

namespace {

struct TKindData {
    const char* Caption;
    TModalResult Result;
};
// Indexed directly by TBitBtnKind with no range check, so the rows must stand in the order of that
// enumeration. The glyph cache in BitBtnGlyph takes its size from this table too.
constexpr TKindData kKinds[] = {
    {"", mrNone},        {"OK", mrOk},          {"Cancel", mrCancel}, {"&Help", mrNone},
    {"&Yes", mrYes},     {"&No", mrNo},         {"&Close", mrNone},   {"Abort", mrAbort},
    {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll},
};

// The points in MakeGlyph are written for an 18 by 18 grid and do not scale with this constant.
constexpr int kGlyphSize = 18;

// The pen keeps these settings afterwards, while the brush is left alone; a caller that needs
// another pen or a filled shape sets it itself.
void ThickLine(TCanvas* c, TColor color, int width, std::initializer_list<TPoint> points) {
    c->Pen()->SetColor(color);
    c->Pen()->SetWidth(width);
    c->Pen()->SetStyle(psSolid);
    std::vector<TPoint> list(points);
    c->Polyline(list);
}

std::unique_ptr<TBitmap> MakeGlyph(TBitBtnKind kind) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(kGlyphSize, kGlyphSize);
    TCanvas* c = b->Canvas();
    // The bottom-left pixel's colour is the transparent one.
    c->Brush()->SetColor(clOlive);
    // The fill must come before the drawing, and no shape may touch pixel (0, 17): DrawGlyph reads
    // the transparent colour there.
    c->FillRect(Rect(0, 0, kGlyphSize, kGlyphSize));
    switch (kind) {
    case bkOK:
    case bkYes:
        ThickLine(c, clGreen, 3, {{3, 9}, {7, 13}, {15, 4}});
        break;
    case bkAll:
        ThickLine(c, clGreen, 2, {{1, 9}, {4, 12}, {10, 4}});
        ThickLine(c, clGreen, 2, {{7, 11}, {9, 13}, {16, 5}});
        break;
    case bkCancel:
        ThickLine(c, clRed, 3, {{4, 4}, {14, 14}});
        ThickLine(c, clRed, 3, {{14, 4}, {4, 14}});
        break;
    case bkNo:
    case bkAbort:
        c->Pen()->SetColor(clRed);
        c->Pen()->SetWidth(2);
        // With a clear brush the ellipse is only an outline, so its inside stays olive and
        // therefore transparent.
        c->Brush()->SetStyle(bsClear);
        c->Ellipse(2, 2, 16, 16);
        if (kind == bkNo)
            ThickLine(c, clRed, 2, {{4, 14}, {14, 4}});
        else {
            ThickLine(c, clRed, 2, {{6, 6}, {12, 12}});
            ThickLine(c, clRed, 2, {{12, 6}, {6, 12}});
        }
        break;
    case bkHelp: {
        // A question mark: a hook and a dot.
        ThickLine(c, clNavy, 2, {{5, 6}, {6, 3}, {9, 2}, {12, 3}, {13, 6}, {9, 9}, {9, 12}});
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clNavy);
        // Right and bottom edges are exclusive: the dot covers columns 8 to 10 and rows 14 to 16.
        c->FillRect(Rect(8, 14, 11, 17));
        break;
    }
    case bkClose:
        // A door with an arrow going out.
        c->Pen()->SetColor(clMaroon);
        c->Pen()->SetWidth(1);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clYellow);
        c->Rectangle(3, 2, 11, 17);
        ThickLine(c, clBlack, 2, {{8, 9}, {16, 9}});
        ThickLine(c, clBlack, 1, {{13, 6}, {16, 9}, {13, 12}});
        break;
    case bkRetry:
        c->Pen()->SetColor(clGreen);
        c->Pen()->SetWidth(2);
        c->Brush()->SetStyle(bsClear);
        c->Ellipse(3, 3, 15, 15);
        ThickLine(c, clGreen, 2, {{11, 1}, {14, 4}, {11, 7}});
        break;
    case bkIgnore:
        ThickLine(c, clNavy, 2, {{9, 5}, {9, 12}});
        ThickLine(c, clNavy, 2, {{5, 8}, {13, 8}});
        ThickLine(c, clNavy, 2, {{9, 12}, {5, 17}});
        ThickLine(c, clNavy, 2, {{9, 12}, {13, 17}});
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clNavy);
        c->FillRect(Rect(8, 1, 11, 4));
        break;
    case bkCustom:
        break;
    }
    return b;
}

} // namespace

std::string BitBtnCaption(TBitBtnKind kind) {
    return kKinds[kind].Caption;
}

TModalResult BitBtnModalResult(TBitBtnKind kind) {
    return kKinds[kind].Result;
}

// The cache owns the bitmaps and all buttons of a kind share one, so callers must neither delete
// nor change the result. A custom kind has no stock picture and gives nil, which DrawButtonFace
// takes as no glyph.
TBitmap* BitBtnGlyph(TBitBtnKind kind) {
    if (kind == bkCustom) return nullptr;
    static std::array<std::unique_ptr<TBitmap>, std::size(kKinds)> glyphs;
    auto& g = glyphs[kind];
    if (!g) g = MakeGlyph(kind);
    return g.get();
}

// ---------------------------------------------------------------------------------------------------
// Drawing a face.

namespace {

// Draws image `index` of the glyph at (x, y), its transparent colour left out. A glyph without a
// disabled image is drawn embossed when disabled.
void DrawGlyph(TCanvas* canvas, TBitmap* glyph, int numGlyphs, TButtonState state, int x, int y) {
    // The images stand side by side in one bitmap: 36 pixels with two images give 18 each. The
    // division needs numGlyphs to be at least 1, which DrawButtonFace ensures by clamping.
    int w = glyph->Width() / numGlyphs, h = glyph->Height();
    // The state's number picks the image, and the clamp keeps the index inside a glyph that has
    // fewer images than there are states.
    int index = std::min(int(state), numGlyphs - 1);
    if (state == bsExclusive && numGlyphs < 4) index = std::min(int(bsDown), numGlyphs - 1);
    // With fewer than three images there is none for the pressed state, so the first is taken
    // instead of the clamped index.
    if (state == bsDown && numGlyphs < 3) index = 0;
    if (state == bsDisabled && numGlyphs < 2) index = 0;
    TBitmap image;
    image.SetPixelFormat(pf24bit);
    image.SetSize(w, h);
    image.Canvas()->CopyRect(Rect(0, 0, w, h), glyph->Canvas(), Bounds(index * w, 0, w, h));
    // The key comes from the bottom-left pixel of the copied image, not of the whole strip, so
    // images in one glyph may have different backgrounds. Both sides of the later comparison go
    // through ColorToRGB, so that like is compared with like.
    TColor key = TColor(ColorToRGB(image.Canvas()->Pixels(0, h - 1)));
    if (state == bsDisabled && numGlyphs < 2) {
        // Every pixel that is not the transparent colour: highlight one down and right, shadow on top.
        for (int pass = 0; pass < 2; ++pass) {
            // The highlight has to be the first pass. A glyph pixel at (5, 5) puts highlight on
            // (6, 6); if (6, 6) belongs to the glyph as well, the second pass covers it with
            // shadow, and highlight remains only along the lower right edges.
            TColor color = pass == 0 ? clBtnHighlight : clBtnShadow;
            int d = pass == 0 ? 1 : 0;
            for (int py = 0; py < h; ++py)
                for (int px = 0; px < w; ++px)
                    if (TColor(ColorToRGB(image.Canvas()->Pixels(px, py))) != key)
                        canvas->SetPixels(x + px + d, y + py + d, color);
        }
        return;
    }
    image.SetTransparent(true);
    canvas->Draw(x, y, &image);
}

} // namespace

// Works along one axis, horizontal for a glyph left or right and vertical for top or bottom: it
// measures both parts, shares out the free space as margin and spacing, then places the glyph from
// the edge and the text from the glyph. A margin or spacing of -1 means automatic. The result is
// the text's rectangle with offset included; the canvas's font, and its brush when there is a
// caption, stay changed.
TRect DrawButtonFace(TCanvas* canvas, const TRect& client, TPoint offset, const std::string& caption,
                     TBitmap* glyph, int numGlyphs, TButtonLayout layout, int margin, int spacing,
                     TButtonState state, TFont* font) {
    numGlyphs = std::clamp(numGlyphs, 1, 4);
    bool hasGlyph = glyph && !glyph->Empty();
    TSize g{hasGlyph ? glyph->Width() / numGlyphs : 0, hasGlyph ? glyph->Height() : 0};
    canvas->Font()->Assign(font);
    TRect measured = Rect(0, 0, client.Width(), 0);
    TSize t{0, 0};
    if (!caption.empty()) {
        // DT_CALCRECT only measures and draws nothing. The font has to be assigned before this, or
        // the size would be that of another font.
        DrawTextA(canvas->Handle(), caption.c_str(), int(caption.size()), &measured,
                  DT_CALCRECT | DT_SINGLELINE);
        t = {measured.Width(), measured.Height()};
    }
    bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    int avail = horizontal ? client.Width() : client.Height();
    int gl = horizontal ? g.cx : g.cy;
    int tl = horizontal ? t.cx : t.cy;
    // A lone glyph or text needs no gap. Zero also keeps an automatic spacing from taking a share,
    // so the single part is centred: 75 wide with a text of 25 leaves 50 free and gives a margin
    // of 25.
    if (!hasGlyph || caption.empty()) spacing = 0;
    // Typed margins and spacings reach the limits of int: the sums are computed wide.
    const std::int64_t free = std::int64_t(avail) - gl - tl;
    if (margin == -1) {
        // Take 71 wide, a glyph of 18 and a text of 23, so 30 is free. With both automatic, margin
        // and spacing are 10 each and 10 remains at the far side. With a spacing of 4 the margin
        // is (30 - 4) / 2 = 13, which centres glyph and text as one block.
        if (spacing == -1) {
            margin = spacing = SaturateInt(free / 3);
        } else {
            margin = SaturateInt((free - spacing) / 2);
        }
    } else if (spacing == -1) {
        // A fixed margin centres the text in what is left beside the glyph: with 30 free and a
        // margin of 4 the spacing is 13, and 13 remains beyond the text.
        spacing = SaturateInt((free - margin) / 2);
    }
    // A margin or spacing wider than the button puts the glyph or text just outside it.
    margin = std::min(margin, std::max(avail, 0));
    // The inner max keeps the cap from falling below zero when the client area has been shrunk
    // past nothing.
    spacing = std::min(spacing, std::max(avail, 0));
    TPoint gp, tp;
    int cx = client.Left + offset.X, cy = client.Top + offset.Y;
    // The margin counts from the edge on the glyph's side, and across the axis each part is
    // centred by itself. For blGlyphRight, 71 wide with margin and spacing 10, the glyph of 18
    // starts at 43 and the text of 23 at 10. A missing glyph has size zero, so the same sums place
    // the text alone.
    switch (layout) {
    case blGlyphLeft:
        gp = {cx + margin, cy + (client.Height() - g.cy) / 2};
        tp = {gp.X + g.cx + spacing, cy + (client.Height() - t.cy) / 2};
        break;
    case blGlyphRight:
        gp = {cx + client.Width() - margin - g.cx, cy + (client.Height() - g.cy) / 2};
        tp = {gp.X - spacing - t.cx, cy + (client.Height() - t.cy) / 2};
        break;
    case blGlyphTop:
        gp = {cx + (client.Width() - g.cx) / 2, cy + margin};
        tp = {cx + (client.Width() - t.cx) / 2, gp.Y + g.cy + spacing};
        break;
    case blGlyphBottom:
        gp = {cx + (client.Width() - g.cx) / 2, cy + client.Height() - margin - g.cy};
        tp = {cx + (client.Width() - t.cx) / 2, gp.Y - spacing - t.cy};
        break;
    }
    if (hasGlyph) DrawGlyph(canvas, glyph, numGlyphs, state, gp.X, gp.Y);
    TRect textRect = Bounds(tp.X, tp.Y, t.cx, t.cy);
    if (!caption.empty()) {
        canvas->Brush()->SetStyle(bsClear);
        UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (state == bsDisabled) {
            // Disabled text is embossed like a disabled glyph: highlight one pixel down and right
            // first, then shadow over it in the proper place.
            TRect shifted = textRect.Offset(1, 1);
            canvas->Font()->SetColor(clBtnHighlight);
            DrawTextA(canvas->Handle(), caption.c_str(), int(caption.size()), &shifted, flags);
            canvas->Font()->SetColor(clBtnShadow);
        }
        // Drawing works on a copy, so the rectangle returned is the computed one whatever
        // DrawTextA does with its argument.
        TRect r = textRect;
        DrawTextA(canvas->Handle(), caption.c_str(), int(caption.size()), &r, flags);
    }
    return textRect;
}

// ---------------------------------------------------------------------------------------------------
// TBitBtn

void TBitBtn::DeclareMessages(TMessageTable<TBitBtn>& t) {
    t.On<&TBitBtn::CNDrawItem>(CN_DRAWITEM)
        .On<&TBitBtn::CMTextChanged>(CM_TEXTCHANGED)
        .On<&TBitBtn::WMLButtonDblClk>(WM_LBUTTONDBLCLK);
}

// The colour properties are left out because CNDrawItem paints with the system's button colours,
// and OnDblClick because WMLButtonDblClk turns a double click into another press.
void TBitBtn::DeclareProperties(TPublish<TBitBtn>& p) {
    PublishCommon(p, kCommonWindowedProps - TCommonProps{cpAlign, cpColor, cpParentColor},
                  kCommonWindowedEvents - TCommonEvents{ceOnDblClick})
        .Property("Cancel", &TButton::Cancel, &TButton::SetCancel)
        .Property("Default", &TButton::Default, &TButton::SetDefault)
        .Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph)
        .Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind)
        .Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout)
        .Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin)
        .Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult)
        .Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs)
        .Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing);
}

// The button owns its glyph bitmap and listens to it, so that changes made to the bitmap in place
// also repaint the button.
TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), FGlyph(std::make_unique<TBitmap>()) {
    FGlyph->OnChange = TNotifyEvent::Of<&TBitBtn::GlyphChanged>(this);
}

TBitBtn::~TBitBtn() {
    // Detached first, so that no change notice from the bitmap can reach a button already being
    // destroyed.
    FGlyph->OnChange = TNotifyEvent();
}

// Owner drawing makes Windows ask for every repaint, which arrives at CNDrawItem. The style takes
// the place of the default push button style, so the outline of a default button has to be drawn
// there from FDefault.
DWORD TBitBtn::ButtonStyle() const {
    return BS_OWNERDRAW;
}

// A glyph set on the button itself wins over the stock one of its kind. The result is nil when the
// glyph is empty and the kind is bkCustom.
TBitmap* TBitBtn::ShownGlyph() const {
    if (!FGlyph->Empty()) return FGlyph.get();
    return BitBtnGlyph(FKind);
}

// Setting the present kind again does nothing, so a caption edited after the kind was chosen
// survives. A change to bkCustom keeps the caption and modal result already there; a change to
// another kind overwrites both.
void TBitBtn::SetKind(TBitBtnKind value) {
    if (value == FKind) return;
    FKind = value;
    if (value != bkCustom) {
        SetCaption(BitBtnCaption(value));
        SetModalResult(BitBtnModalResult(value));
        if (value == bkOK || value == bkYes) SetDefault(true);
        if (value == bkCancel || value == bkNo) SetCancel(true);
    }
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout value) {
    if (value == FLayout) return;
    FLayout = value;
    Invalidate();
}

void TBitBtn::SetMargin(int value) {
    // Anything below -1 is folded into the automatic value before the comparison, so -5 on an
    // automatic margin causes no repaint.
    if (value < -1) value = -1;
    if (value == FMargin) return;
    FMargin = value;
    Invalidate();
}

void TBitBtn::SetNumGlyphs(TNumGlyphs value) {
    value = std::clamp(value, 1, 4);
    if (value == FNumGlyphs) return;
    FNumGlyphs = value;
    Invalidate();
}

void TBitBtn::SetSpacing(int value) {
    if (value < -1) value = -1;
    if (value == FSpacing) return;
    FSpacing = value;
    Invalidate();
}

void TBitBtn::GlyphChanged(TObject*) {
    Invalidate();
}

void TBitBtn::CMTextChanged(TMessage&) {
    Invalidate();
}

// An owner-drawn button's procedure turns the second press of a double click into a notice with no
// click; as a press, every click counts, as on a plain button.
void TBitBtn::WMLButtonDblClk(TMessage& msg) {
    msg.Result = Perform(WM_LBUTTONDOWN, msg.WParam, msg.LParam);
}

// Close and help buttons do their own work and then call TControl::Click directly, passing over
// TButton::Click. A close button that has no parent form falls through to the plain button's
// click.
void TBitBtn::Click() {
    TCustomForm* form = GetParentForm(this);
    if (FKind == bkClose && form) {
        form->Close();
        TControl::Click();
        return;
    }
    if (FKind == bkHelp) {
        // The topic of the nearest control upward that has one: a panel's before its form's.
        THelpContext context = 0;
        // The walk starts at the button itself and stops at the first nonzero context: with 0 on
        // the button, 20 on its panel and 5 on the form, the topic is 20. When nothing up the
        // chain has one, the request goes out with 0.
        for (TControl* c = this; c && !context; c = c->Parent())
            context = c->HelpContext();
        if (Application) Application->HelpContext(context);
        TControl::Click();
        return;
    }
    TButton::Click();
}

// Paints from the outside in: black outline, raised or pressed face, glyph and text, focus
// rectangle. The state comes from the item flags Windows sends, except that FDefault is the
// button's own. The DC is borrowed for the length of the message, so the canvas must let go of it
// before the end.
void TBitBtn::CNDrawItem(TWMDrawItem& msg) {
    DRAWITEMSTRUCT* d = msg.DrawItemStruct;
    bool pushed = d->itemState & ODS_SELECTED;
    bool focused = d->itemState & ODS_FOCUS;
    bool disabled = d->itemState & ODS_DISABLED;
    TCanvas canvas;
    canvas.SetHandle(d->hDC);
    TRect r = d->rcItem;
    // The default (or focused) button has a black outline.
    if (FDefault || focused) {
        canvas.Brush()->SetColor(clWindowFrame);
        canvas.FrameRect(r);
        // The outline takes one pixel on each side and everything after it is drawn inside: a
        // default button of 75 by 25 has a face of 73 by 23 and a content area of 69 by 19.
        r = r.Inflate(-1, -1);
    }
    if (pushed) {
        canvas.Brush()->SetColor(clBtnShadow);
        canvas.FrameRect(r);
        TRect inner = r.Inflate(-1, -1);
        canvas.Brush()->SetColor(clBtnFace);
        canvas.FillRect(inner);
    } else {
        RECT face = r;
        DrawFrameControl(d->hDC, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    TRect content = r.Inflate(-2, -2);
    // Disabled comes before pressed in choosing the look, while the offset below depends on
    // pressed alone.
    TButtonState state = disabled ? bsDisabled : pushed ? bsDown : bsUp;
    TPoint offset = pushed ? TPoint{1, 1} : TPoint{0, 0};
    DrawButtonFace(&canvas, content, offset, Caption(), ShownGlyph(), FNumGlyphs, FLayout, FMargin, FSpacing,
                   state, FFont.get());
    if (focused) {
        TRect f = r.Inflate(-3, -3);
        // The canvas releases the DC before Windows draws on it directly, so that the focus
        // rectangle does not mix with the canvas's own pen, brush and font.
        canvas.SetHandle(nullptr);
        DrawFocusRect(d->hDC, &f);
    }
    canvas.SetHandle(nullptr);
    msg.Result = 1;
}

// ---------------------------------------------------------------------------------------------------
// TSpeedButton

namespace {
// Gives nil for a control of another class, which lets the group loops walk over everything on the
// parent.
TSpeedButton* SpeedButtonOf(TControl* c) {
    return Is<TSpeedButton>(c) ? static_cast<TSpeedButton*>(c) : nullptr;
}
} // namespace

void TSpeedButton::DeclareMessages(TMessageTable<TSpeedButton>& t) {
    t.On<&TSpeedButton::CMMouseEnter>(CM_MOUSEENTER)
        .On<&TSpeedButton::CMMouseLeave>(CM_MOUSELEAVE)
        .On<&TSpeedButton::CMEnabledChanged>(CM_ENABLEDCHANGED)
        .On<&TSpeedButton::CMTextChanged>(CM_TEXTCHANGED)
        .On<&TSpeedButton::CMDialogChar>(CM_DIALOGCHAR);
}

void TSpeedButton::DeclareProperties(TPublish<TSpeedButton>& p) {
    PublishCommon(p, kCommonGraphicProps - TCommonProps{cpColor, cpParentColor}, kCommonGraphicEvents)
        .Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp)
        .Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown)
        .Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat)
        .Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph)
        .Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex)
        .Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout)
        .Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin)
        .Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs)
        .Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing);
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), FGlyph(std::make_unique<TBitmap>()) {
    // The click comes from MouseUp, once Down has followed the press.
    FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks, csOpaque};
    FGlyph->OnChange = TNotifyEvent::Of<&TSpeedButton::GlyphChanged>(this);
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() {
    FGlyph->OnChange = TNotifyEvent();
}

void TSpeedButton::SetAllowAllUp(bool value) {
    if (value == FAllowAllUp) return;
    FAllowAllUp = value;
    // The whole group shares the setting.
    if (!FParent || FGroupIndex == 0) return;
    // Writes the siblings' field directly: going through their setter would make each of them walk
    // the group again. No repaint is needed, since the setting does not affect the look.
    for (int i = 0; i < FParent->ControlCount(); ++i)
        if (auto* b = SpeedButtonOf(FParent->Controls(i)); b && b != this && b->FGroupIndex == FGroupIndex)
            b->FAllowAllUp = value;
}

void TSpeedButton::SetDown(bool value) {
    // Only a button of a group stays down.
    if (FGroupIndex == 0) value = false;
    // Past this line a button that is down can only have been asked to go up. When the group
    // forbids that, the call is dropped; the button is released by another one going down, because
    // UpdateExclusive clears FDown without passing through here.
    if (value == FDown) return;
    // The last button down of a group that may not be all up stays down.
    if (FDown && !FAllowAllUp) return;
    FDown = value;
    FState = value ? bsExclusive : bsUp;
    if (!FEnabled) FState = bsDisabled;
    Invalidate();
    // Runs after FDown is set, since UpdateExclusive returns at once for a button that is not
    // down.
    if (value) UpdateExclusive();
}

void TSpeedButton::SetFlat(bool value) {
    if (value == FFlat) return;
    FFlat = value;
    // An idle flat button paints no face, so the parent's background must show behind it and the
    // control may not claim to be opaque.
    if (value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    InvalidateControl(FVisible, false);
}

void TSpeedButton::SetGroupIndex(int value) {
    if (value == FGroupIndex) return;
    FGroupIndex = value;
    // Leaving a group releases the button by writing the fields directly; SetDown(false) would
    // refuse when the group may not be all up.
    if (value == 0 && FDown) {
        FDown = false;
        FState = FEnabled ? bsUp : bsDisabled;
        Invalidate();
    }
    // A button that is down when it joins a group wins: the one that was down there goes up.
    UpdateExclusive();
}

void TSpeedButton::SetLayout(TButtonLayout value) {
    if (value == FLayout) return;
    FLayout = value;
    Invalidate();
}

void TSpeedButton::SetMargin(int value) {
    if (value < -1) value = -1;
    if (value == FMargin) return;
    FMargin = value;
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs value) {
    value = std::clamp(value, 1, 4);
    if (value == FNumGlyphs) return;
    FNumGlyphs = value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int value) {
    if (value < -1) value = -1;
    if (value == FSpacing) return;
    FSpacing = value;
    Invalidate();
}

void TSpeedButton::GlyphChanged(TObject*) {
    Invalidate();
}

// Keeps at most one button down in a group. Only children of the same parent are looked at, so
// equal group indexes on two panels do not affect each other. The released buttons are repainted
// but receive no click.
void TSpeedButton::UpdateExclusive() {
    if (!FDown || FGroupIndex == 0 || !FParent) return;
    for (int i = 0; i < FParent->ControlCount(); ++i) {
        auto* b = SpeedButtonOf(FParent->Controls(i));
        if (!b || b == this || b->FGroupIndex != FGroupIndex || !b->FDown) continue;
        b->FDown = false;
        b->FState = b->FEnabled ? bsUp : bsDisabled;
        b->Invalidate();
    }
}

void TSpeedButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    bool down = FState == bsDown || FState == bsExclusive;
    if (!FFlat) {
        RECT face = r;
        DrawFrameControl(c->Handle(), &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0u));
    } else {
        // A flat button has an edge only under the pointer or while down; otherwise just its glyph
        // and text are drawn.
        if (FMouseInControl || down) {
            RECT edge = r;
            DrawEdge(c->Handle(), &edge, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
    }
    if (FState == bsExclusive) {
        // A button that stays down shows a lighter face.
        TRect inner = r.Inflate(-2, -2);
        // The style is set as well as the colour because DrawButtonFace leaves the brush clear
        // after drawing a caption.
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clBtnHighlight);
        c->FillRect(inner);
    }
    TPoint offset = down ? TPoint{1, 1} : TPoint{0, 0};
    // FEnabled decides here once more, so a disabled button looks disabled whatever FState holds.
    DrawButtonFace(c, r.Inflate(-1, -1), offset, Caption(), FGlyph.get(), FNumGlyphs, FLayout, FMargin,
                   FSpacing, FEnabled ? FState : bsDisabled, FFont.get());
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !FEnabled) return;
    // A button already down keeps its look during the press, but FDragging is still set so that
    // the release can raise it.
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FDragging = true;
}

// Matters only between press and release. Leaving the button shows it up again and coming back
// shows it pressed, while FDown does not change until MouseUp. A button that is down looks the
// same in both cases.
void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!FDragging) return;
    // The face follows whether the pointer is still over the pressed button.
    TButtonState shown = FDown ? bsExclusive : bsUp;
    if (ClientRect().Contains(TPoint{x, y})) shown = FDown ? bsExclusive : bsDown;
    if (shown != FState) {
        FState = shown;
        Invalidate();
    }
}

// Settles FDown and FState before calling Click, so a click handler already reads the new Down. A
// release outside the button restores the look and produces no click. The inherited MouseUp comes
// last, after the click.
void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (FDragging && button == mbLeft) {
        FDragging = false;
        bool inside = ClientRect().Contains(TPoint{x, y});
        if (FGroupIndex == 0) {
            FState = bsUp;
            Invalidate();
        } else if (inside) {
            SetDown(!FDown);
            // SetDown may have refused, so the look is taken from what FDown now is. For the only
            // button down in a group that may not be all up, FDown stays true, the face stays
            // down, and the click still follows.
            FState = FDown ? bsExclusive : bsUp;
            Invalidate();
        } else {
            FState = FDown ? bsExclusive : bsUp;
            Invalidate();
        }
        if (inside) Click();
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::CMMouseEnter(TMessage&) {
    FMouseInControl = true;
    // The pointer changes only the edge of a flat button, so others are spared the repaint.
    if (FFlat && FEnabled) Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage&) {
    FMouseInControl = false;
    if (FFlat && FEnabled) Invalidate();
}

void TSpeedButton::CMEnabledChanged(TMessage&) {
    // The look is rebuilt from the flags, so a button that was down when disabled appears down
    // again once enabled.
    FState = !FEnabled ? bsDisabled : FDown ? bsExclusive : bsUp;
    Invalidate();
}

void TSpeedButton::CMTextChanged(TMessage&) {
    Invalidate();
}

void TSpeedButton::CMDialogChar(TWMKey& msg) {
    // The accelerator runs Click without a press or release, so Down stays as it is. The result is
    // set only when the key belongs to this button and is otherwise left untouched.
    if (FEnabled && FVisible && IsAccel(msg.CharCode, Caption())) {
        Click();
        msg.Result = 1;
    }
}

} // namespace tavrin
