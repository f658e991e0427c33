// Picture files made to hurt: decompression bombs, headers that claim more than the file holds, endless
// or failing streams, and what a saved 32-bit bitmap with alpha reads back as.
#include "tests/graphics/common.h"

#include <sstream>
#include <streambuf>

using namespace tavrin;

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 40-byte DIB header.
void PutInfo(std::vector<uint8_t>& b, int32_t width, int32_t height, int bits, uint32_t compression,
             uint32_t colors) {
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, uint32_t(bits));
    Put32(b, compression);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, colors);
    Put32(b, 0);
}

// A .bmp file: file header, 40-byte header, colour table of `colors` grey entries, then `pixels`.
std::vector<uint8_t> BmpFile(int32_t width, int32_t height, int bits, uint32_t compression, uint32_t colors,
                             const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> b{'B', 'M'};
    const uint32_t offBits = 14 + 40 + 4 * colors;
    Put32(b, uint32_t(offBits + pixels.size()));
    Put32(b, 0);
    Put32(b, offBits);
    PutInfo(b, width, height, bits, compression, colors);
    for (uint32_t i = 0; i < colors; ++i)
        Put32(b, i * 0x010101);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

std::string MessageOfLoad(TGraphic& graphic, const std::vector<uint8_t>& bytes) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    try {
        graphic.LoadFromStream(in);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "loaded";
}

TEST(HostileFiles, BombsAndOversizedClaimsAreRefusedBeforeAllocating) {
    const std::string invalid = SInvalidBitmap;
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
        std::string Message;
    } cases[] = {
        // 8192 x 4096 from one end-of-bitmap code.
        {"RLE8 bomb", BmpFile(8192, 4096, 8, 1, 1, {0, 1}), invalid},
        {"RLE4 bomb", BmpFile(8192, 4096, 4, 2, 1, {0, 0, 0, 1}), invalid},
        {"more pixels than the cap", BmpFile(8193, 4096, 24, 0, 0, {}),
         Format(SPictureTooLarge, {8193, 4096, MaxPicturePixels})},
        {"rows the file lacks", BmpFile(4096, 4096, 24, 0, 0, {1, 2, 3}), invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TBitmap bitmap;
        bitmap.SetWidth(3);
        bitmap.SetHeight(2);
        EXPECT_EQ(MessageOfLoad(bitmap, c.Bytes), c.Message);
        EXPECT_EQ(bitmap.Width(), 3); // nothing changed
    }
    // A small run-length file of the same kind still loads: two rows of four pixels.
    TBitmap small;
    EXPECT_EQ(MessageOfLoad(small, BmpFile(4, 2, 8, 1, 2, {4, 1, 0, 0, 4, 0, 0, 1})), "loaded");
    EXPECT_EQ(small.Width(), 4);
    EXPECT_EQ(PixelOf(small, 0, 1), RGB(1, 1, 1)); // the first row stored is the bottom one
    EXPECT_EQ(PixelOf(small, 3, 0), RGB(0, 0, 0));
}

TEST(HostileFiles, AnIconWhoseImageIsABombIsRefused) {
    std::vector<uint8_t> dib;
    PutInfo(dib, 8192, 16384, 8, 1, 1);
    Put32(dib, 0);
    Put16(dib, 0x0100); // end of bitmap
    std::vector<uint8_t> ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, 1);
    ico.insert(ico.end(), {0, 0, 0, 0});
    Put16(ico, 1);
    Put16(ico, 8);
    Put32(ico, uint32_t(dib.size()));
    Put32(ico, 22);
    ico.insert(ico.end(), dib.begin(), dib.end());
    TIcon icon;
    EXPECT_EQ(MessageOfLoad(icon, ico), SInvalidIcon);
    EXPECT_TRUE(icon.Empty());
    // A PNG inside claiming 100000 x 100000: its size is looked at before it is decoded.
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                             0,    1,   0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 6, 0, 0, 0};
    ico.resize(22);
    ico[14] = uint8_t(png.size());
    ico.insert(ico.end(), png.begin(), png.end());
    EXPECT_EQ(MessageOfLoad(icon, ico), Format(SPictureTooLarge, {100000, 100000, MaxPicturePixels}));
}

