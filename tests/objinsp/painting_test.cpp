// Cells as the grid paints them, read from the grid window's pixels.
#include "objinsp/window.h"
#include "platform/windows/window_p.h"
#include "tests/forms/support.h"
#include "tests/objinsp/access.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

using namespace tavrin;

namespace {

class TPainted : public TComponent {
    T_CLASS(TPainted, TComponent)
    static void DeclareProperties(TPublish<TPainted>& p);

public:
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    bool Enabled = true;
    std::string Amp = "A&B";

private:
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};
void TPainted::DeclareProperties(TPublish<TPainted>& p) {
    p.Property("Enabled", &TPainted::Enabled)
        .Property("Font", &TPainted::Font, &TPainted::SetFont)
        .Property("Amp", &TPainted::Amp);
}

// The leftmost x of `cell` holding a pixel other than `background`, or -1.
int FirstInk(const QImage& image, const TRect& cell, QRgb background) {
    for (int x = cell.Left; x < cell.Right; ++x)
        for (int y = cell.Top; y < cell.Bottom; ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) return x - cell.Left;
    return -1;
}

TEST(GridPainting, GlyphNameValueAndCheckBoxPlaces) {
    auto* inspector = NewForm<TObjectInspector>(nullptr);
    auto* object = new TPainted();
    inspector->SortByName = true;
    inspector->SelectObject(object); // rows: Amp, Enabled, Font, Name, Tag
    TPropGrid* grid = Peek::PropGrid(inspector);
    ASSERT_TRUE(grid->Visible());
    grid->Repaint();
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
    const QImage image = WindowClientImage(grid->Handle());
    if (const char* dump = std::getenv("TAVRIN_DUMP")) image.save(QString::fromUtf8(dump));
    const QRgb face = qRgb(0xC0, 0xC0, 0xC0);
    // Names start 13 pixels into the cell whether or not a glyph stands before them.
    EXPECT_EQ(FirstInk(image, grid->CellRect(0, 0), face), 13);
    // The Font row's plus glyph starts 2 pixels into the cell, its name 13.
    EXPECT_EQ(FirstInk(image, grid->CellRect(0, 2), face), 2);
    TRect afterGlyph = grid->CellRect(0, 2);
    afterGlyph.Left += 11;
    EXPECT_EQ(FirstInk(image, afterGlyph, face), 2);
    // Row 3 ("Tag" value "0", not current) shows its value text 2 pixels into the value cell.
    EXPECT_EQ(FirstInk(image, grid->CellRect(1, 4), face), 2);
    // The Boolean row is a check box 2 pixels in, vertically centred: the white edge of the raised box
    // at (3, 2) of the glyph and its light face inside.
    const TRect check = grid->CellRect(1, 1);
    const int glyphLeft = check.Left + 2;
    const int glyphTop = (check.Top + check.Bottom - 15) / 2;
    EXPECT_EQ(image.pixel(glyphLeft + 3, glyphTop + 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(glyphLeft + 4, glyphTop + 3) & 0xFFFFFF, qRgb(189, 189, 189) & 0xFFFFFF);
    EXPECT_EQ(grid->CellRect(0, 1).Height(), 16); // the row height stays 16 whatever the font
    delete inspector;
    delete object;
}

TEST(GridPainting, CurrentCheckBoxCellSubRowsAndMnemonics) {
    auto* inspector = NewForm<TObjectInspector>(nullptr);
    auto* object = new TPainted();
    inspector->SortByName = true;
    inspector->SelectObject(object); // rows: Amp, Enabled, Font, Name, Tag
    TPropGrid* grid = Peek::PropGrid(inspector);
    grid->SetRow(1);                   // the check-box row becomes current
    grid->RowAt(2)->SetExpanded(true); // Font's sub-rows follow it, indented 8
    grid->Repaint();
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
    const QImage image = WindowClientImage(grid->Handle());
    const QRgb face = qRgb(0xC0, 0xC0, 0xC0);
    // The current check-box row's value cell is clWindow; its name cell keeps the grid's colour.
    const TRect check = grid->CellRect(1, 1);
    EXPECT_EQ(image.pixel(check.Right - 2, check.Top + 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(grid->CellRect(0, 1).Right - 2, check.Top + 1) & 0xFFFFFF, face & 0xFFFFFF);
    // A pressed check box on the current row is drawn sunken: the edge at (3, 2) turns dark grey.
    const int glyphTop = (check.Top + check.Bottom - 15) / 2;
    const QPoint inBox(check.Left + 2 + 10, glyphTop + 7);
    forms_test::Press(grid->Handle(), inBox);
    ASSERT_TRUE(Peek::CheckDown(grid));
    grid->Repaint();
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
    const QImage pressed = WindowClientImage(grid->Handle());
    forms_test::Release(grid->Handle(), inBox);
    EXPECT_EQ(pressed.pixel(check.Left + 2 + 3, glyphTop + 2) & 0xFFFFFF, qRgb(123, 123, 123) & 0xFFFFFF);
    // The first sub-row (Charset, no glyph): name at FIndent + 13 = 21.
    EXPECT_EQ(FirstInk(image, grid->CellRect(0, 3), face), 21);
    // "A&B": the ampersand is not drawn, the B is underlined: ink on the line below the letters' feet
    // only under the second letter.
    const TRect amp = grid->CellRect(1, 0);
    int underlineRow = -1;
    for (int y = amp.Bottom - 1; y > amp.Top && underlineRow < 0; --y)
        for (int x = amp.Left; x < amp.Left + 30; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (face & 0xFFFFFF)) underlineRow = y;
    ASSERT_GT(underlineRow, 0);
    int inkLeft = -1;
    for (int x = amp.Left; x < amp.Left + 30 && inkLeft < 0; ++x)
        if ((image.pixel(x, underlineRow) & 0xFFFFFF) != (face & 0xFFFFFF)) inkLeft = x - amp.Left;
    EXPECT_GT(inkLeft, 4); // not under the A, which starts at 2
    delete inspector;
    delete object;
}

} // namespace
