// Reading and playing the records of enhanced (EMF) and old-style (WMF) metafiles.
//
// libuemf gives the record layouts and the structural checks of each record (U_emf_record_safe,
// U_WMRRECSAFE_get, wmfheader_get and the WMF getters); on top of that every field is read through a
// reader that knows the record's end, so a count or offset that points outside its record raises
// instead of reading past it. The same walk serves loading (into a sink that only collects bounds,
// which is how a file is checked) and drawing.
#include "platform/graphics/metafile_p.h"

#include "platform/rtl/sysutils.h"

#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>
#include <variant>

namespace tavrin {

namespace metafile {

// The one way out for bad input. Because it does not return, the checks in this code can stand as
// plain statements with no error path after them, and a half-read value is not used.
[[noreturn]] void Damaged() {
    throw EInvalidGraphic(SInvalidMetafile);
}

// Joins little-endian byte pairs into UTF-16 units and stops at the first zero unit, since
// fixed-width name fields are padded with zeros: the bytes 41 00 42 00 00 00 give "AB". The caller
// must have checked that 2 * count bytes are readable; both callers do so with Span.
std::string Utf16ToUtf8(const uint8_t* units, size_t count) {
    std::u16string s(count, u'\0');
    for (size_t i = 0; i < count; ++i)
        s[i] = char16_t(units[2 * i] | (units[2 * i + 1] << 8));
    size_t end = s.find(u'\0');
    if (end != std::u16string::npos) s.resize(end);
    return QString::fromUtf16(s.data(), qsizetype(s.size())).toUtf8().toStdString();
}

namespace {

// One record's bytes; every read is checked against its end.
struct TRecord {
    // Points into the metafile's buffer and owns nothing, so the buffer must outlive the record.
    const uint8_t* P = nullptr;
    size_t Size = 0;

    template <class T> T At(size_t offset) const {
        // The offset is tested first so that Size - offset cannot wrap. With Size 28, a 4-byte
        // read at 24 passes and one at 25 raises.
        if (offset > Size || Size - offset < sizeof(T)) Damaged();
        T v;
        // Copied rather than cast, because fields may sit at any alignment. The bytes are taken in
        // host order, which has to be the little-endian order of the files.
        std::memcpy(&v, P + offset, sizeof v);
        return v;
    }
    int32_t I32(size_t o) const { return At<int32_t>(o); }
    uint32_t U32(size_t o) const { return At<uint32_t>(o); }
    int16_t I16(size_t o) const { return At<int16_t>(o); }
    uint16_t U16(size_t o) const { return At<uint16_t>(o); }
    float F32(size_t o) const { return At<float>(o); }
    // `count` items of `size` bytes from `offset`, all inside the record.
    const uint8_t* Span(size_t offset, size_t count, size_t size) const {
        if (offset > Size) Damaged();
        // Dividing the room left, instead of multiplying count by size, keeps a huge count from
        // wrapping into a small product. A count of 0 still checks the offset, which may equal
        // Size; the pattern brush and font name records use that to get a pointer to data running
        // to the record's end.
        if (size != 0 && count > (Size - offset) / size) Damaged();
        return P + offset;
    }
};

// The stock objects of an EMF (indices with the top bit set).
constexpr uint32_t StockBase = 0x80000000;

// A pen as the file describes it, before scaling. Width matters only when Cosmetic is false; State
// hands a cosmetic pen on with width 0.
struct TLogPen {
    int Style = PS_SOLID;
    double Width = 0; // logical units; 0: one pixel whatever the scale
    bool Cosmetic = true;
    COLORREF Color = 0;
};

using TObject = std::variant<std::monostate, TLogPen, TBrushSpec, LOGFONT>;

// Strips the top bit and takes the rest as a Windows stock object number: 0x80000000 is
// WHITE_BRUSH and 0x80000007 is BLACK_PEN. Numbers with no case here come back empty, so selecting
// them changes nothing.
TObject StockObject(uint32_t index) {
    auto solid = [](COLORREF c) {
        TBrushSpec b;
        b.Color = c;
        return b;
    };
    switch (index & ~StockBase) {
    case WHITE_BRUSH:
        return solid(0xFFFFFF);
    case LTGRAY_BRUSH:
        return solid(0xC0C0C0);
    case GRAY_BRUSH:
        return solid(0x808080);
    case DKGRAY_BRUSH:
        return solid(0x404040);
    case BLACK_BRUSH:
        return solid(0);
    case NULL_BRUSH: {
        TBrushSpec b;
        b.Style = BS_NULL;
        return b;
    }
    case WHITE_PEN:
        return TLogPen{PS_SOLID, 0, true, 0xFFFFFF};
    case BLACK_PEN:
        return TLogPen{PS_SOLID, 0, true, 0};
    case NULL_PEN:
        return TLogPen{PS_NULL, 0, true, 0};
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: {
        LOGFONT f;
        // A height in logical units, so State scales it like the height of a font created by the
        // file.
        f.lfHeight = 16;
        f.lfFaceName = "Courier New";
        f.lfPitchAndFamily = FIXED_PITCH;
        return f;
    }
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: {
        LOGFONT f;
        f.lfHeight = 16;
        f.lfFaceName = "MS Sans Serif";
        return f;
    }
    default:
        return std::monostate{};
    }
}

// The drawing state of the metafile's own context, saved and restored as a whole.
struct TContext {
    int MapMode = 1; // MM_TEXT
    QPointF WinOrg{0, 0}, WinExt{1, 1}, VpOrg{0, 0}, VpExt{1, 1};
    QTransform World;
    TLogPen Pen;
    TBrushSpec Brush;
    LOGFONT Font;
    TDrawState Draw; // colours and modes; the pen, brush and font are filled in per record
    // Kept unmapped, so a change of mapping between two records moves where the next line starts
    // on the sink.
    QPointF Pos;     // the current position, logical
    // No value means that no clip is set and the whole destination shows; an empty region means
    // that nothing shows. The two must not be swapped.
    std::optional<QRegion> Clip;
};

// What both players share: the context stack, the transform into the sink and the hand-over of
// records to it.
class TPlayerBase {
public:
    // The mapping is not worked out here: MakeTransform is virtual and needs members that the
    // derived constructor has yet to fill. FDirty starts true, so the first Xf call does it.
    TPlayerBase(TSink& sink, const QRectF& dest) : FSink(sink), FDest(dest) {
        FCtx.Font.lfHeight = 12;
        FCtx.Font.lfFaceName = "MS Sans Serif";
    }

protected:
    // Logical to sink units; made again after any change of mapping.
    virtual QTransform MakeTransform() const = 0;

    const QTransform& Xf() {
        // Rebuilds the matrix and both scales together, so FScale and FScaleY are current only
        // after a call to Xf.
        if (FDirty) {
            FXf = MakeTransform();
            FDirty = false;
            double det = std::abs(FXf.m11() * FXf.m22() - FXf.m12() * FXf.m21());
            // The geometric mean of the two scales, used for pen widths and font widths: 2 across
            // and 8 down give a determinant of 16 and a scale of 4. With no rotation FScaleY is
            // just the vertical scale, 8 here, which is what font heights follow.
            FScale = std::sqrt(det);
            FScaleY = std::hypot(FXf.m12(), FXf.m22());
        }
        return FXf;
    }
    // Must follow any change to a value MakeTransform reads; otherwise Xf goes on handing out the
    // old matrix and scales.
    void MappingChanged() { FDirty = true; }

    QPointF Map(QPointF p) { return Xf().map(p); }
    // Normalized because a box may be stored right to left and a mapping may flip an axis, while
    // the sink is given boxes with positive sides. Under a rotation the result is the upright box
    // around the turned rectangle.
    QRectF MapRect(const QRectF& r) { return Xf().mapRect(r).normalized(); }
    std::vector<QPointF> MapPoints(const std::vector<QPointF>& pts) {
        std::vector<QPointF> out(pts.size());
        const QTransform& t = Xf();
        for (size_t i = 0; i < pts.size(); ++i)
            out[i] = t.map(pts[i]);
        return out;
    }

    // The state for a drawing record, the pen and font scaled into sink units.
    const TDrawState& State() {
        // Called for its effect: it refreshes FScale and FScaleY, which are read below.
        Xf();
        TDrawState& s = FCtx.Draw;
        s.Pen.Style = FCtx.Pen.Style;
        s.Pen.Color = FCtx.Pen.Color;
        // Sizes beyond any picture's are cut, so a damaged record never asks for a giant pen or font.
        constexpr double MaxSize = 4096;
        // A pen 10 units wide at scale 0.5 becomes 5, and anything above 4096 becomes 4096. Width
        // 0 asks for the one-pixel line that does not scale.
        s.Pen.Width = FCtx.Pen.Cosmetic ? 0 : std::min(FCtx.Pen.Width * FScale, MaxSize);
        if (!(s.Brush == FCtx.Brush)) s.Brush = FCtx.Brush;
        s.Font.Log = FCtx.Font;
        // Clamped on both sides because the sign carries meaning in a LOGFONT: positive is the
        // cell height, negative the character height. The sign survives the scaling.
        s.Font.Log.lfHeight = LONG(std::lround(std::clamp(FCtx.Font.lfHeight * FScaleY, -MaxSize, MaxSize)));
        // A height of 0 means "default size" to the font mapper, so tiny text must not round to
        // it. Height 3 at scale 0.1 gives 0.3, rounds to 0 and is put back to 1; height -3 becomes
        // -1.
        if (FCtx.Font.lfHeight != 0 && s.Font.Log.lfHeight == 0) s.Font.Log.lfHeight = FCtx.Font.lfHeight > 0 ? 1 : -1;
        s.Font.Log.lfWidth = LONG(std::lround(std::clamp(FCtx.Font.lfWidth * FScale, -MaxSize, MaxSize)));
        s.Clip = FCtx.Clip;
        return s;
    }

