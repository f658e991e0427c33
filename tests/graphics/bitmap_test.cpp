// Bitmaps: resources, reading and writing every depth, damaged files, the canvas on a bitmap.
#include "common.h"

#include <sstream>

using namespace tavrin;

namespace {

// Pins the header field by field, so a change to the resource shows up as the field that moved.
// The figures agree with one another: 32 one-bit pixels make a row of 4 bytes without padding, 672
// rows make 2688, and 2688 + 8 + 40 + 14 is the file's 2750 bytes.
TEST(CursorStrip, ResourceHasTheFixedLayout) {
    std::vector<uint8_t> d = ResourceBytes("CRBITMAP");
    // This must be an ASSERT: ResourceBytes returns an empty vector when the resource cannot be
    // opened, and the indexing below has no bounds check of its own.
    ASSERT_EQ(d.size(), 14u + 2736u);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(U32At(d, 2), 14u + 2736u);   // file size
    EXPECT_EQ(U32At(d, 10), 14u + 40 + 8); // pixels after header and two colours
    EXPECT_EQ(U32At(d, 14), 40u);          // header size
    // Width and height are signed fields. The cast matters for the height, whose sign gives the
    // row order.
    EXPECT_EQ(int32_t(U32At(d, 18)), 32);  // width
    EXPECT_EQ(int32_t(U32At(d, 22)), 672); // height, positive: bottom-up
    EXPECT_EQ(U16At(d, 26), 1);            // planes
    EXPECT_EQ(U16At(d, 28), 1);            // bits per pixel
    EXPECT_EQ(U32At(d, 30), 0u);           // no compression
    EXPECT_EQ(U32At(d, 34), 2688u);        // pixel bytes: 672 rows of 4 bytes
    // A colour table entry is stored blue, green, red, zero, so read as a little-endian number it
    // appears as 0xRRGGBB.
    EXPECT_EQ(U32At(d, 54), 0x000000u);    // colour 0 black
    EXPECT_EQ(U32At(d, 58), 0xFFFFFFu);    // colour 1 white
}

TEST(CursorStrip, LoadsAsAMonochromeBitmapThroughItsHandle) {
    TBitmap strip;
    strip.SetHandle(LoadBitmapA(HInstance, "CRBITMAP"));
    EXPECT_EQ(strip.Width(), 32);
    EXPECT_EQ(strip.Height(), 672);
    EXPECT_TRUE(strip.Monochrome());
    EXPECT_EQ(strip.PixelFormat(), pf1bit);
    // Every cell holds a black drawing on white.
    for (int cell = 0; cell < 21; ++cell) {
        // A cell has 32 × 32 = 1024 pixels, and whatever is not black counts as white. The two
        // lower limits reject a cell that is blank, solid or inverted into mostly black.
        int black = 0, white = 0;
        for (int y = 32 * cell; y < 32 * cell + 32; ++y)
            for (int x = 0; x < 32; ++x)
                (PixelOf(strip, x, y) == 0 ? black : white)++;
        EXPECT_GT(black, 20) << cell;
        EXPECT_GT(white, 400) << cell;
    }
    // An unknown name fails in two ways: the API-style call returns null, while the bitmap's own
    // loader raises and leaves the object empty.
    EXPECT_EQ(LoadBitmapA(HInstance, "NO SUCH BITMAP"), nullptr);
    TBitmap missing;
    EXPECT_THROW(missing.LoadFromResourceName(HInstance, "NO SUCH BITMAP"), EInvalidGraphic);
    EXPECT_TRUE(missing.Empty());
}

// Each resource read and written back gives the same bytes: depth, palette and pixels kept.
TEST(BitmapFiles, ResourcesRoundTripByteForByte) {
    // Each resource is paired with the depth it is stored in. One depth per row is enough, since
    // the byte comparison covers the palette and header.
    const std::pair<const char*, TPixelFormat> cases[] = {
        {"CRBITMAP", pf1bit}, {"IMAGE1", pf4bit}, {"PROPIMAGES", pf24bit}, {"BOOLEANIMAGES", pf24bit}};
    TempDir dir;
    for (auto [name, format] : cases) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> original = ResourceBytes(name);
        TPicture picture;
        // The picture picks its graphic class from the file extension, so the resource name needs
        // ".bmp" appended before it can be loaded.
        picture.LoadFromFile(dir.Write(std::string(name) + ".bmp", original));
        auto* bmp = dynamic_cast<TBitmap*>(picture.Graphic());
        // Stops here on a null cast, because the next line dereferences the result.
        ASSERT_NE(bmp, nullptr);
        EXPECT_EQ(bmp->PixelFormat(), format);
        picture.SaveToFile(dir.File("out.bmp"));
        // Equality of the whole file also covers header fields that do not affect the picture,
        // such as the image size and the count of colours used.
        EXPECT_EQ(dir.Read("out.bmp"), original);
    }
}

