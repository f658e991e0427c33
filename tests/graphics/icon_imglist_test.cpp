// Icons (read with bounds checks, drawn with their mask) and image lists of masked glyphs.
#include "common.h"

#include "platform/graphics/imglist.h"
#include "platform/graphics/qtcolors.h"

#include <sstream>

using namespace tavrin;

namespace {

// One 4-bit image of size × size: `colour` (a VGA index) on the right half, transparent on the left.
std::vector<uint8_t> IconImage(int size, int colour) {
    // Lays out one icon image: 40-byte header, sixteen palette entries, the colour rows, then the
    // mask rows. Size 32 gives 40 + 64 + 512 + 128 = 744 bytes.
    std::vector<uint8_t> d;
    auto u16 = [&](uint32_t v) {
        d.push_back(uint8_t(v));
        d.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u32(40);
    u32(uint32_t(size));
    // The height in an icon's DIB header counts the colour rows and the mask rows together, so a
    // 32-pixel image says 64.
    u32(uint32_t(2 * size));
    u16(1);
    u16(4);
    for (int i = 0; i < 6; ++i)
        u32(0);
    // Written low byte first, 0x00RRGGBB becomes the blue, green, red, zero order of a DIB
    // palette. Index 9 is red and 12 is blue, the two the tests use.
    const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                              0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (uint32_t c : vga)
        u32(c);
    // Rows are padded to four bytes. For size 16 the colour row is 8 bytes, and the mask row is 4
    // although 2 would hold its bits.
    size_t xorRow = ((size_t(size) * 4 + 31) / 32) * 4, andRow = ((size_t(size) + 31) / 32) * 4;
    // Both nibbles hold the same index, so each byte is two equal pixels. The left half is painted
    // too, which leaves the mask alone to hide it.
    for (int y = 0; y < size; ++y)
        for (size_t i = 0; i < xorRow; ++i)
            d.push_back(uint8_t(colour << 4 | colour));
    for (int y = 0; y < size; ++y)
        for (size_t i = 0; i < andRow; ++i) {
            uint8_t bits = 0;
            // The leftmost pixel is the highest bit, and a set bit means transparent. For size 32
            // the first two bytes of a row are 0xFF and the other two are 0.
            for (int b = 0; b < 8; ++b)
                if (int(i) * 8 + b < size / 2) bits |= uint8_t(0x80 >> b);
            d.push_back(bits);
        }
    return d;
}

// A 32-bit image whose alpha byte makes the left half transparent; its AND mask is all opaque, so only
// the alpha can hide anything.
std::vector<uint8_t> AlphaIconImage(int size) {
    // Size and doubled height go into single bytes here, so the size must stay below 128. The
    // resize below fills the rest of the 40-byte header with zeros.
    std::vector<uint8_t> d = {40, 0, 0, 0, uint8_t(size), 0, 0, 0, uint8_t(2 * size), 0, 0, 0, 1, 0, 32, 0};
    d.resize(40, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint8_t bgra[4] = {255, 0, 0, uint8_t(x < size / 2 ? 0 : 255)}; // blue
            d.insert(d.end(), bgra, bgra + 4);
        }
    // A mask of zeros hides nothing, but its rows must still be there: 32 rows of 4 bytes, 128 in
    // all, for size 32.
    d.resize(d.size() + size_t(size) * (((size_t(size) + 31) / 32) * 4), 0);
    return d;
}

// Builds the directory first and appends the images in the same order, so the running offset
// matches where each one lands. With images of 296 and 744 bytes the offsets are 38 and 334.
std::vector<uint8_t> IconFile(const std::vector<std::pair<int, std::vector<uint8_t>>>& images) {
    std::vector<uint8_t> d = {0, 0, 1, 0, uint8_t(images.size()), 0};
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (const auto& [size, data] : images) {
        uint32_t bytes = uint32_t(data.size());
        const uint8_t entry[16] = {uint8_t(size),
                                   uint8_t(size),
                                   0,
                                   0,
                                   1,
                                   0,
                                   4,
                                   0,
                                   uint8_t(bytes),
                                   uint8_t(bytes >> 8),
                                   uint8_t(bytes >> 16),
                                   uint8_t(bytes >> 24),
                                   uint8_t(offset),
                                   uint8_t(offset >> 8),
                                   uint8_t(offset >> 16),
                                   uint8_t(offset >> 24)};
        d.insert(d.end(), entry, entry + 16);
        offset += bytes;
    }
    for (const auto& [size, data] : images)
        d.insert(d.end(), data.begin(), data.end());
    return d;
}

// Takes pairs of size and VGA index, builds each image with IconImage and hands them to the
// overload above.
std::vector<uint8_t> IconFile(const std::vector<std::pair<int, int>>& images) {
    std::vector<std::pair<int, std::vector<uint8_t>>> data;
    for (auto [size, colour] : images)
        data.emplace_back(size, IconImage(size, colour));
    return IconFile(data);
}

TEST(Icon, ReadsTheImageNearest32AndDrawsItMasked) {
    std::vector<uint8_t> file = IconFile({{16, 12}, {32, 9}});
    TempDir dir;
    TPicture picture;
    // The upper-case extension must still find the icon format.
    picture.LoadFromFile(dir.Write("test.ICO", file));
    ASSERT_TRUE(Is<TIcon>(picture.Graphic()));
    EXPECT_EQ(picture.Width(), 32);
    EXPECT_EQ(picture.Height(), 32);
    EXPECT_THROW(picture.Graphic()->SetWidth(16), EInvalidGraphicOperation);
    TBitmap dest;
    dest.SetSize(40, 40);
    dest.Canvas()->Draw(4, 4, picture.Graphic());
    // The icon lies at (4, 4), so this is its column 8, left of the middle at 16. The next check
    // is column 20, right of it.
    EXPECT_EQ(PixelOf(dest, 4 + 8, 10), RGB(255, 255, 255)); // masked half
    EXPECT_EQ(PixelOf(dest, 4 + 20, 10), RGB(255, 0, 0));    // red half
    EXPECT_EQ(PixelOf(dest, 37, 37), RGB(255, 255, 255));
    // Saved as it was read.
    picture.SaveToFile(dir.File("out.ico"));
    // Equal bytes mean that the 16-pixel image, which was not chosen for drawing, is written back
    // as well.
    EXPECT_EQ(dir.Read("out.ico"), file);
    // A bitmap made from the icon holds its picture on white.
    TBitmap fromIcon;
    fromIcon.Assign(picture.Graphic());
    EXPECT_EQ(fromIcon.Width(), 32);
    EXPECT_EQ(PixelOf(fromIcon, 20, 3), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(fromIcon, 3, 3), RGB(255, 255, 255));
}

TEST(Icon, AlphaOfThirtyTwoBitImages) {
    TIcon icon;
    std::vector<uint8_t> file =
        IconFile(std::vector<std::pair<int, std::vector<uint8_t>>>{{32, AlphaIconImage(32)}});
    std::istringstream in(std::string(file.begin(), file.end()));
    icon.LoadFromStream(in);
    TBitmap dest;
    dest.SetSize(32, 32);
    dest.Canvas()->Draw(0, 0, &icon);
    // Column 5 has alpha 0 and column 25 has alpha 255. As the mask calls both opaque, a reader
    // that looked only at the mask would paint blue here.
    EXPECT_EQ(PixelOf(dest, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(dest, 25, 5), RGB(0, 0, 255));
}

TEST(Icon, DamagedFilesRaiseAndLeaveThePictureUnchanged) {
    const std::vector<uint8_t> good = IconFile({{32, 9}});
    // Overwrites bytes of a good file of 766 bytes in place, so each such case differs from it in
    // one field only.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> d = good;
        std::copy(bytes.begin(), bytes.end(), d.begin() + long(at));
        return d;
    };
    struct Case {
        const char* Name;
        std::vector<uint8_t> File;
    };
    // Offsets count from the file's start: type at 2, image count at 4, then in the entry the byte
    // count at 14 and the offset at 18. The DIB begins at 22, with its height at 8 and its depth
    // at 14 from there.
    const Case cases[] = {
        {"empty", {}},
        {"truncated directory", std::vector<uint8_t>(good.begin(), good.begin() + 4)},
        {"truncated entry", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"truncated image", std::vector<uint8_t>(good.begin(), good.end() - 200)},
        {"truncated mask", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"a cursor file", with(2, {2, 0})},
        {"no images", with(4, {0, 0})},
        {"image beyond the file", with(18, {0xFF, 0xFF, 0, 0})},
        {"image size beyond the file", with(14, {0xFF, 0xFF, 0, 0})},
        {"odd height in the image", with(22 + 8, {63, 0, 0, 0})},
        {"bad depth in the image", with(22 + 14, {5, 0})},
    };
    TempDir dir;
    TPicture picture;
    picture.LoadFromFile(dir.Write("good.ico", good));
    // Kept to compare the object itself: a failed load must not even swap in an equal graphic.
    TGraphic* before = picture.Graphic();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            picture.LoadFromFile(dir.Write("damaged.ico", c.File));
            // Reached only if a damaged file loads, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), SInvalidIcon);
        }
        EXPECT_EQ(picture.Graphic(), before);
        EXPECT_EQ(picture.Width(), 32);
    }
}

