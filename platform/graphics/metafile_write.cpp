// Writing metafiles: one kind saved as the other is played into a writer of that kind, whose records
// libuemf lays out. Both writers draw in units of 1/k pixel (k up to 16) so that scaling a small
// picture keeps its detail, and both keep the clip with a saved state: restore, save again, then
// intersect with the clip's bounding box and exclude what the clip leaves out of it.
#include "platform/graphics/metafile_p.h"

#include "platform/rtl/sysutils.h"
#include "platform/windows/gdi_p.h"

#include <uemf.h>
#include <uwmf.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <cstring>

namespace tavrin {

namespace metafile {

namespace {

// Carries a GDI colour over to libuemf byte by byte. A COLORREF keeps red in its lowest byte, so
// RGB(1, 2, 3) lies in memory as 1, 2, 3, 0, which is the order of the library's fields. The
// fourth byte can hold palette flags in a COLORREF and is cleared, so the record holds a plain
// colour.
U_COLORREF Ref(COLORREF c) {
    U_COLORREF r;
    std::memcpy(&r, &c, 4);
    r.Reserved = 0;
    return r;
}

// Rounds to the nearest unit, halves away from zero (2.5 gives 3, -2.5 gives -3), and holds the
// result within 2^30 either way so that it fits the 32-bit field.
int32_t R32(double v) {
    return int32_t(std::clamp<double>(std::lround(v), -(1 << 30), 1 << 30));
}
// The counterpart for the 16-bit fields of old-style records: 40000 becomes 32767 instead of
// wrapping round to a negative coordinate. The range is symmetric, so -32768 does not occur.
int16_t R16(double v) {
    return int16_t(std::clamp<long>(std::lround(v), -32767, 32767));
}

// A DIB split into its header with colour table and its pixels, in the plain layout our writer of
// bitmap files gives (so odd layouts in the source do not travel on).
struct TSplitDib {
    // Begins at the bitmap info header, without the 14-byte file header, and is at least 40 bytes
    // long. WriteDib in both writers relies on that when it reads the width and height at offsets
    // 4 and 8.
    std::vector<uint8_t> Info;
    std::vector<uint8_t> Pixels;
};

// Normalises a DIB by reading it into a bitmap, writing that out as a bitmap file in memory and
// cutting the file in two. A DIB that cannot be read gives no value: Dib then writes no record,
// and a pattern brush falls back to a solid one.
std::optional<TSplitDib> SplitDib(std::span<const uint8_t> dib) {
    HBITMAP bitmap = nullptr;
    try {
        bitmap = ReadDib(dib.data(), dib.size(), 0, nullptr);
    } catch (const Exception&) {
        return std::nullopt;
    }
    std::vector<uint8_t> file = WriteBitmapFile(bitmap);
    // The bitmap was only a stepping stone. It is freed before the checks below, which may return
    // early.
    DeleteObject(bitmap);
    // 54 is the 14-byte file header plus the 40-byte info header, the least a usable file can
    // hold.
    if (file.size() < 54) return std::nullopt;
    uint32_t offBits;
    // Offset 10 of the file header says where the pixels start. A 24-bit bitmap without a colour
    // table has 54 there, so Info gets 40 bytes; with 256 colours of 4 bytes each it is 1078, and
    // Info gets 1064.
    std::memcpy(&offBits, file.data() + 10, 4);
    if (offBits < 54 || offBits > file.size()) return std::nullopt;
    TSplitDib out;
    out.Info.assign(file.begin() + 14, file.begin() + offBits);
    out.Pixels.assign(file.begin() + offBits, file.end());
    return out;
}

// What both writers share: which state has been written, so each record writes only what changed.
class TWriterBase : public TSink {
public:
    explicit TWriterBase(double k) : K(k) {}

