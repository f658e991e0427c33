// Fonts and text: the face substitution table, font resolution, text output, DrawText's formatting and
// text measurement.
#include "platform/windows/gdi_p.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Faces the programs ask for, and the installed faces that draw them. The one place for this.
struct TFaceSubstitute {
    std::string_view Requested;
    std::string_view Installed;
};
constexpr TFaceSubstitute FaceSubstitutes[] = {
    {"宋体", "AR PL UMing CN"},          {"SimSun", "AR PL UMing CN"},     {"新宋体", "AR PL UMing CN"},
    {"NSimSun", "AR PL UMing CN"},       {"MS Sans Serif", "DejaVu Sans"}, {"MS Shell Dlg", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},           {"Arial", "DejaVu Sans"},         {"System", "DejaVu Sans"},
    {"Courier New", "DejaVu Sans Mono"}, {"Courier", "DejaVu Sans Mono"},
};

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

QFont ResolveFont(const LOGFONT& lf) {
    std::string face = lf.lfFaceName.empty() ? std::string("MS Sans Serif") : lf.lfFaceName;
    QFont f(QString::fromStdString(SubstituteFontFace(face)));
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
    int pixels = DefaultPixelSize;
    if (lf.lfHeight < 0) {
        pixels = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // A cell height: scale the character height so that ascent + descent come out at lfHeight.
        QFont probe = f;
        probe.setPixelSize(100);
        QFontMetrics fm(probe);
        int cell = std::max(1, fm.ascent() + fm.descent());
        pixels = std::max(1, (int(lf.lfHeight) * 100 + cell / 2) / cell);
    }
    f.setPixelSize(std::max(1, pixels));
    return f;
}

TGdiFont* NewFont(const LOGFONT& lf) {
    auto* font = new TGdiFont;
    font->Log = lf;
    font->Font = ResolveFont(lf);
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

QString TextOf(const char* text, int length) {
    if (!text) return QString();
    if (length < 0) length = int(std::strlen(text));
    return QString::fromUtf8(text, length);
}

} // namespace

std::string SubstituteFontFace(const std::string& face) {
    for (const auto& s : FaceSubstitutes)
        if (SameAsciiText(s.Requested, face)) return std::string(s.Installed);
    return face;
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
    QFontMetrics fm(CurrentFont(dc)->Font);
    *size = SIZE{fm.horizontalAdvance(TextOf(text, length)), fm.ascent() + fm.descent()};
    return true;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    if (!tm) return false;
    HFONT font = CurrentFont(dc);
    QFontMetrics fm(font->Font);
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

// One line of text at (x, top) in the context's font and text colour, with its background in OPAQUE
// mode, underlining the characters at the given indices (mnemonics).
void DrawLine(HDC dc, QPainter& p, const QFont& font, const QString& text, int x, int top,
              const std::vector<int>& underlined) {
    QFontMetrics fm(font);
    int height = fm.ascent() + fm.descent();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (dc->BkMode == OPAQUE) {
        // Only the background needs the width; transparent text is shaped once, by drawText.
        int width = fm.horizontalAdvance(text);
        if (width > 0) p.fillRect(QRect(x, top, width, height), ColorRefToQColor(dc->BkColor));
    }
    if (text.isEmpty()) return;
    QColor color = ColorRefToQColor(dc->TextColor);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPoint(x, top + fm.ascent()), text);
    int thickness = std::max(1, fm.lineWidth());
    int y = top + fm.ascent() + std::max(1, fm.underlinePos());
    if (y + thickness > top + height) y = top + height - thickness; // stays in the line's cell
    for (int i : underlined) {
        if (i < 0 || i >= text.size()) continue;
        int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        int x0 = fm.horizontalAdvance(text.left(i));
        int w = fm.horizontalAdvance(text.mid(i, n));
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

// A clip narrowed for one call only: the context's painter lives on after the call, with its own clip.
class TNarrowedClip {
public:
    explicit TNarrowedClip(QPainter& p) : P(p) {}
    TNarrowedClip(const TNarrowedClip&) = delete;
    TNarrowedClip& operator=(const TNarrowedClip&) = delete;
    ~TNarrowedClip() {
        if (Saved) P.restore();
    }
    void To(const QRect& r) {
        if (!Saved) P.save();
        Saved = true;
        P.setClipRect(r, Qt::IntersectClip);
    }

private:
    QPainter& P;
    bool Saved = false;
};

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
    const QFont& font = CurrentFont(dc)->Font;
    QFontMetrics fm(font);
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
        top = y - fm.ascent();
    else if (dc->TextAlign & TA_BOTTOM)
        top = y - (fm.ascent() + fm.descent());
    if (updateCp) dc->PenPos.X = (dc->TextAlign & TA_RIGHT) ? x - width : x + width;
    if (!dc->Target || dc->Target->isNull()) return true;
    DrawLine(dc, dc->Painter(), font, s, left, top, {});
    return true;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* r, const char* text, int length,
                 const int* dx) {
    if (!dc) return false;
    if (!dc->Target || dc->Target->isNull()) return true;
    QString s = TextOf(text, length);
    const QFont& font = CurrentFont(dc)->Font;
    QPainter& p = dc->Painter();
    TNarrowedClip narrowed(p);
    if (r) {
        QRect rect(r->Left, r->Top, r->Right - r->Left, r->Bottom - r->Top);
        if (options & ETO_OPAQUE) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.fillRect(rect, ColorRefToQColor(dc->BkColor));
        }
        if (options & ETO_CLIPPED) narrowed.To(rect);
    }
    if (dx) {
        // Explicit advances, one per character.
        int pos = x;
        for (int i = 0; i < s.size(); ++i) {
            DrawLine(dc, p, font, QString(s[i]), pos, y, {});
            pos += dx[i];
        }
    } else {
        DrawLine(dc, p, font, s, x, y, {});
    }
    return true;
}

int DrawTextA(HDC dc, const char* text, int length, RECT* r, UINT format) {
    if (!dc || !r) return 0;
    const QFont& font = CurrentFont(dc)->Font;
    QFontMetrics fm(font);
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
        fm.ascent() + fm.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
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
    TNarrowedClip narrowed(p);
    if (!(format & DT_NOCLIP)) narrowed.To(QRect(r->Left, r->Top, rectWidth, r->Bottom - r->Top));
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
        DrawLine(dc, p, font, line.Text, x, y, marks);
        y += lineHeight;
    }
    return (top - r->Top) + total;
}
