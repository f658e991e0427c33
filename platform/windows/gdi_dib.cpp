// Device-independent bitmaps: .bmp files and bitmap resources read with full bounds checks (every
// count and offset is checked against the bytes there are before it is used) and written back in their
// own depth with their colour table.
#include "platform/rtl/sysutils.h"
#include "platform/windows/gdi_p.h"
#include "platform/windows/resources_p.h"

#include <QFile>
#include <QHash>

#include <bit>
#include <cstring>

namespace tavrin {

namespace {

[[noreturn]] void Damaged() {
    throw EInvalidGraphic(SInvalidBitmap);
}

// Little-endian reads within a checked span.
class TReader {
public:
    TReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    size_t Size() const { return FSize; }
    void Need(size_t offset, size_t count) const {
        if (offset > FSize || count > FSize - offset) Damaged();
    }
    uint8_t U8(size_t at) const {
        Need(at, 1);
        return FData[at];
    }
    uint16_t U16(size_t at) const {
        Need(at, 2);
        return uint16_t(FData[at] | (FData[at + 1] << 8));
    }
    uint32_t U32(size_t at) const {
        Need(at, 4);
        return uint32_t(FData[at]) | (uint32_t(FData[at + 1]) << 8) | (uint32_t(FData[at + 2]) << 16) |
               (uint32_t(FData[at + 3]) << 24);
    }
    int32_t I32(size_t at) const { return int32_t(U32(at)); }
    const uint8_t* At(size_t at, size_t count) const {
        Need(at, count);
        return FData + at;
    }

private:
    const uint8_t* FData;
    size_t FSize;
};

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
// Far beyond any picture this program shows, and small enough that a forged header cannot make it
// allocate gigabytes.
constexpr int64_t MaxDimension = 32768;
// Run-length codes hold at most this many pixels per byte of the pixel data (a run of 255 pixels in
// two bytes is 127; whole rows skipped by deltas and line ends make real files reach a few hundred).
// A file that claims more is a decompression bomb.
constexpr int64_t MaxRlePixelsPerByte = 1024;

// A channel of a bit-field pixel: where it is and how wide.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;
    static TChannel Of(uint32_t mask) {
        TChannel c;
        c.Mask = mask;
        if (!mask) return c;
        c.Shift = std::countr_zero(mask);
        c.Bits = std::popcount(mask);
        if (c.Bits < 32 && (mask >> c.Shift) != ((uint32_t(1) << c.Bits) - 1)) Damaged(); // not contiguous
        return c;
    }
    int Value(uint32_t pixel) const {
        if (!Bits) return 0;
        uint32_t v = (pixel & Mask) >> Shift;
        uint32_t max = Bits >= 32 ? 0xFFFFFFFF : (uint32_t(1) << Bits) - 1;
        return int((uint64_t(v) * 255 + max / 2) / max);
    }
};

struct THeader {
    int64_t Width = 0;
    int64_t Height = 0; // rows, always positive
    bool TopDown = false;
    int BitCount = 0;
    uint32_t Compression = BI_RGB;
    uint32_t ColorsUsed = 0;
    uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    size_t HeaderSize = 0;
    bool Core = false;
};

THeader ReadHeader(const TReader& in, size_t at) {
    THeader h;
    h.HeaderSize = in.U32(at);
    if (h.HeaderSize == 12) {
        h.Core = true;
        h.Width = in.U16(at + 4);
        h.Height = in.U16(at + 6);
        if (in.U16(at + 8) != 1) Damaged();
        h.BitCount = in.U16(at + 10);
    } else if (h.HeaderSize == 40 || h.HeaderSize == 52 || h.HeaderSize == 56 || h.HeaderSize == 108 ||
               h.HeaderSize == 124) {
        in.Need(at, h.HeaderSize);
        h.Width = in.I32(at + 4);
        int32_t height = in.I32(at + 8);
        if (height == INT32_MIN) Damaged();
        h.TopDown = height < 0;
        h.Height = height < 0 ? -int64_t(height) : height;
        if (in.U16(at + 12) != 1) Damaged();
        h.BitCount = in.U16(at + 14);
        h.Compression = in.U32(at + 16);
        h.ColorsUsed = in.U32(at + 32);
        if (h.HeaderSize >= 52)
            for (int i = 0; i < 3; ++i)
                h.Masks[i] = in.U32(at + 40 + 4 * size_t(i));
        if (h.HeaderSize >= 56) h.Masks[3] = in.U32(at + 52);
    } else {
        Damaged();
    }
    if (h.Width <= 0 || h.Height <= 0 || h.Width > MaxDimension || h.Height > MaxDimension) Damaged();
    CheckPictureSize(h.Width, h.Height);
    switch (h.BitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        break;
    case 16:
    case 32:
        if (h.Core) Damaged();
        break;
    default:
        Damaged();
    }
    switch (h.Compression) {
    case BI_RGB:
        break;
    case BI_RLE8:
        if (h.BitCount != 8 || h.TopDown) Damaged();
        break;
    case BI_RLE4:
        if (h.BitCount != 4 || h.TopDown) Damaged();
        break;
    case BI_BITFIELDS:
        if (h.BitCount != 16 && h.BitCount != 32) Damaged();
        break;
    default:
        Damaged();
    }
    return h;
}

// Decodes run-length rows (bottom-up) into palette indices; runs past the right edge or the top are
// clipped, reading past the data is damage.
void DecodeRle(const TReader& in, size_t at, size_t end, const THeader& h, std::vector<uint8_t>& indices) {
    const bool four = h.Compression == BI_RLE4;
    int64_t x = 0, y = 0; // y counts rows from the bottom
    auto put = [&](int value) {
        if (x < h.Width && y < h.Height) indices[size_t((h.Height - 1 - y) * h.Width + x)] = uint8_t(value);
        ++x;
    };
    size_t p = at;
    for (;;) {
        if (p + 2 > end) Damaged();
        uint8_t count = in.U8(p), value = in.U8(p + 1);
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? ((i % 2 == 0) ? value >> 4 : value & 15) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1:
            return; // end of bitmap
        case 2: {   // delta
            if (p + 2 > end) Damaged();
            x += in.U8(p);
            y += in.U8(p + 1);
            p += 2;
            break;
        }
        default: { // an absolute run of `value` pixels, padded to a 16-bit boundary
            size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            size_t padded = (bytes + 1) & ~size_t(1);
            if (p + padded > end) Damaged();
            for (int i = 0; i < value; ++i) {
                uint8_t b = in.U8(p + (four ? size_t(i / 2) : size_t(i)));
                put(four ? ((i % 2 == 0) ? b >> 4 : b & 15) : b);
            }
            p += padded;
            break;
        }
        }
        if (y > h.Height) return; // everything after the top row is clipped anyway
    }
}