// Drawing must map colours onto the existing 16 entries. A canvas that converted the bitmap to a
// deeper format, or rebuilt the palette, would change the file size or the first 118 bytes.
TEST(BitmapFiles, FourBitPaletteKeptAfterDrawing) {
    std::vector<uint8_t> original = ResourceBytes("IMAGE1");
    std::istringstream in(std::string(original.begin(), original.end()));
    TBitmap bmp;
    bmp.LoadFromStream(in);
    ASSERT_EQ(bmp.PixelFormat(), pf4bit);
    bmp.Canvas()->Brush()->SetColor(clRed);
    bmp.Canvas()->FillRect(Rect(0, 0, 4, 4));
    std::ostringstream out;
    bmp.SaveToStream(out);
    std::string saved = out.str();
    std::vector<uint8_t> d(saved.begin(), saved.end());
    ASSERT_EQ(d.size(), original.size());
    EXPECT_EQ(U16At(d, 28), 4);
    // 54 bytes are the two headers (14 + 40) and 64 are the palette, 16 entries of 4 bytes.
    EXPECT_TRUE(std::equal(d.begin(), d.begin() + 54 + 64, original.begin())); // headers and palette
    // Guards against a save that passes the checks above only because the drawing never reached
    // the pixels.
    EXPECT_NE(d, original);
    // The red square is palette index 9 (red in the VGA order) in the top rows, stored last.
    size_t topRow = d.size() - 16;
    // Two pixels share a byte, so the square's four columns fill exactly the first two bytes of
    // the row, each holding index 9 twice.
    EXPECT_EQ(d[topRow], 0x99);
    EXPECT_EQ(d[topRow + 1], 0x99);
}

// Builds a small BMP file of any depth and compression by hand.
std::vector<uint8_t> MakeBmp(int width, int height, int bits, uint32_t compression,
                             const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels,
                             const std::vector<uint32_t>& masks = {}) {
    // The parts go in file order: file header, info header, masks, palette, pixels. The pixel
    // bytes are copied as given, so the caller must already pad each row to a multiple of 4 bytes
    // and put the bottom row first.
    std::vector<uint8_t> d;
    // Appends the low byte first, as BMP fields are little-endian. Higher bits of v are dropped by
    // the casts.
    auto u16 = [&](uint32_t v) {
        d.push_back(uint8_t(v));
        d.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // The pixels start after everything written before them. A 1-bit file with two colours gives
    // 54 + 8 = 62, and a 16-bit file with three masks gives 54 + 12 = 66.
    uint32_t offBits = 14 + 40 + uint32_t(masks.size()) * 4 + uint32_t(palette.size()) * 4;
    d.push_back('B');
    d.push_back('M');
    u32(offBits + uint32_t(pixels.size()));
    u32(0);
    u32(offBits);
    u32(40);
    u32(uint32_t(width));
    // A negative height would wrap to its two's complement form here, which is how the format
    // stores top-down rows.
    u32(uint32_t(height));
    u16(1);
    u16(uint32_t(bits));
    u32(compression);
    u32(uint32_t(pixels.size()));
    u32(0);
    u32(0);
    // The count of colours used. Zero stands for a full palette, so two colours at 1 bit write 0,
    // while four colours at 4 bits write 4 because 16 were possible. Above 8 bits the shift yields
    // 1, which an empty palette does not equal, and its size 0 is written anyway.
    u32(uint32_t(palette.size()) == (1u << (bits <= 8 ? bits : 0)) ? 0 : uint32_t(palette.size()));
    u32(0);
    // The masks must come before the palette, directly after the 40-byte header, where a reader
    // expects them for bit-field files.
    for (uint32_t m : masks)
        u32(m);
    for (uint32_t c : palette)
        u32(c);
    d.insert(d.end(), pixels.begin(), pixels.end());
    return d;
}

// Returns the caller's own bitmap, not a new one, so nothing has to be freed. Exceptions from the
// loader pass through to the caller.
TBitmap* Load(TBitmap& b, const std::vector<uint8_t>& bytes) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    b.LoadFromStream(in);
    return &b;
}

