// Text on a backing image: DrawText's placement, clipping and mnemonics, fonts and measuring.
#include "platform/windows/gdi_p.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <string>
#include <string_view>
#include <vector>

using namespace tavrin;

namespace {

// The alpha is 0xFF because QImage::pixel() reports opaque pixels for an RGB32 image; with another
// alpha no background pixel would compare equal, and Ink() would take the whole image for ink.
constexpr QRgb Face = 0xFFC0C0C0;

// A face the text tests draw in, named for the trace; underlined faces are struck out too.
struct TTestFace {
    const char* Name;
    const char* FaceName;
    // Negative asks for a character height in pixels, positive for a cell height, as in LOGFONT.
    int Height;
    int Weight = FW_NORMAL;
    bool Italic = false;
    bool Underline = false;
};

// The caller owns the font and deletes it once no context has it selected.
HFONT MakeFont(const TTestFace& f) {
    LOGFONT lf;
    lf.lfFaceName = f.FaceName;
    lf.lfHeight = f.Height;
    lf.lfWeight = f.Weight;
    lf.lfItalic = f.Italic;
    lf.lfUnderline = f.Underline;
    lf.lfStrikeOut = f.Underline;
    return CreateFontIndirect(&lf);
}

// A surface with the classic dialog font selected, black text in transparent mode.
class TextSurface : public ::testing::Test {
protected:
    // The font has to exist before Open() runs, since Open() selects it into the new context.
    void SetUp() override {
        LOGFONT lf;
        lf.lfFaceName = "MS Sans Serif";
        lf.lfHeight = -11;
        Font = CreateFontIndirect(&lf);
        Image = Blank();
        DC = Open(Image);
    }
    // The context goes first: the font is still selected in it, and it still draws on Image.
    void TearDown() override {
        DestroySurfaceDC(DC);
        DeleteObject(Font);
    }
    // Size and format are the same for each image made here, so two of them can be compared whole
    // with ==.
    static QImage Blank() {
        QImage img(120, 40, QImage::Format_RGB32);
        img.fill(Face);
        return img;
    }
    // The context draws straight into `img`, which must outlive it; the caller destroys the
    // context. The text colour is left at the default, which the mnemonic test relies on being
    // black.
    HDC Open(QImage& img) {
        HDC dc = CreateSurfaceDC(&img, nullptr, QPoint(0, 0), img.rect());
        SelectObject(dc, Font);
        SetBkMode(dc, TRANSPARENT);
        return dc;
    }
    // Bounding box of the pixels that differ from the background, so an opaque text background
    // counts as ink as well. A blank image gives the null QRect, because uniting a null rectangle
    // with a pixel yields just that pixel.
    static QRect Ink(const QImage& img) {
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != Face) r |= QRect(x, y, 1, 1);
        return r;
    }
    // The same text drawn with TextOutA at (x, y) on a fresh image.
    QImage TextOutImage(const std::string& text, int x, int y, const QRect* clip = nullptr) {
        QImage img = Blank();
        HDC dc = Open(img);
        // QRect's right() and bottom() are the last column and row inside, while a clip
        // rectangle's are the first ones outside, hence the + 1. A QRect(10, 10, 50, 16) has
        // right() 59 and clips at 60.
        if (clip) IntersectClipRect(dc, clip->left(), clip->top(), clip->right() + 1, clip->bottom() + 1);
        TextOutA(dc, x, y, text.c_str(), int(text.size()));
        DestroySurfaceDC(dc);
        return img;
    }
    // Measured on DC, but it holds for each context from Open() too, as they share the font.
    int LineHeight() {
        TEXTMETRIC tm;
        GetTextMetrics(DC, &tm);
        return tm.tmHeight;
    }
    HFONT Font = nullptr;
    QImage Image;
    HDC DC = nullptr;
};

