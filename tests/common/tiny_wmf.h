// A small old-style metafile for tests: 40 x 20 pixels behind a placeable header, a red rectangle over
// all of it.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> TinyWmf() {
    std::vector<uint8_t> d;
    auto u16 = [&](uint32_t v) {
        d.push_back(uint8_t(v));
        d.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Placeable header: 40 x 20 units at 96 per inch.
    u32(0x9AC6CDD7), u16(0), u16(0), u16(0), u16(40), u16(20), u16(96), u32(0);
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= uint16_t(d[i] | (d[i + 1] << 8));
    u16(sum);
    const std::vector<std::vector<uint16_t>> records = {
        {0x02FC, 0, 0x00FF, 0x0000, 0}, // a red solid brush
        {0x012D, 0},                    // selected
        {0x041B, 20, 40, 0, 0},         // rectangle (bottom, right, top, left)
        {0x0000},                       // end
    };
    size_t words = 9;
    for (const auto& r : records)
        words += 2 + r.size();
    u16(1), u16(9), u16(0x0300), u32(uint32_t(words)), u16(1), u32(8), u16(0);
    for (const auto& r : records) {
        u32(uint32_t(2 + r.size()));
        for (uint16_t w : r)
            u16(w);
    }
    return d;
}
