// Cells as the grid paints them, read from the grid window's pixels.
#include "objinsp/inspector.h"
#include "platform/windows/window_p.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

namespace {

class TPainted : public TComponent {
    T_CLASS(TPainted, TComponent)
public:
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    bool Enabled = true;
    std::string Amp = "A&B";

private:
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};
[[maybe_unused]] const TPublish<TPainted> paintedPublished =
    TPublish<TPainted>()
        .Property("Enabled", &TPainted::Enabled)
        .Property("Font", &TPainted::Font, &TPainted::SetFont)
        .Property("Amp", &TPainted::Amp);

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
    TPropGrid* grid = inspector->FPropGrid;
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

} // namespace