// Each file describes a 2 × 2 picture. Three corners are compared, which is enough to notice rows
// read upside down, columns swapped, or red and blue exchanged.
TEST(BitmapFiles, ReadsEveryDepthAndCompression) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> File;
        TPixelFormat Format;
        COLORREF TopLeft, TopRight, BottomLeft;
    };
    const std::vector<uint32_t> two = {0x000000, 0xFFFFFF};
    // Values are 0xRRGGBB as stored in the file, so index 1 is red, 2 green and 3 blue. The
    // expected colours use RGB(), whose red is in the low byte.
    const std::vector<uint32_t> four = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}; // 4 of 16 entries used
    // In the 4-bit case 0x12 is the bottom row, indexes 1 and 2 (red, green), and 0x30 is the top
    // row, 3 and 0 (blue, black). The run-length forms spell out similar rows: in 8 bits, "2, 1"
    // is two pixels of index 1, "0, 0" ends the row and "0, 1" ends the bitmap; in 4 bits, "2,
    // 0x12" is two pixels alternating between 1 and 2. In 24 bits, a row of 6 bytes is padded to
    // 8.
    const Case cases[] = {
        // 2 × 2, bottom row first: bottom = (1, 0), top = (0, 1).
        {"1 bit", MakeBmp(2, 2, 1, 0, two, {0x80, 0, 0, 0, 0x40, 0, 0, 0}), pf1bit, RGB(0, 0, 0),
         RGB(255, 255, 255), RGB(255, 255, 255)},
        {"4 bits", MakeBmp(2, 2, 4, 0, four, {0x12, 0, 0, 0, 0x30, 0, 0, 0}), pf4bit, RGB(0, 0, 255),
         RGB(0, 0, 0), RGB(255, 0, 0)},
        {"8 bits", MakeBmp(2, 2, 8, 0, four, {1, 2, 0, 0, 3, 0, 0, 0}), pf8bit, RGB(0, 0, 255), RGB(0, 0, 0),
         RGB(255, 0, 0)},
        {"8 bits RLE", MakeBmp(2, 2, 8, 1, four, {2, 1, 0, 0, 1, 3, 1, 0, 0, 1}), pf8bit, RGB(0, 0, 255),
         RGB(0, 0, 0), RGB(255, 0, 0)},
        {"4 bits RLE", MakeBmp(2, 2, 4, 2, four, {2, 0x12, 0, 0, 2, 0x30, 0, 1}), pf4bit, RGB(0, 0, 255),
         RGB(0, 0, 0), RGB(255, 0, 0)},
        {"15 bits", MakeBmp(2, 2, 16, 0, {}, {0x00, 0x7C, 0, 0, 0, 0, 0xE0, 0x03}), pf15bit, RGB(0, 0, 0),
         RGB(0, 255, 0), RGB(255, 0, 0)},
        {"16 bits 5-6-5",
         MakeBmp(2, 2, 16, 3, {}, {0x00, 0xF8, 0, 0, 0x1F, 0, 0xE0, 0x07}, {0xF800, 0x07E0, 0x001F}), pf16bit,
         RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0)},
        {"24 bits", MakeBmp(2, 2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}), pf24bit,
         RGB(0, 0, 255), RGB(0, 0, 0), RGB(255, 0, 0)},
        {"32 bits", MakeBmp(2, 2, 32, 0, {}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}),
         pf32bit, RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap b;
        // A case that fails to load ends the test, since the size and pixel checks below need a
        // loaded bitmap.
        ASSERT_NO_THROW(Load(b, c.File));
        EXPECT_EQ(b.Width(), 2);
        EXPECT_EQ(b.Height(), 2);
        EXPECT_EQ(b.PixelFormat(), c.Format);
        EXPECT_EQ(PixelOf(b, 0, 0), c.TopLeft);
        EXPECT_EQ(PixelOf(b, 1, 0), c.TopRight);
        EXPECT_EQ(PixelOf(b, 0, 1), c.BottomLeft);
        // Written back and read again, the same picture in the same depth.
        std::ostringstream out;
        // The saved bytes are not compared with the input, because only the picture, depth and
        // colour table have to survive. A run-length file may come back in another encoding.
        b.SaveToStream(out);
        std::string s = out.str();
        TBitmap again;
        Load(again, std::vector<uint8_t>(s.begin(), s.end()));
        EXPECT_EQ(again.PixelFormat(), b.PixelFormat());
        EXPECT_EQ(BitmapImage(again.Handle()), BitmapImage(b.Handle()));
        // Up to 8 bits the pixels are indexes, so the palette must exist and match the colour
        // table. Deeper formats hold colours directly and have a null palette.
        if (b.Handle()->BitCount <= 8) {
            EXPECT_EQ(again.Handle()->ColorTable, b.Handle()->ColorTable);
            ASSERT_NE(b.Palette(), nullptr);
            EXPECT_EQ(b.Palette()->Entries, b.Handle()->ColorTable);
        } else {
            EXPECT_EQ(b.Palette(), nullptr);
        }
    }
}