// The expected image is the same word drawn by TextOutA at a computed top and clipped to the
// rectangle, so placement and clipping are checked together, pixel for pixel.
TEST_F(TextSurface, SingleLineVCenterStartsAtTheLeftEdgeCentredVertically) {
    struct Case {
        RECT R;
    };
    // The last rectangle is one row high, less than the text: with a line height of 13 the top is
    // (8 + 9 - 13) / 2 = 2, above the rectangle, and just row 8 of the text may show. The first
    // gives (5 + 25 - 13) / 2 = 8.
    const Case cases[] = {{{10, 5, 100, 25}}, {{3, 0, 90, 16}}, {{20, 10, 110, 39}}, {{0, 8, 60, 9}}};
    for (const auto& c : cases) {
        // Names the case by its vertical edges: 5 and 25 show as 5025.
        SCOPED_TRACE(c.R.Top * 1000 + c.R.Bottom);
        QImage img = Blank();
        HDC dc = Open(img);
        RECT r = c.R;
        DrawTextA(dc, "Name", -1, &r, DT_SINGLELINE | DT_VCENTER);
        DestroySurfaceDC(dc);
        int top = (c.R.Top + c.R.Bottom - LineHeight()) / 2;
        QRect clip(c.R.Left, c.R.Top, c.R.Right - c.R.Left, c.R.Bottom - c.R.Top);
        EXPECT_EQ(img, TextOutImage("Name", c.R.Left, top, &clip));
        // The second condition is needed because QRect::contains() is false for a null rectangle,
        // which is what Ink() returns if the single visible row holds no ink.
        EXPECT_TRUE(clip.contains(Ink(img)) || Ink(img).isEmpty());
    }
}