    // Clip changes go through here so that ClipSerial moves with them; a new region can then be
    // told from the old by number, without comparing regions. Restore, which replaces the whole
    // context, moves the serial itself.
    void SetClip(std::optional<QRegion> clip) {
        FCtx.Clip = std::move(clip);
        ++FCtx.Draw.ClipSerial;
    }
    // With no clip set, the destination rectangle stands in, so that intersecting or subtracting
    // has a region to start from.
    QRegion CurrentClip() const { return FCtx.Clip ? *FCtx.Clip : QRegion(FDest.toAlignedRect()); }
    // Clip shapes matter only over the destination: they are cut a little outside it (and inside a box
    // far beyond any surface) before they become whole pixels, as a mapping may carry them far beyond
    // the range of int.
    QRectF Near() const {
        constexpr double Far = 1 << 28;
        // A destination of 100 by 50 at the origin gives -2,-2 to 102,52. The far box ends at
        // 2^28, an eighth of the range of int, which leaves room for later sums of coordinates.
        return FDest.adjusted(-2, -2, 2, 2).intersected(QRectF(-Far, -Far, 2 * Far, 2 * Far));
    }
    QRect PixelRect(const QRectF& r) const {
        // Tested first because infinities and NaN cannot be normalized or cut to a meaningful box.
        // The null rectangle returned empties a clip intersected with it and leaves a clip
        // unchanged when subtracted.
        if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) ||
            !std::isfinite(r.bottom()))
            return QRect();
        // The cut has to come before toRect: a coordinate such as 1e12 does not fit an int.
        return r.normalized().intersected(Near()).toRect();
    }
    QRect ClipRect(const QRectF& logical) { return PixelRect(MapRect(logical)); }
    // The clip moved by d (sink units); moved off the destination, it shows nothing.
    void OffsetClip(QPointF d) {
        if (!FCtx.Clip) return;
        // Trimmed to the destination's neighbourhood first, so the region holds small coordinates
        // before it is moved.
        const QRegion clip = FCtx.Clip->intersected(Near().toAlignedRect());
        // Decided in floating point, before toPoint turns d into ints. A clip at x 10 to 20 moved
        // by 1000 over a destination 100 wide cannot touch it, so the answer is an empty region,
        // not a missing clip, which would show everything.
        if (!std::isfinite(d.x()) || !std::isfinite(d.y()) ||
            !QRectF(clip.boundingRect()).translated(d).intersects(Near())) {
            SetClip(QRegion());
            return;
        }
        SetClip(clip.translated(d.toPoint()));
    }
    void IntersectClip(const QRectF& logical) { SetClip(CurrentClip().intersected(ClipRect(logical))); }
    void ExcludeClip(const QRectF& logical) { SetClip(CurrentClip().subtracted(ClipRect(logical))); }

    // Copies the whole context, including any clip region; a brush's bitmap is held by shared
    // pointer and is not duplicated.
    void Save() {
        if (FStack.size() >= 4096) return; // deeper nesting than any drawing needs: ignored, not grown
        FStack.push_back(FCtx);
    }
    // With three saved states, -1 picks the newest (index 2), -3 and 1 both pick the oldest (index
    // 0). Zero and levels that do not exist are ignored, leaving the context alone.
    void Restore(int relative) {
        // Negative: that many levels back; positive: that level, counted from the first.
        size_t depth = FStack.size();
        size_t target;
        if (relative < 0) {
            // Widened to 64 bits before negating, since the lowest int32 value has no positive
            // counterpart in 32 bits.
            if (size_t(-int64_t(relative)) > depth) return;
            target = depth - size_t(-int64_t(relative));
        } else {
            if (relative < 1 || size_t(relative) > depth) return;
            target = size_t(relative) - 1;
        }
        uint32_t serial = FCtx.Draw.ClipSerial;
        // Copied before the resize, which destroys the restored entry along with those above it: a
        // saved state can be restored once.
        FCtx = FStack[target];
        FStack.resize(target);
        // The saved serial is older and may have been used since for a different clip. If the
        // serial was 5 now and 3 when saved, going back to 3 would make the next change 4 again; 6
        // is a number not used before.
        FCtx.Draw.ClipSerial = serial + 1;
        MappingChanged();
    }

    // Arcs run counter-clockwise in logical space; a mapping that mirrors turns them round.
    void ArcRecord(TArc kind, const QRectF& box, QPointF a, QPointF b) {
        QRectF r = MapRect(box);
        QPointF pa = Map(a), pb = Map(b);
        if (Xf().determinant() < 0) std::swap(pa, pb);
        FSink.Arc(State(), kind, r, pa, pb);
    }

    // Receives coordinates already mapped to sink units. It is held by reference, so it must
    // outlive the player.
    TSink& FSink;
    QRectF FDest;
    TContext FCtx;
    // The oldest state is at index 0, and Save caps the depth.
    std::vector<TContext> FStack;

private:
    QTransform FXf;
    double FScale = 1, FScaleY = 1;
    bool FDirty = true;
};

// ---------------------------------------------------------------------------------------------------
// EMF

enum : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_CREATEPALETTE = 49,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
};

// The header fields a player needs, read with bounds checks.
struct TEmfHeader {
    QRect Bounds;   // device units, inclusive
    QRect Frame;    // 0.01 mm, inclusive
    uint32_t Bytes = 0;
    QSize Device;   // reference device, pixels
    QSize Millimeters;
};

// Checks what marks the first record as an EMF header and reads its fixed fields. It does not
// judge Bytes, Device or Millimeters; ReadEnhanced does that before it accepts a file.
TEmfHeader ReadEmfHeader(std::span<const uint8_t> bytes) {
    TRecord r{bytes.data(), bytes.size()};
    // The fields read below end at byte 88, so a shorter header cannot supply them.
    if (bytes.size() < 88 || r.U32(0) != EMR_HEADER) Damaged();
    uint32_t size = r.U32(4);
    if (size < 88 || size > bytes.size() || size % 4 != 0) Damaged();
    if (r.U32(40) != U_ENHMETA_SIGNATURE) Damaged();
    TEmfHeader h;
    // QRect built from two corners includes both, so right() and bottom() give back the stored
    // values.
    h.Bounds = QRect(QPoint(r.I32(8), r.I32(12)), QPoint(r.I32(16), r.I32(20)));
    h.Frame = QRect(QPoint(r.I32(24), r.I32(28)), QPoint(r.I32(32), r.I32(36)));
    h.Bytes = r.U32(48);
    h.Device = QSize(r.I32(72), r.I32(76));
    h.Millimeters = QSize(r.I32(80), r.I32(84));
    return h;
}

class TEmfPlayer : public TPlayerBase {
public:
    TEmfPlayer(const TMetafileData& data, TSink& sink, const QRectF& dest)
        : TPlayerBase(sink, dest), FData(data) {
        TEmfHeader h = ReadEmfHeader(data.Bytes);
        // Turns the reference device's size into pixels per millimetre for the metric mapping
        // modes: 1024 pixels over 320 mm is 3.2. Without usable millimetres it assumes 96 dots per
        // inch, about 3.78.
        FPixelsPerMm = QPointF(h.Millimeters.width() > 0 ? double(h.Device.width()) / h.Millimeters.width() : 96 / 25.4,
                               h.Millimeters.height() > 0 ? double(h.Device.height()) / h.Millimeters.height()
                                                          : 96 / 25.4);
        FFrame = data.Frame;
        // An empty frame side gets scale 1 instead of a division by zero.
        QPointF scale(FFrame.width() > 0 ? dest.width() / FFrame.width() : 1,
                      FFrame.height() > 0 ? dest.height() / FFrame.height() : 1);
        // Reference-device pixels into the sink: the frame onto dest.
        FOut = QTransform(scale.x(), 0, 0, scale.y(), dest.left() - FFrame.left() * scale.x(),
                          dest.top() - FFrame.top() * scale.y());
    }