// The colour table of a header's depth, and where it ends (offset from the DIB's start). Reads the
// BI_BITFIELDS masks that follow a 40-byte header.
QVector<QRgb> ReadColorTable(const TReader& in, THeader& h, size_t& tableEnd) {
    size_t at = h.HeaderSize;
    if (h.Compression == BI_BITFIELDS && h.HeaderSize == 40) {
        for (int i = 0; i < 3; ++i)
            h.Masks[i] = in.U32(at + 4 * size_t(i));
        at += 12;
    }
    QVector<QRgb> table;
    const size_t entrySize = h.Core ? 3 : 4;
    if (h.BitCount <= 8) {
        const uint32_t maxColors = uint32_t(1) << h.BitCount;
        const uint32_t count = h.ColorsUsed ? h.ColorsUsed : maxColors;
        if (count > maxColors) Damaged();
        const uint8_t* t = in.At(at, size_t(count) * entrySize);
        for (uint32_t i = 0; i < count; ++i)
            table.push_back(qRgb(t[i * entrySize + 2], t[i * entrySize + 1], t[i * entrySize]));
        at += size_t(count) * entrySize;
    } else if (h.ColorsUsed) {
        // Optional palette hints of true-colour bitmaps: not used, but they must be there.
        if (h.ColorsUsed > 256) Damaged();
        in.Need(at, size_t(h.ColorsUsed) * entrySize);
        at += size_t(h.ColorsUsed) * entrySize;
    }
    tableEnd = at;
    return table;
}

