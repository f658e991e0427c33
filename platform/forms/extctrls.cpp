/*
 * Draws panels, images, shapes and bevels, and keeps the screen in step with their properties. A
 * property setter ignores an unchanged value; otherwise it stores the new one and asks for a
 * repaint, and the panel's frame setters also realign the children. Paint reads the stored fields
 * back. Panel and bevel frames go through Frame3D, which shrinks the rectangle it is given, so
 * that successive calls nest from the outside in. TImage and TShape own the picture, pen and brush
 * they draw with and listen to their change events, which is how edits made directly to those
 * objects reach the screen.
 */
#include "platform/forms/extctrls.h"

#include "platform/rtl/scopeguard.h"
#include "platform/windows/gdi.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <vector>

namespace tavrin {

// Each pass draws one ring, one pixel thick, as two open polylines, then steps inwards. A 10 by 10
// rectangle at the origin with width 2 gets rings over pixels 0 to 9 and 1 to 8, and comes back as
// (2, 2, 8, 8). The canvas pen keeps the last colour set here.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetMode(pmCopy);
    for (int i = 0; i < width; ++i) {
        // A frame wider than the rectangle draws until the rectangle is used up (a typed BevelWidth
        // of 2147483647 is as cheap as a fitting one).
        if (rect.IsEmpty()) {
            // Stepping inwards from a rectangle one pixel wide puts Right before Left: (0, 0, 1,
            // 1) becomes (1, 1, 0, 0). Collapsing it to its top-left corner hands the caller a
            // plain zero-size rectangle for the frames and fills that follow.
            rect = Rect(rect.Left, rect.Top, rect.Left, rect.Top);
            return;
        }
        // Right and Bottom lie just outside the rectangle, so the last column and row to draw are
        // one less.
        int right = rect.Right - 1, bottom = rect.Bottom - 1;
        canvas->Pen()->SetColor(topColor);
        TPoint topLeft[] = {{rect.Left, bottom}, {rect.Left, rect.Top}, {right, rect.Top}};
        canvas->Polyline(topLeft);
        canvas->Pen()->SetColor(bottomColor);
        // The bottom-right corner pixel belongs to the bottom colour.
        TPoint bottomRight[] = {{right, rect.Top}, {right, bottom}, {rect.Left - 1, bottom}};
        // A polyline leaves out its last point, which is why this one ends one pixel left of the
        // rectangle. The bottom-left pixel, drawn first in topColor, therefore ends up in
        // bottomColor, and so does the top-right pixel, where this line starts.
        canvas->Polyline(bottomRight);
        rect = rect.Inflate(-1, -1);
    }
}

// ---------------------------------------------------------------------------------------------------
// TCustomPanel

void TCustomPanel::DeclareMessages(TMessageTable<TCustomPanel>& t) {
    // The caption is drawn by Paint, so new text shows only after a repaint.
    t.On<&TCustomPanel::CMTextChanged>(CM_TEXTCHANGED);
}

void TPanel::DeclareProperties(TPublish<TPanel>& p) {
    // The accessors live in TCustomPanel but are published here, so another descendant of
    // TCustomPanel can publish its own selection.
    PublishCommon(p, kCommonWindowedProps, kCommonWindowedEvents + TCommonEvents{ceOnResize})
        .Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment)
        .Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner)
        .Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
        .Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
        .Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle)
        .Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth);
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    // csOpaque relies on Paint covering the whole client rectangle: the frames colour the pixels
    // they take and FillRect covers the rest.
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                  csOpaque,          csDoubleClicks, csReplicatable};
    FParentColor = false;
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
    SetBounds(0, 0, 185, 41);
}

// Alignment moves the caption and nothing else. AdjustClientRect does not read it, so the children
// need no realignment.
void TCustomPanel::SetAlignment(TAlignment value) {
    if (value == FAlignment) return;
    FAlignment = value;
    Invalidate();
}

// Realign is needed as well as the repaint because the frame widths decide, through
// AdjustClientRect, how much room aligned children get.
void TCustomPanel::FrameChanged() {
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
    if (value == FBevelInner) return;
    FBevelInner = value;
    FrameChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
    if (value == FBevelOuter) return;
    FBevelOuter = value;
    FrameChanged();
}

// The value is clamped before it is compared, so setting 0 on a panel whose width is 1 changes
// nothing. A bevel is removed with bvNone, not with a zero width.
void TCustomPanel::SetBevelWidth(int value) {
    if (value < 1) value = 1;
    if (value == FBevelWidth) return;
    FBevelWidth = value;
    FrameChanged();
}

