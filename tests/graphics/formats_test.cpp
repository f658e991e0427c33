// The registry of picture file formats: filters, extensions and masks.
#include "platform/graphics/graphics.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace {

// A graphic class of the test's own, to see that a later registration comes first and that a class
// takes the formats of its descendants.
class TTestGraphic : public TBitmap {
    T_CLASS(TTestGraphic, TBitmap)
};

TEST(FileFormats, FilterOfEveryGraphicStartsWithAll) {
    EXPECT_EQ(GraphicFilter(TGraphic::StaticClass()),
              "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
              "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
    EXPECT_EQ(GraphicFilter(TMetafile::StaticClass()),
              "All (*.emf;*.wmf)|*.emf;*.wmf|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
}

TEST(FileFormats, FilterOfOneFormatHasNoAllEntry) {
    EXPECT_EQ(GraphicFilter(TBitmap::StaticClass()), "Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(GraphicFilter(TIcon::StaticClass()), "Icons (*.ico)|*.ico");
}

TEST(FileFormats, ExtensionOfExactlyThatClass) {
    EXPECT_EQ(GraphicExtension(TBitmap::StaticClass()), "bmp");
    EXPECT_EQ(GraphicExtension(TIcon::StaticClass()), "ico");
    EXPECT_EQ(GraphicExtension(TMetafile::StaticClass()), "emf");
    EXPECT_EQ(GraphicExtension(TGraphic::StaticClass()), "");
    EXPECT_EQ(GraphicFileMask(TGraphic::StaticClass()), "*.bmp;*.ico;*.emf;*.wmf");
}

// Registers a format, so it runs after the tests above have seen the platform's own formats alone.
TEST(FileFormats, NewestRegistrationComesFirst) {
    TPicture::RegisterFileFormat("TST", "Test pictures", TTestGraphic::StaticClass());
    EXPECT_EQ(GraphicFilter(TBitmap::StaticClass()),
              "All (*.tst;*.bmp)|*.tst;*.bmp|Test pictures (*.tst)|*.tst|Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(GraphicFilter(TTestGraphic::StaticClass()), "Test pictures (*.tst)|*.tst");
    EXPECT_EQ(GraphicExtension(TTestGraphic::StaticClass()), "tst");
    EXPECT_EQ(GraphicExtension(TBitmap::StaticClass()), "bmp");
    EXPECT_EQ(GraphicFileMask(TGraphic::StaticClass()), "*.tst;*.bmp;*.ico;*.emf;*.wmf");
}

} // namespace
