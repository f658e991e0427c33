// Playing a metafile through our GDI onto a device context.
#include "platform/graphics/metafile_p.h"

#include "platform/rtl/sysutils.h"
#include "platform/windows/gdi_p.h"

#include <algorithm>
#include <cmath>

namespace tavrin {

namespace metafile {

namespace {

// Far outside any surface, coordinates are cut so they stay integers the drawing functions take.
int Clamp(double v) {
    // Cut before rounding, so a huge value never reaches lround. Halves go away from zero: 2.5
    // gives 3, -2.5 gives -3, and 1e9 gives 1000000.
    return int(std::lround(std::clamp(v, -1.0e6, 1.0e6)));
}
POINT Round(QPointF p) {
    return POINT{Clamp(p.x()), Clamp(p.y())};
}

// Drawing records become GDI calls on one context. The pen, brush and font are made when a record
// needs different ones from the last, so a run of records in one style costs no object churn.
class TDCSink : public TSink {
public:
    TDCSink(HDC dc, const QRect& dest) : FDC(dc) {
        // Must come before anything is selected, so that the destructor can bring back the
        // caller's objects, colours and clip.
        FSaved = SaveDC(dc);
        // The clip is kept in surface coordinates: with a viewport origin of (100, 50), a dest
        // starting at (10, 10) starts at (110, 60). The context's own clip still applies.
        QRegion base(dest.translated(dc->ViewportOrg));
        if (dc->AppClip) base &= *dc->AppClip;
        FBase = base;
        FMemory = CreateCompatibleDC(dc);
    }
    ~TDCSink() override {
        RestoreDC(FDC, FSaved); // deselects our objects before they are freed
        if (FPen) DeleteObject(FPen);
        if (FBrush) DeleteObject(FBrush);
        if (FFont) DeleteObject(FFont);
        DeleteDC(FMemory);
    }