    void Polyline(const TDrawState& s, std::span<const QPointF> points) override {
        // The three flags ask for pen, brush and font. A line has no inside, so a changed brush
        // stays unwritten until a filled shape needs it.
        Sync(s, true, false, false);
        WritePolyline(points);
    }
    void PolyPolygon(const TDrawState& s, const std::vector<std::vector<QPointF>>& polygons) override {
        Sync(s, true, true, false);
        WritePolyPolygon(polygons);
    }
    void Rectangle(const TDrawState& s, const QRectF& r) override {
        Sync(s, true, true, false);
        WriteBox(0, r, {}, {}, {});
    }
    void RoundRect(const TDrawState& s, const QRectF& r, QSizeF corner) override {
        Sync(s, true, true, false);
        WriteBox(1, r, corner, {}, {});
    }
    void Ellipse(const TDrawState& s, const QRectF& r) override {
        Sync(s, true, true, false);
        WriteBox(2, r, {}, {}, {});
    }
    void Arc(const TDrawState& s, TArc kind, const QRectF& box, QPointF start, QPointF end) override {
        // An open arc is a bare line; a chord or pie encloses an area and needs the brush as well.
        Sync(s, true, kind != TArc::Open, false);
        WriteBox(kind == TArc::Open ? 3 : kind == TArc::Chord ? 4 : 5, box, {}, start, end);
    }
    void Text(const TDrawState& s, QPointF at, const std::string& text, UINT options,
              const std::optional<QRectF>& rect) override {
        Sync(s, false, false, true);
        // The font's LOGFONT goes along because the writers work out the advance widths of the
        // characters from its height and weight.
        WriteText(at, text, options, rect, s.Font.Log);
    }
    void Dib(const TDrawState& s, const QRectF& dest, std::span<const uint8_t> dib, QRect source,
             DWORD rop) override {
        // Splitting comes before Sync, so a DIB that cannot be read leaves no trace in the output,
        // not even a change of state.
        std::optional<TSplitDib> split = SplitDib(dib);
        if (!split) return;
        Sync(s, false, false, false);
        WriteDib(dest, *split, source, rop);
    }
    void PatBlt(const TDrawState& s, const QRectF& dest, DWORD rop) override {
        Sync(s, false, true, false);
        WritePatBlt(dest, rop);
    }
    void SetPixel(const TDrawState& s, QPointF at, COLORREF color) override {
        Sync(s, false, false, false);
        WritePixel(at, color);
    }

protected:
    // The values also serve as indices into FMade, as bit numbers in FSelected, as indices into
    // the writers' own tables and, plus one, as enhanced metafile handles. Reordering them means
    // checking those uses.
    enum TKind { Pen, Brush, Font };
    virtual void WritePolyline(std::span<const QPointF> points) = 0;
    virtual void WritePolyPolygon(const std::vector<std::vector<QPointF>>& polygons) = 0;
    // 0 rectangle, 1 round rectangle, 2 ellipse, 3 arc, 4 chord, 5 pie.
    virtual void WriteBox(int shape, const QRectF& r, QSizeF corner, QPointF start, QPointF end) = 0;
    virtual void WriteText(QPointF at, const std::string& text, UINT options, const std::optional<QRectF>& rect,
                           const LOGFONT& font) = 0;
    virtual void WriteDib(const QRectF& dest, const TSplitDib& dib, QRect source, DWORD rop) = 0;
    virtual void WritePatBlt(const QRectF& dest, DWORD rop) = 0;
    virtual void WritePixel(QPointF at, COLORREF color) = 0;
    // Makes the object anew and selects it.
    virtual void WriteObject(TKind kind, const TDrawState& s) = 0;
    // Selects the object made last of that kind again (after a restore).
    virtual void WriteReselect(TKind kind) = 0;
    virtual void WriteColors(int what, const TDrawState& s) = 0; // 0 text, 1 back, 2 bk mode, 3 rop2, 4 fill, 5 align
    virtual void WriteSave() = 0;
    virtual void WriteRestore() = 0;
    virtual void WriteClipRect(const QRect& r, bool intersect) = 0;

    const double K;

private:
    // Brings the state in the file up to what the next drawing record needs, so it has to run
    // before that record is written. The clip comes first: changing it may write a restore, which
    // undoes selections and colours that the later steps then put back.
    void Sync(const TDrawState& s, bool pen, bool brush, bool font) {
        if (!(s.Clip == FClip)) {
            if (FClipSaved) {
                WriteRestore();
                FClipSaved = false;
                // What the restore put back is not what was written since: all of it again.
                FValid = 0;
                // The objects themselves outlive the restore, but the selections went back to
                // those of the save. SyncObject will select them again when they are next needed.
                FSelected = 0;
            }
            FClip = s.Clip;
            if (s.Clip) {
                // Taken while no clip is in force, since an earlier one has just been undone. The
                // matching restore therefore lifts the whole clip, and saves do not nest.
                WriteSave();
                FClipSaved = true;
                QRect bounds = s.Clip->boundingRect();
                WriteClipRect(bounds, true);
                // An L-shaped clip, 10 by 10 with the lower right 5 by 5 missing, becomes one
                // intersection with the full square and one exclusion of the missing corner. No
                // region object is needed for this.
                for (const QRect& hole : QRegion(bounds).subtracted(*s.Clip))
                    WriteClipRect(hole, false);
            }
        }
        // The FMade test matters for the first object of a kind: the spec asked for might equal
        // the default-constructed one remembered here, yet nothing has been created in the file.
        if (pen) SyncObject(Pen, !FMade[Pen] || !(FPen == s.Pen), s, [&] { FPen = s.Pen; });
        if (brush) SyncObject(Brush, !FMade[Brush] || !(FBrush == s.Brush), s, [&] { FBrush = s.Brush; });
        if (font) SyncObject(Font, !FMade[Font] || !(FFont == s.Font), s, [&] { FFont = s.Font; });
        // The positions here are the numbers WriteColors takes, so the two must change together. A
        // value is written when its bit in FValid is clear, as at the start or after a restore, or
        // when it differs from the one last written.
        const int values[6] = {int(s.TextColor), int(s.BkColor), s.BkMode, s.Rop2, s.PolyFillMode, int(s.TextAlign)};
        for (int i = 0; i < 6; ++i)
            if (!(FValid & (1u << i)) || FValues[i] != values[i]) {
                WriteColors(i, s);
                FValues[i] = values[i];
                FValid |= 1u << i;
            }
    }
    // There are three outcomes: a changed spec is created and selected, an unchanged one that lost
    // its selection in a restore is just selected again, and one still selected writes nothing.
    template <class F> void SyncObject(TKind kind, bool changed, const TDrawState& s, F remember) {
        if (changed) {
            WriteObject(kind, s);
            remember();
            FMade[kind] = true;
            FSelected |= 1u << kind;
        } else if (!(FSelected & (1u << kind))) {
            WriteReselect(kind);
            FSelected |= 1u << kind;
        }
    }