    // Walks the records from the header to EMR_EOF. Bytes after the end record are not looked at,
    // and running out of records without one counts as damage.
    void Run() {
        const std::vector<uint8_t>& b = FData.Bytes;
        size_t at = 0;
        while (at < b.size()) {
            if (b.size() - at < 8) Damaged();
            // The view starts 8 bytes long, just enough for type and size, and is widened to the
            // record once the size has been checked.
            TRecord r{b.data() + at, 8};
            uint32_t type = r.U32(0), size = r.U32(4);
            // A minimum of 8 makes each step move forward, so a size of 0 cannot hold the loop in
            // place. The check also has to come before libuemf, which relies on the record's own
            // size field.
            if (size < 8 || size % 4 != 0 || size > b.size() - at) Damaged();
            r.Size = size;
            // libuemf's own check of the structure (counts, offsets, bitmap sizes) of the records we
            // play; the others are passed over unread.
            if (Played(type) && !U_emf_record_safe(reinterpret_cast<const char*>(r.P))) Damaged();
            if (type == EMR_EOF) return;
            Record(type, r);
            at += size;
        }
        Damaged(); // no end record
    }

protected:
    QTransform MakeTransform() const override {
        // Scale 1 holds for MM_TEXT and for any mode number without a case below.
        double kx = 1, ky = 1;
        QPointF wo = FCtx.WinOrg, vo = FCtx.VpOrg;
        switch (FCtx.MapMode) {
        case 2: // MM_LOMETRIC, 0.1 mm, y up
            // The factor is pixels per logical unit: at 3.2 pixels per mm, 100 units of 0.1 mm are
            // 32 pixels. The minus sign turns the upward y of the metric modes into downward
            // device y.
            kx = FPixelsPerMm.x() / 10, ky = -FPixelsPerMm.y() / 10;
            break;
        case 3: // MM_HIMETRIC
            kx = FPixelsPerMm.x() / 100, ky = -FPixelsPerMm.y() / 100;
            break;
        case 4: // MM_LOENGLISH, 0.01 inch
            kx = FPixelsPerMm.x() * 0.254, ky = -FPixelsPerMm.y() * 0.254;
            break;
        case 5: // MM_HIENGLISH
            kx = FPixelsPerMm.x() * 0.0254, ky = -FPixelsPerMm.y() * 0.0254;
            break;
        case 6: // MM_TWIPS
            // There are 1440 twips to an inch of 25.4 mm, so at 3.2 pixels per mm, 1440 units come
            // to 81.28 pixels.
            kx = FPixelsPerMm.x() * 25.4 / 1440, ky = -FPixelsPerMm.y() * 25.4 / 1440;
            break;
        case 7: // MM_ISOTROPIC: the smaller scale both ways, signs kept
        case 8: // MM_ANISOTROPIC
            // Viewport over window extent; a window extent of 0 gives 1 instead of dividing by
            // zero.
            kx = FCtx.WinExt.x() != 0 ? FCtx.VpExt.x() / FCtx.WinExt.x() : 1;
            ky = FCtx.WinExt.y() != 0 ? FCtx.VpExt.y() / FCtx.WinExt.y() : 1;
            if (FCtx.MapMode == 7) {
                // A window of 100 by 100 on a viewport of 200 by -50 gives 2 and -0.5; isotropic
                // keeps 0.5 for both and the signs, hence 0.5 and -0.5.
                double k = std::min(std::abs(kx), std::abs(ky));
                kx = std::copysign(k, kx), ky = std::copysign(k, ky);
            }
            break;
        default:
            break;
        }
        // Puts the window origin on the viewport origin. With window origin 10, scale 2 and
        // viewport origin 5 the shift is -15, and logical 10 lands on 5.
        QTransform page(kx, 0, 0, ky, vo.x() - wo.x() * kx, vo.y() - wo.y() * ky);
        // QTransform products apply from left to right: world first, then the page mapping to
        // reference-device pixels, then the frame onto the destination. Another order would scale
        // the shifts wrongly.
        return FCtx.World * page * FOut;
    }

private:
    // Decides which records get libuemf's structure check in Run. A type newly handled in Record
    // must be listed here too, or it arrives there without that check. The ranges take in a few
    // numbers that Record has no case for; those are checked and then skipped. Case ranges are a
    // GCC and Clang extension.
    static bool Played(uint32_t type) {
        switch (type) {
        case EMR_HEADER:
        case EMR_POLYBEZIER ... EMR_SETPIXELV:
        case EMR_SETMAPMODE ... EMR_SETROP2:
        case EMR_SETTEXTALIGN:
        case EMR_SETTEXTCOLOR ... EMR_MOVETOEX:
        case EMR_EXCLUDECLIPRECT ... EMR_DELETEOBJECT:
        case EMR_ELLIPSE ... EMR_PIE:
        case EMR_CREATEPALETTE:
        case EMR_LINETO:
        case EMR_ARCTO:
        case EMR_BEGINPATH ... EMR_STROKEPATH:
        case EMR_SELECTCLIPPATH:
        case EMR_ABORTPATH:
        case EMR_EXTSELECTCLIPRGN:
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
        case EMR_SETDIBITSTODEVICE ... EMR_POLYPOLYGON16:
        case EMR_CREATEMONOBRUSH ... EMR_EXTCREATEPEN:
            return true;
        default:
            return false;
        }
    }
    static QPointF PointL(const TRecord& r, size_t o) { return QPointF(r.I32(o), r.I32(o + 4)); }
    static QRectF RectL(const TRecord& r, size_t o) {
        // Boxes of shapes are inclusive-exclusive in logical units, as the drawing functions take them.
        return QRectF(QPointF(r.I32(o), r.I32(o + 4)), QPointF(r.I32(o + 8), r.I32(o + 12)));
    }

    // Reads a counted point array with 16-bit or 32-bit coordinates. With a count of 3 at byte 24
    // and points at 28, the small form ends at byte 40 and the large at 52.
    std::vector<QPointF> Points(const TRecord& r, size_t countAt, size_t pointsAt, bool small) {
        uint32_t n = r.U32(countAt);
        // Checked before the vector is made, so a false count raises instead of asking for a huge
        // allocation.
        const uint8_t* p = r.Span(pointsAt, n, small ? 4 : 8);
        std::vector<QPointF> pts(n);
        for (uint32_t i = 0; i < n; ++i) {
            if (small) {
                int16_t xy[2];
                std::memcpy(xy, p + 4 * i, 4);
                pts[i] = QPointF(xy[0], xy[1]);
            } else {
                int32_t xy[2];
                std::memcpy(xy, p + 8 * i, 8);
                pts[i] = QPointF(xy[0], xy[1]);
            }
        }
        return pts;
    }

    // Layout: polygon count at 24, total points at 28, one 32-bit count for each polygon from 32,
    // then all points in one run. Counts of 3 and 4 put the points at byte 40, and with 16-bit
    // points the second polygon starts 12 bytes later, at 52.
    std::vector<std::vector<QPointF>> PolyPoints(const TRecord& r, bool small) {
        uint32_t polys = r.U32(24), total = r.U32(28);
        const uint8_t* counts = r.Span(32, polys, 4);
        size_t pointsAt = 32 + size_t(polys) * 4;
        const uint8_t* p = r.Span(pointsAt, total, small ? 4 : 8);
        std::vector<std::vector<QPointF>> out(polys);
        uint64_t used = 0;
        for (uint32_t k = 0; k < polys; ++k) {
            uint32_t c;
            std::memcpy(&c, counts + 4 * k, 4);
            // As used stays at or below total, the subtraction cannot wrap, and this check keeps
            // the reads inside the span tested above. Points left over when the counts add up to
            // less are ignored.
            if (c > total - used) Damaged();
            out[k].resize(c);
            for (uint32_t i = 0; i < c; ++i, ++used) {
                if (small) {
                    int16_t xy[2];
                    std::memcpy(xy, p + 4 * used, 4);
                    out[k][i] = QPointF(xy[0], xy[1]);
                } else {
                    int32_t xy[2];
                    std::memcpy(xy, p + 8 * used, 8);
                    out[k][i] = QPointF(xy[0], xy[1]);
                }
            }
        }
        return out;
    }

    // A cubic Bézier run (start, then three points a segment) as a line.
    static std::vector<QPointF> Flatten(QPointF start, const std::vector<QPointF>& pts, size_t from) {
        QPainterPath path(start);
        // Takes whole segments only. Six points from index 1 give one segment (1 to 3), and the
        // two left over are dropped.
        for (size_t i = from; i + 2 < pts.size(); i += 3)
            path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        std::vector<QPointF> out;
        for (const QPolygonF& poly : path.toSubpathPolygons())
            out.insert(out.end(), poly.begin(), poly.end());
        // With no complete segment the result is just the start, so callers can rely on at least
        // one point: the drawing code ignores a single point, and PolyBezierTo can erase the
        // first.
        if (out.empty()) out.push_back(start);
        return out;
    }

    void DrawPolyline(const std::vector<QPointF>& logical) {
        // While a path is open nothing reaches the sink. Points enter the path already mapped, so
        // later mapping changes do not move them, and each run starts a subpath of its own.
        if (FInPath) {
            for (size_t i = 0; i < logical.size(); ++i)
                if (i == 0)
                    FPath.moveTo(Map(logical[i]));
                else
                    FPath.lineTo(Map(logical[i]));
            return;
        }
        if (logical.size() < 2) return;
        std::vector<QPointF> pts = MapPoints(logical);
        FSink.Polyline(State(), pts);
    }
    // A run from the current position that moves it to its last point.
    void DrawPolylineTo(std::vector<QPointF> logical) {
        if (logical.empty()) return;
        if (FInPath) {
            // The path needs no starting point here: opening it and each MoveTo have already
            // placed it at the current position.
            for (const QPointF& p : logical)
                FPath.lineTo(Map(p));
        } else {
            logical.insert(logical.begin(), FCtx.Pos);
            FSink.Polyline(State(), MapPoints(logical));
        }
        FCtx.Pos = logical.back();
    }
    void DrawPolygons(const std::vector<std::vector<QPointF>>& logical) {
        std::vector<std::vector<QPointF>> polys;
        for (const auto& poly : logical) {
            // A polygon of fewer than two points has no edge and is left out. If none remains, the
            // sink is not called.
            if (poly.size() < 2) continue;
            polys.push_back(MapPoints(poly));
        }
        if (polys.empty()) return;
        if (FInPath) {
            for (const auto& poly : polys) {
                FPath.addPolygon(QPolygonF(QList<QPointF>(poly.begin(), poly.end())));
                FPath.closeSubpath();
            }
            return;
        }
        // The polygons go over in one call because the fill mode works across all of them; drawn
        // one by one, an inner outline could not cut a hole in an outer one.
        FSink.PolyPolygon(State(), polys);
    }

    // Uses up the path: it is cleared whether or not anything is painted. Its points are already
    // in sink units, so only pen and brush come from the state at this moment, which lets the file
    // select them after building the path.
    void FinishPath(bool fill, bool stroke) {
        QList<QPolygonF> polys = FPath.toSubpathPolygons();
        FPath = QPainterPath();
        if (polys.isEmpty()) return;
        // A copy, since State returns a reference and two variants are needed.
        TDrawState s = State();
        if (fill) {
            std::vector<std::vector<QPointF>> shapes;
            for (const QPolygonF& p : polys)
                shapes.emplace_back(p.begin(), p.end());
            TDrawState f = s;
            // The fill goes out without an outline and before the stroke. The stroke then draws
            // each subpath as it was built, without closing open ones, and lies on top of the
            // fill.
            f.Pen.Style = PS_NULL;
            FSink.PolyPolygon(f, shapes);
        }
        if (stroke)
            for (const QPolygonF& p : polys) {
                std::vector<QPointF> line(p.begin(), p.end());
                if (line.size() >= 2) FSink.Polyline(s, line);
            }
    }

