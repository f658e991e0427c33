// Icons: .ico files read with bounds checks (directory, entries, each image's DIB or PNG and its mask),
// drawn with their transparency.
#include "platform/graphics/graphics.h"
#include "platform/windows/gdi_p.h"

#include <QImage>

#include <algorithm>
#include <istream>

namespace tavrin {

struct TIcon::TImage {
    QImage Pixels; // ARGB32: the mask as alpha
};

namespace {

[[noreturn]] void Damaged() {
    throw EInvalidGraphic(SInvalidIcon);
}

uint16_t U16(const std::vector<uint8_t>& d, size_t at) {
    if (at > d.size() || d.size() - at < 2) Damaged();
    return uint16_t(d[at] | (d[at + 1] << 8));
}
uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
    if (at > d.size() || d.size() - at < 4) Damaged();
    return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) |
           (uint32_t(d[at + 3]) << 24);
}

// Decodes one image of the file: a PNG, or a DIB of twice the height (colours, then the AND mask).
QImage DecodeImage(const std::vector<uint8_t>& d, size_t offset, size_t size) {
    if (offset > d.size() || size > d.size() - offset || size < 8) Damaged();
    const uint8_t* p = d.data() + offset;
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::equal(png, png + 8, p)) {
        // The size the PNG claims (its IHDR chunk comes first) is checked before it is decoded.
        if (size < 24) Damaged();
        auto be32 = [p](size_t at) {
            return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
        };
        CheckPictureSize(be32(16), be32(20));
        QImage img;
        if (!img.loadFromData(p, int(size), "PNG") || img.isNull()) Damaged();
        return img.convertToFormat(QImage::Format_ARGB32);
    }
    if (size < 40) Damaged();
    const int32_t headerHeight = int32_t(U32(d, offset + 8));
    const int32_t width = int32_t(U32(d, offset + 4));
    if (headerHeight <= 0 || headerHeight % 2 != 0 || width <= 0) Damaged();
    const int height = headerHeight / 2;
    size_t pixelsEnd = 0;
    HBITMAP colours = nullptr;
    try {
        colours = ReadDib(p, size, height, &pixelsEnd);
    } catch (const EInvalidGraphic&) {
        Damaged();
    }
    QImage img = colours->Image.convertToFormat(QImage::Format_ARGB32);
    bool alpha = colours->HasAlpha;
    DeleteObject(colours);
    if (!alpha && U16(d, offset + 14) == 32 && U32(d, offset + 16) == 0) {
        // 32-bit icons keep their alpha in the byte a plain 32-bit bitmap leaves unused.
        const size_t rowBytes = size_t(width) * 4;
        const size_t start = pixelsEnd - rowBytes * size_t(height); // ReadDib checked these rows exist
        for (int y = 0; y < height && !alpha; ++y)
            for (int x = 0; x < width && !alpha; ++x)
                alpha = p[start + rowBytes * size_t(y) + 4 * size_t(x) + 3] != 0;
        if (alpha)
            for (int y = 0; y < height; ++y) {
                const uint8_t* row = p + start + rowBytes * size_t(height - 1 - y);
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < width; ++x)
                    line[x] = (line[x] & 0xFFFFFF) | (uint32_t(row[4 * x + 3]) << 24);
            }
    }
    // The AND mask: 1 bit per pixel, rows padded to 32 bits, bottom-up; 1 = transparent.
    const size_t maskRow = ((size_t(width) + 31) / 32) * 4;
    const bool hasMask = pixelsEnd <= size && size - pixelsEnd >= maskRow * size_t(height);
    if (!hasMask && !alpha) Damaged();
    if (hasMask && !alpha) {
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = p + pixelsEnd + maskRow * size_t(height - 1 - y);
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < width; ++x)
                if ((row[x / 8] >> (7 - x % 8)) & 1) line[x] = 0;
        }
    }
    return img;
}

// The image to show: the one closest to 32 × 32, the first among equals.
QImage DecodeIcon(const std::vector<uint8_t>& d) {
    if (U16(d, 0) != 0 || U16(d, 2) != 1) Damaged();
    const int count = U16(d, 4);
    if (count == 0) Damaged();
    if (d.size() < 6 + 16 * size_t(count)) Damaged();
    int best = 0, bestDistance = INT32_MAX;
    for (int i = 0; i < count; ++i) {
        size_t e = 6 + 16 * size_t(i);
        int w = d[e] ? d[e] : 256, h = d[e + 1] ? d[e + 1] : 256;
        int distance = std::abs(w - 32) + std::abs(h - 32);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
        // Every entry must point inside the file, not only the one shown.
        uint32_t bytes = U32(d, e + 8), offset = U32(d, e + 12);
        if (offset > d.size() || bytes > d.size() - offset) Damaged();
    }
    size_t e = 6 + 16 * size_t(best);
    return DecodeImage(d, U32(d, e + 12), U32(d, e + 8));
}

} // namespace

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

bool TIcon::Empty() const {
    return !FImage || FImage->Pixels.isNull();
}
int TIcon::Width() const {
    return Empty() ? 0 : FImage->Pixels.width();
}
int TIcon::Height() const {
    return Empty() ? 0 : FImage->Pixels.height();
}
void TIcon::SetWidth(int) {
    throw EInvalidGraphicOperation(SChangeIconSize);
}
void TIcon::SetHeight(int) {
    throw EInvalidGraphicOperation(SChangeIconSize);
}

void TIcon::Assign(TPersistent* source) {
    if (!source) {
        FData.clear();
        FImage.reset();
        Changed(this);
        return;
    }
    if (auto* icon = dynamic_cast<TIcon*>(source)) {
        if (icon == this) return;
        FData = icon->FData;
        FImage = icon->FImage ? std::make_unique<TImage>(*icon->FImage) : nullptr;
        Changed(this);
        return;
    }
    inherited::Assign(source);
}

void TIcon::LoadFromStream(std::istream& stream) {
    // The directory first: it says how far the images reach, and no more of the stream is read.
    std::vector<uint8_t> bytes;
    ReadStreamBytes(stream, bytes, 6);
    if (bytes.size() == 6 && U16(bytes, 0) == 0 && U16(bytes, 2) == 1) {
        ReadStreamBytes(stream, bytes, 16 * size_t(U16(bytes, 4)));
        size_t end = bytes.size();
        for (size_t e = 6; e + 16 <= bytes.size(); e += 16)
            end = std::max<size_t>(end, size_t(U32(bytes, e + 12)) + U32(bytes, e + 8));
        ReadStreamBytes(stream, bytes, end - bytes.size());
    }
    QImage pixels = DecodeIcon(bytes); // raises before anything changes
    FData = std::move(bytes);
    FImage = std::make_unique<TImage>(TImage{std::move(pixels)});
    Changed(this);
}

void TIcon::SaveToStream(std::ostream& stream) {
    stream.write(reinterpret_cast<const char*>(FData.data()), std::streamsize(FData.size()));
    if (!stream) throw EWriteError(SWriteError);
}

void TIcon::Draw(TCanvas* canvas, const TRect& r) {
    if (Empty()) return;
    DrawImageOnDC(canvas->Handle(), QRect(r.Left, r.Top, r.Width(), r.Height()), FImage->Pixels);
}

} // namespace tavrin