void TCustomPanel::SetBorderWidth(int value) {
    if (value < 0) value = 0;
    if (value == FBorderWidth) return;
    FBorderWidth = value;
    FrameChanged();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
    // Paint and AdjustClientRect know a single line or no line, so anything other than bsNone is
    // stored as bsSingle.
    if (value != bsNone) value = bsSingle;
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    FrameChanged();
}

// Adds up the same widths that Paint draws; the two must change together or children will overlap
// the frame. With a single border, BorderWidth 3 and two bevels of width 2 the inset is 1 + 3 + 2
// + 2 = 8 on each side.
void TCustomPanel::AdjustClientRect(TRect& rect) {
    // Summed in 64 bits because two bevels of width 2147483647 would overflow an int.
    std::int64_t inset = FBorderWidth;
    if (FBorderStyle == bsSingle) ++inset;
    if (FBevelOuter != bvNone) inset += FBevelWidth;
    if (FBevelInner != bvNone) inset += FBevelWidth;
    // Frames wider than the panel leave an empty client area where the frames meet.
    const int dx = int(std::min<std::int64_t>(inset, std::max(0, rect.Width()) / 2));
    const int dy = int(std::min<std::int64_t>(inset, std::max(0, rect.Height()) / 2));
    rect = rect.Inflate(-dx, -dy);
    // Halving an odd size leaves one pixel over. With width 5 and inset 10, dx is 2 and one column
    // would remain; closing it makes the client area truly empty.
    if (inset > dx) rect.Right = rect.Left;
    if (inset > dy) rect.Bottom = rect.Top;
}

// The order is border line, outer bevel, BorderWidth, inner bevel, fill, caption. Each frame
// shrinks r, so the next step starts where the last one ended and the caption is laid out in what
// remains.
void TCustomPanel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        if (cut == bvSpace) {
            // bvSpace takes as much room as a visible bevel. It has to be painted in the panel's
            // colour, since the later FillRect no longer reaches those pixels.
            Frame3D(c, r, FColor, FColor, FBevelWidth);
            return;
        }
        // The light is taken to come from the top left, so a lowered bevel is dark there and a
        // raised one bright. bvNone and bvSpace have already returned.
        TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        Frame3D(c, r, top, bottom, FBevelWidth);
    };
    if (FBorderStyle == bsSingle) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
    bevel(FBevelOuter);
    Frame3D(c, r, FColor, FColor, FBorderWidth);
    bevel(FBevelInner);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FColor);
    c->FillRect(r);

    std::string text = Caption();
    if (text.empty()) return;
    // The brush is cleared only now, because the fill above needs it solid.
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(Font());
    // Indexed directly by FAlignment, so the entries must stay in the order of the TAlignment
    // values.
    static constexpr UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    // DT_VCENTER works only together with DT_SINGLELINE, so line breaks in a caption do not start
    // a new line. DT_NOPREFIX is not set, so an ampersand underlines the character after it.
    UINT flags = DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | alignments[FAlignment];
    DrawTextA(c->Handle(), text.c_str(), int(text.size()), &r, flags);
}

