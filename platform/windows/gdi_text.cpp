// Fonts and text: the face substitution table, font resolution, text output, DrawText's formatting and
// text measurement.
#include "platform/windows/gdi_p.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tavrin {

struct TFontFace {
    // One line of text as DrawLine puts it: the glyphs' pixels in the text colour over transparent
    // ones, at Offset from the line's top left corner. Direct: the line cannot be kept as an image
    // (glyphs with partial coverage, or ink reaching the edge of the room given), so it is drawn anew.
    // The entry is made when a line is first drawn, its image when it is drawn again (Built).
    struct TLine {
        bool Built = false;
        bool Direct = false;
        QImage Image; // null when the line leaves no ink
        QPoint Offset;
    };
    struct TLineKey {
        QString Text;
        QRgb Color;
        bool operator==(const TLineKey&) const = default;
    };
    struct TLineHash {
        size_t operator()(const TLineKey& k) const {
            return size_t(qHash(k.Text)) ^ (size_t(k.Color) * size_t(0x9E3779B97F4A7C15ull));
        }
    };

    // A printable ASCII character drawn alone: its ink as one bit per pixel, at Offset from the pen's
    // top left corner, and its advance. Usable: all ink fully on or off, inside the room given, and
    // a whole number of pixels of advance.
    struct TGlyph {
        bool Usable = false;
        int Advance = 0;
        QPoint Offset;
        int Width = 0;
        int Height = 0;
        std::vector<std::uint8_t> Bits; // Width × Height, row by row
    };
    static constexpr int FirstComposed = 0x20;
    static constexpr int ComposedCount = 0x7F - FirstComposed;
    // What composing lines of kept glyphs needs, made once per face (ComposeLine).
    struct TComposer {
        bool Able = false; // the face's lines can be composed at all
        TGlyph Glyphs[ComposedCount];
        // Characters whose glyph the face's layout tables may change or move (Alone), and pairs
        // that may join into a ligature (Pairs, first × ComposedCount + next).
        std::vector<bool> Alone = std::vector<bool>(ComposedCount);
        std::vector<bool> Pairs = std::vector<bool>(ComposedCount * ComposedCount);
    };

    explicit TFontFace(const QFont& font)
        : Font(font), Metrics(font), Ascent(Metrics.ascent()), Descent(Metrics.descent()) {}
    QFont Font;
    QFontMetrics Metrics;
    int Ascent;
    int Descent;
    std::unordered_map<TLineKey, TLine, TLineHash> Lines;
    qsizetype LineBytes = 0; // pixels held by Lines
    std::unique_ptr<TComposer> Composer;
};