// Decodes the pixels that start at `pixelsAt`.
HBITMAP DecodePixels(const TReader& in, const THeader& h, QVector<QRgb> table, size_t pixelsAt,
                     size_t* pixelsEnd) {
    const size_t rowBytes = size_t(((h.Width * h.BitCount + 31) / 32) * 4);
    const int W = int(h.Width), H = int(h.Height);
    auto bmp = std::make_unique<TGdiBitmap>();
    bmp->BitCount = h.BitCount;
    std::vector<uint8_t> indices;
    if (h.Compression == BI_RLE4 || h.Compression == BI_RLE8) {
        // What the codes there are can really hold, before a pixel is allocated.
        if (pixelsAt > in.Size() || h.Width * h.Height > int64_t(in.Size() - pixelsAt) * MaxRlePixelsPerByte)
            Damaged();
        indices.assign(size_t(W) * size_t(H), 0);
        DecodeRle(in, pixelsAt, in.Size(), h, indices);
        if (pixelsEnd) *pixelsEnd = in.Size();
    } else {
        in.Need(pixelsAt, rowBytes * size_t(H));
        if (pixelsEnd) *pixelsEnd = pixelsAt + rowBytes * size_t(H);
    }
    TChannel r, g, b, a;
    if (h.BitCount == 16 || h.BitCount == 32) {
        uint32_t masks[4];
        if (h.Compression == BI_BITFIELDS) {
            std::memcpy(masks, h.Masks, sizeof masks);
            if (!masks[0] && !masks[1] && !masks[2]) Damaged();
        } else if (h.BitCount == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0;
        }
        if (h.BitCount == 16 && (masks[0] | masks[1] | masks[2] | masks[3]) > 0xFFFF) Damaged();
        r = TChannel::Of(masks[0]);
        g = TChannel::Of(masks[1]);
        b = TChannel::Of(masks[2]);
        a = TChannel::Of(masks[3]);
        bmp->Rgb565 = h.BitCount == 16 && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
    }
    // Only 32 bits can carry alpha; every other depth is made opaque in its final format at once, so
    // a large picture is not converted (and copied) a second time.
    QImage img(W, H, h.BitCount == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull()) Damaged();
    bool anyAlpha = false;
    for (int y = 0; y < H; ++y) {
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        if (indices.empty() && h.BitCount == 24) {
            // The common true-colour case, without the per-pixel choice of depth.
            const int fileRow = h.TopDown ? y : H - 1 - y;
            const uint8_t* row = in.At(pixelsAt + rowBytes * size_t(fileRow), rowBytes);
            for (int x = 0; x < W; ++x, row += 3)
                out[x] = 0xFF000000u | (uint32_t(row[2]) << 16) | (uint32_t(row[1]) << 8) | row[0];
            continue;
        }
        if (!indices.empty()) {
            const uint8_t* row = indices.data() + size_t(y) * size_t(W);
            for (int x = 0; x < W; ++x) {
                if (row[x] >= table.size()) Damaged();
                out[x] = table[row[x]];
            }
            continue;
        }
        const int fileRow = h.TopDown ? y : H - 1 - y;
        const uint8_t* row = in.At(pixelsAt + rowBytes * size_t(fileRow), rowBytes);
        for (int x = 0; x < W; ++x) {
            switch (h.BitCount) {
            case 1:
            case 4:
            case 8: {
                const int bitsAt = x * h.BitCount;
                const int v = (row[bitsAt / 8] >> (8 - h.BitCount - bitsAt % 8)) & ((1 << h.BitCount) - 1);
                if (v >= table.size()) Damaged();
                out[x] = table[v];
                break;
            }
            case 24:
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            case 16: {
                const uint32_t v = uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
                out[x] = qRgb(r.Value(v), g.Value(v), b.Value(v));
                break;
            }
            case 32: {
                const uint32_t v = uint32_t(row[4 * x]) | (uint32_t(row[4 * x + 1]) << 8) |
                                   (uint32_t(row[4 * x + 2]) << 16) | (uint32_t(row[4 * x + 3]) << 24);
                const int alpha = a.Bits ? a.Value(v) : 255;
                if (alpha != 255) anyAlpha = true;
                out[x] = qRgba(r.Value(v), g.Value(v), b.Value(v), alpha);
                break;
            }
            }
        }
    }
    bmp->ColorTable = std::move(table);
    bmp->HasAlpha = anyAlpha;
    if (!anyAlpha) img.convertTo(QImage::Format_RGB32); // in place: no second image
    bmp->Image = std::move(img);
    return bmp.release();
}

} // namespace