    void Text(const TRecord& r, bool wide) {
        // The text block starts at 36 with the reference point; the string offset is counted from
        // the start of the record, so Span can check it directly.
        QPointF ref = PointL(r, 36);
        uint32_t count = r.U32(44), offString = r.U32(48), options = r.U32(52);
        std::optional<QRectF> rect;
        if (!(options & 0x100)) { // ETO_NO_RECT
            QRectF box = RectL(r, 56);
            // An empty box is treated like a missing one, so the sink is not told to clip or fill
            // with a rectangle of no size.
            if (!box.isEmpty()) rect = MapRect(box);
        }
        const uint8_t* p = r.Span(offString, count, wide ? 2 : 1);
        // Wide text stops at an embedded zero, as Utf16ToUtf8 does. Narrow text is read as Latin-1
        // for its full count.
        std::string text = wide ? Utf16ToUtf8(p, count)
                                : QString::fromLatin1(reinterpret_cast<const char*>(p), qsizetype(count))
                                      .toUtf8()
                                      .toStdString();
        // With TA_UPDATECP set, the text is placed at the current position and the record's own
        // point is ignored.
        if (FCtx.Draw.TextAlign & TA_UPDATECP) ref = FCtx.Pos;
        FSink.Text(State(), Map(ref), text, options & (ETO_OPAQUE | ETO_CLIPPED), rect);
    }

    // The DIB of a blit record: header and colour table, then the pixels, joined when apart.
    std::vector<uint8_t> Dib(const TRecord& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                             uint32_t cbBits) {
        const uint8_t* bmi = r.Span(offBmi, cbBmi, 1);
        const uint8_t* bits = r.Span(offBits, cbBits, 1);
        std::vector<uint8_t> dib(bmi, bmi + cbBmi);
        dib.insert(dib.end(), bits, bits + cbBits);
        return dib;
    }

    void Blit(const TRecord& r, QPointF dest, QPointF destSize, QPoint src, QSize srcSize, DWORD rop,
              uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits) {
        QRectF d = MapRect(QRectF(dest, QSizeF(destSize.x(), destSize.y())));
        // No bitmap header means no source: the operation, such as a solid fill with the brush,
        // works on the destination alone.
        if (cbBmi == 0) {
            FSink.PatBlt(State(), d, rop);
            return;
        }
        std::vector<uint8_t> dib = Dib(r, offBmi, cbBmi, offBits, cbBits);
        FSink.Dib(State(), d, dib, QRect(src, srcSize), rop);
    }

    // The file chooses the number, and reusing one replaces the old object. Numbers in the stock
    // range are refused, so a file's object is not stored where Select would look for a stock one.
    void CreateObject(uint32_t index, TObject object) {
        if (index == 0 || index >= StockBase) return; // index 0 is the metafile itself
        FObjects[index] = std::move(object);
    }

    // Copies the object into the context, so deleting or replacing it in the table later does not
    // disturb what is selected. An unknown number is ignored. At most one of the three tests below
    // matches.
    void Select(uint32_t index) {
        TObject object;
        if (index & StockBase) {
            object = StockObject(index);
        } else {
            auto it = FObjects.find(index);
            if (it == FObjects.end()) return;
            object = it->second;
        }
        if (auto* pen = std::get_if<TLogPen>(&object)) FCtx.Pen = *pen;
        if (auto* brush = std::get_if<TBrushSpec>(&object)) FCtx.Brush = *brush;
        if (auto* font = std::get_if<LOGFONT>(&object)) FCtx.Font = *font;
    }

    static TBrushSpec LogBrush(uint32_t style, COLORREF color, uint32_t hatch) {
        TBrushSpec b;
        // Styles other than null and hatched are drawn solid. A hatch number above HS_DIAGCROSS
        // falls back to 0.
        b.Style = style == BS_NULL ? BS_NULL : style == BS_HATCHED ? BS_HATCHED : BS_SOLID;
        b.Color = color & 0xFFFFFF;
        b.Hatch = int(hatch <= HS_DIAGCROSS ? hatch : 0);
        return b;
    }