namespace {

// Faces the programs ask for, and the installed faces that draw them: the one place for this. Rows are
// tried in order; the first whose name fits, whose character height fits and whose face is installed
// wins. "MS Sans Serif" at its usual 11 pixels is Wine's bitmap face of that size, drawn to the original's
// advances and 13-pixel cell, so that controls sized to their text come out at the sizes forms store; at
// other heights, and bold or italic (which Qt does not make of a bitmap face), an outline face of the
// same proportions stands in. A row with a File loads that file on
// first use (faces kept outside the system's font folders).
struct TFaceSubstitute {
    std::string_view Requested;
    std::string_view Installed;
    int Pixels = 0;     // the one character height this row serves; 0 for any
    bool Plain = false; // serves upright text of normal weight alone
    std::string_view File = {};
};
constexpr std::string_view WineSansSerif = "/usr/share/wine/fonts/ms_sans_serif.ttf";
constexpr TFaceSubstitute FaceSubstitutes[] = {
    {"宋体", "AR PL UMing CN"},
    {"SimSun", "AR PL UMing CN"},
    {"新宋体", "AR PL UMing CN"},
    {"NSimSun", "AR PL UMing CN"},
    {"MS Sans Serif", "MS Sans Serif", 11, true, WineSansSerif},
    {"MS Sans Serif", "Liberation Sans"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"MS Shell Dlg", "MS Sans Serif", 11, true, WineSansSerif},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"Arial", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
    {"Courier New", "DejaVu Sans Mono"},
    {"Courier", "DejaVu Sans Mono"},
};

// Whether a row's face can be drawn with; asked once per row (a file is loaded then).
bool Installed(const TFaceSubstitute& row) {
    static std::optional<bool> known[std::size(FaceSubstitutes)];
    std::optional<bool>& k = known[&row - FaceSubstitutes];
    if (k) return *k;
    // Without the application object there is no font database yet: ask again later.
    if (!QGuiApplication::instance()) return false;
    const QString family = QString::fromUtf8(row.Installed.data(), qsizetype(row.Installed.size()));
    if (!row.File.empty()) {
        const int id =
            QFontDatabase::addApplicationFont(QString::fromUtf8(row.File.data(), qsizetype(row.File.size())));
        k = id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family);
    } else {
        k = QFontDatabase::hasFamily(family);
    }
    return *k;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The default character height when a font asks for none (lfHeight 0).
constexpr int DefaultPixelSize = 12;
// The tallest characters drawn.
constexpr int MaxPixelSize = 4096;

QFont ResolveFont(const LOGFONT& lf) {
    std::string face = lf.lfFaceName.empty() ? std::string("MS Sans Serif") : lf.lfFaceName;
    QFont f(QString::fromStdString(SubstituteFontFace(face, 0)));
    // Classic text: one-bit glyphs on the pixel grid, so what is drawn is the same on every run.
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp(int(lf.lfWeight), 100, 900);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH) {
        f.setFixedPitch(true);
        f.setStyleHint(QFont::TypeWriter, QFont::NoAntialias);
    }
    std::int64_t pixels = DefaultPixelSize;
    if (lf.lfHeight < 0) {
        pixels = -std::int64_t(lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // A cell height: scale the character height so that ascent + descent come out at lfHeight,
        // measured on the face that serves any height (a bitmap face has only its own).
        QFont probe = f;
        probe.setPixelSize(100);
        QFontMetrics fm(probe);
        int cell = std::max(1, fm.ascent() + fm.descent());
        pixels = (std::int64_t(lf.lfHeight) * 100 + cell / 2) / cell;
    }
    // Heights come from typed values of any size; characters taller than any screen are drawn at
    // MaxPixelSize, so that drawing one costs what the screen can show.
    const int size = int(std::clamp<std::int64_t>(pixels, 1, MaxPixelSize));
    const bool styled = weight > FW_MEDIUM || lf.lfItalic;
    f.setFamily(QString::fromStdString(SubstituteFontFace(face, size, styled)));
    f.setPixelSize(size);
    return f;
}

// Fonts of equal LOGFONTs share one face, so a font made again (a canvas whose font colour changed)
// finds its metrics and drawn lines still there. The table is bounded; faces in use live on in their fonts.
std::shared_ptr<TFontFace> FaceOf(const LOGFONT& lf) {
    using TKey =
        std::tuple<LONG, LONG, LONG, LONG, LONG, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, std::string>;
    static auto* faces = new std::map<TKey, std::shared_ptr<TFontFace>>;
    TKey key{lf.lfHeight,        lf.lfWidth,     lf.lfEscapement,     lf.lfOrientation, lf.lfWeight,
             lf.lfItalic,        lf.lfUnderline, lf.lfStrikeOut,      lf.lfCharSet,     lf.lfOutPrecision,
             lf.lfClipPrecision, lf.lfQuality,   lf.lfPitchAndFamily, lf.lfFaceName};
    auto it = faces->find(key);
    if (it != faces->end()) return it->second;
    if (faces->size() >= 64) faces->clear();
    auto face = std::make_shared<TFontFace>(ResolveFont(lf));
    faces->emplace(std::move(key), face);
    return face;
}

TGdiFont* NewFont(const LOGFONT& lf) {
    auto* font = new TGdiFont;
    font->Log = lf;
    font->Face = FaceOf(lf);
    font->Font = font->Face->Font;
    return font;
}

LOGFONT MakeLogFont(const char* face, int height, int weight = FW_NORMAL, BYTE pitch = DEFAULT_PITCH,
                    BYTE charset = 1) {
    LOGFONT lf;
    lf.lfFaceName = face;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitch;
    lf.lfCharSet = charset;
    return lf;
}

HFONT CurrentFont(HDC dc) {
    return dc && dc->Font ? dc->Font : StockFont(SYSTEM_FONT);
}

TFontFace& CurrentFace(HDC dc) {
    return *CurrentFont(dc)->Face;
}

QString TextOf(const char* text, int length) {
    if (!text) return QString();
    if (length < 0) length = int(std::strlen(text));
    return QString::fromUtf8(text, length);
}

} // namespace

std::string SubstituteFontFace(const std::string& face, int pixels, bool styled) {
    const TFaceSubstitute* named = nullptr;
    for (const auto& s : FaceSubstitutes) {
        if (!SameAsciiText(s.Requested, face)) continue;
        if (!named) named = &s;
        if ((s.Pixels == 0 || s.Pixels == pixels) && !(s.Plain && styled) && Installed(s))
            return std::string(s.Installed);
    }
    // None installed: the name Qt is told is still the usual stand-in, and Qt's own fallback draws it.
    for (const auto& s : FaceSubstitutes)
        if (SameAsciiText(s.Requested, face) && s.Pixels == 0) return std::string(s.Installed);
    return named ? std::string(named->Installed) : face;
}

int GetObjectA(HFONT font, int size, LOGFONT* lf) {
    if (!font || !lf || size < int(sizeof(LOGFONT))) return 0;
    *lf = font->Log;
    return int(sizeof(LOGFONT));
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    return lf ? NewFont(*lf) : nullptr;
}