HBITMAP ReadDib(const uint8_t* data, size_t size, int heightOverride, size_t* pixelsEnd) {
    if (!data) Damaged();
    TReader in(data, size);
    THeader h = ReadHeader(in, 0);
    if (heightOverride > 0) {
        h.Height = heightOverride;
        CheckPictureSize(h.Width, h.Height);
    }
    size_t tableEnd = 0;
    QVector<QRgb> table = ReadColorTable(in, h, tableEnd);
    return DecodePixels(in, h, std::move(table), tableEnd, pixelsEnd);
}

void CheckPictureSize(int64_t width, int64_t height) {
    // Each side alone first: a PNG's sides reach 2^32, whose product no integer holds.
    if (width > 0 && height > 0 &&
        (width > MaxPicturePixels || height > MaxPicturePixels || width * height > MaxPicturePixels))
        throw EInvalidGraphic(Format(SPictureTooLarge, {width, height, MaxPicturePixels}));
}

size_t BitmapFileNeeds(const uint8_t* head, size_t size) {
    if (!head) Damaged();
    TReader file(head, size);
    if (file.U8(0) != 'B' || file.U8(1) != 'M') Damaged();
    const uint32_t offBits = file.U32(10);
    TReader in(head + 14, size - std::min<size_t>(size, 14));
    THeader h = ReadHeader(in, 0);
    const size_t entrySize = h.Core ? 3 : 4;
    size_t table = h.Compression == BI_BITFIELDS && h.HeaderSize == 40 ? 12 : 0;
    if (h.BitCount <= 8)
        table += size_t(h.ColorsUsed ? h.ColorsUsed : (uint32_t(1) << h.BitCount)) * entrySize;
    else
        table += size_t(h.ColorsUsed) * entrySize;
    const size_t pixelsAt = std::max<size_t>(offBits, 14 + h.HeaderSize + table);
    const size_t rowBytes = size_t(((h.Width * h.BitCount + 31) / 32) * 4);
    if (h.Compression == BI_RLE4 || h.Compression == BI_RLE8)
        // The longest coding: a two-byte code for every pixel, and a line end for every row.
        return pixelsAt + size_t(h.Width * h.Height) * 2 + size_t(h.Height) * 2 + 2;
    return pixelsAt + rowBytes * size_t(h.Height);
}

void ReadStreamBytes(std::istream& stream, std::vector<uint8_t>& bytes, size_t count) {
    constexpr size_t Piece = size_t(1) << 20;
    while (count > 0 && stream) {
        const size_t n = std::min(count, Piece), at = bytes.size();
        bytes.resize(at + n);
        stream.read(reinterpret_cast<char*>(bytes.data() + at), std::streamsize(n));
        const size_t got = size_t(stream.gcount());
        bytes.resize(at + got);
        if (got < n) break;
        count -= n;
    }
    if (stream.bad()) throw EReadError(SReadError);
}

HBITMAP ReadBitmapFile(const uint8_t* data, size_t size, bool withFileHeader) {
    if (!data) Damaged();
    if (!withFileHeader) return ReadDib(data, size, 0, nullptr);
    TReader file(data, size);
    if (file.U8(0) != 'B' || file.U8(1) != 'M') Damaged();
    const uint32_t offBits = file.U32(10);
    file.Need(14, 4);
    TReader in(data + 14, size - 14);
    THeader h = ReadHeader(in, 0);
    size_t tableEnd = 0;
    QVector<QRgb> table = ReadColorTable(in, h, tableEnd);
    // The file header says where the pixels start; they may follow a gap, never overlap the table.
    size_t pixelsAt = tableEnd;
    if (offBits != 0) {
        if (offBits < 14 + tableEnd || offBits > size) Damaged();
        pixelsAt = offBits - 14;
    }
    return DecodePixels(in, h, std::move(table), pixelsAt, nullptr);
}

