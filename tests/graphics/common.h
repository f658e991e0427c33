// Helpers of the graphics tests: resource bytes, temporary files, pixels of bitmaps.
#pragma once

#include "platform/graphics/graphics.h"
#include "platform/windows/gdi_p.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tavrin;

// Gives an empty vector when the resource cannot be opened, so a test should check the size before
// indexing.
inline std::vector<uint8_t> ResourceBytes(const char* name) {
    QFile f(QStringLiteral(":/bitmaps/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

// A directory of its own for the files a test writes, removed afterwards.
class TempDir {
public:
    // The process id separates test programs running at once, and the counter separates
    // directories within one process.
    TempDir() {
        Path = std::filesystem::temp_directory_path() /
               ("tavrin-graphics-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++));
        std::filesystem::create_directories(Path);
    }
    // Uses the overload that reports through an error code, because an exception must not leave a
    // destructor.
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    // The stream closes on return, so the file is complete when the caller opens the path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string file = (Path / name).string();
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
    // A missing file reads as an empty vector.
    std::vector<uint8_t> Read(const std::string& name) const {
        std::ifstream in((Path / name).string(), std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Only builds the path and creates nothing.
    std::string File(const std::string& name) const { return (Path / name).string(); }

private:
    static int& Counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path Path;
};

// QRgb keeps red in the high byte and COLORREF in the low one, so the conversion is needed before
// comparing with RGB().
inline COLORREF PixelOf(TBitmap& b, int x, int y) {
    return RgbToColorRef(BitmapImage(b.Handle()).pixel(x, y));
}

// Little-endian: bytes 0x36, 0x01, 0, 0 give 0x136. The caller must ensure that at + 3 is in
// range.
inline uint32_t U32At(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) |
           (uint32_t(d[at + 3]) << 24);
}
inline uint16_t U16At(const std::vector<uint8_t>& d, size_t at) {
    return uint16_t(d[at] | (d[at + 1] << 8));
}