// Returns the address of its argument so that the load can stand inside the AddMasked call, while
// the caller keeps the strip to compare with.
TBitmap* Resource(TBitmap& b, const char* name) {
    b.SetHandle(LoadBitmapA(HInstance, name));
    return &b;
}

TEST(ImageList, GlyphStripsSplitIntoMaskedImages) {
    struct Case {
        const char* Name;
        int Width, Height, Count;
    };
    const Case cases[] = {{"PROPIMAGES", 9, 9, 2}, {"BOOLEANIMAGES", 21, 15, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImageList list;
        list.SetWidth(c.Width);
        list.SetHeight(c.Height);
        TBitmap strip;
        // One call cuts the strip into as many images as its width holds and returns the index of
        // the first.
        EXPECT_EQ(list.AddMasked(Resource(strip, c.Name), clFuchsia), 0);
        EXPECT_EQ(list.Count(), c.Count);
        for (int i = 0; i < c.Count; ++i) {
            // Drawn over a green ground: fuchsia pixels leave the ground, every other pixel is the glyph's.
            TBitmap dest;
            dest.SetSize(c.Width + 4, c.Height + 4);
            dest.Canvas()->Brush()->SetColor(clGreen);
            dest.Canvas()->FillRect(Rect(0, 0, c.Width + 4, c.Height + 4));
            list.Draw(dest.Canvas(), 2, 2, i);
            int ground = 0, glyph = 0;
            for (int y = 0; y < c.Height; ++y)
                for (int x = 0; x < c.Width; ++x) {
                    // Image i starts at column i × width of the strip, and the 2 is the margin it
                    // was drawn with.
                    COLORREF s = PixelOf(strip, i * c.Width + x, y), d = PixelOf(dest, x + 2, y + 2);
                    if (s == RGB(255, 0, 255)) {
                        EXPECT_EQ(d, RGB(0, 128, 0));
                        ++ground;
                    } else {
                        EXPECT_EQ(d, s);
                        ++glyph;
                    }
                }
            // Without these two counts a strip of one plain colour would pass the loop above.
            EXPECT_GT(ground, 0);
            EXPECT_GT(glyph, 10);
            EXPECT_EQ(PixelOf(dest, 0, 0), RGB(0, 128, 0));
            TBitmap copy;
            list.GetBitmap(i, &copy);
            EXPECT_EQ(copy.Width(), c.Width);
            EXPECT_EQ(copy.Height(), c.Height);
            EXPECT_EQ(PixelOf(copy, 4, 4), PixelOf(strip, i * c.Width + 4, 4));
        }
    }
}

TEST(ImageList, ExplicitMaskOutOfRangeAndDisabled) {
    TImageList list;
    list.SetWidth(4);
    list.SetHeight(4);
    TBitmap image, mask;
    image.SetSize(8, 4);
    image.Canvas()->Brush()->SetColor(clBlack);
    image.Canvas()->FillRect(Rect(0, 0, 8, 4));
    mask.SetSize(8, 4); // white: transparent
    // Only columns 0 and 1 turn black, which is opaque. Image 0 is thus visible in its left half
    // and image 1 not at all.
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect(Rect(0, 0, 2, 4));
    EXPECT_EQ(list.Add(&image, &mask), 0);
    EXPECT_EQ(list.Count(), 2);
    TBitmap dest;
    dest.SetSize(12, 12);
    list.Draw(dest.Canvas(), 0, 0, 0);
    EXPECT_EQ(PixelOf(dest, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(dest, 2, 1), RGB(255, 255, 255));
    list.Draw(dest.Canvas(), 0, 0, 5); // nothing
    // The last argument draws it disabled. The visible part, 2 × 4 pixels, gives a shadow at
    // columns 6 to 7, rows 6 to 9, and a highlight one pixel further right and down, seen where
    // the shadow does not cover it.
    list.Draw(dest.Canvas(), 6, 6, 0, false);
    EXPECT_EQ(PixelOf(dest, 6, 6), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelOf(dest, 8, 8),
              GetSysColor(COLOR_BTNHIGHLIGHT)); // the highlight right of and below the shadow
    EXPECT_EQ(PixelOf(dest, 7, 10), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(dest, 9, 8), RGB(255, 255, 255));
    list.SetWidth(5); // a new size empties the list
    EXPECT_EQ(list.Count(), 0);
}

TEST(QtColors, ClassicPaletteFromTheScheme) {
    QPalette p = ClassicPalette();
    EXPECT_EQ(p.color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(p.color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(p.color(QPalette::Highlight), QColor(0, 0, 128));
    EXPECT_EQ(p.color(QPalette::HighlightedText), QColor(255, 255, 255));
    EXPECT_EQ(p.color(QPalette::ToolTipBase), QColor(255, 255, 225));
    EXPECT_EQ(p.color(QPalette::Dark), QColor(128, 128, 128));
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), QColor(128, 128, 128));
    EXPECT_EQ(ColorToQColor(clBtnShadow), QColor(128, 128, 128));
}

} // namespace

namespace {

TEST(Icon, AnyTruncationOrHeaderDamageIsCaught) {
    const std::vector<uint8_t> good = IconFile({{16, 12}, {32, 9}});
    // Tells whether the bytes loaded. Any exception other than EInvalidGraphic leaves the lambda
    // and fails the test.
    auto attempt = [](const std::vector<uint8_t>& bytes) {
        TIcon icon;
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        try {
            icon.LoadFromStream(in);
            return true;
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), SInvalidIcon);
            EXPECT_TRUE(icon.Empty());
            return false;
        }
    };
    for (size_t n = 0; n < good.size(); ++n)
        attempt(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
    // The 32-pixel image is stored last and is the one chosen, so a single lost byte cuts its
    // mask.
    EXPECT_FALSE(attempt(std::vector<uint8_t>(good.begin(), good.end() - 1)));
    // These 120 bytes span the directory (38), the first image's header (40) and part of its
    // palette. A changed palette byte may load, so the result is not checked.
    for (size_t at = 0; at < 120; ++at)
        for (uint8_t v : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
            std::vector<uint8_t> d = good;
            d[at] = v;
            attempt(d);
        }
}

} // namespace