    // Plays one record. Offsets count from the record's start: type and size fill bytes 0 to 7, so
    // plain parameters begin at 8, and records that carry a 16-byte bounds box have theirs from
    // 24.
    void Record(uint32_t type, const TRecord& r) {
        switch (type) {
        case EMR_HEADER:
            break;
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16: {
            std::vector<QPointF> pts = Points(r, 24, 28, type == EMR_POLYBEZIER16);
            if (pts.empty()) break;
            DrawPolyline(Flatten(pts[0], pts, 1));
            break;
        }
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16: {
            std::vector<QPointF> pts = Points(r, 24, 28, type == EMR_POLYBEZIERTO16);
            if (pts.empty()) break;
            std::vector<QPointF> line = Flatten(FCtx.Pos, pts, 0);
            // The first point is the current position, which DrawPolylineTo supplies itself. With
            // no complete segment the line is now empty and the position stays where it was.
            line.erase(line.begin());
            DrawPolylineTo(line);
            break;
        }
        case EMR_POLYGON:
        case EMR_POLYGON16:
            DrawPolygons({Points(r, 24, 28, type == EMR_POLYGON16)});
            break;
        case EMR_POLYLINE:
        case EMR_POLYLINE16:
            DrawPolyline(Points(r, 24, 28, type == EMR_POLYLINE16));
            break;
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16:
            DrawPolylineTo(Points(r, 24, 28, type == EMR_POLYLINETO16));
            break;
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYLINE16:
            for (const auto& line : PolyPoints(r, type == EMR_POLYPOLYLINE16))
                DrawPolyline(line);
            break;
        case EMR_POLYPOLYGON:
        case EMR_POLYPOLYGON16:
            DrawPolygons(PolyPoints(r, type == EMR_POLYPOLYGON16));
            break;
        case EMR_SETWINDOWEXTEX:
            FCtx.WinExt = PointL(r, 8);
            MappingChanged();
            break;
        case EMR_SETWINDOWORGEX:
            FCtx.WinOrg = PointL(r, 8);
            MappingChanged();
            break;
        case EMR_SETVIEWPORTEXTEX:
            FCtx.VpExt = PointL(r, 8);
            MappingChanged();
            break;
        case EMR_SETVIEWPORTORGEX:
            FCtx.VpOrg = PointL(r, 8);
            MappingChanged();
            break;
        case EMR_SCALEVIEWPORTEXTEX:
        case EMR_SCALEWINDOWEXTEX: {
            int32_t xn = r.I32(8), xd = r.I32(12), yn = r.I32(16), yd = r.I32(20);
            // A zero denominator drops the whole record, so one axis is not scaled without the
            // other. Extents are doubles, and 100 scaled by 3/2 becomes 150 without rounding.
            if (xd == 0 || yd == 0) break;
            QPointF& ext = type == EMR_SCALEWINDOWEXTEX ? FCtx.WinExt : FCtx.VpExt;
            ext = QPointF(ext.x() * xn / xd, ext.y() * yn / yd);
            MappingChanged();
            break;
        }
        case EMR_SETPIXELV:
            // The top byte of a COLORREF holds palette flags, not colour, so it is masked off here
            // and in the other colour records.
            FSink.SetPixel(State(), Map(PointL(r, 8)), r.U32(16) & 0xFFFFFF);
            break;
        case EMR_SETMAPMODE:
            FCtx.MapMode = int(r.U32(8));
            MappingChanged();
            break;
        case EMR_SETBKMODE:
            FCtx.Draw.BkMode = r.U32(8) == TRANSPARENT ? TRANSPARENT : OPAQUE;
            break;
        case EMR_SETPOLYFILLMODE:
            FCtx.Draw.PolyFillMode = r.U32(8) == WINDING ? WINDING : ALTERNATE;
            break;
        case EMR_SETROP2: {
            uint32_t rop = r.U32(8);
            // A mode outside the defined range leaves the previous one in force.
            if (rop >= R2_BLACK && rop <= R2_WHITE) FCtx.Draw.Rop2 = int(rop);
            break;
        }
        case EMR_SETTEXTALIGN:
            FCtx.Draw.TextAlign = r.U32(8);
            break;
        case EMR_SETTEXTCOLOR:
            FCtx.Draw.TextColor = r.U32(8) & 0xFFFFFF;
            break;
        case EMR_SETBKCOLOR:
            FCtx.Draw.BkColor = r.U32(8) & 0xFFFFFF;
            break;
        case EMR_OFFSETCLIPRGN:
            // An offset is a distance, not a place, so the mapped origin is taken away. Under x *
            // 2 + 5, an offset of 10 maps to 25, the origin to 5, and the clip moves by 20.
            OffsetClip(Map(PointL(r, 8)) - Map(QPointF(0, 0)));
            break;
        case EMR_MOVETOEX:
            FCtx.Pos = PointL(r, 8);
            // Starts a new subpath, so that the next LineTo continues from here and not from the
            // previous figure.
            if (FInPath) FPath.moveTo(Map(FCtx.Pos));
            break;
        case EMR_LINETO: {
            QPointF to = PointL(r, 8);
            DrawPolylineTo({to});
            break;
        }
        case EMR_EXCLUDECLIPRECT:
            ExcludeClip(RectL(r, 8));
            break;
        case EMR_INTERSECTCLIPRECT:
            IntersectClip(RectL(r, 8));
            break;
        case EMR_SAVEDC:
            Save();
            break;
        case EMR_RESTOREDC:
            Restore(r.I32(8));
            break;
        case EMR_SETWORLDTRANSFORM:
        case EMR_MODIFYWORLDTRANSFORM: {
            // The six floats are stored in the order of QTransform's arguments: m11, m12, m21,
            // m22, then the shift.
            QTransform x(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28));
            // Setting a matrix that squashes everything onto a line or point is ignored. The
            // modify record is let through, because its identity mode does not use the matrix at
            // all.
            if (!x.isInvertible() && type == EMR_SETWORLDTRANSFORM) break;
            // The set record has no mode field; reading byte 32 there would leave the record.
            uint32_t mode = type == EMR_SETWORLDTRANSFORM ? 4 : r.U32(32);
            switch (mode) {
            case 1: // MWT_IDENTITY
                FCtx.World = QTransform();
                break;
            case 2: // MWT_LEFTMULTIPLY
                // The new matrix applies to points before the existing world transform; in the
                // right multiply below it applies after.
                FCtx.World = x * FCtx.World;
                break;
            case 3: // MWT_RIGHTMULTIPLY
                FCtx.World = FCtx.World * x;
                break;
            case 4: // set
                FCtx.World = x;
                break;
            default:
                break;
            }
            MappingChanged();
            break;
        }
        case EMR_SELECTOBJECT:
            Select(r.U32(8));
            break;
        case EMR_DELETEOBJECT:
            FObjects.erase(r.U32(8));
            break;
        case EMR_CREATEPEN: {
            TLogPen pen;
            // The low four bits hold the line style; the higher ones give caps, joins and the pen
            // type.
            pen.Style = int(r.U32(12) & 0x0F);
            pen.Width = r.I32(16);
            // Width 1 or less is drawn one pixel wide at any scale. The width is stored as a point
            // whose y, at byte 20, is not used.
            pen.Cosmetic = pen.Width <= 1;
            pen.Color = r.U32(24) & 0xFFFFFF;
            CreateObject(r.U32(8), pen);
            break;
        }
        case EMR_EXTCREATEPEN: {
            // ihPen, offBmi, cbBmi, offBits, cbBits, then the EXTLOGPEN.
            TLogPen pen;
            uint32_t style = r.U32(28);
            pen.Style = int(style & 0x0F);
            pen.Width = r.U32(32);
            // An extended pen scales only when it is geometric and wider than 1.
            pen.Cosmetic = !(style & 0x00010000) || pen.Width <= 1; // PS_GEOMETRIC
            if (r.U32(36) == BS_NULL) pen.Style = PS_NULL;
            pen.Color = r.U32(40) & 0xFFFFFF;
            CreateObject(r.U32(8), pen);
            break;
        }
        case EMR_CREATEBRUSHINDIRECT:
            CreateObject(r.U32(8), LogBrush(r.U32(12), r.U32(16), r.U32(20)));
            break;
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT: {
            TBrushSpec b;
            b.Style = BS_PATTERN;
            // The bytes are shared and constant, so the copies of this brush in the object table,
            // the context and the saved states all use one buffer.
            b.Dib = std::make_shared<const std::vector<uint8_t>>(Dib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28)));
            CreateObject(r.U32(8), b);
            break;
        }
        case EMR_CREATEPALETTE:
            // Replaces whatever the number held before, so a later select does not pick up a stale
            // object.
            CreateObject(r.U32(8), std::monostate{});
            break;
        case EMR_EXTCREATEFONTINDIRECTW: {
            LOGFONT f;
            // The LOGFONTW starts at 12: five 32-bit values, eight single bytes from 32, then the
            // face name of 32 UTF-16 units from 40 to 104.
            f.lfHeight = r.I32(12);
            f.lfWidth = r.I32(16);
            f.lfEscapement = r.I32(20);
            f.lfOrientation = r.I32(24);
            f.lfWeight = r.I32(28);
            f.lfItalic = r.At<uint8_t>(32);
            f.lfUnderline = r.At<uint8_t>(33);
            f.lfStrikeOut = r.At<uint8_t>(34);
            f.lfCharSet = r.At<uint8_t>(35);
            f.lfPitchAndFamily = r.At<uint8_t>(39);
            f.lfFaceName = Utf16ToUtf8(r.Span(40, 32, 2), 32);
            CreateObject(r.U32(8), f);
            break;
        }
        case EMR_ELLIPSE: {
            QRectF box = RectL(r, 8);
            if (FInPath) {
                FPath.addEllipse(MapRect(box));
                break;
            }
            FSink.Ellipse(State(), MapRect(box));
            break;
        }
        case EMR_RECTANGLE: {
            QRectF box = RectL(r, 8);
            if (FInPath) {
                FPath.addRect(MapRect(box));
                break;
            }
            FSink.Rectangle(State(), MapRect(box));
            break;
        }
        case EMR_ROUNDRECT: {
            QRectF box = RectL(r, 8);
            QSizeF corner(r.I32(24), r.I32(28));
            // Mapping the corner as a box at the origin scales it like the shape and makes both
            // sides positive, even when the mapping flips y.
            QRectF c = MapRect(QRectF(QPointF(0, 0), corner));
            FSink.RoundRect(State(), MapRect(box), c.size());
            break;
        }
        case EMR_ARC:
        case EMR_CHORD:
        case EMR_PIE:
            ArcRecord(type == EMR_ARC ? TArc::Open : type == EMR_CHORD ? TArc::Chord : TArc::Pie, RectL(r, 8),
                      PointL(r, 24), PointL(r, 32));
            break;
        case EMR_ARCTO: {
            // The line to the arc's start, then the arc; the position ends at its end.
            QRectF box = RectL(r, 8);
            ArcRecord(TArc::Open, box, PointL(r, 24), PointL(r, 32));
            break;
        }
        case EMR_BEGINPATH:
            FInPath = true;
            FPath = QPainterPath();
            // The path opens at the current position, so a LineTo that comes first has a starting
            // point.
            FPath.moveTo(Map(FCtx.Pos));
            break;
        case EMR_ENDPATH:
            // Stops recording but keeps the path for the fill, stroke or clip record that follows.
            FInPath = false;
            break;
        case EMR_CLOSEFIGURE:
            if (FInPath) FPath.closeSubpath();
            break;
        case EMR_ABORTPATH:
            FInPath = false;
            FPath = QPainterPath();
            break;
        case EMR_FILLPATH:
            FinishPath(true, false);
            break;
        case EMR_STROKEANDFILLPATH:
            FinishPath(true, true);
            break;
        case EMR_STROKEPATH:
            FinishPath(false, true);
            break;
        case EMR_SELECTCLIPPATH: {
            QRegion region;
            QPainterPath near;
            near.addRect(Near());
            // Cut to the destination's neighbourhood before toPolygon rounds to ints, which
            // distant points would overflow.
            for (const QPolygonF& p : FPath.intersected(near).toSubpathPolygons())
                region = region.united(QRegion(p.toPolygon()));
            FPath = QPainterPath();
            SetClip(CurrentClip().intersected(region));
            break;
        }
        case EMR_EXTSELECTCLIPRGN: {
            uint32_t cb = r.U32(8), mode = r.U32(12);
            QRegion region;
            if (cb >= 32) {
                // RGNDATAHEADER: size, type, count, size of rects, bounds; then the rectangles, in
                // reference-device units.
                uint32_t count = r.U32(16 + 8);
                // The region data begins at 16 and its header takes 32 bytes, so the rectangles
                // start at 48; two of them end at 80. The count is checked before any is read.
                const uint8_t* rects = r.Span(16 + 32, count, 16);
                for (uint32_t i = 0; i < count; ++i) {
                    int32_t v[4];
                    std::memcpy(v, rects + 16 * i, 16);
                    // Mapped with FOut alone: region coordinates are already device pixels, and
                    // neither the world transform nor the window applies to them.
                    region = region.united(
                        PixelRect(FOut.mapRect(QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])))));
                }
            }
            // Copy without region data removes the clip. Copy with a header and no rectangles is a
            // different case: it sets an empty region and hides everything.
            if (mode == RGN_COPY && cb < 32) {
                SetClip(std::nullopt);
                break;
            }
            QRegion current = CurrentClip();
            switch (mode) {
            case RGN_AND:
                SetClip(current.intersected(region));
                break;
            case RGN_OR:
                SetClip(current.united(region));
                break;
            case RGN_XOR:
                SetClip(current.xored(region));
                break;
            case RGN_DIFF:
                SetClip(current.subtracted(region));
                break;
            case RGN_COPY:
                SetClip(region);
                break;
            default:
                break;
            }
            break;
        }
        case EMR_BITBLT:
            Blit(r, PointL(r, 24), PointL(r, 32), QPoint(r.I32(44), r.I32(48)), QSize(r.I32(40 - 0), 0), r.U32(40),
                 r.U32(84), r.U32(88), r.U32(92), r.U32(96));
            break;
        case EMR_STRETCHBLT: {
            QPointF dest = PointL(r, 24), destSize = PointL(r, 32);
            QPoint src(r.I32(44), r.I32(48));
            QSize srcSize(r.I32(100), r.I32(104));
            Blit(r, dest, destSize, src, srcSize, r.U32(40), r.U32(84), r.U32(88), r.U32(92), r.U32(96));
            break;
        }
        case EMR_STRETCHDIBITS: {
            QPointF dest = PointL(r, 24);
            QPoint src(r.I32(32), r.I32(36));
            QSize srcSize(r.I32(40), r.I32(44));
            QPointF destSize = PointL(r, 72);
            // Without this, Blit would see no bitmap header and take the record for a pattern
            // fill.
            if (r.U32(52) == 0) break; // no bitmap
            Blit(r, dest, destSize, src, srcSize, r.U32(68), r.U32(48), r.U32(52), r.U32(56), r.U32(60));
            break;
        }
        case EMR_SETDIBITSTODEVICE: {
            QPointF dest = PointL(r, 24);
            QPoint src(r.I32(32), r.I32(36));
            QSize srcSize(r.I32(40), r.I32(44));
            if (r.U32(52) == 0) break;
            // This record has neither a destination size nor an operation of its own: the source
            // size is used as the logical size, and the copy is plain.
            Blit(r, dest, QPointF(srcSize.width(), srcSize.height()), src, srcSize, SRCCOPY, r.U32(48), r.U32(52),
                 r.U32(56), r.U32(60));
            break;
        }
        case EMR_EXTTEXTOUTA:
        case EMR_EXTTEXTOUTW:
            Text(r, type == EMR_EXTTEXTOUTW);
            break;
        default:
            break; // a kind not played
        }
    }

    const TMetafileData& FData;
    QPointF FPixelsPerMm;
    QRectF FFrame;
    QTransform FOut;
    // Keyed by the file's own numbers, which may be sparse, so a map serves and not an array.
    std::unordered_map<uint32_t, TObject> FObjects;
    bool FInPath = false;
    // In sink units, mapped point by point as records add to it.
    QPainterPath FPath;
};