// A negative height means the first stored row is the top one. The file stores red and then blue,
// so red must be at y = 0; read as bottom-up, the two would be exchanged.
TEST(BitmapFiles, TopDownRowsAreRead) {
    std::vector<uint8_t> f = MakeBmp(1, 2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0});
    f[22] = 0xFE; // height -2
    // The height is 32 bits wide, so the three upper bytes must be 0xFF as well to make
    // 0xFFFFFFFE, which is -2.
    f[23] = f[24] = f[25] = 0xFF;
    TBitmap b;
    Load(b, f);
    EXPECT_EQ(PixelOf(b, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(b, 0, 1), RGB(0, 0, 255));
}

// Every damaged file raises EInvalidGraphic with the bitmap message and leaves the picture as it was.
TEST(BitmapFiles, DamagedFilesRaiseAndLeaveThePictureUnchanged) {
    const std::vector<uint8_t> good = ResourceBytes("IMAGE1");
    // Copies the good file and overwrites it from the given offset, so each case has a single
    // fault and the size stays the same. The bytes must fit inside the file, as std::copy does not
    // extend it.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> d = good;
        std::copy(bytes.begin(), bytes.end(), d.begin() + long(at));
        return d;
    };
    struct Case {
        const char* Name;
        std::vector<uint8_t> File;
    };
    // The offsets address header fields: 10 is the pixel offset, 14 the header size, 18 the width,
    // 26 the planes, 28 the depth, 30 the compression and 46 the colours used. The cuts at 10, 30
    // and 80 bytes fall inside the 14-byte header, the info header ending at 54, and the palette
    // ending at 118. In the run-length cases, one stream ends after a count of 4 without its
    // value, and the other announces 8 literal pixels but has 2.
    const Case cases[] = {
        {"truncated in the file header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"truncated in the info header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"truncated in the palette", std::vector<uint8_t>(good.begin(), good.begin() + 80)},
        {"truncated in the pixels", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"not a bitmap", with(0, {'P', 'K'})},
        {"unknown header size", with(14, {41, 0, 0, 0})},
        {"zero width", with(18, {0, 0, 0, 0})},
        {"huge size", with(18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"two planes", with(26, {2, 0})},
        {"bad depth", with(28, {3, 0})},
        {"unknown compression", with(30, {9, 0, 0, 0})},
        {"run lengths in a 4-bit file read as 8-bit", with(30, {1, 0, 0, 0})},
        {"palette larger than the depth allows", with(46, {17, 0, 0, 0})},
        {"pixels before the palette's end", with(10, {20, 0, 0, 0})},
        {"pixels beyond the file", with(10, {0xFF, 0xFF, 0, 0})},
        {"index beyond a short palette", with(46, {2, 0, 0, 0})},
        {"run-length data ending early", MakeBmp(4, 4, 8, 1, {0, 0xFFFFFF}, {4, 1, 0, 0, 4})},
        {"absolute run past the data", MakeBmp(4, 4, 8, 1, {0, 0xFFFFFF}, {0, 8, 1, 1})},
    };
    TempDir dir;
    TPicture picture;
    // Loads a good picture before the handler is attached, so this load is not counted and any
    // later notice must come from a damaged file.
    picture.LoadFromFile(dir.Write("good.bmp", ResourceBytes("PROPIMAGES")));
    int changes = 0;
    struct Counter {
        int* N;
        void Changed(TObject*) { ++*N; }
    } counter{&changes};
    picture.OnChange = MethodOf<&Counter::Changed>(&counter);
    // Keeps the pointer, so the loop can tell whether the graphic object itself was replaced, even
    // by one of equal size.
    TGraphic* before = picture.Graphic();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string file = dir.Write("damaged.bmp", c.File);
        try {
            picture.LoadFromFile(file);
            // Reached only when the load returned normally. ADD_FAILURE records the case and lets
            // the remaining ones run.
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), SInvalidBitmap);
        }
        EXPECT_EQ(picture.Graphic(), before);
        EXPECT_EQ(picture.Width(), 18);
        EXPECT_EQ(picture.Height(), 9);
    }
    // Checked once after the loop: a failed load must not notify, since the picture did not
    // change.
    EXPECT_EQ(changes, 0);
}