void TCustomPanel::CMTextChanged(TMessage&) {
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// TImage

void TImage::DeclareProperties(TPublish<TImage>& p) {
    PublishCommon(p,
                  TCommonProps{cpAlign, cpCursor, cpEnabled, cpHeight, cpHint, cpLeft, cpParentShowHint,
                               cpShowHint, cpTop, cpVisible, cpWidth},
                  kCommonGraphicEvents)
        .Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize)
        .Property("Center", &TImage::Center, &TImage::SetCenter)
        .Property("Picture", &TImage::Picture, &TImage::SetPicture)
        .Property("Stretch", &TImage::Stretch, &TImage::SetStretch)
        .Property("Transparent", &TImage::Transparent, &TImage::SetTransparent);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(std::make_unique<TPicture>()) {
    FControlStyle.Include(csReplicatable);
    // SetPicture merely assigns to the picture; resizing and repainting depend on this event.
    FPicture->OnChange = TNotifyEvent::Of<&TImage::PictureChanged>(this);
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
    // Unhooked while the control is still whole, so a change raised as the picture is destroyed
    // cannot call back into it.
    FPicture->OnChange = TNotifyEvent();
}

// Turning it on fits the control to the picture at once. Turning it off keeps the present size.
void TImage::SetAutoSize(bool value) {
    if (value == FAutoSize) return;
    FAutoSize = value;
    PictureChanged(this);
}

void TImage::SetCenter(bool value) {
    if (value == FCenter) return;
    FCenter = value;
    Invalidate();
}

void TImage::SetStretch(bool value) {
    if (value == FStretch) return;
    FStretch = value;
    Invalidate();
}

void TImage::SetTransparent(bool value) {
    if (value == FTransparent) return;
    FTransparent = value;
    // The flag also has to reach the graphic itself, which PictureChanged sees to.
    PictureChanged(this);
}

// Gives the canvas of the picture's bitmap, for drawing into the picture itself. It hides the
// inherited Canvas, which draws on the screen. A picture holding another kind of graphic raises an
// exception and is not converted.
TCanvas* TImage::Canvas() {
    TGraphic* g = FPicture->Graphic();
    if (g && !Is<TBitmap>(g)) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    if (!g) {
        TBitmap* b = FPicture->Bitmap();
        // The bitmap of an empty picture takes the control's current size, so that drawing has the
        // whole control to work on.
        b->SetSize(FWidth, FHeight);
        return b->Canvas();
    }
    return static_cast<TBitmap*>(g)->Canvas();
}

// Stretch wins over Center. In a 105 by 105 control, a centred 65 by 45 picture lands at (20, 30).
// A picture larger than the control gets a negative origin, so its middle is what shows.
TRect TImage::DestRect() const {
    int w = FPicture->Width(), h = FPicture->Height();
    if (FStretch) return Rect(0, 0, FWidth, FHeight);
    if (FCenter) return Bounds((FWidth - w) / 2, (FHeight - h) / 2, w, h);
    return Rect(0, 0, w, h);
}

void TImage::Paint() {
    // The qualified call is needed: plain Canvas() would return the picture's own canvas, and
    // could create a bitmap on the way.
    TCanvas* c = TGraphicControl::Canvas();
    // The dashed outline comes before the test for an empty picture, so that an image without a
    // picture can still be seen in the designer.
    if (FComponentState.Contains(csDesigning)) {
        c->Pen()->SetStyle(psDash);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(0, 0, FWidth, FHeight);
    }
    TGraphic* g = FPicture->Graphic();
    if (!g || g->Empty()) return;
    // PictureChanged returns at once while this is set; otherwise a change raised by drawing would
    // ask for another paint, again and again. The guard clears it even if drawing throws.
    FDrawing = true;
    TScopeGuard done{[this] { FDrawing = false; }};
    TRect r = DestRect();
    if (FStretch)
        c->StretchDraw(r, g);
    else
        c->Draw(r.Left, r.Top, g);
}

void TImage::PictureChanged(TObject*) {
    if (FDrawing) return;
    TGraphic* g = FPicture->Graphic();
    // Comparing first keeps this from going round in circles: if SetTransparent raises the change
    // event, the nested call finds the values equal. Icons are left as they are.
    if (g && g->Transparent() != FTransparent && !Is<TIcon>(g)) g->SetTransparent(FTransparent);
    // An empty graphic leaves the size alone, so the control does not shrink to nothing.
    if (FAutoSize && g && !g->Empty()) SetBounds(FLeft, FTop, g->Width(), g->Height());
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// TShape

void TShape::DeclareProperties(TPublish<TShape>& p) {
    PublishCommon(p,
                  TCommonProps{cpAlign, cpCursor, cpEnabled, cpHeight, cpHint, cpLeft, cpParentShowHint,
                               cpShowHint, cpTop, cpVisible, cpWidth},
                  TCommonEvents{ceOnMouseDown, ceOnMouseMove, ceOnMouseUp})
        .Property("Brush", &TShape::Brush, &TShape::SetBrush)
        .Property("Pen", &TShape::Pen, &TShape::SetPen)
        .Property("Shape", &TShape::Shape, &TShape::SetShape);
}

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    FControlStyle.Include(csReplicatable);
    // SetPen and SetBrush merely assign, so the repaint comes from these events, as it does when a
    // caller changes the pen or brush directly.
    FPen->OnChange = TNotifyEvent::Of<&TShape::StyleChanged>(this);
    FBrush->OnChange = TNotifyEvent::Of<&TShape::StyleChanged>(this);
    SetBounds(0, 0, 65, 65);
}

TShape::~TShape() {
    FPen->OnChange = TNotifyEvent();
    FBrush->OnChange = TNotifyEvent();
}

void TShape::SetShape(TShapeType value) {
    if (value == FShape) return;
    FShape = value;
    Invalidate();
}

void TShape::StyleChanged(TObject*) {
    Invalidate();
}

namespace {

// A rectangle with corners rounded by quarter ellipses of radius (rx, ry), as a polygon.
std::vector<TPoint> RoundRectPoints(int left, int top, int right, int bottom, int rx, int ry) {
    // Goes round clockwise on the screen from the top-right corner, seven points to a corner and
    // 28 in all. The straight sides come from joining one corner's last point to the next one's
    // first.
    std::vector<TPoint> points;
    constexpr int steps = 6;
    const double pi = std::acos(-1.0);
    struct Corner {
        double cx, cy, from;
    } corners[] = {{double(right - 1 - rx), double(top + ry), -pi / 2},
                   {double(right - 1 - rx), double(bottom - 1 - ry), 0},
                   {double(left + rx), double(bottom - 1 - ry), pi / 2},
                   {double(left + rx), double(top + ry), pi}};
    for (const Corner& c : corners)
        for (int i = 0; i <= steps; ++i) {
            // Angles grow clockwise because y grows downwards. The first corner runs from -pi/2,
            // on the top edge, to 0, on the right edge. With right 65 and radius 8 its centre is
            // at x = 56, so its last point is 64, the final column inside the shape.
            double a = c.from + (pi / 2) * i / steps;
            points.push_back(
                {int(std::lround(c.cx + rx * std::cos(a))), int(std::lround(c.cy + ry * std::sin(a)))});
        }
    return points;
}

} // namespace

void TShape::Paint() {
    TCanvas* c = Canvas();
    c->Pen()->Assign(FPen.get());
    c->Brush()->Assign(FBrush.get());
    int pw = FPen->Width();
    // A thick line spreads to both sides of its path, so the path moves in by half the pen. In a
    // 65 pixel control, pen width 3 gives x = 1 and w = 63: the lines centre on 1 and 63 and cover
    // 0 to 2 and 62 to 64.
    int x = pw / 2, y = x;
    int w = FWidth - pw + 1, h = FHeight - pw + 1;
    // Pen width 0 still draws one pixel, so this gives it the same extent as width 1.
    if (pw == 0) {
        --w;
        --h;
    }
    // The square variants use the shorter side and are centred on the longer one. A 101 by 65
    // control with pen width 1 gives s = 65 and x = 18. Circles can then share the ellipse code.
    int s = std::min(w, h);
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (FShape) {
    case stRectangle:
    case stSquare:
        c->Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare: {
        // An eighth of the shorter side, 8 for a side of 65; the minimum of 1 keeps a curve on
        // tiny shapes.
        int radius = std::max(1, s / 8);
        std::vector<TPoint> points = RoundRectPoints(x, y, x + w, y + h, radius, radius);
        c->Polygon(points);
        break;
    }
    case stEllipse:
    case stCircle:
        c->Ellipse(x, y, x + w, y + h);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// TBevel

void TBevel::DeclareProperties(TPublish<TBevel>& p) {
    PublishCommon(p, TCommonProps{cpAlign, cpHeight, cpHint, cpLeft, cpParentShowHint, cpShowHint, cpTop,
                                  cpVisible, cpWidth})
        .Property("Shape", &TBevel::Shape, &TBevel::SetShape)
        .Property("Style", &TBevel::Style, &TBevel::SetStyle);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    FControlStyle.Include(csReplicatable);
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value) {
    if (value == FShape) return;
    FShape = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* c = Canvas();
    TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    TRect r = ClientRect();
    // LineTo leaves out its end point, so ending at FWidth or FHeight reaches exactly the last
    // pixel.
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        c->Pen()->SetColor(color);
        c->Pen()->SetWidth(1);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    switch (FShape) {
    case bsBox:
        Frame3D(c, r, first, second, 1);
        break;
    case bsFrame: {
        // An etched frame: a shadow frame with a highlight one inside, offset by one.
        TRect outer = Rect(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
        // In a 50 by 50 control the outer ring covers 0 to 48 and this one 1 to 49. It is drawn
        // second, so its colour stays where the two cross.
        TRect inner = Rect(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
        Frame3D(c, outer, first, first, 1);
        Frame3D(c, inner, second, second, 1);
        break;
    }
    case bsTopLine:
        line(first, 0, 0, FWidth, 0);
        line(second, 0, 1, FWidth, 1);
        break;
    case bsBottomLine:
        // The pair takes the last two rows: 48 and 49 when the height is 50.
        line(first, 0, FHeight - 2, FWidth, FHeight - 2);
        line(second, 0, FHeight - 1, FWidth, FHeight - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, FHeight);
        line(second, 1, 0, 1, FHeight);
        break;
    case bsRightLine:
        line(first, FWidth - 2, 0, FWidth - 2, FHeight);
        line(second, FWidth - 1, 0, FWidth - 1, FHeight);
        break;
    // A spacer takes up room in the layout but draws nothing.
    case bsSpacer:
        break;
    }
}

} // namespace tavrin
