#include "platform/rtl/slab.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace tavrin;

namespace {

struct TSlot {
    unsigned char* P;
    unsigned char Fill;
};

void Fill(TSlot& s, size_t size, unsigned char fill) {
    s.Fill = fill;
    std::memset(s.P, fill, size);
}

bool Intact(const TSlot& s, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (s.P[i] != s.Fill) return false;
    return true;
}

// Many objects of one size made, half freed, made again, all freed: no two live objects overlap,
// every object keeps what was written into it, and the memory goes back once all are free.
class SlabTest : public ::testing::TestWithParam<size_t> {};

TEST_P(SlabTest, ObjectsStayApartAndBlocksReturnWhenAllAreFree) {
    const size_t size = GetParam();
    const size_t heldBefore = SlabHeldBytes();
    std::vector<TSlot> live;
    unsigned char next = 1;
    for (int i = 0; i < 3000; ++i) {
        live.push_back({static_cast<unsigned char*>(SlabAllocate(size)), 0});
        ASSERT_EQ(reinterpret_cast<uintptr_t>(live.back().P) % 16, 0u);
        Fill(live.back(), size, next++);
    }
    for (size_t i = 0; i < live.size(); i += 2)
        SlabFree(live[i].P, size);
    std::vector<TSlot> kept;
    for (size_t i = 1; i < live.size(); i += 2)
        kept.push_back(live[i]);
    for (int i = 0; i < 1500; ++i) {
        kept.push_back({static_cast<unsigned char*>(SlabAllocate(size)), 0});
        Fill(kept.back(), size, next++);
    }
    for (const TSlot& s : kept)
        ASSERT_TRUE(Intact(s, size));
    for (const TSlot& s : kept)
        SlabFree(s.P, size);
    // The size class's current block and one spare may stay, until the pool is trimmed.
    EXPECT_LE(SlabHeldBytes(), heldBefore + 2 * 64 * 1024);
    SlabTrim();
    EXPECT_EQ(SlabHeldBytes(), 0u);
}

// Both ends of the pooled sizes, sizes between granules, and sizes served by the heap.
INSTANTIATE_TEST_SUITE_P(Sizes, SlabTest, ::testing::Values(1, 16, 17, 144, 256, 257, 4000));

TEST(Slab, NullIsIgnored) {
    SlabFree(nullptr, 64);
}

} // namespace