    // No value means unclipped. That differs from an empty region, which is a clip that lets
    // nothing through.
    std::optional<QRegion> FClip;
    bool FClipSaved = false;
    bool FMade[3] = {false, false, false};
    // One bit for each kind whose object is selected at this point of the file. A restore clears
    // the bits but leaves FMade alone, which is how SyncObject tells reselecting from creating.
    unsigned FSelected = 0;
    TPenSpec FPen;
    TBrushSpec FBrush;
    TFontSpec FFont;
    int FValues[6] = {};
    unsigned FValid = 0;
};

// ---------------------------------------------------------------------------------------------------
// EMF

class TEmfWriter : public TWriterBase {
public:
    // Writes the header and the mapping before any drawing. The header goes out with provisional
    // totals, which Finish patches in place.
    TEmfWriter(int width, int height, double k) : TWriterBase(k), FWidth(width), FHeight(height) {
        // Bounds are inclusive pixel positions, hence the minus one: a width of 100 runs from 0 to
        // 99. The maximum keeps an empty picture from getting negative edges.
        U_RECTL bounds{0, 0, std::max(0, width - 1), std::max(0, height - 1)};
        // The frame is in hundredths of a millimetre: at 96 pixels to the inch, 96 pixels give
        // 2540, which is 25.4 mm. The device sizes below agree with it, as 960 pixels over 254 mm
        // are also 96 to the inch.
        U_RECTL frame{0, 0, int32_t(std::lround(width * 2540.0 / 96)), int32_t(std::lround(height * 2540.0 / 96))};
        // A reference device of 96 pixels per inch.
        Emit(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, U_SIZEL{960, 960}, U_SIZEL{254, 254}, 0));
        // GDI ignores window and viewport extents in the fixed mapping modes, so this record must
        // come before them.
        Emit(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
        Emit(U_EMRSETWINDOWORGEX_set(U_POINTL{0, 0}));
        // The window holds k units for each pixel of the viewport. With k at 16, a picture 100
        // pixels wide has a window of 1600 units shown on 100 pixels.
        Emit(U_EMRSETWINDOWEXTEX_set(U_SIZEL{R32(width * k), R32(height * k)}));
        Emit(U_EMRSETVIEWPORTORGEX_set(U_POINTL{0, 0}));
        Emit(U_EMRSETVIEWPORTEXTEX_set(U_SIZEL{width, height}));
    }

