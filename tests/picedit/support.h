// Shared by the picture editor tests: pictures made to order, picture files in a directory of their own,
// the dialog's pixels, and answers to the modal runs in place of the user.
#pragma once

#include "picedit/picedit.h"
#include "platform/windows/window_p.h"

#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace tavrin;

namespace picedit_test {

// A bitmap of w × h in one colour.
inline std::unique_ptr<TBitmap> SolidBitmap(int w, int h, TColor colour = clRed) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(colour);
    b->Canvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

// The bytes of an .ico file with one opaque 32-bit image of size × size in the colour 0xRRGGBB.
inline std::vector<uint8_t> IconFileBytes(int size, uint32_t rgb) {
    std::vector<uint8_t> image = {40, 0, 0, 0, uint8_t(size), 0, 0, 0, uint8_t(2 * size), 0, 0, 0, 1, 0, 32, 0};
    image.resize(40, 0);
    for (int i = 0; i < size * size; ++i) {
        const uint8_t bgra[4] = {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 255};
        image.insert(image.end(), bgra, bgra + 4);
    }
    image.resize(image.size() + size_t(size) * (((size_t(size) + 31) / 32) * 4), 0); // AND mask: opaque
    const uint32_t bytes = uint32_t(image.size());
    const uint8_t header[22] = {0, 0, 1, 0, 1, 0, uint8_t(size), uint8_t(size), 0, 0, 1, 0, 32, 0,
                                uint8_t(bytes), uint8_t(bytes >> 8), uint8_t(bytes >> 16), uint8_t(bytes >> 24),
                                22, 0, 0, 0};
    std::vector<uint8_t> file(sizeof header + image.size());
    std::copy(std::begin(header), std::end(header), file.begin());
    std::copy(image.begin(), image.end(), file.begin() + sizeof header);
    return file;
}

// The bytes of a 1-bit .bmp file of w × h whose every pixel is index 0 of the colour table
// {0xRRGGBB, white}: a two-colour picture such as image programs write for a plain one.
inline std::vector<uint8_t> TwoColourBmpBytes(int w, int h, uint32_t rgb) {
    const uint32_t rowBytes = uint32_t(((w + 31) / 32) * 4), offBits = 14 + 40 + 8;
    const uint32_t size = offBits + rowBytes * uint32_t(h);
    std::vector<uint8_t> d;
    auto u16 = [&](uint32_t v) { d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](uint32_t v) {
        d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    d.insert(d.end(), {'B', 'M'});
    u32(size), u32(0), u32(offBits);
    u32(40), u32(uint32_t(w)), u32(uint32_t(h)), u16(1), u16(1), u32(0), u32(rowBytes * uint32_t(h));
    u32(2835), u32(2835), u32(2), u32(0);
    d.insert(d.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0, 255, 255, 255, 0});
    d.resize(size, 0);
    return d;
}

// The bytes of an enhanced metafile of w × h pixels (96 per inch) with no drawing records: a header and
// the end record.
inline std::vector<uint8_t> EmptyEmfBytes(int w, int h, bool filled = false) {
    std::vector<uint8_t> d;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            d.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        d.push_back(uint8_t(v));
        d.push_back(uint8_t(v >> 8));
    };
    const uint32_t total = 88 + 20 + (filled ? 24 + 12 + 12 + 24 : 0);
    u32(1);  // EMR_HEADER
    u32(88);
    for (int v : {0, 0, w - 1, h - 1}) u32(uint32_t(v));                             // bounds, pixels
    for (int v : {0, 0, (w * 2540) / 96, (h * 2540) / 96}) u32(uint32_t(v));         // frame, 0.01 mm
    u32(0x464D4520); // " EMF"
    u32(0x10000);
    u32(total);
    u32(filled ? 6 : 2); // records
    u16(filled ? 2 : 1); // handles
    u16(0);
    u32(0);   // description
    u32(0);
    u32(0);   // palette entries
    u32(960); // device: 960 × 960 pixels on 254 × 254 mm, 96 per inch
    u32(960);
    u32(254);
    u32(254);
    if (filled) {
        // A red brush, no pen, and a rectangle over the whole picture.
        for (uint32_t v : {39u, 24u, 1u, 0u, 0x0000FFu, 0u}) // EMR_CREATEBRUSHINDIRECT
            u32(v);
        for (uint32_t v : {37u, 12u, 1u}) // EMR_SELECTOBJECT
            u32(v);
        for (uint32_t v : {37u, 12u, 0x80000008u}) // EMR_SELECTOBJECT, the stock null pen
            u32(v);
        for (uint32_t v : {43u, 24u, 0u, 0u, uint32_t(w), uint32_t(h)}) // EMR_RECTANGLE
            u32(v);
    }
    u32(14); // EMR_EOF
    u32(20);
    u32(0);
    u32(16);
    u32(20);
    return d;
}

inline std::unique_ptr<TIcon> SolidIcon(int size, uint32_t rgb) {
    std::vector<uint8_t> bytes = IconFileBytes(size, rgb);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    auto icon = std::make_unique<TIcon>();
    icon->LoadFromStream(in);
    return icon;
}

inline std::unique_ptr<TMetafile> EmptyMetafile(int w, int h) {
    std::vector<uint8_t> bytes = EmptyEmfBytes(w, h);
    auto m = std::make_unique<TMetafile>();
    m->LoadFromBytes(bytes);
    return m;
}

// A directory of its own for the files a test writes, removed afterwards.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        Path = std::filesystem::temp_directory_path() /
               ("tavrin-picedit-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(Path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string file = File(name);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
    std::string File(const std::string& name) const { return (Path / name).string(); }

private:
    std::filesystem::path Path;
};

// What a modal run asked, as the hook saw it.
struct TAsked {
    TModalKind Kind;
    TObject* Subject;
    std::string Text;
};

// Installs a modal-run hook for one test and takes it away afterwards. Every run is recorded; `Answer`
// decides what the user does (no value: the run would really happen, which a test never wants).
class HookedRuns : public ::testing::Test {
protected:
    void SetUp() override {
        Previous = SetModalRunHook([this](const TModalRun& run) -> std::optional<int> {
            Asked.push_back({run.Kind, run.Subject, run.Text});
            // A copy: an answer may install another while it runs.
            if (auto answer = Answer) return answer(run);
            return run.Kind == TModalKind::MessageBox ? IDOK : 0;
        });
    }
    void TearDown() override { SetModalRunHook(std::move(Previous)); }
    int Count(TModalKind kind) const {
        int n = 0;
        for (const TAsked& a : Asked)
            n += a.Kind == kind;
        return n;
    }

    std::function<std::optional<int>(const TModalRun&)> Answer;
    std::vector<TAsked> Asked;
    TModalRunHook Previous;
};

// The client area of a shown form, painted afresh.
inline QImage PaintedClient(TCustomForm* form) {
    form->Invalidate();
    form->Repaint();
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
    return WindowClientImage(form->Handle());
}

inline uint32_t Rgb(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace picedit_test