// ---------------------------------------------------------------------------------------------------
// WMF

enum : uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_REALIZEPALETTE = 0x0035,
    META_SETPALENTRIES = 0x0037,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_RESTOREDC = 0x0127,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_DIBSTRETCHBLT = 0x0B41,
    META_STRETCHDIB = 0x0F43,
};

class TWmfPlayer : public TPlayerBase {
public:
    TWmfPlayer(const TMetafileData& data, TSink& sink, const QRectF& dest) : TPlayerBase(sink, dest), FData(data) {
        // Until the records set a window, it is the picture's frame.
        FCtx.WinOrg = data.Frame.topLeft();
        FCtx.WinExt = QPointF(data.Frame.width(), data.Frame.height());
    }

    void Run() {
        const std::vector<uint8_t>& b = FData.Bytes;
        const char* base = reinterpret_cast<const char*>(b.data());
        size_t headerWords = TRecord{b.data(), b.size()}.U16(2);
        size_t at = headerWords * 2;
        // The header's size is given in 16-bit words, and the standard 9 words put the first
        // record at byte 18.
        if (headerWords < 9 || at > b.size()) Damaged();
        while (at < b.size()) {
            // libuemf's check that the record's claimed size lies inside the file.
            size_t size = U_WMRRECSAFE_get(base + at, base + b.size());
            // Size and function take 6 bytes; a smaller result would stop the walk from moving on
            // or leave the function unread.
            if (size < 6 || size > b.size() - at) Damaged();
            TRecord r{b.data() + at, size};
            uint16_t function = r.U16(4);
            if (function == META_EOF) return;
            Record(function, r);
            at += size;
        }
        Damaged(); // no end record
    }

protected:
    QTransform MakeTransform() const override {
        // The window maps straight onto the destination. A window 200 wide from 50 on a
        // destination from 0 to 100 gives scale 0.5 and shift -25, so 50 lands on 0 and 250 on
        // 100. A negative extent mirrors, and 0 falls back to scale 1.
        double kx = FCtx.WinExt.x() != 0 ? FDest.width() / FCtx.WinExt.x() : 1;
        double ky = FCtx.WinExt.y() != 0 ? FDest.height() / FCtx.WinExt.y() : 1;
        return QTransform(kx, 0, 0, ky, FDest.left() - FCtx.WinOrg.x() * kx, FDest.top() - FCtx.WinOrg.y() * ky);
    }

private:
    // Parameters are words after the 6-byte record header; many come last-first.
    static int16_t P(const TRecord& r, size_t i) { return r.I16(6 + 2 * i); }
    static uint16_t PU(const TRecord& r, size_t i) { return r.U16(6 + 2 * i); }
    // The low word comes first: the words 0x3412 and 0x0056 make 0x563412.
    static COLORREF Color(const TRecord& r, size_t i) { return (PU(r, i) | (uint32_t(PU(r, i + 1)) << 16)) & 0xFFFFFF; }
    // A rectangle stored bottom, right, top, left from parameter i.
    static QRectF BoxReversed(const TRecord& r, size_t i) {
        // The words 50, 80, 10, 20 are bottom, right, top and left: a box from 20,10 to 80,50.
        return QRectF(QPointF(P(r, i + 3), P(r, i + 2)), QPointF(P(r, i + 1), P(r, i)));
    }

    std::vector<QPointF> Points(const TRecord& r, size_t countAt) {
        uint16_t n = PU(r, countAt);
        // The points follow the count directly; with the count as parameter 0 they start at byte
        // 8.
        const uint8_t* p = r.Span(6 + 2 * (countAt + 1), n, 4);
        std::vector<QPointF> pts(n);
        for (uint16_t i = 0; i < n; ++i) {
            int16_t xy[2];
            std::memcpy(xy, p + 4 * i, 4);
            pts[i] = QPointF(xy[0], xy[1]);
        }
        return pts;
    }

    // The lowest free slot takes each new object, as old-style metafiles number them; the free slots
    // are kept ordered, so a full table costs no scan per object.
    void CreateObject(TObject object) {
        if (!FFree.empty()) {
            size_t i = *FFree.begin();
            FFree.erase(FFree.begin());
            FObjects[i] = std::move(object);
            FUsed[i] = true;
            return;
        }
        // Object numbers in select and delete records are 16 bits wide, so a longer table could
        // not be addressed.
        if (FObjects.size() >= 65535) Damaged();
        FObjects.push_back(std::move(object));
        FUsed.push_back(true);
    }

    void Text(const TRecord& r, QPointF at, const uint8_t* chars, size_t count, UINT options,
              std::optional<QRectF> rect) {
        std::string text = QString::fromLatin1(reinterpret_cast<const char*>(chars), qsizetype(count)).toUtf8().toStdString();
        if (FCtx.Draw.TextAlign & TA_UPDATECP) at = FCtx.Pos;
        (void)r;
        FSink.Text(State(), Map(at), text, options & (ETO_OPAQUE | ETO_CLIPPED), rect);
    }

    void DibRecord(const TRecord& r, QPointF dest, QPointF destSize, QPoint src, QSize srcSize, DWORD rop,
                   const char* dib) {
        QRectF d = MapRect(QRectF(dest, QSizeF(destSize.x(), destSize.y())));
        // No bitmap in the record: the operation uses the brush and the destination alone.
        if (!dib) {
            FSink.PatBlt(State(), d, rop);
            return;
        }
        const uint8_t* p = reinterpret_cast<const uint8_t*>(dib);
        // The libuemf getter gives a start but no length, so the bitmap is taken to run to the
        // record's end. That holds only if the pointer lies inside this record.
        if (p < r.P || p > r.P + r.Size) Damaged();
        FSink.Dib(State(), d, std::span<const uint8_t>(p, size_t(r.P + r.Size - p)), QRect(src, srcSize), rop);
    }