    std::vector<uint8_t> Finish() {
        EMFTRACK track{};
        Emit(U_EMREOF_set(0, nullptr, &track));
        // Taken after the end record has been added, since both totals include it as well as the
        // header.
        uint32_t bytes = uint32_t(FOut.size()), records = FRecords;
        // Pen, brush and font use handles 1 to 3, and the reserved handle 0 counts too.
        uint16_t handles = 4;
        // Offsets 48, 52 and 56 are the header's fields for size in bytes, number of records and
        // number of handles. The header is the first thing in FOut, so they count from its start.
        std::memcpy(FOut.data() + 48, &bytes, 4);
        std::memcpy(FOut.data() + 52, &records, 4);
        std::memcpy(FOut.data() + 56, &handles, 2);
        // Moves the buffer out, so a writer can be finished once and is of no use afterwards.
        return std::move(FOut);
    }

protected:
    void WritePolyline(std::span<const QPointF> points) override {
        std::vector<U_POINTL> pts = Points(points);
        Emit(U_EMRPOLYLINE_set(Bounds(), uint32_t(pts.size()), pts.data()));
    }
    void WritePolyPolygon(const std::vector<std::vector<QPointF>>& polygons) override {
        std::vector<U_POINTL> pts;
        std::vector<uint32_t> counts;
        for (const auto& poly : polygons) {
            std::vector<U_POINTL> p = Points(poly);
            // The points of the polygons lie end to end and the counts tell them apart: a triangle
            // and a square give seven points with counts 3 and 4.
            pts.insert(pts.end(), p.begin(), p.end());
            counts.push_back(uint32_t(p.size()));
        }
        if (counts.size() == 1)
            Emit(U_EMRPOLYGON_set(Bounds(), uint32_t(pts.size()), pts.data()));
        else
            Emit(U_EMRPOLYPOLYGON_set(Bounds(), uint32_t(counts.size()), counts.data(), uint32_t(pts.size()),
                                      pts.data()));
    }
    void WriteBox(int shape, const QRectF& r, QSizeF corner, QPointF start, QPointF end) override {
        U_RECTL box{R32(r.left()), R32(r.top()), R32(r.right()), R32(r.bottom())};
        // These matter for arc, chord and pie, where they mark the directions from the centre at
        // which the curve starts and ends. Other shapes pass them as zero.
        U_POINTL a{R32(start.x()), R32(start.y())}, b{R32(end.x()), R32(end.y())};
        switch (shape) {
        case 0:
            Emit(U_EMRRECTANGLE_set(box));
            break;
        case 1:
            Emit(U_EMRROUNDRECT_set(box, U_SIZEL{R32(corner.width()), R32(corner.height())}));
            break;
        case 2:
            Emit(U_EMRELLIPSE_set(box));
            break;
        case 3:
            Emit(U_EMRARC_set(box, a, b));
            break;
        case 4:
            Emit(U_EMRCHORD_set(box, a, b));
            break;
        default:
            Emit(U_EMRPIE_set(box, a, b));
            break;
        }
    }
    void WriteText(QPointF at, const std::string& text, UINT options, const std::optional<QRectF>& rect,
                   const LOGFONT& font) override {
        // Lengths below are in UTF-16 units, not characters, so a character outside the basic
        // plane counts as two and gets two advance widths.
        std::u16string units = QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
        if (units.empty()) return;
        std::vector<uint16_t> chars(units.begin(), units.end());
        chars.push_back(0);
        U_RECTL rcl{0, 0, 0, 0};
        // Just the opaque and clipped flags are carried over. Without a rectangle the record says
        // so with a flag of its own, and the zero rectangle is then ignored.
        uint32_t opts = options & (U_ETO_OPAQUE | U_ETO_CLIPPED);
        if (rect)
            rcl = U_RECTL{R32(rect->left()), R32(rect->top()), R32(rect->right()), R32(rect->bottom())};
        else
            opts |= U_ETO_NO_RECT;
        // The record has to carry advance widths, which are estimated from height and weight as no
        // real font is at hand. A negative lfHeight is GDI's way of giving the character height,
        // so the sign is dropped.
        uint32_t* dx = dx_set(std::abs(font.lfHeight), uint32_t(font.lfWeight), uint32_t(units.size()));
        char* emrtext = emrtext_set(U_POINTL{R32(at.x()), R32(at.y())}, uint32_t(units.size()), 2, chars.data(),
                                    opts, rcl, dx);
        std::free(dx);
        if (!emrtext) throw std::bad_alloc();
        char* rec = U_EMREXTTEXTOUTW_set(Bounds(), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(emrtext));
        // The text block has been copied into the record by now, and both are separate
        // allocations; Emit frees the record.
        std::free(emrtext);
        Emit(rec);
    }
    void WriteDib(const QRectF& dest, const TSplitDib& dib, QRect source, DWORD rop) override {
        QRectF d = dest.normalized();
        int32_t bw, bh;
        std::memcpy(&bw, dib.Info.data() + 4, 4);
        std::memcpy(&bh, dib.Info.data() + 8, 4);
        // A negative height marks a DIB stored top row first; the size is what counts here.
        bh = std::abs(bh);
        // An empty source, or one reaching outside the bitmap, is replaced by the whole bitmap, so
        // the record does not refer to pixels that are not there.
        if (source.isEmpty() || !QRect(0, 0, bw, bh).contains(source)) source = QRect(0, 0, bw, bh);
        Emit(U_EMRSTRETCHDIBITS_set(Bounds(), U_POINTL{R32(d.left()), R32(d.top())},
                                    U_POINTL{R32(d.width()), R32(d.height())}, U_POINTL{source.x(), source.y()},
                                    U_POINTL{source.width(), source.height()}, U_DIB_RGB_COLORS, rop,
                                    reinterpret_cast<PU_BITMAPINFO>(const_cast<uint8_t*>(dib.Info.data())),
                                    uint32_t(dib.Pixels.size()),
                                    reinterpret_cast<char*>(const_cast<uint8_t*>(dib.Pixels.data()))));
    }
    void WritePatBlt(const QRectF& dest, DWORD rop) override {
        QRectF d = dest.normalized();
        U_XFORM identity{1, 0, 0, 1, 0, 0};
        // A blit without a bitmap: the source arguments are placeholders, and the raster operation
        // works with the brush and what is already on the destination.
        Emit(U_EMRBITBLT_set(Bounds(), U_POINTL{R32(d.left()), R32(d.top())}, U_POINTL{R32(d.width()), R32(d.height())},
                             U_POINTL{0, 0}, identity, Ref(0), U_DIB_RGB_COLORS, rop, nullptr, 0, nullptr));
    }
    void WritePixel(QPointF at, COLORREF color) override {
        Emit(U_EMRSETPIXELV_set(U_POINTL{R32(at.x()), R32(at.y())}, Ref(color)));
    }
    void WriteObject(TKind kind, const TDrawState& s) override {
        // Each kind keeps one fixed handle, so making a new object means freeing that handle
        // first. Handle 0 is reserved, so pen, brush and font get 1, 2 and 3.
        uint32_t index = uint32_t(kind) + 1;
        // The high bit marks a stock object, which needs no creating. The order follows TKind.
        static constexpr uint32_t stock[3] = {0x80000000 | BLACK_PEN, 0x80000000 | WHITE_BRUSH,
                                              0x80000000 | SYSTEM_FONT};
        if (FMade[kind]) {
            // GDI does not delete an object while it is selected, so a stock object takes its
            // place before the handle is freed.
            Emit(U_EMRSELECTOBJECT_set(stock[kind]));
            Emit(U_EMRDELETEOBJECT_set(index));
        }
        switch (kind) {
        case Pen: {
            // A pen of width 0 is drawn one pixel wide whatever the mapping, so thin lines stay
            // visible where 16 units make up one pixel.
            int32_t width = s.Pen.Width <= 1 ? 0 : R32(s.Pen.Width);
            Emit(U_EMRCREATEPEN_set(index, logpen_set(uint32_t(s.Pen.Style), U_POINT{width, 0}, Ref(s.Pen.Color))));
            break;
        }
        case Brush: {
            std::optional<TSplitDib> dib;
            // A pattern whose DIB is absent or unreadable becomes a solid brush in the brush's
            // colour, in the other branch below.
            if (s.Brush.Style == BS_PATTERN && s.Brush.Dib) dib = SplitDib(*s.Brush.Dib);
            if (dib)
                Emit(U_EMRCREATEDIBPATTERNBRUSHPT_set(
                    index, U_DIB_RGB_COLORS, reinterpret_cast<PU_BITMAPINFO>(dib->Info.data()),
                    uint32_t(dib->Pixels.size()), reinterpret_cast<char*>(dib->Pixels.data())));
            else
                Emit(U_EMRCREATEBRUSHINDIRECT_set(
                    index, logbrush_set(uint32_t(s.Brush.Style == BS_PATTERN ? BS_SOLID : s.Brush.Style),
                                        Ref(s.Brush.Color), uint32_t(s.Brush.Hatch))));
            break;
        }
        case Font: {
            const LOGFONT& f = s.Font.Log;
            std::u16string face = QString::fromUtf8(f.lfFaceName.data(), qsizetype(f.lfFaceName.size())).toStdU16String();
            uint16_t name[U_LF_FACESIZE] = {};
            // Stops one short of the array, which starts out zeroed, so even a cut-off name of 31
            // units ends in a zero.
            for (size_t i = 0; i < face.size() && i + 1 < U_LF_FACESIZE; ++i)
                name[i] = face[i];
            U_LOGFONT lf = logfont_set(f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic,
                                       f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                                       f.lfQuality, f.lfPitchAndFamily, name);
            Emit(U_EMREXTCREATEFONTINDIRECTW_set(index, reinterpret_cast<const char*>(&lf), nullptr));
            break;
        }
        }
        FMade[kind] = true;
        Emit(U_EMRSELECTOBJECT_set(index));
    }
    void WriteReselect(TKind kind) override { Emit(U_EMRSELECTOBJECT_set(uint32_t(kind) + 1)); }
    void WriteColors(int what, const TDrawState& s) override {
        switch (what) {
        case 0:
            Emit(U_EMRSETTEXTCOLOR_set(Ref(s.TextColor)));
            break;
        case 1:
            Emit(U_EMRSETBKCOLOR_set(Ref(s.BkColor)));
            break;
        case 2:
            Emit(U_EMRSETBKMODE_set(uint32_t(s.BkMode)));
            break;
        case 3:
            Emit(U_EMRSETROP2_set(uint32_t(s.Rop2)));
            break;
        case 4:
            Emit(U_EMRSETPOLYFILLMODE_set(uint32_t(s.PolyFillMode)));
            break;
        default:
            // With TA_UPDATECP a player would place text at its current position and ignore the
            // point in the record. The text records here carry their own positions, so the flag is
            // taken out.
            Emit(U_EMRSETTEXTALIGN_set(s.TextAlign & ~UINT(TA_UPDATECP)));
            break;
        }
    }
    void WriteSave() override { Emit(U_EMRSAVEDC_set()); }
    void WriteRestore() override { Emit(U_EMRRESTOREDC_set(-1)); }
    void WriteClipRect(const QRect& r, bool intersect) override {
        // QRect's right and bottom are the last units inside, while the record wants the edges
        // just past them: a rectangle from 5 to 9 is written as 5 to 10.
        U_RECTL box{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        Emit(intersect ? U_EMRINTERSECTCLIPRECT_set(box) : U_EMREXCLUDECLIPRECT_set(box));
    }

private:
    // Takes over a record allocated by libuemf, appends it and frees it. A null record means the
    // library could not build one. The length in bytes is the second 32-bit field of an enhanced
    // record.
    void Emit(char* record) {
        if (!record) throw std::bad_alloc();
        uint32_t size;
        std::memcpy(&size, record + 4, 4);
        FOut.insert(FOut.end(), record, record + size);
        std::free(record);
        ++FRecords;
    }
    std::vector<U_POINTL> Points(std::span<const QPointF> points) const {
        std::vector<U_POINTL> out(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            out[i] = U_POINTL{R32(points[i].x()), R32(points[i].y())};
        return out;
    }
    // The whole picture in pixels, given for the records that ask for bounds instead of working
    // out a tight box for each.
    U_RECTL Bounds() const { return U_RECTL{0, 0, std::max(0, FWidth - 1), std::max(0, FHeight - 1)}; }

    int FWidth, FHeight;
    std::vector<uint8_t> FOut;
    uint32_t FRecords = 0;
    // Tells whether a handle is taken and must be freed before reuse. It is separate from the base
    // class's private array, which tells whether a remembered spec stands for an object in the
    // file.
    bool FMade[3] = {false, false, false};
};

// ---------------------------------------------------------------------------------------------------
// WMF

constexpr uint32_t PlaceableKey = 0x9AC6CDD7;

// Low byte first, as the format wants: 0x1234 goes out as 34 12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, uint16_t(v));
    PutU16(out, uint16_t(v >> 16));
}

// Builds the 22 bytes that go in front of a standard old-style metafile and give it a size: the
// box in its own units and how many units make an inch.
std::vector<uint8_t> PlaceableHeader(QRectF box, double unitsPerInch) {
    std::vector<uint8_t> h;
    PutU32(h, PlaceableKey);
    PutU16(h, 0);
    PutU16(h, uint16_t(R16(box.left())));
    PutU16(h, uint16_t(R16(box.top())));
    PutU16(h, uint16_t(R16(box.right())));
    PutU16(h, uint16_t(R16(box.bottom())));
    PutU16(h, uint16_t(std::clamp<long>(std::lround(unitsPerInch), 1, 65535)));
    PutU32(h, 0);
    // The checksum is the exclusive or of the ten 16-bit words before it, so it has to be worked
    // out after the other fields are in place.
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= uint16_t(h[i] | (h[i + 1] << 8));
    PutU16(h, sum);
    return h;
}

class TWmfWriter : public TWriterBase {
public:
    TWmfWriter(int width, int height, double k) : TWriterBase(k) {
        // With k units to a pixel and 96 pixels to an inch there are 96 * k units to an inch; k at
        // 16 gives 1536.
        FOut = PlaceableHeader(QRectF(0, 0, width * k, height * k), 96 * k);
        // The standard header; its sizes are filled in by Finish.
        PutU16(FOut, 1);
        // Header size in 16-bit words, so 18 bytes, followed by the format version. The zeros
        // after them hold the places for file size, object count and largest record, then a field
        // that stays zero.
        PutU16(FOut, 9);
        PutU16(FOut, 0x0300);
        PutU32(FOut, 0);
        PutU16(FOut, 0);
        PutU32(FOut, 0);
        PutU16(FOut, 0);
        Emit(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
        Emit(U_WMRSETWINDOWORG_set(U_POINT16{0, 0}));
        Emit(U_WMRSETWINDOWEXT_set(U_POINT16{R16(width * k), R16(height * k)}));
    }

    std::vector<uint8_t> Finish() {
        Emit(U_WMREOF_set());
        // Sizes in this format count 16-bit words and leave out the 22-byte placeable header,
        // which is why that is subtracted here and added to the offsets below.
        uint32_t words = uint32_t((FOut.size() - 22) / 2);
        // The number of slots ever used, not of objects alive at the end. A player sizes its
        // object table by it.
        uint16_t objects = uint16_t(FSlots.size());
        std::memcpy(FOut.data() + 22 + 6, &words, 4);
        std::memcpy(FOut.data() + 22 + 10, &objects, 2);
        std::memcpy(FOut.data() + 22 + 12, &FLargest, 4);
        return std::move(FOut);
    }

protected:
    void WritePolyline(std::span<const QPointF> points) override {
        std::vector<U_POINT16> pts = Points(points);
        Emit(U_WMRPOLYLINE_set(uint16_t(pts.size()), pts.data()));
    }
    void WritePolyPolygon(const std::vector<std::vector<QPointF>>& polygons) override {
        std::vector<U_POINT16> pts;
        std::vector<uint16_t> counts;
        for (const auto& poly : polygons) {
            std::vector<U_POINT16> p = Points(poly);
            pts.insert(pts.end(), p.begin(), p.end());
            counts.push_back(uint16_t(p.size()));
        }
        if (counts.size() == 1)
            Emit(U_WMRPOLYGON_set(uint16_t(pts.size()), pts.data()));
        else
            Emit(U_WMRPOLYPOLYGON_set(uint16_t(counts.size()), counts.data(), pts.data()));
    }
    void WriteBox(int shape, const QRectF& r, QSizeF corner, QPointF start, QPointF end) override {
        U_RECT16 box{R16(r.left()), R16(r.top()), R16(r.right()), R16(r.bottom())};
        U_POINT16 a{R16(start.x()), R16(start.y())}, b{R16(end.x()), R16(end.y())};
        switch (shape) {
        case 0:
            Emit(U_WMRRECTANGLE_set(box));
            break;
        case 1:
            Emit(U_WMRROUNDRECT_set(R16(corner.width()), R16(corner.height()), box));
            break;
        case 2:
            Emit(U_WMRELLIPSE_set(box));
            break;
        case 3:
            Emit(U_WMRARC_set(a, b, box));
            break;
        case 4:
            Emit(U_WMRCHORD_set(a, b, box));
            break;
        default:
            Emit(U_WMRPIE_set(a, b, box));
            break;
        }
    }
    void WriteText(QPointF at, const std::string& text, UINT options, const std::optional<QRectF>& rect,
                   const LOGFONT& font) override {
        // Old-style metafiles hold 8-bit text: what Latin-1 lacks becomes a question mark.
        QByteArray bytes = QString::fromUtf8(text.data(), qsizetype(text.size())).toLatin1();
        // The record's character count is a signed 16-bit number, so text over 32000 bytes is left
        // out altogether, as is empty text.
        if (bytes.isEmpty() || bytes.size() > 32000) return;
        U_RECT16 rcl{0, 0, 0, 0};
        uint16_t opts = 0;
        if (rect) {
            rcl = U_RECT16{R16(rect->left()), R16(rect->top()), R16(rect->right()), R16(rect->bottom())};
            // The flags refer to the rectangle, so they are passed on just when there is one.
            opts = uint16_t(options & (U_ETO_OPAQUE | U_ETO_CLIPPED));
        }
        int16_t* dx = dx16_get(std::abs(font.lfHeight), uint32_t(font.lfWeight), uint32_t(bytes.size()));
        Emit(U_WMREXTTEXTOUT_set(U_POINT16{R16(at.x()), R16(at.y())}, int16_t(bytes.size()), opts, bytes.constData(),
                                 dx, rcl));
        std::free(dx);
    }
    void WriteDib(const QRectF& dest, const TSplitDib& dib, QRect source, DWORD rop) override {
        QRectF d = dest.normalized();
        int32_t bw, bh;
        std::memcpy(&bw, dib.Info.data() + 4, 4);
        std::memcpy(&bh, dib.Info.data() + 8, 4);
        bh = std::abs(bh);
        if (source.isEmpty() || !QRect(0, 0, bw, bh).contains(source)) source = QRect(0, 0, bw, bh);
        Emit(U_WMRSTRETCHDIB_set(U_POINT16{R16(d.left()), R16(d.top())}, U_POINT16{R16(d.width()), R16(d.height())},
                                 U_POINT16{R16(source.x()), R16(source.y())},
                                 U_POINT16{R16(source.width()), R16(source.height())}, U_DIB_RGB_COLORS, rop,
                                 reinterpret_cast<const U_BITMAPINFO*>(dib.Info.data()), uint32_t(dib.Pixels.size()),
                                 reinterpret_cast<const char*>(dib.Pixels.data())));
    }
    void WritePatBlt(const QRectF& dest, DWORD rop) override {
        QRectF d = dest.normalized();
        Emit(U_WMRPATBLT_set(U_POINT16{R16(d.left()), R16(d.top())}, U_POINT16{R16(d.width()), R16(d.height())}, rop));
    }
    void WritePixel(QPointF at, COLORREF color) override {
        Emit(U_WMRSETPIXEL_set(Ref(color), U_POINT16{R16(at.x()), R16(at.y())}));
    }
    void WriteObject(TKind kind, const TDrawState& s) override {
        // The new object takes the lowest free slot; the old one goes once the new one is selected.
        int slot = FreeSlot();
        switch (kind) {
        case Pen: {
            // Zero again gives a one-pixel line at any scale. Wider pens are rounded and held to
            // 32767.
            uint16_t width = uint16_t(s.Pen.Width <= 1 ? 0 : std::min<long>(std::lround(s.Pen.Width), 32767));
            Emit(U_WMRCREATEPENINDIRECT_set(U_PEN_set(uint16_t(s.Pen.Style), width, Ref(s.Pen.Color))));
            break;
        }
        case Brush: {
            std::optional<TSplitDib> dib;
            if (s.Brush.Style == BS_PATTERN && s.Brush.Dib) dib = SplitDib(*s.Brush.Dib);
            if (dib)
                Emit(U_WMRDIBCREATEPATTERNBRUSH_set(U_BS_DIBPATTERNPT, U_DIB_RGB_COLORS,
                                                    reinterpret_cast<const U_BITMAPINFO*>(dib->Info.data()),
                                                    uint32_t(dib->Pixels.size()),
                                                    reinterpret_cast<const char*>(dib->Pixels.data()), nullptr));
            else
                Emit(U_WMRCREATEBRUSHINDIRECT_set(
                    U_WLOGBRUSH_set(uint16_t(s.Brush.Style == BS_PATTERN ? BS_SOLID : s.Brush.Style),
                                    Ref(s.Brush.Color), uint16_t(s.Brush.Hatch))));
            break;
        }
        case Font: {
            const LOGFONT& f = s.Font.Log;
            // Cut to 31 bytes, which leaves room for the closing zero in the 32-byte name field.
            QByteArray face = QString::fromUtf8(f.lfFaceName.data(), qsizetype(f.lfFaceName.size())).toLatin1().left(31);
            U_FONT* font = U_FONT_set(R16(f.lfHeight), R16(f.lfWidth), R16(f.lfEscapement), R16(f.lfOrientation),
                                      R16(f.lfWeight), f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet,
                                      f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily,
                                      face.data());
            if (!font) throw std::bad_alloc();
            char* rec = U_WMRCREATEFONTINDIRECT_set(font);
            std::free(font);
            Emit(rec);
            break;
        }
        }
        FSlots[size_t(slot)] = true;
        Emit(U_WMRSELECTOBJECT_set(uint16_t(slot)));
        // Deleting after selecting means the old object is no longer in use, and no stock object
        // is needed. From the second pen on, a new object therefore sits briefly beside the old
        // one in a slot of its own.
        if (FCurrent[kind] >= 0) {
            Emit(U_WMRDELETEOBJECT_set(uint16_t(FCurrent[kind])));
            FSlots[size_t(FCurrent[kind])] = false;
        }
        FCurrent[kind] = slot;
    }
    void WriteReselect(TKind kind) override {
        if (FCurrent[kind] >= 0) Emit(U_WMRSELECTOBJECT_set(uint16_t(FCurrent[kind])));
    }
    void WriteColors(int what, const TDrawState& s) override {
        switch (what) {
        case 0:
            Emit(U_WMRSETTEXTCOLOR_set(Ref(s.TextColor)));
            break;
        case 1:
            Emit(U_WMRSETBKCOLOR_set(Ref(s.BkColor)));
            break;
        case 2:
            Emit(U_WMRSETBKMODE_set(uint16_t(s.BkMode)));
            break;
        case 3:
            Emit(U_WMRSETROP2_set(uint16_t(s.Rop2)));
            break;
        case 4:
            Emit(U_WMRSETPOLYFILLMODE_set(uint16_t(s.PolyFillMode)));
            break;
        default:
            Emit(U_WMRSETTEXTALIGN_set(uint16_t(s.TextAlign & ~UINT(TA_UPDATECP))));
            break;
        }
    }
    void WriteSave() override { Emit(U_WMRSAVEDC_set()); }
    void WriteRestore() override { Emit(U_WMRRESTOREDC_set(-1)); }
    void WriteClipRect(const QRect& r, bool intersect) override {
        U_RECT16 box{R16(r.left()), R16(r.top()), R16(r.right() + 1), R16(r.bottom() + 1)};
        Emit(intersect ? U_WMRINTERSECTCLIPRECT_set(box) : U_WMREXCLUDECLIPRECT_set(box));
    }

private:
    // Unlike an enhanced record, an old-style one starts with its length, counted in 16-bit words.
    // The longest one seen goes into the file header, so records must pass through here to be
    // counted.
    void Emit(char* record) {
        if (!record) throw std::bad_alloc();
        uint32_t words;
        std::memcpy(&words, record, 4);
        FOut.insert(FOut.end(), record, record + size_t(words) * 2);
        std::free(record);
        FLargest = std::max(FLargest, words);
    }
    // Create records do not name a slot: a player puts the object into the lowest free one, and
    // this must predict the same. After pen 0 and brush 1, a second pen gets 2 and frees 0, and
    // the next brush gets 0. With one object of each of three kinds plus the one being made, four
    // slots are enough.
    int FreeSlot() {
        for (size_t i = 0; i < FSlots.size(); ++i)
            if (!FSlots[i]) return int(i);
        FSlots.push_back(false);
        return int(FSlots.size() - 1);
    }
    std::vector<U_POINT16> Points(std::span<const QPointF> points) const {
        // Counts in these records are 16 bits wide, so one line or polygon is cut after 16000
        // points.
        std::vector<U_POINT16> out(std::min<size_t>(points.size(), 16000));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = U_POINT16{R16(points[i].x()), R16(points[i].y())};
        return out;
    }

    std::vector<uint8_t> FOut;
    std::vector<bool> FSlots;
    // The slot of each kind's present object, or -1 before the first is made.
    int FCurrent[3] = {-1, -1, -1};
    uint32_t FLargest = 0;
};

} // namespace

// Plays the picture, stretched over a target k times its pixel size, into a writer whose mapping
// shrinks it back by the same factor.
std::vector<uint8_t> WriteEnhanced(const TMetafileData& data) {
    const double k = 16;
    TEmfWriter writer(data.Width, data.Height, k);
    Play(data, writer, QRectF(0, 0, data.Width * k, data.Height * k));
    return writer.Finish();
}

std::vector<uint8_t> WriteOldStyle(const TMetafileData& data) {
    // At least 1, so an empty picture does not divide by zero.
    int side = std::max({data.Width, data.Height, 1});
    // Coordinates must fit 16 bits, so larger pictures get a coarser scale. A side of 1000 allows
    // the full 16; a side of 3000 gives 32767 / 3000 = 10 and coordinates up to 30000. Beyond
    // 32767 the scale stays at 1 and R16 cuts off coordinates that do not fit.
    const double k = std::clamp(32767 / side, 1, 16);
    TWmfWriter writer(data.Width, data.Height, k);
    Play(data, writer, QRectF(0, 0, data.Width * k, data.Height * k));
    return writer.Finish();
}

// Puts the header in front of the stored bytes as they are, without playing them. If the units per
// inch are not known, 96 is used.
std::vector<uint8_t> WithPlaceableHeader(const TMetafileData& data) {
    std::vector<uint8_t> out = PlaceableHeader(data.Frame, data.UnitsPerInch > 0 ? data.UnitsPerInch : 96);
    out.insert(out.end(), data.Bytes.begin(), data.Bytes.end());
    return out;
}

} // namespace metafile

} // namespace tavrin