// The contents are a valid bitmap each time, so the name alone decides. The message repeats the
// extension in its original case, and a name without one shows just the dot.
TEST(BitmapFiles, UnknownExtensionRaisesTheExactMessage) {
    TempDir dir;
    TPicture picture;
    const std::pair<const char*, const char*> cases[] = {
        {"picture.xyz", "Unknown picture file extension (.xyz)"},
        {"picture.Gif", "Unknown picture file extension (.Gif)"},
        {"no-extension", "Unknown picture file extension (.)"},
    };
    for (auto [name, message] : cases) {
        try {
            picture.LoadFromFile(dir.Write(name, ResourceBytes("IMAGE1")));
            ADD_FAILURE() << name;
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), message);
        }
        EXPECT_EQ(picture.Graphic(), nullptr);
    }
    // The extension is matched without regard to case.
    picture.LoadFromFile(dir.Write("PICTURE.BMP", ResourceBytes("IMAGE1")));
    EXPECT_TRUE(Is<TBitmap>(picture.Graphic()));
    // A known extension with no file behind it fails at opening, with a different exception, and
    // the picture loaded before stays in place.
    EXPECT_THROW(picture.LoadFromFile(dir.File("missing.bmp")), EFOpenError);
    EXPECT_TRUE(Is<TBitmap>(picture.Graphic()));
}

TEST(Bitmap, SizeFormatAndTransparentColour) {
    TBitmap b;
    EXPECT_TRUE(b.Empty());
    // One dimension alone still leaves no pixels, so the bitmap stays empty until the height is
    // set too.
    b.SetWidth(10);
    EXPECT_TRUE(b.Empty());
    b.SetHeight(5);
    EXPECT_FALSE(b.Empty());
    EXPECT_EQ(PixelOf(b, 9, 4), RGB(255, 255, 255)); // new bitmaps are white
    // With a height of 5, row 4 is the last one, which makes (0, 4) the bottom-left pixel that
    // supplies the default transparent colour.
    b.Canvas()->SetPixels(0, 4, clLime);
    EXPECT_EQ(b.TransparentColor(), clLime); // the bottom-left pixel
    b.SetSize(20, 8);                        // keeps the pixels at the top left
    EXPECT_EQ(PixelOf(b, 0, 4), RGB(0, 255, 0));
    EXPECT_EQ(PixelOf(b, 19, 7), RGB(255, 255, 255));
    // Setting a colour explicitly also switches the mode to fixed, so the colour no longer follows
    // the corner pixel.
    b.SetTransparentColor(clRed);
    EXPECT_EQ(b.TransparentMode(), tmFixed);
    EXPECT_EQ(b.TransparentColor(), clRed);
    b.SetMonochrome(true);
    EXPECT_EQ(b.PixelFormat(), pf1bit);
    EXPECT_EQ(PixelOf(b, 0, 4), RGB(0, 0, 0)); // lime is nearer black than white
    b.SetPixelFormat(pf4bit);
    // The table has the full 16 entries of the depth, although the bitmap held only two colours
    // before the conversion.
    EXPECT_EQ(b.Handle()->ColorTable.size(), 16);
}

