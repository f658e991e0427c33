// The slab pool under the address sanitizer: a slot that is not lent out (freed, or never handed out)
// is poisoned, so touching it is reported as a use after free is on the heap.
#include "platform/rtl/slab.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tavrin;

namespace {

// Reads a byte the optimiser cannot drop.
unsigned char Touch(const void* p) {
    return *static_cast<const volatile unsigned char*>(p);
}

TEST(SlabPoolDeathTest, AFreedSlotIsPoisoned) {
    for (size_t size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        void* p = SlabAllocate(size);
        std::memset(p, 1, size);
        SlabFree(p, size);
        EXPECT_DEATH(Touch(static_cast<char*>(p) + size / 2), "use-after-poison");
        EXPECT_DEATH(Touch(p), "use-after-poison"); // the free list's link too
    }
}

TEST(SlabPoolDeathTest, SlotsNotYetHandedOutArePoisoned) {
    void* p = SlabAllocate(32);
    EXPECT_DEATH(Touch(static_cast<char*>(p) + 32), "use-after-poison");
    EXPECT_DEATH(Touch(static_cast<char*>(p) + 40), "use-after-poison");
    SlabFree(p, 32);
}

TEST(SlabPoolDeathTest, ALentSlotIsWhole) {
    void* p = SlabAllocate(24);
    std::memset(p, 7, 24);
    EXPECT_EQ(Touch(static_cast<char*>(p) + 23), 7);
    EXPECT_DEATH(Touch(static_cast<char*>(p) + 24), "use-after-poison"); // the slot's padding
    SlabFree(p, 24);
    void* q = SlabAllocate(24);
    std::memset(q, 8, 24); // made again: usable again
    EXPECT_EQ(Touch(q), 8);
    SlabFree(q, 24);
}

} // namespace