    // Most parameters are stored last-first, so a point is y then x: P(r, 1) is x and P(r, 0) is
    // y. The cases that differ say so.
    void Record(uint16_t function, const TRecord& r) {
        const char* c = reinterpret_cast<const char*>(r.P);
        switch (function) {
        case META_SAVEDC:
            Save();
            break;
        case META_RESTOREDC:
            Restore(P(r, 0));
            break;
        case META_SETBKMODE:
            FCtx.Draw.BkMode = PU(r, 0) == TRANSPARENT ? TRANSPARENT : OPAQUE;
            break;
        case META_SETMAPMODE:
            FCtx.MapMode = PU(r, 0);
            break;
        case META_SETROP2: {
            uint16_t rop = PU(r, 0);
            if (rop >= R2_BLACK && rop <= R2_WHITE) FCtx.Draw.Rop2 = rop;
            break;
        }
        case META_SETPOLYFILLMODE:
            FCtx.Draw.PolyFillMode = PU(r, 0) == WINDING ? WINDING : ALTERNATE;
            break;
        case META_SETTEXTALIGN:
            FCtx.Draw.TextAlign = PU(r, 0);
            break;
        case META_SETBKCOLOR:
            FCtx.Draw.BkColor = Color(r, 0);
            break;
        case META_SETTEXTCOLOR:
            FCtx.Draw.TextColor = Color(r, 0);
            break;
        case META_SETWINDOWORG:
            FCtx.WinOrg = QPointF(P(r, 1), P(r, 0));
            MappingChanged();
            break;
        case META_SETWINDOWEXT:
            FCtx.WinExt = QPointF(P(r, 1), P(r, 0));
            MappingChanged();
            break;
        case META_OFFSETWINDOWORG:
            FCtx.WinOrg += QPointF(P(r, 1), P(r, 0));
            MappingChanged();
            break;
        case META_SCALEWINDOWEXT: {
            // yDenom, yNum, xDenom, xNum
            int16_t yd = P(r, 0), yn = P(r, 1), xd = P(r, 2), xn = P(r, 3);
            if (xd == 0 || yd == 0) break;
            FCtx.WinExt = QPointF(FCtx.WinExt.x() * xn / xd, FCtx.WinExt.y() * yn / yd);
            MappingChanged();
            break;
        }
        case META_SETVIEWPORTORG:
        case META_SETVIEWPORTEXT:
        case META_OFFSETVIEWPORTORG:
        case META_SCALEVIEWPORTEXT:
            // The viewport is the destination rectangle the metafile is played into.
            break;
        case META_MOVETO:
            FCtx.Pos = QPointF(P(r, 1), P(r, 0));
            break;
        case META_LINETO: {
            QPointF to(P(r, 1), P(r, 0));
            // Both ends are mapped before the position moves, since the line starts at the old
            // one.
            std::vector<QPointF> pts{Map(FCtx.Pos), Map(to)};
            FCtx.Pos = to;
            FSink.Polyline(State(), pts);
            break;
        }
        case META_EXCLUDECLIPRECT:
            ExcludeClip(BoxReversed(r, 0));
            break;
        case META_INTERSECTCLIPRECT:
            IntersectClip(BoxReversed(r, 0));
            break;
        case META_OFFSETCLIPRGN:
            OffsetClip(Map(QPointF(P(r, 1), P(r, 0))) - Map(QPointF(0, 0)));
            break;
        case META_SELECTCLIPREGION:
            // Regions are not kept; selecting one puts the clip back to the whole picture.
            SetClip(std::nullopt);
            break;
        case META_POLYGON:
            FSink.PolyPolygon(State(), {MapPoints(Points(r, 0))});
            break;
        case META_POLYLINE: {
            std::vector<QPointF> pts = MapPoints(Points(r, 0));
            // A line needs two points; shorter runs are not drawn.
            if (pts.size() >= 2) FSink.Polyline(State(), pts);
            break;
        }
        case META_POLYPOLYGON: {
            uint16_t polys = PU(r, 0);
            // The counts start at byte 8 and the points follow them without a gap. Counts of 3, 1
            // and 4 put the polygons at bytes 14, 26 and 30.
            const uint8_t* counts = r.Span(8, polys, 2);
            size_t at = 8 + size_t(polys) * 2;
            std::vector<std::vector<QPointF>> shapes;
            for (uint16_t k = 0; k < polys; ++k) {
                uint16_t n;
                std::memcpy(&n, counts + 2 * k, 2);
                const uint8_t* p = r.Span(at, n, 4);
                std::vector<QPointF> poly(n);
                for (uint16_t i = 0; i < n; ++i) {
                    int16_t xy[2];
                    std::memcpy(xy, p + 4 * i, 4);
                    poly[i] = QPointF(xy[0], xy[1]);
                }
                // Advances for a skipped polygon too, as its points still take up room before the
                // next.
                at += size_t(n) * 4;
                if (n >= 2) shapes.push_back(MapPoints(poly));
            }
            if (!shapes.empty()) FSink.PolyPolygon(State(), shapes);
            break;
        }
        case META_RECTANGLE:
            FSink.Rectangle(State(), MapRect(BoxReversed(r, 0)));
            break;
        case META_ELLIPSE:
            FSink.Ellipse(State(), MapRect(BoxReversed(r, 0)));
            break;
        case META_ROUNDRECT: {
            // height, width, then the box
            QRectF c = MapRect(QRectF(0, 0, P(r, 1), P(r, 0)));
            FSink.RoundRect(State(), MapRect(BoxReversed(r, 2)), c.size());
            break;
        }
        case META_ARC:
        case META_PIE:
        case META_CHORD: {
            // yEnd, xEnd, yStart, xStart, then the box
            QPointF end(P(r, 1), P(r, 0)), start(P(r, 3), P(r, 2));
            ArcRecord(function == META_ARC ? TArc::Open : function == META_PIE ? TArc::Pie : TArc::Chord,
                      BoxReversed(r, 4), start, end);
            break;
        }
        case META_SETPIXEL:
            // The colour comes first, as two words, so y and x are parameters 2 and 3.
            FSink.SetPixel(State(), Map(QPointF(P(r, 3), P(r, 2))), Color(r, 0));
            break;
        case META_PATBLT: {
            // rop (two words), height, width, y, x
            DWORD rop = PU(r, 0) | (uint32_t(PU(r, 1)) << 16);
            QRectF d = MapRect(QRectF(P(r, 5), P(r, 4), P(r, 3), P(r, 2)));
            FSink.PatBlt(State(), d, rop);
            break;
        }
        case META_TEXTOUT: {
            uint16_t count = PU(r, 0);
            const uint8_t* chars = r.Span(8, count, 1);
            // The string is padded to a whole word: 5 characters take 6 bytes, so y is at byte 14
            // and x at 16.
            size_t after = 8 + ((size_t(count) + 1) & ~size_t(1));
            QPointF at(r.I16(after + 2), r.I16(after));
            Text(r, at, chars, count, 0, std::nullopt);
            break;
        }
        case META_EXTTEXTOUT: {
            // y, x, count, options, [rect], string
            QPointF at(P(r, 1), P(r, 0));
            uint16_t count = PU(r, 2), options = PU(r, 3);
            size_t at8 = 6 + 8;
            std::optional<QRectF> rect;
            // The rectangle is present only when one of these flags is set. It is stored left,
            // top, right, bottom, unlike the reversed boxes elsewhere, and moves the string from
            // byte 14 to 22.
            if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
                QRectF box(QPointF(r.I16(at8), r.I16(at8 + 2)), QPointF(r.I16(at8 + 4), r.I16(at8 + 6)));
                rect = MapRect(box);
                at8 += 8;
            }
            const uint8_t* chars = r.Span(at8, count, 1);
            Text(r, at, chars, count, options, rect);
            break;
        }
        case META_SELECTOBJECT: {
            uint16_t i = PU(r, 0);
            // A number past the table or a freed slot leaves the current selection alone.
            if (i >= FObjects.size() || !FUsed[i]) break;
            const TObject& object = FObjects[i];
            if (auto* pen = std::get_if<TLogPen>(&object)) FCtx.Pen = *pen;
            if (auto* brush = std::get_if<TBrushSpec>(&object)) FCtx.Brush = *brush;
            if (auto* font = std::get_if<LOGFONT>(&object)) FCtx.Font = *font;
            break;
        }
        case META_DELETEOBJECT: {
            uint16_t i = PU(r, 0);
            // Deleting a free slot again does nothing. Emptying the slot drops the table's share
            // of a brush bitmap; a copy selected in the context stays usable.
            if (i < FObjects.size() && FUsed[i]) {
                FObjects[i] = std::monostate{};
                FUsed[i] = false;
                FFree.insert(i);
            }
            break;
        }
        case META_CREATEPENINDIRECT: {
            TLogPen pen;
            pen.Style = PU(r, 0) & 0x0F;
            pen.Width = P(r, 1);
            pen.Cosmetic = pen.Width <= 1;
            // The pen's width is a point, so parameter 2 is its unused y and the colour starts at
            // 3.
            pen.Color = Color(r, 3);
            CreateObject(pen);
            break;
        }
        case META_CREATEBRUSHINDIRECT: {
            TBrushSpec b;
            uint16_t style = PU(r, 0);
            b.Style = style == BS_NULL ? BS_NULL : style == BS_HATCHED ? BS_HATCHED : BS_SOLID;
            b.Color = Color(r, 1);
            uint16_t hatch = PU(r, 3);
            b.Hatch = hatch <= HS_DIAGCROSS ? hatch : 0;
            CreateObject(b);
            break;
        }
        case META_DIBCREATEPATTERNBRUSH: {
            // style, usage, then the DIB
            TBrushSpec b;
            b.Style = BS_PATTERN;
            const uint8_t* dib = r.Span(10, 0, 1);
            // Copied out of the record, up to its end, so the brush owns its bitmap apart from the
            // file's buffer.
            b.Dib = std::make_shared<const std::vector<uint8_t>>(dib, r.P + r.Size);
            CreateObject(b);
            break;
        }
        case META_CREATEFONTINDIRECT: {
            LOGFONT f;
            f.lfHeight = P(r, 0);
            f.lfWidth = P(r, 1);
            f.lfEscapement = P(r, 2);
            f.lfOrientation = P(r, 3);
            f.lfWeight = P(r, 4);
            f.lfItalic = r.At<uint8_t>(16);
            f.lfUnderline = r.At<uint8_t>(17);
            f.lfStrikeOut = r.At<uint8_t>(18);
            f.lfCharSet = r.At<uint8_t>(19);
            f.lfPitchAndFamily = r.At<uint8_t>(23);
            const uint8_t* name = r.Span(24, 0, 1);
            // The name may fill its 32 bytes without a closing zero, or the record may end sooner,
            // so the scan stops at whichever comes first.
            size_t n = std::min<size_t>(32, size_t(r.P + r.Size - name));
            size_t len = 0;
            while (len < n && name[len]) ++len;
            f.lfFaceName = QString::fromLatin1(reinterpret_cast<const char*>(name), qsizetype(len)).toUtf8().toStdString();
            CreateObject(f);
            break;
        }
        case META_CREATEPALETTE:
        case META_CREATEPATTERNBRUSH:
        case META_CREATEREGION:
            CreateObject(std::monostate{}); // takes its slot, though not played
            break;
        case META_DIBBITBLT: {
            U_POINT16 dst, cwh, src;
            uint32_t rop;
            const char* dib = nullptr;
            if (!U_WMRDIBBITBLT_get(c, &dst, &cwh, &src, &rop, &dib)) Damaged();
            // This record has one size, used for both destination and source: nothing is
            // stretched.
            DibRecord(r, QPointF(dst.x, dst.y), QPointF(cwh.x, cwh.y), QPoint(src.x, src.y), QSize(cwh.x, cwh.y), rop,
                      dib);
            break;
        }
        case META_DIBSTRETCHBLT: {
            U_POINT16 dst, cdst, src, csrc;
            uint32_t rop;
            const char* dib = nullptr;
            if (!U_WMRDIBSTRETCHBLT_get(c, &dst, &cdst, &src, &csrc, &rop, &dib)) Damaged();
            DibRecord(r, QPointF(dst.x, dst.y), QPointF(cdst.x, cdst.y), QPoint(src.x, src.y), QSize(csrc.x, csrc.y),
                      rop, dib);
            break;
        }
        case META_STRETCHDIB: {
            U_POINT16 dst, cdst, src, csrc;
            uint16_t usage;
            uint32_t rop;
            const char* dib = nullptr;
            if (!U_WMRSTRETCHDIB_get(c, &dst, &cdst, &src, &csrc, &usage, &rop, &dib)) Damaged();
            DibRecord(r, QPointF(dst.x, dst.y), QPointF(cdst.x, cdst.y), QPoint(src.x, src.y), QSize(csrc.x, csrc.y),
                      rop, dib);
            break;
        }
        default:
            break; // a kind not played
        }
    }

    const TMetafileData& FData;
    std::vector<TObject> FObjects;
    // Runs parallel to FObjects. A separate flag is needed because an empty object may be a
    // placeholder that still owns its slot.
    std::vector<bool> FUsed;
    // Holds exactly the slots whose FUsed is false, in order, so the first is the lowest.
    std::set<size_t> FFree;
};

// Collects the bounds of everything drawn (sink units), for old-style files that say nothing of
// their size.
class TBoundsSink : public TSink {
public:
    QRectF Bounds;