TEST(Bitmap, CanvasDrawsIntoThePixelsAndNotifies) {
    TBitmap b;
    b.SetSize(8, 8);
    int changes = 0;
    struct Counter {
        int* N;
        void Changed(TObject*) { ++*N; }
    } counter{&changes};
    b.OnChange = MethodOf<&Counter::Changed>(&counter);
    b.Canvas()->Brush()->SetColor(clNavy);
    // The right and bottom edges are excluded: the fill covers 2 to 3 in both directions, so (4,
    // 4) stays white.
    b.Canvas()->FillRect(Rect(2, 2, 4, 4));
    EXPECT_EQ(PixelOf(b, 2, 2), RGB(0, 0, 128));
    EXPECT_EQ(PixelOf(b, 4, 4), RGB(255, 255, 255));
    EXPECT_EQ(b.Canvas()->Pixels(3, 3), clNavy);
    // Asks for at least one notice and leaves open how many a single drawing call sends.
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(b.Modified());
    // A copy is independent.
    TBitmap copy;
    copy.Assign(&b);
    // The brush is still navy, so this covers the whole source. If the copy shared its pixels, its
    // white corner would turn navy too.
    b.Canvas()->FillRect(Rect(0, 0, 8, 8));
    EXPECT_EQ(PixelOf(copy, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(copy, 2, 2), RGB(0, 0, 128));
    // Giving up the handle empties the bitmap; the caller owns it.
    HBITMAP h = b.ReleaseHandle();
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(h->Width(), 8);
    // After ReleaseHandle the bitmap no longer frees the handle, so it has to be deleted here or
    // it leaks.
    DeleteObject(h);
}

TEST(Bitmap, DrawsOnAnotherCanvasPlainTransparentAndStretched) {
    TBitmap src;
    src.SetSize(4, 4);
    src.Canvas()->Brush()->SetColor(clRed);
    src.Canvas()->FillRect(Rect(0, 0, 4, 4));
    src.Canvas()->SetPixels(1, 1, clBlue);
    // (0, 3) is the bottom-left pixel of the 4 × 4 source, and so the colour left out once
    // transparency is on.
    src.Canvas()->SetPixels(0, 3, clLime); // the transparent colour
    TBitmap dest;
    dest.SetSize(20, 20);
    // Drawn at (2, 2), source pixel (1, 1) lands on (3, 3) and (0, 3) on (2, 5). The picture ends
    // at 5, so (6, 6) keeps its white.
    dest.Canvas()->Draw(2, 2, &src);
    EXPECT_EQ(PixelOf(dest, 3, 3), RGB(0, 0, 255));
    EXPECT_EQ(PixelOf(dest, 2, 5), RGB(0, 255, 0));
    EXPECT_EQ(PixelOf(dest, 6, 6), RGB(255, 255, 255));
    src.SetTransparent(true);
    dest.Canvas()->Draw(10, 2, &src);
    EXPECT_EQ(PixelOf(dest, 10, 5), RGB(255, 255, 255)); // lime left out
    EXPECT_EQ(PixelOf(dest, 10, 2), RGB(255, 0, 0));
    // Transparency goes off again, so the stretched copy is a plain one.
    src.SetTransparent(false);
    // The 4 × 4 source fills 8 × 8, so each source pixel becomes a 2 × 2 block: (1, 1) covers x 2
    // to 3 and y 12 to 13, and (4, 12) already belongs to the red pixel (2, 1).
    dest.Canvas()->StretchDraw(Rect(0, 10, 8, 18), &src);
    EXPECT_EQ(PixelOf(dest, 2, 12), RGB(0, 0, 255)); // pixel (1, 1) doubled
    EXPECT_EQ(PixelOf(dest, 3, 13), RGB(0, 0, 255));
    EXPECT_EQ(PixelOf(dest, 4, 12), RGB(255, 0, 0));
}

TEST(Bitmap, MonochromeDrawsBlackAndWhiteButBlitsInTextColours) {
    TBitmap strip;
    strip.SetHandle(LoadBitmapA(HInstance, "CRBITMAP"));
    TBitmap dest;
    dest.SetSize(32, 32);
    dest.Canvas()->Font()->SetColor(clWhite);
    dest.Canvas()->Brush()->SetColor(clNavy);
    // The destination canvas supplies the two colours, through its font and its brush. The strip's
    // own canvas settings play no part in the expected result.
    dest.Canvas()->CopyRect(Rect(0, 0, 32, 32), strip.Canvas(), Rect(0, 0, 32, 32));
    // Copied as the selected list item of a cursor list: black ink in the text colour, white paper in
    // the background colour.
    int navy = 0, white = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            COLORREF c = PixelOf(dest, x, y);
            EXPECT_TRUE(c == RGB(0, 0, 128) || c == RGB(255, 255, 255));
            (c == RGB(0, 0, 128) ? navy : white)++;
        }
    // The paper takes up more of the cell than the ink, so exchanged colours would fail here
    // although every pixel passed the check above.
    EXPECT_GT(navy, white);
    TBitmap plain;
    plain.SetSize(32, 32);
    plain.Canvas()->Font()->SetColor(clRed);
    // The offset of -32 brings the second cell into view. The red font must have no effect,
    // because Draw keeps the bitmap's own black and white.
    plain.Canvas()->Draw(0, -32, &strip);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(PixelOf(plain, x, y), PixelOf(strip, x, y + 32));
}

