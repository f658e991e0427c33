// Inside the metafile graphic: the players that walk the records of an enhanced (EMF) or old-style
// (WMF) metafile, and the sinks they play into. Not for code outside platform/graphics.
//
// A player keeps the metafile's own drawing state (object table, map mode, window and viewport,
// world transform, saved states, clip) and hands every drawing record to a sink in the sink's
// coordinates, with the pen, brush and font resolved to that scale. Sinks: our GDI on a canvas (Draw),
// a metafile writer of either kind (saving one kind as the other), a bounds collector. So the walk of
// the records, with its bounds checks, is written once per kind.
#pragma once

#include "platform/windows/gdi.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrin {

namespace metafile {

// A claimed picture size beyond this is refused when loading, before anything is made from it, so
// a damaged header never asks for gigabytes of pixels (a bitmap rendering, a preview).
inline constexpr int MaxSide = 32767;
inline constexpr int64_t MaxPixels = int64_t(1) << 26;

struct TPenSpec {
    int Style = PS_SOLID; // PS_* (the low bits)
    double Width = 0;     // in sink units; 0 or 1: one pixel
    COLORREF Color = 0;
    bool operator==(const TPenSpec&) const = default;
};

struct TBrushSpec {
    int Style = BS_SOLID; // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN
    int Hatch = 0;
    COLORREF Color = 0xFFFFFF;
    // BS_PATTERN: header, colour table and pixels of the pattern; shared, so saved states and the
    // object table never copy a large pattern.
    std::shared_ptr<const std::vector<uint8_t>> Dib;
    bool operator==(const TBrushSpec& o) const {
        return Style == o.Style && Hatch == o.Hatch && Color == o.Color &&
               (Dib == o.Dib || (Dib && o.Dib && *Dib == *o.Dib));
    }
};

struct TFontSpec {
    LOGFONT Log; // lfHeight and lfWidth in sink units
    bool operator==(const TFontSpec& o) const {
        return Log.lfHeight == o.Log.lfHeight && Log.lfWidth == o.Log.lfWidth &&
               Log.lfEscapement == o.Log.lfEscapement && Log.lfWeight == o.Log.lfWeight &&
               Log.lfItalic == o.Log.lfItalic && Log.lfUnderline == o.Log.lfUnderline &&
               Log.lfStrikeOut == o.Log.lfStrikeOut && Log.lfCharSet == o.Log.lfCharSet &&
               Log.lfPitchAndFamily == o.Log.lfPitchAndFamily && Log.lfFaceName == o.Log.lfFaceName;
    }
};

// What a drawing record is drawn with.
struct TDrawState {
    TPenSpec Pen;
    TBrushSpec Brush;
    TFontSpec Font;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int PolyFillMode = ALTERNATE;
    UINT TextAlign = 0;
    std::optional<QRegion> Clip; // in sink units; none: the whole picture
    // Raised by the player whenever Clip changes, so sinks need not compare regions.
    uint32_t ClipSerial = 0;
};

enum class TArc { Open, Chord, Pie };

class TSink {
public:
    virtual ~TSink() = default;
    virtual void Polyline(const TDrawState& s, std::span<const QPointF> points) = 0;
    // Several polygons filled as one shape and each outlined.
    virtual void PolyPolygon(const TDrawState& s, const std::vector<std::vector<QPointF>>& polygons) = 0;
    virtual void Rectangle(const TDrawState& s, const QRectF& r) = 0;
    virtual void RoundRect(const TDrawState& s, const QRectF& r, QSizeF corner) = 0;
    virtual void Ellipse(const TDrawState& s, const QRectF& r) = 0;
    virtual void Arc(const TDrawState& s, TArc kind, const QRectF& box, QPointF start, QPointF end) = 0;
    // UTF-8 text with its reference point at `at` (aligned by s.TextAlign); ETO_OPAQUE and ETO_CLIPPED
    // use `rect`.
    virtual void Text(const TDrawState& s, QPointF at, const std::string& text, UINT options,
                      const std::optional<QRectF>& rect) = 0;
    // A device-independent bitmap (header, colour table, pixels: the bytes after a .bmp file header)
    // whose source rectangle goes into dest with a raster operation.
    virtual void Dib(const TDrawState& s, const QRectF& dest, std::span<const uint8_t> dib, QRect source,
                     DWORD rop) = 0;
    // A rectangle filled with the brush by a raster operation without a source (PATCOPY, BLACKNESS, ...).
    virtual void PatBlt(const TDrawState& s, const QRectF& dest, DWORD rop) = 0;
    virtual void SetPixel(const TDrawState& s, QPointF at, COLORREF color) = 0;
};

// What a loaded metafile is: the bytes of its records and the frame they draw in.
struct TMetafileData {
    bool Enhanced = true;
    // EMF: the whole file. WMF: the file from its standard header on (a placeable header is taken off
    // and kept in Frame and UnitsPerInch).
    std::vector<uint8_t> Bytes;
    // The picture's rectangle: EMF in reference-device pixels (from the header's frame), WMF in logical
    // units (the placeable header's box, else the window the records set, else their bounds).
    QRectF Frame;
    double UnitsPerInch = 0; // WMF with a placeable header
    int Width = 0;           // pixels at 96 per inch
    int Height = 0;
    int MMWidth = 0; // 0.01 mm
    int MMHeight = 0;
};

// Checks and measures metafile file bytes of either kind (told apart by their headers). Every record is
// walked with its bounds checked; damage raises EInvalidGraphic(SInvalidMetafile) and nothing is kept.
TMetafileData ReadMetafile(std::span<const uint8_t> bytes);

// Plays the records so that the frame fills `dest` (sink units). A record that does not fit its bytes
// raises EInvalidGraphic(SInvalidMetafile); records of kinds not played are passed over.
void Play(const TMetafileData& data, TSink& sink, const QRectF& dest);

// Our GDI on a device context: drawing goes into `dest` of the context, clipped to it.
void PlayOnDC(const TMetafileData& data, HDC dc, const QRect& dest);

// The file of a metafile as the other kind (or the same kind rebuilt): played into a writer.
std::vector<uint8_t> WriteEnhanced(const TMetafileData& data);
std::vector<uint8_t> WriteOldStyle(const TMetafileData& data);
// The WMF file with its placeable header in front (made from Frame when it came without one).
std::vector<uint8_t> WithPlaceableHeader(const TMetafileData& data);

// UTF-16LE (unaligned bytes) to UTF-8.
std::string Utf16ToUtf8(const uint8_t* units, size_t count);

} // namespace metafile

} // namespace tavrin