std::vector<uint8_t> WriteBitmapFile(HBITMAP bitmap) {
    std::vector<uint8_t> out;
    if (!bitmap) return out;
    const QImage& img = BitmapImage(bitmap);
    const int W = img.width(), H = img.height();
    const int bpp = bitmap->BitCount;
    const bool fields = bpp == 16 && bitmap->Rgb565;
    // Alpha is written where a reader looks for it: in a V4 header whose bit fields name the alpha byte.
    const bool alpha = bpp == 32 && bitmap->HasAlpha;
    const size_t infoBytes = alpha ? 108 : 40;
    const size_t tableCount = bpp <= 8 ? size_t(bitmap->ColorTable.size()) : 0;
    const size_t rowBytes = size_t(((int64_t(W) * bpp + 31) / 32) * 4);
    const size_t headerBytes = 14 + infoBytes + (fields ? 12 : 0) + tableCount * 4;
    const size_t total = headerBytes + rowBytes * size_t(H);
    out.reserve(total);
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(uint32_t(total));
    u32(0);
    u32(uint32_t(headerBytes));
    u32(uint32_t(infoBytes));
    u32(uint32_t(W));
    u32(uint32_t(H));
    u16(1);
    u16(uint32_t(bpp));
    u32(fields || alpha ? BI_BITFIELDS : BI_RGB);
    u32(uint32_t(rowBytes * size_t(H)));
    u32(0);
    u32(0);
    u32(tableCount == (size_t(1) << (bpp <= 8 ? bpp : 0)) || bpp > 8 ? 0 : uint32_t(tableCount));
    u32(0);
    if (alpha) {
        u32(0x00FF0000);
        u32(0x0000FF00);
        u32(0x000000FF);
        u32(0xFF000000);
        u32(0x73524742); // 'sRGB'
        out.insert(out.end(), 36 + 12, 0); // end points and gammas, unused for sRGB
    }
    if (fields) {
        u32(0xF800);
        u32(0x07E0);
        u32(0x001F);
    }
    for (size_t i = 0; i < tableCount; ++i) {
        QRgb c = bitmap->ColorTable[int(i)];
        out.push_back(uint8_t(qBlue(c)));
        out.push_back(uint8_t(qGreen(c)));
        out.push_back(uint8_t(qRed(c)));
        out.push_back(0);
    }
    QHash<QRgb, int> indexOf; // pixels seldom have many colours: look each up once
    std::vector<uint8_t> row(rowBytes);
    for (int y = H - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), 0);
        const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            QRgb c = in[x];
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                QRgb key = c | 0xFF000000;
                auto it = indexOf.find(key);
                int idx = it != indexOf.end() ? *it : *indexOf.insert(key, bitmap->NearestIndex(key));
                int bitsAt = x * bpp;
                row[size_t(bitsAt / 8)] |= uint8_t(idx << (8 - bpp - bitsAt % 8));
                break;
            }
            case 16: {
                uint32_t v = fields ? ((uint32_t(qRed(c)) >> 3) << 11) | ((uint32_t(qGreen(c)) >> 2) << 5) |
                                          (uint32_t(qBlue(c)) >> 3)
                                    : ((uint32_t(qRed(c)) >> 3) << 10) | ((uint32_t(qGreen(c)) >> 3) << 5) |
                                          (uint32_t(qBlue(c)) >> 3);
                row[2 * size_t(x)] = uint8_t(v);
                row[2 * size_t(x) + 1] = uint8_t(v >> 8);
                break;
            }
            case 24:
                row[3 * size_t(x)] = uint8_t(qBlue(c));
                row[3 * size_t(x) + 1] = uint8_t(qGreen(c));
                row[3 * size_t(x) + 2] = uint8_t(qRed(c));
                break;
            case 32:
                row[4 * size_t(x)] = uint8_t(qBlue(c));
                row[4 * size_t(x) + 1] = uint8_t(qGreen(c));
                row[4 * size_t(x) + 2] = uint8_t(qRed(c));
                row[4 * size_t(x) + 3] = bitmap->HasAlpha ? uint8_t(qAlpha(c)) : 0;
                break;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// The program's module and its resources.

namespace {
TModule ProgramModule{"Tavrin"};
}

const HINSTANCE HInstance = &ProgramModule;

HBITMAP LoadBitmapA(HINSTANCE instance, const char* name) {
    if (!instance || !name || !*name) return nullptr;
    UseLayerResources();
    QFile file(QStringLiteral(":/bitmaps/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray bytes = file.readAll();
    try {
        return ReadBitmapFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                              true);
    } catch (const EInvalidGraphic&) {
        return nullptr;
    }
}

} // namespace tavrin