HFONT StockFont(int index) {
    auto stock = [](const LOGFONT& lf) {
        TGdiFont* f = NewFont(lf);
        f->Stock = true;
        return f;
    };
    switch (index) {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: {
        static TGdiFont* f = stock(MakeLogFont("System", 16, FW_NORMAL, VARIABLE_PITCH, 134));
        return f;
    }
    case DEFAULT_GUI_FONT: {
        static TGdiFont* f = stock(MakeLogFont("宋体", -12, FW_NORMAL, DEFAULT_PITCH, 134));
        return f;
    }
    case ANSI_VAR_FONT: {
        static TGdiFont* f = stock(MakeLogFont("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH, 0));
        return f;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: {
        static TGdiFont* f = stock(MakeLogFont("Courier New", -13, FW_NORMAL, FIXED_PITCH, 0));
        return f;
    }
    default:
        return nullptr;
    }
}

BOOL GetFontInfo(HFONT font, LOGFONT* info) {
    if (!font || !info) return false;
    *info = font->Log;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Measuring.

BOOL GetTextExtentPointA(HDC dc, const char* text, int length, SIZE* size) {
    if (!size) return false;
    const TFontFace& face = CurrentFace(dc);
    *size = SIZE{face.Metrics.horizontalAdvance(TextOf(text, length)), face.Ascent + face.Descent};
    return true;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    if (!tm) return false;
    HFONT font = CurrentFont(dc);
    const QFontMetrics& fm = font->Face->Metrics;
    *tm = TEXTMETRIC{};
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = fm.ascent() + fm.descent();
    tm->tmInternalLeading = std::max(0, int(tm->tmHeight) - font->Font.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = font->Log.lfWeight == FW_DONTCARE ? FW_NORMAL : font->Log.lfWeight;
    tm->tmItalic = font->Log.lfItalic;
    tm->tmUnderlined = font->Log.lfUnderline;
    tm->tmStruckOut = font->Log.lfStrikeOut;
    // Win32's bit is set for variable pitch.
    tm->tmPitchAndFamily = font->Font.fixedPitch() ? 0 : 1;
    tm->tmCharSet = font->Log.lfCharSet;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Drawing text.

namespace {

// The clip rectangle of one call (DrawText's, ExtTextOut's ETO_CLIPPED), laid on the context's
// painter only when something about to be drawn reaches outside it, and taken off again when the
// call returns: the painter lives on after the call, with the context's own clip.
class TCallClip {
public:
    explicit TCallClip(QPainter& p) : P(p) {}
    TCallClip(const TCallClip&) = delete;
    TCallClip& operator=(const TCallClip&) = delete;
    ~TCallClip() {
        if (Applied) P.restore();
    }
    void Set(const QRect& r) { Rect = r; }
    // About to draw into `area`; an unknown area (null) may reach anywhere.
    void Cover(const QRect& area) {
        if (Applied || !Rect || (!area.isNull() && Rect->contains(area))) return;
        P.save();
        P.setClipRect(*Rect, Qt::IntersectClip);
        Applied = true;
    }

private:
    QPainter& P;
    std::optional<QRect> Rect;
    bool Applied = false;
};

// Where a line's ink may reach beyond its advance and its height, in pixels on every side.
int InkRoom(const TFontFace& face) {
    return std::max(4, face.Ascent + face.Descent);
}

// The kept lines of a face hold at most this many bytes of images.
constexpr qsizetype MaxLineBytes = 4 << 20;

// Text drawn once white on black by the text engine, on an image like the surfaces drawn on, with
// `room` pixels around its advance and height, the pen at (room, room) from the top left.
QImage DrawnAlone(const TFontFace& face, const QString& text, int room) {
    QImage mask(face.Metrics.horizontalAdvance(text) + 2 * room, face.Ascent + face.Descent + 2 * room,
                QImage::Format_RGB32);
    mask.fill(0xFF000000);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(face.Font);
    p.setPen(Qt::white);
    p.drawText(QPoint(room, room + face.Ascent), text);
    return mask;
}

// The ink of a mask drawn by DrawnAlone; false when a pixel is partly covered or the ink reaches the
// mask's edge (it may reach further), so that the text cannot be kept as an image.
bool InkOf(const QImage& mask, QRect& ink) {
    ink = QRect();
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            if (row[x] == 0xFF000000) continue;
            if (row[x] != 0xFFFFFFFF) return false;
            ink |= QRect(x, y, 1, 1);
        }
    }
    return ink.isEmpty() || (ink.left() > 0 && ink.top() > 0 && ink.right() < mask.width() - 1 &&
                             ink.bottom() < mask.height() - 1);
}

// Makes the image of a line: drawn once white on black on an image like the surfaces drawn on, so
// the glyphs come out as they would there; kept only if every pixel is fully on or off. A line whose
// drawing image would outgrow what the kept lines may hold (tall characters, up to the largest font
// size, with their room around) is drawn directly instead: its image would cost gigabytes.
void BuildLine(TFontFace& face, const QString& text, QRgb color, TFontFace::TLine& line) {
    line.Built = true;
    const std::int64_t room = InkRoom(face);
    const std::int64_t width = std::int64_t(face.Metrics.horizontalAdvance(text)) + 2 * room;
    const std::int64_t height = std::int64_t(face.Ascent) + face.Descent + 2 * room;
    if (width <= 0 || height <= 0 || width * height * 4 > MaxLineBytes) {
        line.Direct = true;
        return;
    }
    const QImage mask = DrawnAlone(face, text, int(room));
    QRect ink;
    if (!InkOf(mask, ink)) {
        line.Direct = true;
        return;
    }
    if (ink.isEmpty()) return;
    line.Image = QImage(ink.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb on = color | 0xFF000000;
    for (int y = 0; y < ink.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(mask.constScanLine(ink.top() + y)) + ink.left();
        auto* to = reinterpret_cast<QRgb*>(line.Image.scanLine(y));
        for (int x = 0; x < ink.width(); ++x)
            to[x] = from[x] == 0xFFFFFFFF ? on : 0;
    }
    line.Offset = ink.topLeft() - QPoint(room, room);
    face.LineBytes += line.Image.sizeInBytes();
}

// ---------------------------------------------------------------------------------------------------
// Lines composed of kept glyphs. A line of printable ASCII drawn for the first time is put together
// from its characters' glyphs drawn alone, each at the sum of the advances before it, instead of
// being laid out by the text engine, which is most of the cost of a line drawn once. That gives the
// engine's pixels where the line's layout is the plain row of its characters' glyphs: no ligature,
// contextual form or positioning from the font's layout tables, no kerning, spacing or decoration.
// The tables say which characters (and which pairs, for ligatures) a feature the engine applies
// unasked may touch: lines holding them are laid out by the engine as before, and so is every line
// of a face whose tables cannot be read through, or whose sample lines do not come out exactly as
// the engine draws them.

// Reads big-endian fields of a font table; a read outside the table fails the reader.
class TTableReader {
public:
    explicit TTableReader(const QByteArray& table) : Data(table) {}
    bool Ok() const { return Good; }
    void Fail() { Good = false; }
    std::uint16_t U16(qsizetype at) {
        if (at < 0 || at + 2 > Data.size()) {
            Good = false;
            return 0;
        }
        const auto* p = reinterpret_cast<const std::uint8_t*>(Data.constData()) + at;
        return std::uint16_t(p[0] << 8 | p[1]);
    }
    std::uint32_t U32(qsizetype at) { return std::uint32_t(U16(at)) << 16 | U16(at + 2); }

private:
    const QByteArray& Data;
    bool Good = true;
};

// The index of glyph in the coverage table at `at`, or -1 when it is not covered.
int CoverageIndex(TTableReader& r, qsizetype at, std::uint16_t glyph) {
    const int format = r.U16(at);
    const int count = r.U16(at + 2);
    if (format == 1) {
        for (int i = 0; i < count && r.Ok(); ++i)
            if (r.U16(at + 4 + 2 * i) == glyph) return i;
    } else if (format == 2) {
        for (int i = 0; i < count && r.Ok(); ++i) {
            const qsizetype range = at + 4 + 6 * qsizetype(i);
            const int first = r.U16(range), last = r.U16(range + 2);
            if (glyph >= first && glyph <= last) return r.U16(range + 4) + (glyph - first);
        }
    } else {
        r.Fail();
    }
    return -1;
}

// Whether the text engine applies a feature of this tag to a horizontal line of Latin text without
// being asked: all but those it leaves off unless asked (and kerning, which our fonts turn off).
bool AppliedUnasked(std::uint32_t tag, bool kerning) {
    auto is = [tag](const char(&t)[5]) {
        return tag == (std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
                       std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]));
    };
    if (is("kern")) return kerning;
    static constexpr const char offTags[][5] = {
        "aalt", "afrc", "c2pc", "c2sc", "case", "cpsp", "cswh", "dlig", "dnom", "expt", "frac",
        "fwid", "halt", "hist", "hlig", "hwid", "ital", "jp04", "jp78", "jp83", "jp90", "lnum",
        "nalt", "numr", "onum", "ordn", "ornm", "palt", "pcap", "pnum", "pwid", "qwid", "ruby",
        "salt", "sinf", "smcp", "smpl", "subs", "sups", "swsh", "titl", "tnum", "trad", "twid",
        "unic", "valt", "vert", "vhal", "vkna", "vkrn", "vpal", "vrt2", "vrtr", "zero"};
    for (const auto& t : offTags)
        if (is(t)) return false;
    const char c0 = char(tag >> 24), c1 = char(tag >> 16);
    // Stylistic sets and character variants.
    return !((c0 == 's' && c1 == 's') || (c0 == 'c' && c1 == 'v'));
}

// Marks in `composer` the characters, and the pairs, that a lookup of a layout table (GSUB when
// `substitution`, else GPOS) applied unasked may change or move; `glyphs` are the characters' glyphs.
// False when the table cannot be read through.
bool MarkLayoutTriggers(const QByteArray& table, bool substitution, bool kerning, const std::uint16_t* glyphs,
                        TFontFace::TComposer& c) {
    constexpr int n = TFontFace::ComposedCount;
    if (table.isEmpty()) return true;
    TTableReader r(table);
    if (r.U16(0) != 1) return false;
    const qsizetype scripts = r.U16(4), features = r.U16(6), lookups = r.U16(8);
    const int featureCount = r.U16(features);
    std::vector<bool> feature(size_t(featureCount), false);
    for (int i = 0; i < featureCount && r.Ok(); ++i)
        feature[size_t(i)] = AppliedUnasked(r.U32(features + 2 + 6 * qsizetype(i)), kerning);
    // A language's required feature applies whatever its tag.
    auto required = [&](qsizetype langSys) {
        const int index = r.U16(langSys + 2);
        if (index == 0xFFFF) return;
        if (index >= featureCount)
            r.Fail();
        else
            feature[size_t(index)] = true;
    };
    const int scriptCount = r.U16(scripts);
    for (int i = 0; i < scriptCount && r.Ok(); ++i) {
        const qsizetype script = scripts + r.U16(scripts + 2 + 6 * qsizetype(i) + 4);
        if (const int def = r.U16(script)) required(script + def);
        const int langCount = r.U16(script + 2);
        for (int j = 0; j < langCount && r.Ok(); ++j)
            required(script + r.U16(script + 4 + 6 * qsizetype(j) + 4));
    }
    const int lookupCount = r.U16(lookups);
    std::vector<bool> used(size_t(lookupCount), false);
    for (int i = 0; i < featureCount && r.Ok(); ++i) {
        if (!feature[size_t(i)]) continue;
        const qsizetype f = features + r.U16(features + 2 + 6 * qsizetype(i) + 4);
        const int count = r.U16(f + 2);
        for (int j = 0; j < count && r.Ok(); ++j) {
            const int index = r.U16(f + 4 + 2 * qsizetype(j));
            if (index >= lookupCount)
                r.Fail();
            else
                used[size_t(index)] = true;
        }
    }
    auto alone = [&](qsizetype coverage) {
        for (int ch = 0; ch < n && r.Ok(); ++ch)
            if (glyphs[ch] && CoverageIndex(r, coverage, glyphs[ch]) >= 0) c.Alone[size_t(ch)] = true;
    };
    const int extension = substitution ? 7 : 9;
    for (int i = 0; i < lookupCount && r.Ok(); ++i) {
        if (!used[size_t(i)]) continue;
        const qsizetype lookup = lookups + r.U16(lookups + 2 + 2 * qsizetype(i));
        const int kind = r.U16(lookup), flags = r.U16(lookup + 2), subtables = r.U16(lookup + 4);
        for (int k = 0; k < subtables && r.Ok(); ++k) {
            qsizetype st = lookup + r.U16(lookup + 6 + 2 * qsizetype(k));
            int type = kind;
            if (type == extension) {
                if (r.U16(st) != 1) return false;
                type = r.U16(st + 2);
                st += qsizetype(r.U32(st + 4));
                if (type == extension) return false;
            }
            const int format = r.U16(st);
            const bool contextual = substitution ? (type == 5 || type == 6) : (type == 7 || type == 8);
            if (contextual) {
                // The lookup starts where its first input glyph is.
                const bool chained = type == (substitution ? 6 : 8);
                if (format == 1 || format == 2) {
                    alone(st + r.U16(st + 2));
                } else if (format == 3 && !chained) {
                    if (r.U16(st + 2) == 0) return false;
                    alone(st + r.U16(st + 6));
                } else if (format == 3) {
                    const qsizetype back = r.U16(st + 2);
                    if (r.U16(st + 4 + 2 * back) == 0) return false;
                    alone(st + r.U16(st + 6 + 2 * back));
                } else {
                    return false;
                }
            } else if (substitution && type == 4 && format == 1 && (flags & 0xFF1E) == 0) {
                // Ligatures matched glyph by glyph: only a character followed by its second component
                // can start one (one of a single component replaces the character alone).
                const qsizetype coverage = st + r.U16(st + 2);
                const int sets = r.U16(st + 4);
                for (int ch = 0; ch < n && r.Ok(); ++ch) {
                    const int index = glyphs[ch] ? CoverageIndex(r, coverage, glyphs[ch]) : -1;
                    if (index < 0) continue;
                    if (index >= sets) return false;
                    const qsizetype set = st + r.U16(st + 6 + 2 * qsizetype(index));
                    const int ligatures = r.U16(set);
                    for (int m = 0; m < ligatures && r.Ok(); ++m) {
                        const qsizetype lig = set + r.U16(set + 2 + 2 * qsizetype(m));
                        if (r.U16(lig + 2) < 2) {
                            c.Alone[size_t(ch)] = true;
                            continue;
                        }
                        const std::uint16_t second = r.U16(lig + 4);
                        for (int next = 0; next < n; ++next)
                            if (glyphs[next] == second) c.Pairs[size_t(ch * n + next)] = true;
                    }
                }
            } else if ((substitution && type >= 1 && type <= 8) ||
                       (!substitution && type >= 1 && type <= 6)) {
                // Every other kind of lookup applies where a glyph of its coverage is.
                alone(st + r.U16(st + 2));
            } else {
                return false;
            }
        }
    }
    return r.Ok();
}

// Marks the characters whose glyph the glyph definition table classes as a mark: the engine gives
// marks no advance. False when the table cannot be read through.
bool MarkGlyphClassTriggers(const QByteArray& table, const std::uint16_t* glyphs, TFontFace::TComposer& c) {
    if (table.isEmpty()) return true;
    TTableReader r(table);
    const qsizetype defs = r.U16(4);
    if (!defs) return r.Ok();
    const int format = r.U16(defs);
    for (int ch = 0; ch < TFontFace::ComposedCount && r.Ok(); ++ch) {
        const int g = glyphs[ch];
        int cls = 0;
        if (format == 1) {
            const int first = r.U16(defs + 2), count = r.U16(defs + 4);
            if (g >= first && g < first + count) cls = r.U16(defs + 6 + 2 * qsizetype(g - first));
        } else if (format == 2) {
            const int ranges = r.U16(defs + 2);
            for (int i = 0; i < ranges && r.Ok() && !cls; ++i) {
                const qsizetype range = defs + 4 + 6 * qsizetype(i);
                if (g >= r.U16(range) && g <= r.U16(range + 2)) cls = r.U16(range + 4);
            }
        } else {
            return false;
        }
        if (cls == 3) c.Alone[size_t(ch)] = true;
    }
    return r.Ok();
}

// Composes text of composable characters onto a line image like BuildLine's; false when a character
// or a pair of the text is not composable.
bool Compose(const TFontFace::TComposer& c, const QString& text, QRgb color, TFontFace::TLine& line) {
    constexpr int n = TFontFace::ComposedCount;
    QRect ink;
    int pen = 0, previous = -1;
    for (const QChar ch : text) {
        const int i = int(ch.unicode()) - TFontFace::FirstComposed;
        if (i < 0 || i >= n) return false;
        const TFontFace::TGlyph& g = c.Glyphs[i];
        if (!g.Usable || c.Alone[size_t(i)] || (previous >= 0 && c.Pairs[size_t(previous * n + i)]))
            return false;
        if (g.Width > 0) ink |= QRect(pen + g.Offset.x(), g.Offset.y(), g.Width, g.Height);
        pen += g.Advance;
        previous = i;
    }
    line.Built = true;
    if (ink.isEmpty()) return true;
    line.Image = QImage(ink.size(), QImage::Format_ARGB32_Premultiplied);
    line.Image.fill(0);
    line.Offset = ink.topLeft();
    const QRgb on = color | 0xFF000000;
    uchar* const bits = line.Image.bits();
    const qsizetype stride = line.Image.bytesPerLine();
    pen = 0;
    for (const QChar ch : text) {
        const TFontFace::TGlyph& g = c.Glyphs[int(ch.unicode()) - TFontFace::FirstComposed];
        const QPoint at = QPoint(pen, 0) + g.Offset - ink.topLeft();
        for (int y = 0; y < g.Height; ++y) {
            auto* to = reinterpret_cast<QRgb*>(bits + (at.y() + y) * stride) + at.x();
            const std::uint8_t* from = g.Bits.data() + size_t(y) * size_t(g.Width);
            for (int x = 0; x < g.Width; ++x)
                if (from[x]) to[x] = on;
        }
        pen += g.Advance;
    }
    return true;
}

// Whether text composed looks exactly as the text engine draws it.
bool ComposesAsDrawn(const TFontFace& face, const TFontFace::TComposer& c, const QString& text) {
    TFontFace::TLine line;
    if (!Compose(c, text, 0xFFFFFF, line)) return false;
    const int room = InkRoom(face);
    const QImage drawn = DrawnAlone(face, text, room);
    QImage composed(drawn.size(), QImage::Format_RGB32);
    composed.fill(0xFF000000);
    if (!line.Image.isNull()) {
        QPainter p(&composed);
        p.drawImage(QPoint(room, room) + line.Offset, line.Image);
    }
    return composed == drawn;
}

// Makes the face's composer: its characters drawn alone, what its layout tables may change, and the
// check of two sample lines of every composable character against the text engine.
std::unique_ptr<TFontFace::TComposer> MakeComposer(const TFontFace& face) {
    constexpr int n = TFontFace::ComposedCount;
    auto c = std::make_unique<TFontFace::TComposer>();
    const QFont& font = face.Font;
    // Text of a typed size can be as tall as the screen: only text of sizes read in lines is composed,
    // so that drawing the characters alone stays cheap.
    constexpr int MaxComposedHeight = 64;
    if (face.Ascent + face.Descent > MaxComposedHeight) return c;
    if (font.underline() || font.strikeOut() || font.overline() || font.letterSpacing() != 0 ||
        font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase ||
        (font.stretch() != QFont::AnyStretch && font.stretch() != QFont::Unstretched))
        return c;
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return c;
    for (const char* aat : {"morx", "mort", "kerx", "trak"})
        if (!raw.fontTable(aat).isEmpty()) return c;
    QString all;
    for (int i = 0; i < n; ++i)
        all += QChar(TFontFace::FirstComposed + i);
    const QList<quint32> indexes = raw.glyphIndexesForString(all);
    if (indexes.size() != n) return c;
    std::uint16_t glyphs[n];
    for (int i = 0; i < n; ++i)
        glyphs[i] = indexes[i] > 0xFFFF ? 0 : std::uint16_t(indexes[i]);
    if (!MarkLayoutTriggers(raw.fontTable("GSUB"), true, font.kerning(), glyphs, *c) ||
        !MarkLayoutTriggers(raw.fontTable("GPOS"), false, font.kerning(), glyphs, *c) ||
        !MarkGlyphClassTriggers(raw.fontTable("GDEF"), glyphs, *c))
        return c;
    const QFontMetricsF exact(font);
    const int room = InkRoom(face);
    for (int i = 0; i < n; ++i) {
        TFontFace::TGlyph& g = c->Glyphs[i];
        // A character the face lacks is drawn from another face by the engine.
        if (!glyphs[i] || c->Alone[size_t(i)]) continue;
        const QChar ch(TFontFace::FirstComposed + i);
        const qreal advance = exact.horizontalAdvance(ch);
        if (advance != std::floor(advance) || int(advance) != face.Metrics.horizontalAdvance(ch)) continue;
        const QImage mask = DrawnAlone(face, QString(ch), room);
        QRect ink;
        if (!InkOf(mask, ink)) continue;
        g.Advance = int(advance);
        g.Offset = ink.topLeft() - QPoint(room, room);
        g.Width = ink.width();
        g.Height = ink.height();
        g.Bits.resize(size_t(g.Width) * size_t(g.Height));
        for (int y = 0; y < g.Height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(ink.top() + y)) + ink.left();
            for (int x = 0; x < g.Width; ++x)
                g.Bits[size_t(y) * size_t(g.Width) + size_t(x)] = row[x] == 0xFFFFFFFF;
        }
        g.Usable = true;
    }
    // Every composable character once, forwards and backwards, each pair a composable one.
    QString forwards, backwards;
    for (int i = 0, last = -1; i < n; ++i)
        if (c->Glyphs[i].Usable && !c->Alone[size_t(i)] && (last < 0 || !c->Pairs[size_t(last * n + i)])) {
            forwards += QChar(TFontFace::FirstComposed + i);
            last = i;
        }
    for (int i = n - 1, last = -1; i >= 0; --i)
        if (c->Glyphs[i].Usable && !c->Alone[size_t(i)] && (last < 0 || !c->Pairs[size_t(last * n + i)])) {
            backwards += QChar(TFontFace::FirstComposed + i);
            last = i;
        }
    c->Able =
        !forwards.isEmpty() && ComposesAsDrawn(face, *c, forwards) && ComposesAsDrawn(face, *c, backwards);
    return c;
}

// Puts a line drawn for the first time together from kept glyphs; false when it is to be laid out by
// the text engine.
bool ComposeLine(TFontFace& face, const QString& text, QRgb color, TFontFace::TLine& line) {
    if (!face.Composer) face.Composer = MakeComposer(face);
    if (!face.Composer->Able || !Compose(*face.Composer, text, color, line)) return false;
    face.LineBytes += line.Image.sizeInBytes();
    return true;
}

// Draws the glyphs of a line from its kept image; false when the line is to be drawn with drawText.
// A line that cannot be composed of kept glyphs is kept from its second use on, so text drawn once
// costs no more than before.
bool DrawKeptLine(QPainter& p, TCallClip& clip, TFontFace& face, const QString& text, QRgb color, int x,
                  int top) {
    constexpr size_t MaxLines = 2048;
    constexpr int MaxLength = 256;
    if (text.size() > MaxLength) return false;
    TFontFace::TLineKey key{text, color};
    auto it = face.Lines.find(key);
    if (it == face.Lines.end()) {
        if (face.Lines.size() >= MaxLines || face.LineBytes >= MaxLineBytes) {
            face.Lines.clear();
            face.LineBytes = 0;
        }
        TFontFace::TLine fresh;
        const bool composed = ComposeLine(face, text, color, fresh);
        it = face.Lines.emplace(std::move(key), std::move(fresh)).first;
        if (!composed) return false;
    }
    TFontFace::TLine& line = it->second;
    if (line.Direct) return false;
    if (!line.Built) BuildLine(face, text, color, line);
    if (line.Direct) return false;
    if (line.Image.isNull()) return true;
    const QPoint at = QPoint(x, top) + line.Offset;
    clip.Cover(QRect(at, line.Image.size()));
    p.drawImage(at, line.Image);
    return true;
}

// One line of text at (x, top) in the context's font and text colour, with its background in OPAQUE
// mode, underlining the characters at the given indices (mnemonics).
void DrawLine(HDC dc, QPainter& p, TCallClip& clip, TFontFace& face, const QString& text, int x, int top,
              const std::vector<int>& underlined) {
    const QFontMetrics& fm = face.Metrics;
    int height = face.Ascent + face.Descent;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (dc->BkMode == OPAQUE) {
        // Only the background needs the width; transparent text is not measured.
        int width = fm.horizontalAdvance(text);
        if (width > 0) {
            clip.Cover(QRect(x, top, width, height));
            p.fillRect(QRect(x, top, width, height), ColorRefToQColor(dc->BkColor));
        }
    }
    if (text.isEmpty()) return;
    QColor color = ColorRefToQColor(dc->TextColor);
    if (!DrawKeptLine(p, clip, face, text, ColorRefToRgb(dc->TextColor), x, top)) {
        clip.Cover(QRect());
        p.setFont(face.Font);
        p.setPen(color);
        p.drawText(QPoint(x, top + face.Ascent), text);
    }
    if (underlined.empty()) return;
    // Qt makes a bitmap face's line as thick as for its strike's full size; small faces draw one pixel.
    int thickness = std::max(1, std::min(fm.lineWidth(), (face.Ascent + face.Descent) / 12));
    int y = top + face.Ascent + std::max(1, fm.underlinePos());
    if (y + thickness > top + height) y = top + height - thickness; // stays in the line's cell
    for (int i : underlined) {
        if (i < 0 || i >= text.size()) continue;
        int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        int x0 = fm.horizontalAdvance(text.left(i));
        int w = fm.horizontalAdvance(text.mid(i, n));
        clip.Cover(QRect(x + x0, y, w, thickness));
        p.fillRect(QRect(x + x0, y, w, thickness), color);
    }
}

// Removes the mnemonic prefixes: "&x" becomes x, noted in `underlined`; "&&" becomes "&"; a lone
// trailing "&" goes.
QString StripPrefixes(const QString& s, std::vector<int>& underlined) {
    if (!s.contains(u'&')) return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            out += s[i];
            continue;
        }
        if (i + 1 >= s.size()) break;
        if (s[i + 1] == u'&') {
            out += u'&';
            ++i;
            continue;
        }
        underlined.push_back(int(out.size()));
    }
    return out;
}

QString ExpandTabs(const QString& s, const QFontMetrics& fm) {
    Q_UNUSED(fm);
    QString out;
    for (QChar c : s) {
        if (c == u'\t') {
            int spaces = 8 - int(out.size()) % 8;
            out += QString(spaces, u' ');
        } else {
            out += c;
        }
    }
    return out;
}

struct TTextLine {
    int Start; // offset in the processed text
    QString Text;
};

// Breaks a paragraph into lines no wider than `width` at spaces; a word wider than the line stays whole.
void WrapParagraph(const QString& text, int start, int width, const QFontMetrics& fm,
                   std::vector<TTextLine>& out) {
    const int n = int(text.size());
    if (n == 0) out.push_back({start, QString()});
    int pos = 0;
    while (pos < n) {
        int best = -1;
        for (int i = pos + 1; i <= n; ++i) {
            if (i < n && text[i] != u' ') continue;
            if (fm.horizontalAdvance(text.mid(pos, i - pos)) > width) break;
            best = i;
        }
        if (best < 0) {
            best = int(text.indexOf(u' ', pos));
            if (best < 0) best = n;
        }
        out.push_back({start + pos, text.mid(pos, best - pos)});
        pos = best;
        while (pos < n && text[pos] == u' ')
            ++pos; // the spaces of a break start no line
    }
}

} // namespace

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
    if (!dc) return false;
    QString s = TextOf(text, length);
    TFontFace& face = CurrentFace(dc);
    const QFontMetrics& fm = face.Metrics;
    int width = fm.horizontalAdvance(s);
    bool updateCp = dc->TextAlign & TA_UPDATECP;
    if (updateCp) {
        x = dc->PenPos.X;
        y = dc->PenPos.Y;
    }
    int left = x;
    if ((dc->TextAlign & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (dc->TextAlign & TA_RIGHT)
        left = x - width;
    int top = y;
    if ((dc->TextAlign & TA_BASELINE) == TA_BASELINE)
        top = y - face.Ascent;
    else if (dc->TextAlign & TA_BOTTOM)
        top = y - (face.Ascent + face.Descent);
    if (updateCp) dc->PenPos.X = (dc->TextAlign & TA_RIGHT) ? x - width : x + width;
    if (!dc->Target || dc->Target->isNull()) return true;
    QPainter& p = dc->Painter();
    TCallClip unclipped(p);
    DrawLine(dc, p, unclipped, face, s, left, top, {});
    return true;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* r, const char* text, int length,
                 const int* dx) {
    if (!dc) return false;
    if (!dc->Target || dc->Target->isNull()) return true;
    QString s = TextOf(text, length);
    TFontFace& face = CurrentFace(dc);
    QPainter& p = dc->Painter();
    TCallClip clip(p);
    if (r) {
        QRect rect(r->Left, r->Top, r->Right - r->Left, r->Bottom - r->Top);
        if (options & ETO_OPAQUE) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.fillRect(rect, ColorRefToQColor(dc->BkColor));
        }
        if (options & ETO_CLIPPED) clip.Set(rect);
    }
    if (dx) {
        // Explicit advances, one per character.
        int pos = x;
        for (int i = 0; i < s.size(); ++i) {
            DrawLine(dc, p, clip, face, QString(s[i]), pos, y, {});
            pos += dx[i];
        }
    } else {
        DrawLine(dc, p, clip, face, s, x, y, {});
    }
    return true;
}