TEST(Picture, HoldsCopiesAndClearsWithNil) {
    TPicture picture;
    EXPECT_EQ(picture.Width(), 0);
    TBitmap b;
    b.SetSize(3, 2);
    // The picture stores a copy, so the caller keeps ownership of b and the two pointers must
    // differ.
    picture.SetGraphic(&b);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_NE(picture.Graphic(), &b);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);
    TPicture other;
    // Assign takes another picture, null or a graphic: the first copies its content, the second
    // clears, the third copies the graphic itself.
    other.Assign(&picture);
    EXPECT_TRUE(Is<TBitmap>(other.Graphic()));
    EXPECT_NE(other.Graphic(), picture.Graphic());
    other.Assign(nullptr);
    EXPECT_EQ(other.Graphic(), nullptr);
    other.Assign(&b);
    EXPECT_EQ(other.Width(), 3);
    int changes = 0;
    struct Counter {
        int* N;
        void Changed(TObject*) { ++*N; }
    } counter{&changes};
    other.OnChange = MethodOf<&Counter::Changed>(&counter);
    other.Bitmap()->SetWidth(7); // a change of the graphic is a change of the picture
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(other.Width(), 7);
    // Called for its effect, not its result: asking for an icon while a bitmap is held discards
    // the bitmap.
    other.Icon(); // another kind replaces the bitmap by an empty icon
    EXPECT_TRUE(Is<TIcon>(other.Graphic()));
    EXPECT_EQ(other.Width(), 0);
    TempDir dir;
    TPicture empty;
    empty.SaveToFile(dir.File("nothing.bmp")); // nothing happens without a graphic
    EXPECT_FALSE(std::filesystem::exists(dir.File("nothing.bmp")));
}

} // namespace

namespace {

// Every truncation of every resource, and each header or palette byte set to extreme values, either
// loads or raises EInvalidGraphic: nothing else escapes, nothing reads out of bounds (the sanitizer
// build watches the reads).
TEST(BitmapFiles, AnyTruncationOrHeaderDamageIsCaught) {
    for (const char* name : {"CRBITMAP", "IMAGE1", "PROPIMAGES"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> good = ResourceBytes(name);
        // Gives true when the bytes load and false when they raise EInvalidGraphic, after checking
        // the message and that the bitmap is still empty. An exception of another type is not
        // caught and fails the test.
        auto attempt = [](const std::vector<uint8_t>& bytes) {
            TBitmap b;
            std::istringstream in(std::string(bytes.begin(), bytes.end()));
            try {
                b.LoadFromStream(in);
                return true;
            } catch (const EInvalidGraphic& e) {
                EXPECT_EQ(e.Message(), SInvalidBitmap);
                EXPECT_TRUE(b.Empty());
                return false;
            }
        };
        // Every proper prefix must be refused, down to a file that lacks only its last byte.
        for (size_t n = 1; n < good.size(); ++n)
            EXPECT_FALSE(attempt(std::vector<uint8_t>(good.begin(), good.begin() + long(n)))) << n;
        // 130 bytes take in the headers and the largest palette here (54 + 64 = 118) plus a few
        // pixel bytes. The result is ignored, since a changed colour still loads while a changed
        // size may not.
        for (size_t at = 0; at < std::min<size_t>(good.size(), 130); ++at)
            for (uint8_t v : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
                std::vector<uint8_t> d = good;
                d[at] = v;
                attempt(d);
            }
    }
}

} // namespace
