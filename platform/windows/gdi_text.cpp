// Fonts and text: the face substitution table, font resolution, text output, DrawText's formatting and
// text measurement.
#include "platform/windows/gdi_p.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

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

    explicit TFontFace(const QFont& font)
        : Font(font), Metrics(font), Ascent(Metrics.ascent()), Descent(Metrics.descent()) {}
    QFont Font;
    QFontMetrics Metrics;
    int Ascent;
    int Descent;
    std::unordered_map<TLineKey, TLine, TLineHash> Lines;
    qsizetype LineBytes = 0; // pixels held by Lines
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
    QImage mask(int(width), int(height), QImage::Format_RGB32);
    mask.fill(0xFF000000);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(face.Font);
        p.setPen(Qt::white);
        p.drawText(QPoint(room, room + face.Ascent), text);
    }
    QRect ink;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            if (row[x] == 0xFF000000) continue;
            if (row[x] != 0xFFFFFFFF) {
                line.Direct = true;
                return;
            }
            ink |= QRect(x, y, 1, 1);
        }
    }
    if (ink.isEmpty()) return;
    if (ink.left() == 0 || ink.top() == 0 || ink.right() == mask.width() - 1 ||
        ink.bottom() == mask.height() - 1) {
        line.Direct = true;
        return;
    }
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

// Draws the glyphs of a line from its kept image; false when the line is to be drawn with drawText.
// A line is kept from its second use on, so text drawn once costs no more than before.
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
        face.Lines.emplace(std::move(key), TFontFace::TLine{});
        return false;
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