TEST_F(TextSurface, ClippedAtTheRectangleWithoutEllipsis) {
    const std::string text = "A long property value that does not fit";
    RECT r{10, 10, 60, 26};
    DrawTextA(DC, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER);
    QRect ink = Ink(Image);
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.right(), 59);
    // The right edge, 60, is exclusive, so 59 is the last column that can be drawn. Equality needs
    // a glyph with ink in that very column; another text or font may have a gap there.
    EXPECT_EQ(ink.right(), 59); // the text runs on to the edge: cut, not shortened
    QRect clip(10, 10, 50, 16);
    EXPECT_EQ(Image, TextOutImage(text, 10, (10 + 26 - LineHeight()) / 2, &clip));
    // With DT_NOCLIP the text goes on past the rectangle.
    QImage free = Blank();
    HDC dc = Open(free);
    // Each call gets its own copy, as DrawTextA takes the rectangle by a pointer it may write
    // through.
    RECT r2 = r;
    DrawTextA(dc, text.c_str(), -1, &r2, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    DestroySurfaceDC(dc);
    EXPECT_GT(Ink(free).right(), 60);
    // An ellipsis only when asked for: the text then ends before the edge with dots.
    QImage elided = Blank();
    dc = Open(elided);
    RECT r3 = r;
    DrawTextA(dc, text.c_str(), -1, &r3, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    DestroySurfaceDC(dc);
    EXPECT_NE(elided, Image);
    EXPECT_LE(Ink(elided).right(), 59);
}

// Draws the word with and without the mnemonic and looks at the pixels that differ, which isolates
// the underline from the letters.
TEST_F(TextSurface, AmpersandUnderlinesTheNextCharacter) {
    RECT r{10, 5, 100, 25};
    DrawTextA(DC, "&File", -1, &r, DT_SINGLELINE | DT_VCENTER);
    QImage plain = Blank();
    HDC dc = Open(plain);
    RECT r2 = r;
    DrawTextA(dc, "File", -1, &r2, DT_SINGLELINE | DT_VCENTER);
    SIZE f{};
    // The underline should span the advance width of F, not its ink; it is measured here while
    // `dc` still exists.
    GetTextExtentPointA(dc, "F", 1, &f);
    DestroySurfaceDC(dc);
    // The only difference is a row of pixels under the F.
    QRect diff;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixel(x, y) != plain.pixel(x, y)) {
                diff |= QRect(x, y, 1, 1);
                // The underline takes the text colour, black, with no blended shades.
                EXPECT_EQ(Image.pixel(x, y), 0xFF000000u);
            }
    ASSERT_FALSE(diff.isEmpty());
    EXPECT_EQ(diff.height(), 1);
    EXPECT_EQ(diff.left(), 10);
    EXPECT_EQ(diff.width(), f.cx);
    int top = (5 + 25 - LineHeight()) / 2;
    // "File" has no descender, so its lowest ink is at the baseline. The underline may lie at most
    // two rows above that row, and the next check keeps it inside the text cell.
    EXPECT_GT(diff.top(), Ink(plain).bottom() - 3); // at the foot of the letter
    EXPECT_LT(diff.top(), top + LineHeight());
    // DT_NOPREFIX shows the ampersand itself.
    QImage raw = Blank();
    dc = Open(raw);
    RECT r3 = r;
    DrawTextA(dc, "&File", -1, &r3, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    DestroySurfaceDC(dc);
    EXPECT_EQ(raw, TextOutImage("&File", 10, top, nullptr));
}

TEST_F(TextSurface, DoubleAmpersandShowsOne) {
    RECT r{10, 5, 100, 25};
    DrawTextA(DC, "Save && Close", -1, &r, DT_SINGLELINE | DT_VCENTER);
    int top = (5 + 25 - LineHeight()) / 2;
    // Comparing whole images also shows that the doubled ampersand leaves no underline under the
    // following space.
    EXPECT_EQ(Image, TextOutImage("Save & Close", 10, top));
}

TEST_F(TextSurface, AlignmentAndCalcRect) {
    SIZE s{};
    GetTextExtentPointA(DC, "Value", -1, &s);
    EXPECT_GT(s.cx, 0);
    EXPECT_EQ(s.cy, LineHeight());
    // An empty rectangle away from the origin: the calculation must keep the left and top edges
    // and move the right and bottom ones out to the text's size.
    RECT calc{5, 5, 5, 5};
    int h = DrawTextA(DC, "Value", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(h, LineHeight());
    // The parentheses around RECT keep the macro from splitting its braces at the commas.
    EXPECT_EQ(calc, (RECT{5, 5, 5 + s.cx, 5 + s.cy}));
    // This has to come before the drawing below, which uses the same image.
    EXPECT_EQ(Ink(Image), QRect()); // nothing drawn
    RECT r{0, 0, 100, 20};
    DrawTextA(DC, "Value", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    // Right and bottom are exclusive, so the text cell starts its own width and height before
    // them: with a height of 13, the top is 20 - 13 = 7.
    EXPECT_EQ(Image, TextOutImage("Value", 100 - s.cx, 20 - s.cy));
}

TEST_F(TextSurface, WordBreakWrapsAtSpaces) {
    RECT r{0, 0, 60, 40};
    int h = DrawTextA(DC, "one two three four", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(h, 2 * LineHeight());
    // The calculated right edge may shrink to the longest line but must not pass the width given
    // for wrapping.
    EXPECT_LE(r.Right, 60);
    RECT line{0, 0, 60, 40};
    // A newline breaks the line even without DT_WORDBREAK, as long as DT_SINGLELINE is absent, and
    // the result is the height of both lines.
    EXPECT_EQ(DrawTextA(DC, "one\ntwo", -1, &line, DT_LEFT), 2 * LineHeight());
}

TEST_F(TextSurface, OpaqueModeFillsTheTextCell) {
    SetBkMode(DC, OPAQUE);
    SetBkColor(DC, RGB(255, 255, 0));
    TextOutA(DC, 5, 5, "x", 1);
    SIZE s{};
    GetTextExtentPointA(DC, "x", 1, &s);
    // The yellow fill differs from Face, so the ink bounds are those of the filled cell rather
    // than of the letter.
    EXPECT_EQ(Ink(Image), QRect(5, 5, s.cx, s.cy));
    RECT r{40, 5, 80, 30};
    ExtTextOutA(DC, 42, 8, ETO_OPAQUE | ETO_CLIPPED, &r, "clipped text", -1, nullptr);
    // The last pixel inside the rectangle lies below the line of text that starts at y = 8, so its
    // colour comes from ETO_OPAQUE filling the rectangle, not from the text's own cell.
    EXPECT_EQ(Image.pixel(79, 29), qRgb(255, 255, 0));
    EXPECT_EQ(Image.pixel(80, 29), Face);
}

// Lines drawn again are drawn from what the first drawing kept: the pixels must not change, whatever
// the font, the colour, the position, the clip or the background mode.
TEST(TextDrawnAgain, LooksAsTheFirstTime) {
    struct Case {
        // Hides nothing in the test body: there, plain `Face` is still the background colour and
        // the font description is `c.Face`.
        TTestFace Face;
        std::string Text;
    };
    const Case cases[] = {
        {{"dialog font", "MS Sans Serif", -11}, "Str100001 Text 1"},
        {{"bold", "MS Sans Serif", -11, FW_BOLD}, "(TFont) gjpqy"},
        {{"large italic overhangs", "MS Sans Serif", -28, FW_NORMAL, true}, "fjWAVf"},
        {{"underlined and struck", "Arial", -13, FW_NORMAL, false, true}, "under line"},
        {{"fixed pitch", "Courier New", -13}, "  spaced  "},
        {{"CJK face", "宋体", -12}, "属性 Name"},
        {{"only spaces", "MS Sans Serif", -11}, "   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Face.Name);
        // One font object serves all the ways of drawing, so the later ways repeat a text already
        // drawn in that font with another colour, mode or clip.
        HFONT font = MakeFont(c.Face);
        // Each way of drawing, three times on fresh images; `dx` moves the text on the later drawings.
        struct Way {
            const char* Name;
            int Mode;
            COLORREF Color;
            bool Clipped;
        };
        const Way ways[] = {
            {"transparent black", TRANSPARENT, RGB(0, 0, 0), false},
            {"transparent red", TRANSPARENT, RGB(255, 0, 0), false},
            {"opaque blue", OPAQUE, RGB(0, 0, 255), false},
            {"clipped through the middle", TRANSPARENT, RGB(0, 0, 0), true},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.Name);
            std::vector<QImage> drawn;
            // The second drawing repeats the first in place; the third is moved 17 pixels to the
            // right.
            for (int dx : {0, 0, 17}) {
                QImage img(160, 60, QImage::Format_RGB32);
                img.fill(Face);
                HDC dc = CreateSurfaceDC(&img, nullptr, QPoint(0, 0), img.rect());
                SelectObject(dc, font);
                SetBkMode(dc, way.Mode);
                SetBkColor(dc, RGB(255, 255, 0));
                SetTextColor(dc, way.Color);
                // The clipped rectangle moves with the text, so the cut falls at the same place in
                // the glyphs. The unclipped right edge stays at 150, which leaves the moved text
                // 150 - 21 = 129 pixels; a longer text would be cut in the third drawing alone.
                RECT r{4 + dx, 8, way.Clipped ? 30 + dx : 150, way.Clipped ? 24 : 52};
                DrawTextA(dc, c.Text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX);
                DestroySurfaceDC(dc);
                // Taking the copy from column `dx` undoes the shift: the text starts at column 4
                // in all three copies, each 143 pixels wide.
                drawn.push_back(img.copy(dx, 0, 160 - 17, 60));
            }
            EXPECT_EQ(drawn[1], drawn[0]);
            EXPECT_EQ(drawn[2], drawn[0]);
        }
        DeleteObject(font);
    }
}

// A line drawn for the first time may be put together from its characters' glyphs drawn alone: the
// pixels must be the text engine's own, for ligatures, overhangs, marks and characters a face lacks.
TEST(TextDrawnOnce, LooksAsTheTextEngineDrawsIt) {
    const TTestFace faces[] = {
        {"dialog font", "MS Sans Serif", -11},
        {"bold", "MS Sans Serif", -11, FW_BOLD},
        {"inspector's CJK face", "宋体", -12},
        {"outline face with ligatures", "Arial", -13},
        {"large italic overhangs", "MS Sans Serif", -28, FW_NORMAL, true},
        {"fixed pitch", "Courier New", -13},
    };
    std::string printable;
    for (char ch = ' '; ch <= '~'; ++ch)
        printable += ch;
    // Puts each neighbouring pair of characters in the opposite order as well, for overhangs on
    // either side.
    std::string reversed(printable.rbegin(), printable.rend());
    // "\xCC\x81" is the UTF-8 form of the combining acute accent, which has to land on the
    // preceding letter instead of taking a cell of its own.
    const std::string texts[] = {
        printable,         reversed,     "Row100123 5000861", "fi fl ffi ffl Tf.",
        "T.T. AVAWAY Te",  "Wait... TM", "Width Visible",     "(TFont) gjpqy",
        "Ma\xCC\x81 Name", "属性 Name",  "tab\there",         "  spaced  ",
    };
    // Declared outside the loops so that the number differs for every face, text and colour: 6 ×
    // 12 × 2 = 144 distinct texts. Starting it anew for each face or colour would repeat texts.
    int run = 0;
    for (const auto& f : faces) {
        SCOPED_TRACE(f.Name);
        HFONT font = MakeFont(f);
        const QFontMetrics metrics(font->Font);
        for (const auto& base : texts)
            for (COLORREF color : {RGB(0, 0, 0), RGB(0, 0, 128)}) {
                // A text this run has not drawn before in this face and colour.
                const std::string text = base + " " + std::to_string(++run);
                SCOPED_TRACE(text);
                // The width must hold the longest text in the largest face: DrawTextA cuts at r's
                // right edge, 1690, while the reference below is not clipped there, so an overlong
                // text would fail the comparison.
                QImage drawn(1700, 60, QImage::Format_RGB32);
                drawn.fill(Face);
                HDC dc = CreateSurfaceDC(&drawn, nullptr, QPoint(0, 0), drawn.rect());
                SelectObject(dc, font);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, color);
                RECT r{6, 10, 1690, 56};
                DrawTextA(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX);
                DestroySurfaceDC(dc);
                QImage expected(drawn.size(), QImage::Format_RGB32);
                expected.fill(Face);
                {
                    // The enclosing block ends the painter before `expected` is compared.
                    QPainter p(&expected);
                    p.setFont(font->Font);
                    p.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
                    // QPainter places text by its baseline and DrawTextA by the top of the line,
                    // so the ascent is added to the rectangle's top, 10.
                    p.drawText(QPoint(6, 10 + metrics.ascent()), QString::fromStdString(text));
                }
                EXPECT_EQ(drawn, expected);
            }
        DeleteObject(font);
    }
}

TEST(Fonts, SubstitutionTable) {
    // Matching ignores case, and a name outside the table comes back unchanged, as the last row
    // shows. The size and style matter for the bitmap face's rows: 11 plain keeps it, while 11
    // styled, 13 and 0 do not.
    struct TCase {
        const char* From;
        int Pixels;
        bool Styled;
        const char* To;
    } cases[] = {
        {"宋体", 0, false, "AR PL UMing CN"},
        {"宋体", 12, true, "AR PL UMing CN"},
        {"SimSun", 0, false, "AR PL UMing CN"},
        {"新宋体", 0, false, "AR PL UMing CN"},
        // The bitmap face serves its own height, upright and of normal weight; an outline face the rest.
        {"MS Sans Serif", 11, false, "MS Sans Serif"},
        {"ms sans serif", 11, false, "MS Sans Serif"},
        {"MS Shell Dlg", 11, false, "MS Sans Serif"},
        {"MS Sans Serif", 11, true, "Liberation Sans"},
        {"MS Sans Serif", 13, false, "Liberation Sans"},
        {"MS Sans Serif", 0, false, "Liberation Sans"},
        {"Tahoma", 0, false, "DejaVu Sans"},
        {"Arial", 0, false, "DejaVu Sans"},
        {"System", 0, false, "DejaVu Sans"},
        {"Courier New", 0, false, "DejaVu Sans Mono"},
        {"Courier", 0, false, "DejaVu Sans Mono"},
        {"Some Other Face", 11, false, "Some Other Face"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SubstituteFontFace(c.From, c.Pixels, c.Styled), c.To) << c.From << " " << c.Pixels;
}

// The faces forms are laid out in draw to the named fonts' metrics at the sizes used, so that what
// sizes itself to its text comes out as the form stores it.
TEST(Fonts, NamedFacesKeepTheirMetrics) {
    struct TCase {
        const char* Face;
        int Height;
        const char* Text;
        // In pixels. For the 12-pixel CJK face, Latin characters and spaces take 6 and ideographs
        // 12, so "属性a" is 12 + 12 + 6 = 30.
        int Width;
    } cases[] = {
        {"MS Sans Serif", -11, "Label1", 32}, {"MS Sans Serif", -11, "Click me to edit component list", 143},
        {"宋体", -12, "TButton", 7 * 6},      {"宋体", -12, "对象查看器", 5 * 12},
        {"宋体", -12, "Left 16", 7 * 6},      {"宋体", -12, "属性a", 12 + 12 + 6},
    };
    // A memory context with no bitmap selected is enough, since text is measured here and not
    // drawn.
    HDC dc = CreateCompatibleDC(nullptr);
    for (const TCase& c : cases) {
        LOGFONT lf;
        lf.lfFaceName = c.Face;
        lf.lfHeight = c.Height;
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32A(dc, c.Text, -1, &size);
        EXPECT_EQ(size.cx, c.Width) << c.Face << " " << c.Text;
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        // The string_view makes this a comparison of characters; == on two `const char*` would
        // compare addresses.
        if (std::string_view(c.Face) == "MS Sans Serif") {
            EXPECT_EQ(tm.tmHeight, 13) << c.Text; // a label of this font is 13 pixels high
            EXPECT_EQ(tm.tmAscent, 11);
        }
        // Puts the earlier font back, so that the one about to be deleted is no longer selected.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
}

TEST(Fonts, HeightsAndResolvedFaces) {
    LOGFONT lf;
    lf.lfFaceName = "宋体";
    lf.lfHeight = -12;
    HFONT song = CreateFontIndirect(&lf);
    EXPECT_EQ(song->Font.pixelSize(), 12);
    // QFontInfo reports the font actually found, so this fails where the substitute face is not
    // installed, even if the name was substituted correctly.
    EXPECT_EQ(QFontInfo(song->Font).family(), "AR PL UMing CN");
    EXPECT_EQ(song->Font.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
    lf.lfHeight = 16; // a cell height
    HFONT cell = CreateFontIndirect(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, cell);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // One pixel of tolerance, since a cell height has to be turned into a whole character size
    // that may not give exactly 16.
    EXPECT_NEAR(tm.tmHeight, 16, 1);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    lf.lfFaceName = "MS Sans Serif";
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    HFONT bold = CreateFontIndirect(&lf);
    // Bold and italic rule out the bitmap face although the height is 11, so the outline face is
    // used.
    EXPECT_EQ(QFontInfo(bold->Font).family(), "Liberation Sans");
    EXPECT_TRUE(bold->Font.bold());
    EXPECT_TRUE(bold->Font.italic());
    LOGFONT back;
    GetFontInfo(bold, &back);
    // The font gives back the name it was asked for, not that of the face substituted for it.
    EXPECT_EQ(back.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    // `cell` is still selected in this context, so the context goes before the fonts.
    DeleteDC(dc);
    DeleteObject(song);
    DeleteObject(cell);
    DeleteObject(bold);
}

} // namespace