    void Polyline(const TDrawState& s, std::span<const QPointF> points) override {
        Apply(s, true, false, false);
        FPoints.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            FPoints[i] = Round(points[i]);
        ::tavrin::Polyline(FDC, FPoints.data(), int(FPoints.size()));
    }
    void PolyPolygon(const TDrawState& s, const std::vector<std::vector<QPointF>>& polygons) override {
        Apply(s, true, true, false);
        FPoints.clear();
        FCounts.clear();
        // The points of the polygons go into one flat array and the counts tell them apart: a
        // triangle and a square give 7 points and the counts 3, 4.
        for (const auto& poly : polygons) {
            for (const QPointF& p : poly)
                FPoints.push_back(Round(p));
            FCounts.push_back(int(poly.size()));
        }
        if (FCounts.size() == 1)
            ::tavrin::Polygon(FDC, FPoints.data(), FCounts[0]);
        else
            ::tavrin::PolyPolygon(FDC, FPoints.data(), FCounts.data(), int(FCounts.size()));
    }
    void Rectangle(const TDrawState& s, const QRectF& r) override {
        Apply(s, true, true, false);
        POINT a = Round(r.topLeft()), b = Round(r.bottomRight());
        ::tavrin::Rectangle(FDC, a.X, a.Y, b.X, b.Y);
    }
    void RoundRect(const TDrawState& s, const QRectF& r, QSizeF corner) override {
        Apply(s, true, true, false);
        POINT a = Round(r.topLeft()), b = Round(r.bottomRight());
        ::tavrin::RoundRect(FDC, a.X, a.Y, b.X, b.Y, Clamp(corner.width()), Clamp(corner.height()));
    }
    void Ellipse(const TDrawState& s, const QRectF& r) override {
        Apply(s, true, true, false);
        POINT a = Round(r.topLeft()), b = Round(r.bottomRight());
        ::tavrin::Ellipse(FDC, a.X, a.Y, b.X, b.Y);
    }
    void Arc(const TDrawState& s, TArc kind, const QRectF& box, QPointF start, QPointF end) override {
        // An open arc encloses nothing, so only the chord and the pie need the brush.
        Apply(s, true, kind != TArc::Open, false);
        POINT a = Round(box.topLeft()), b = Round(box.bottomRight()), p = Round(start), q = Round(end);
        switch (kind) {
        case TArc::Open:
            ::tavrin::Arc(FDC, a.X, a.Y, b.X, b.Y, p.X, p.Y, q.X, q.Y);
            break;
        case TArc::Chord:
            ::tavrin::Chord(FDC, a.X, a.Y, b.X, b.Y, p.X, p.Y, q.X, q.Y);
            break;
        case TArc::Pie:
            ::tavrin::Pie(FDC, a.X, a.Y, b.X, b.Y, p.X, p.Y, q.X, q.Y);
            break;
        }
    }
    void Text(const TDrawState& s, QPointF at, const std::string& text, UINT options,
              const std::optional<QRectF>& rect) override {
        Apply(s, false, false, true);
        // With TA_UPDATECP set, GDI would ignore the point passed below and write at its own
        // current position.
        SetTextAlign(FDC, s.TextAlign & ~UINT(TA_UPDATECP));
        POINT p = Round(at);
        RECT r{};
        if (rect) {
            POINT a = Round(rect->topLeft()), b = Round(rect->bottomRight());
            r = RECT{a.X, a.Y, b.X, b.Y};
        }
        // Without a rectangle the options are dropped, since opaque and clipped output both need
        // one.
        ExtTextOutA(FDC, p.X, p.Y, rect ? options : 0, rect ? &r : nullptr, text.data(), int(text.size()), nullptr);
    }
    void Dib(const TDrawState& s, const QRectF& dest, std::span<const uint8_t> dib, QRect source,
             DWORD rop) override {
        HBITMAP bitmap = nullptr;
        try {
            // Decoded before Apply, so a damaged bitmap leaves the context untouched.
            bitmap = ReadDib(dib.data(), dib.size(), 0, nullptr);
        } catch (const Exception&) {
            return; // a damaged bitmap inside a record is left out of the picture
        }
        // The raster operation may combine the brush with the bitmap, so the brush has to be
        // current.
        Apply(s, false, true, false);
        HBITMAP old = SelectObject(FMemory, bitmap);
        QRect whole(0, 0, bitmap->Width(), bitmap->Height());
        // A source that is empty or reaches outside the bitmap is replaced by the whole: (16, 16)
        // with size 32 × 32 does not fit a 32 × 32 bitmap.
        if (source.isEmpty() || !whole.contains(source)) source = whole;
        POINT a = Round(dest.topLeft()), b = Round(dest.bottomRight());
        // If the raster operation is refused, the bitmap is drawn as a plain copy instead of being
        // lost.
        if (!StretchBlt(FDC, a.X, a.Y, b.X - a.X, b.Y - a.Y, FMemory, source.x(), source.y(), source.width(),
                        source.height(), rop))
            StretchBlt(FDC, a.X, a.Y, b.X - a.X, b.Y - a.Y, FMemory, source.x(), source.y(), source.width(),
                       source.height(), SRCCOPY);
        // A bitmap must not be deleted while it is selected, so the old one goes back first.
        SelectObject(FMemory, old);
        DeleteObject(bitmap);
    }
    void PatBlt(const TDrawState& s, const QRectF& dest, DWORD rop) override {
        Apply(s, false, true, false);
        // The size comes from the rounded corners, not from a rounded width, so neighbours sharing
        // an edge leave no gap: 0 to 10.4 and 10.4 to 20.8 become 0 to 10 and 10 to 21.
        POINT a = Round(dest.topLeft()), b = Round(dest.bottomRight());
        ::tavrin::PatBlt(FDC, a.X, a.Y, b.X - a.X, b.Y - a.Y, rop);
    }
    void SetPixel(const TDrawState& s, QPointF at, COLORREF color) override {
        Apply(s, false, false, false);
        POINT p = Round(at);
        ::tavrin::SetPixel(FDC, p.X, p.Y, color);
    }

private:
    // Brings the context in line with s before a record is drawn. The flags name the objects the
    // call uses, so a change in an unused one costs nothing until it is needed; clip, colours and
    // modes are handled for every record.
    void Apply(const TDrawState& s, bool pen, bool brush, bool font) {
        if (s.ClipSerial != FClipSerial || !FClipped) {
            FClipSerial = s.ClipSerial;
            FClipped = true;
            // Starts from FBase each time and not from the last clip, so a later record can have a
            // wider clip again.
            QRegion clip = FBase;
            if (s.Clip) clip &= s.Clip->translated(FDC->ViewportOrg);
            TGdiRegion region;
            region.Region = clip;
            SelectClipRgn(FDC, &region);
        }
        if (pen && (!FPen || !(s.Pen == FPenSpec))) {
            FPenSpec = s.Pen;
            // GDI takes whole widths of at least one pixel here: 0.4 becomes 1, 2.6 becomes 3.
            HPEN made = CreatePen(s.Pen.Style, std::max(1, int(std::lround(s.Pen.Width))), s.Pen.Color);
            // The new pen is selected before the old one is deleted, because a selected object
            // must not be freed. Brush and font follow the same order.
            SelectObject(FDC, made);
            if (FPen) DeleteObject(FPen);
            FPen = made;
        }
        if (brush && (!FBrush || !(s.Brush == FBrushSpec))) {
            // Remembered even when the pattern turns out unreadable, so the same bad pattern is
            // not decoded again for the next record.
            FBrushSpec = s.Brush;
            HBRUSH made = nullptr;
            if (s.Brush.Style == BS_PATTERN) {
                try {
                    if (!s.Brush.Dib) throw EInvalidGraphic(SInvalidBitmap);
                    HBITMAP pattern = ReadDib(s.Brush.Dib->data(), s.Brush.Dib->size(), 0, nullptr);
                    made = CreatePatternBrush(pattern);
                    DeleteObject(pattern);
                } catch (const Exception&) {
                    made = nullptr;
                }
            }
            // A missing or damaged pattern falls back to a solid brush in the spec's colour, so
            // the shape is still filled.
            if (!made) {
                LOGBRUSH lb;
                lb.lbStyle = UINT(s.Brush.Style == BS_PATTERN ? BS_SOLID : s.Brush.Style);
                lb.lbColor = s.Brush.Color;
                lb.lbHatch = s.Brush.Hatch;
                made = CreateBrushIndirect(&lb);
            }
            SelectObject(FDC, made);
            if (FBrush) DeleteObject(FBrush);
            FBrush = made;
        }
        if (font && (!FFont || !(s.Font == FFontSpec))) {
            FFontSpec = s.Font;
            HFONT made = CreateFontIndirect(&s.Font.Log);
            SelectObject(FDC, made);
            if (FFont) DeleteObject(FFont);
            FFont = made;
        }
        ::tavrin::SetTextColor(FDC, s.TextColor);
        ::tavrin::SetBkColor(FDC, s.BkColor);
        ::tavrin::SetBkMode(FDC, s.BkMode);
        ::tavrin::SetROP2(FDC, s.Rop2);
        ::tavrin::SetPolyFillMode(FDC, s.PolyFillMode);
    }

    HDC FDC;
    int FSaved = 0;
    QRegion FBase;
    // Holds the source bitmap during Dib; one context serves all bitmap records.
    HDC FMemory = nullptr;
    HPEN FPen = nullptr;
    HBRUSH FBrush = nullptr;
    HFONT FFont = nullptr;
    // The three specs describe the objects above and count only once the object exists: a default
    // spec may equal the first one asked for while nothing has been made yet.
    TPenSpec FPenSpec;
    TBrushSpec FBrushSpec;
    TFontSpec FFontSpec;
    uint32_t FClipSerial = 0;
    // False until the first Apply. The serials both start at 0, so comparing them alone would
    // leave the first clip unset.
    bool FClipped = false;
    // Members, so that their storage is reused from record to record.
    std::vector<POINT> FPoints;
    std::vector<int> FCounts;
};

} // namespace

void PlayOnDC(const TMetafileData& data, HDC dc, const QRect& dest) {
    if (!dc || dest.isEmpty()) return;
    // Being a local object, the sink restores the context even when Play raises on a damaged
    // record; what was drawn before that stays.
    TDCSink sink(dc, dest);
    Play(data, sink, QRectF(dest));
}

} // namespace metafile

} // namespace tavrin