    void Add(const QRectF& r) { Bounds = Bounds.isNull() ? r : Bounds.united(r); }
    void Add(std::span<const QPointF> pts) {
        for (const QPointF& p : pts)
            Add(QRectF(p, QSizeF(0, 0)));
    }
    void Polyline(const TDrawState&, std::span<const QPointF> points) override { Add(points); }
    void PolyPolygon(const TDrawState&, const std::vector<std::vector<QPointF>>& polygons) override {
        for (const auto& p : polygons)
            Add(p);
    }
    void Rectangle(const TDrawState&, const QRectF& r) override { Add(r); }
    void RoundRect(const TDrawState&, const QRectF& r, QSizeF) override { Add(r); }
    void Ellipse(const TDrawState&, const QRectF& r) override { Add(r); }
    // The whole ellipse's box is added, not the extent of the piece drawn.
    void Arc(const TDrawState&, TArc, const QRectF& box, QPointF, QPointF) override { Add(box); }
    void Text(const TDrawState&, QPointF at, const std::string&, UINT, const std::optional<QRectF>& rect) override {
        Add(QRectF(at, QSizeF(0, 0)));
        if (rect) Add(*rect);
    }
    void Dib(const TDrawState&, const QRectF& dest, std::span<const uint8_t> dib, QRect, DWORD) override {
        // The bitmap's header must at least be whole; its pixels are checked when drawn.
        if (dib.size() < 12) Damaged();
        Add(dest);
    }
    void PatBlt(const TDrawState&, const QRectF& dest, DWORD) override { Add(dest); }
    void SetPixel(const TDrawState&, QPointF at, COLORREF) override { Add(QRectF(at, QSizeF(0, 0))); }
};

// Written as a negated test so that NaN is refused as well. The sides are compared before the
// conversion, which keeps the cast and the product within 64 bits.
void CheckSize(double width, double height) {
    if (!(width >= 0 && height >= 0) || width > MaxSide || height > MaxSide ||
        int64_t(width) * int64_t(height) > MaxPixels)
        Damaged();
}

// Checks the header, works out the picture's size and then plays the whole file into a sink that
// draws nothing, so a damaged record raises at load and not at the first drawing.
TMetafileData ReadEnhanced(std::span<const uint8_t> bytes) {
    TEmfHeader h = ReadEmfHeader(bytes);
    // A file longer than its header says is cut to it; a shorter one is damaged.
    if (h.Bytes < 88 || h.Bytes > bytes.size() || h.Bytes % 4 != 0) Damaged();
    TMetafileData data;
    data.Enhanced = true;
    data.Bytes.assign(bytes.begin(), bytes.begin() + h.Bytes);
    // These sizes are divisors below, and zero or negative ones have no meaning.
    if (h.Device.width() <= 0 || h.Device.height() <= 0 || h.Millimeters.width() <= 0 || h.Millimeters.height() <= 0)
        Damaged();
    double pxPerMmX = double(h.Device.width()) / h.Millimeters.width();
    double pxPerMmY = double(h.Device.height()) / h.Millimeters.height();
    // Both values are in hundredths of a millimetre. They are widened to double before
    // subtracting, as extreme int corners would overflow.
    double mmW = (double(h.Frame.right()) - h.Frame.left()), mmH = (double(h.Frame.bottom()) - h.Frame.top());
    if (mmW <= 0 || mmH <= 0) {
        // No frame: the bounds, in reference-device pixels.
        mmW = (double(h.Bounds.right()) - h.Bounds.left() + 1) * 100 / pxPerMmX;
        mmH = (double(h.Bounds.bottom()) - h.Bounds.top() + 1) * 100 / pxPerMmY;
        // The frame is kept in reference-device pixels in both branches, which is what FOut
        // expects.
        data.Frame = QRectF(h.Bounds.left(), h.Bounds.top(), mmW * pxPerMmX / 100, mmH * pxPerMmY / 100);
    } else {
        data.Frame = QRectF(h.Frame.left() * pxPerMmX / 100, h.Frame.top() * pxPerMmY / 100, mmW * pxPerMmX / 100,
                            mmH * pxPerMmY / 100);
    }
    // The size is given at 96 dots per inch whatever the reference device was: a frame of 2540
    // hundredths of a millimetre is one inch, so 96 pixels.
    double w = std::round(mmW * 96 / 2540), hgt = std::round(mmH * 96 / 2540);
    CheckSize(w, hgt);
    data.Width = int(w);
    data.Height = int(hgt);
    data.MMWidth = int(std::lround(mmW));
    data.MMHeight = int(std::lround(mmH));
    TBoundsSink check;
    // The collected bounds are not used here. The destination is at least 1 by 1, so a picture
    // that rounds to no size is still walked with a usable mapping.
    TEmfPlayer(data, check, QRectF(0, 0, std::max(1, data.Width), std::max(1, data.Height))).Run();
    return data;
}

// The first four bytes of a file that carries the 22-byte placeable header.
constexpr uint32_t PlaceableKey = 0x9AC6CDD7;

// Keeps the standard header and the records, drops a placeable header, and finds the frame in one
// of three ways: from the placeable box, from the window the records set, or from what they draw.
TMetafileData ReadOldStyle(std::span<const uint8_t> bytes) {
    TMetafileData data;
    data.Enhanced = false;
    U_WMRPLACEABLE placeable{};
    U_WMRHEADER header{};
    const char* base = reinterpret_cast<const char*>(bytes.data());
    // libuemf reads the placeable header when there is one and the standard header after it.
    if (wmfheader_get(base, base + bytes.size(), &placeable, &header) <= 0) Damaged();
    TRecord r{bytes.data(), bytes.size()};
    bool hasPlaceable = r.U32(0) == PlaceableKey;
    size_t skip = hasPlaceable ? 22 : 0;
    TRecord h{bytes.data() + skip, bytes.size() - skip};
    uint16_t type = h.U16(0), words = h.U16(2);
    uint32_t fileWords = h.U16(6) | (uint32_t(h.U16(8)) << 16);
    if ((type != 1 && type != 2) || words != 9) Damaged();
    // Writers differ on whether the size counts the placeable header, so the claim only cuts the
    // file short; a file that really ends early has no end record, which the walk finds.
    uint64_t claimed = std::min<uint64_t>(uint64_t(fileWords) * 2, bytes.size() - skip);
    if (claimed < 18) Damaged();
    // Starts at the standard header, which is where TWmfPlayer::Run expects its first byte.
    data.Bytes.assign(bytes.begin() + std::ptrdiff_t(skip), bytes.begin() + std::ptrdiff_t(skip + claimed));
    if (hasPlaceable) {
        int16_t box[4];
        std::memcpy(box, bytes.data() + 6, 8);
        uint16_t inch = r.U16(14);
        // The units per inch divide the frame size just below.
        if (inch == 0) Damaged();
        data.UnitsPerInch = inch;
        data.Frame = QRectF(QPointF(box[0], box[1]), QPointF(box[2], box[3])).normalized();
        // A box 1440 units wide at 1440 units to the inch gives 96 pixels.
        double w = std::round(data.Frame.width() * 96 / inch), hgt = std::round(data.Frame.height() * 96 / inch);
        CheckSize(w, hgt);
        data.Width = int(w);
        data.Height = int(hgt);
        data.MMWidth = int(std::lround(data.Frame.width() * 2540 / inch));
        data.MMHeight = int(std::lround(data.Frame.height() * 2540 / inch));
        TBoundsSink check;
        TWmfPlayer(data, check, data.Frame).Run();
        return data;
    }
    // Without a placeable header: the window the records set, else the bounds of the drawing, in
    // logical units taken as pixels.
    data.Frame = QRectF(0, 0, 1, 1);
    TBoundsSink probe;
    TWmfPlayer(data, probe, data.Frame).Run(); // identity mapping: bounds in logical units
    QRectF frame = probe.Bounds;
    {
        // The first window origin and extent the records set.
        std::optional<QPointF> org, ext;
        size_t at = 18;
        // The probe has already walked these records and raised on damage or a missing end, so
        // this loop just stops where it cannot go on.
        while (at + 6 <= data.Bytes.size()) {
            TRecord rec{data.Bytes.data() + at, data.Bytes.size() - at};
            uint32_t size = (rec.U16(0) | (uint32_t(rec.U16(2)) << 16)) * 2;
            uint16_t function = rec.U16(4);
            if (size < 6 || size > rec.Size || function == META_EOF) break;
            rec.Size = size;
            if (function == META_SETWINDOWORG && !org) org = QPointF(rec.I16(8), rec.I16(6));
            // The first extent is taken, as later ones may serve single parts of the drawing.
            if (function == META_SETWINDOWEXT && !ext) ext = QPointF(rec.I16(8), rec.I16(6));
            at += size;
        }
        // An extent may be negative for a y axis that points up: origin 0,100 with extent 200,-100
        // becomes the box 0,0 to 200,100.
        if (ext) frame = QRectF(org.value_or(QPointF(0, 0)), QSizeF(ext->x(), ext->y())).normalized();
    }
    // A drawing with no area becomes a picture of size 0, which CheckSize accepts.
    if (frame.isEmpty()) frame = QRectF(0, 0, 0, 0);
    data.Frame = frame;
    CheckSize(std::round(frame.width()), std::round(frame.height()));
    data.Width = int(std::round(frame.width()));
    data.Height = int(std::round(frame.height()));
    // One logical unit counts as a pixel at 96 to the inch, so a width of 96 is 2540 hundredths of
    // a millimetre.
    data.MMWidth = int(std::lround(frame.width() * 2540 / 96));
    data.MMHeight = int(std::lround(frame.height() * 2540 / 96));
    return data;
}

} // namespace

// Tells the kinds apart by content. Record type 1 and the signature at byte 40 together mean EMF,
// and from there a damaged file raises and is not tried as the other kind.
TMetafileData ReadMetafile(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 44) {
        TRecord r{bytes.data(), bytes.size()};
        if (r.U32(0) == EMR_HEADER && r.U32(40) == U_ENHMETA_SIGNATURE) return ReadEnhanced(bytes);
    }
    // The standard WMF header alone takes 18 bytes.
    if (bytes.size() < 18) Damaged();
    return ReadOldStyle(bytes);
}

// Empty data draws nothing and is not an error. A player is built anew for each call, so no state
// carries over; if a record raises part way, the sink has already received those before it.
void Play(const TMetafileData& data, TSink& sink, const QRectF& dest) {
    if (data.Bytes.empty()) return;
    if (data.Enhanced)
        TEmfPlayer(data, sink, dest).Run();
    else
        TWmfPlayer(data, sink, dest).Run();
}

} // namespace metafile

} // namespace tavrin