// An endless stream that counts what is taken from it: its first bytes given, then `fill` for ever.
class TEndless : public std::streambuf {
public:
    explicit TEndless(std::vector<uint8_t> head, char fill) : FHead(std::move(head)) {
        FBuffer.assign(4096, fill);
    }
    size_t Taken = 0;

protected:
    int_type underflow() override {
        if (FAt < FHead.size()) {
            const size_t n = std::min<size_t>(FHead.size() - FAt, 4096);
            std::memcpy(FBuffer.data(), FHead.data() + FAt, n);
            FAt += n;
            Taken += n;
            setg(FBuffer.data(), FBuffer.data(), FBuffer.data() + n);
        } else {
            std::fill(FBuffer.begin(), FBuffer.end(), char(0x11));
            Taken += FBuffer.size();
            setg(FBuffer.data(), FBuffer.data(), FBuffer.data() + FBuffer.size());
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    std::vector<uint8_t> FHead;
    std::vector<char> FBuffer;
    size_t FAt = 0;
};

TEST(HostileFiles, HeadersAreReadFirstAndNoMoreThanTheyClaim) {
    {
        // Not a bitmap at all, however long: refused after its first bytes.
        TEndless source({'X', 'Y'}, 0x11);
        std::istream in(&source);
        TBitmap bitmap;
        EXPECT_THROW(bitmap.LoadFromStream(in), EInvalidGraphic);
        EXPECT_LE(source.Taken, 8192u);
    }
    {
        // A 100 x 100 24-bit bitmap followed by endless bytes: the pixels are read, nothing after.
        std::vector<uint8_t> head = BmpFile(100, 100, 24, 0, 0, {});
        TEndless source(head, 0x11);
        std::istream in(&source);
        TBitmap bitmap;
        bitmap.LoadFromStream(in);
        EXPECT_EQ(bitmap.Width(), 100);
        EXPECT_EQ(PixelOf(bitmap, 50, 50), RGB(0x11, 0x11, 0x11));
        EXPECT_LE(source.Taken, head.size() + 300u * 100 + 2 * 8192);
    }
}

// A stream that fails on the first read.
class TBroken : public std::streambuf {
protected:
    int_type underflow() override { throw std::runtime_error("device gone"); }
};

TEST(HostileFiles, AFailingStreamIsAReadError) {
    for (bool icon : {false, true}) {
        SCOPED_TRACE(icon);
        TBroken source;
        std::istream in(&source);
        std::unique_ptr<TGraphic> graphic;
        if (icon)
            graphic = std::make_unique<TIcon>();
        else
            graphic = std::make_unique<TBitmap>();
        try {
            graphic->LoadFromStream(in);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), SReadError);
        }
        EXPECT_TRUE(graphic->Empty());
    }
}

TEST(HostileFiles, ThirtyTwoBitBitmapsWithAlphaReadBackAsWritten) {
    // A 2 x 1 32-bit bitmap whose bit fields name an alpha byte (a V4 header).
    std::vector<uint8_t> b{'B', 'M'};
    Put32(b, 14 + 108 + 8);
    Put32(b, 0);
    Put32(b, 14 + 108);
    Put32(b, 108);
    Put32(b, 2);
    Put32(b, 1);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 3);
    for (int i = 0; i < 5; ++i)
        Put32(b, 0);
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        Put32(b, mask);
    Put32(b, 0x73524742);
    b.insert(b.end(), 48, 0);
    Put32(b, 0x80102030); // half transparent
    Put32(b, 0xFF405060); // opaque
    TBitmap first;
    ASSERT_EQ(MessageOfLoad(first, b), "loaded");
    const QImage written = BitmapImage(first.Handle()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(written.pixel(0, 0)), 0x80);
    std::ostringstream out;
    first.SaveToStream(out);
    const std::string saved = out.str();
    TBitmap second;
    ASSERT_EQ(MessageOfLoad(second, std::vector<uint8_t>(saved.begin(), saved.end())), "loaded");
    const QImage read = BitmapImage(second.Handle()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(read, written);
}

} // namespace