int DrawTextA(HDC dc, const char* text, int length, RECT* r, UINT format) {
    if (!dc || !r) return 0;
    TFontFace& face = CurrentFace(dc);
    const QFontMetrics& fm = face.Metrics;
    QString s = TextOf(text, length);
    if (format & DT_EXPANDTABS) s = ExpandTabs(s, fm);
    std::vector<int> underlined;
    if (!(format & DT_NOPREFIX)) s = StripPrefixes(s, underlined);
    const int rectWidth = r->Right - r->Left;

    std::vector<TTextLine> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back({0, s});
    } else {
        int start = 0;
        for (int i = 0; i <= s.size(); ++i) {
            bool end = i == s.size();
            if (!end && s[i] != u'\n' && s[i] != u'\r') continue;
            QString para = s.mid(start, i - start);
            if (format & DT_WORDBREAK)
                WrapParagraph(para, start, rectWidth, fm, lines);
            else
                lines.push_back({start, para});
            if (!end && s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    if (format & DT_END_ELLIPSIS)
        for (auto& line : lines)
            if (fm.horizontalAdvance(line.Text) > rectWidth)
                line.Text = fm.elidedText(line.Text, Qt::ElideRight, rectWidth);

    const int lineHeight =
        face.Ascent + face.Descent + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    const int total = lineHeight * int(lines.size());
    int top = r->Top;
    if (format & DT_SINGLELINE) {
        // Halving truncates toward zero, as the grid's glyph placement does.
        if (format & DT_VCENTER)
            top = (r->Top + r->Bottom - total) / 2;
        else if (format & DT_BOTTOM)
            top = r->Bottom - total;
    }

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line.Text));
        r->Right = r->Left + widest;
        r->Bottom = r->Top + total;
        return total;
    }
    if (!dc->Target || dc->Target->isNull()) return (top - r->Top) + total;

    QPainter& p = dc->Painter();
    TCallClip clip(p);
    if (!(format & DT_NOCLIP)) clip.Set(QRect(r->Left, r->Top, rectWidth, r->Bottom - r->Top));
    int y = top;
    for (const auto& line : lines) {
        // Left-aligned text needs no width: measuring would shape the line a second time.
        int x = r->Left;
        if (format & DT_CENTER)
            x = r->Left + (rectWidth - fm.horizontalAdvance(line.Text)) / 2;
        else if (format & DT_RIGHT)
            x = r->Right - fm.horizontalAdvance(line.Text);
        std::vector<int> marks;
        for (int u : underlined)
            if (u >= line.Start && u < line.Start + line.Text.size()) marks.push_back(u - line.Start);
        DrawLine(dc, p, clip, face, line.Text, x, y, marks);
        y += lineHeight;
    }
    return (top - r->Top) + total;
}

} // namespace tavrin
