#include "platform/rtl/slab.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRIN_SLAB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIN_SLAB_ASAN 1
#endif
#endif

// Under the address sanitizer the pool is bypassed, unless a build asks to check the pool itself
// (TAVRIN_SLAB_KEEP_POOL): then slots that are not handed out are poisoned, so that a use of a freed
// or never-made object is reported as the sanitizer reports one on the heap.
#if defined(TAVRIN_SLAB_ASAN) && !defined(TAVRIN_SLAB_KEEP_POOL)
#define TAVRIN_SLAB_BYPASS 1
#endif
#if defined(TAVRIN_SLAB_ASAN) && defined(TAVRIN_SLAB_KEEP_POOL)
#include <sanitizer/asan_interface.h>
#define SLAB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SLAB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define SLAB_POISON(p, n) ((void)(p), (void)(n))
#define SLAB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tavrin {

#ifndef TAVRIN_SLAB_BYPASS
namespace {

constexpr size_t BlockSize = 64 * 1024; // blocks are aligned to their size: a slot finds its block
constexpr size_t Granule = 16;
constexpr size_t MaxSlot = 256;
constexpr size_t ClassCount = MaxSlot / Granule;

struct TSizeClass;

struct TBlock {
    TSizeClass* Owner;
    TBlock* Prev; // in the owner's list of blocks with free slots, or of spares
    TBlock* Next;
    void* FreeSlots; // freed slots, each holding the next one
    char* Unused;    // the slots never handed out start here
    char* End;
    size_t Live;
    bool InPartial;
};

constexpr size_t FirstSlotOffset = (sizeof(TBlock) + Granule - 1) / Granule * Granule;

// Objects made one after the other go to consecutive slots of the current block; when it has no
// unused slot left, an empty block takes over, and only without one are freed slots of other blocks
// reused. So the rows of one selection fill blocks of their own, and those blocks empty together when
// the selection goes, instead of every selection scattering into the holes of the last ones.
struct TSizeClass {
    size_t SlotSize = 0;
    TBlock* Current = nullptr; // handing out its unused slots
    TBlock* Partial = nullptr; // other blocks with freed slots
    size_t InUse = 0;          // blocks holding objects, the current one included
    TBlock* Spares = nullptr;  // empty blocks kept back, linked through Next
    size_t SpareCount = 0;
};

// Never destroyed: objects may be freed during static destruction, after a pool would have gone.
TSizeClass* Classes() {
    static TSizeClass* classes = [] {
        auto* c = new TSizeClass[ClassCount];
        for (size_t i = 0; i < ClassCount; ++i)
            c[i].SlotSize = (i + 1) * Granule;
        return c;
    }();
    return classes;
}

size_t heldBytes = 0;

void Link(TSizeClass& c, TBlock* b) {
    b->Prev = nullptr;
    b->Next = c.Partial;
    if (c.Partial) c.Partial->Prev = b;
    c.Partial = b;
    b->InPartial = true;
}

void Unlink(TSizeClass& c, TBlock* b) {
    if (b->Prev)
        b->Prev->Next = b->Next;
    else
        c.Partial = b->Next;
    if (b->Next) b->Next->Prev = b->Prev;
    b->Prev = b->Next = nullptr;
    b->InPartial = false;
}

bool CanBump(const TBlock* b) {
    return b->Unused + b->Owner->SlotSize <= b->End;
}

// Makes an empty block (a spare, or new memory) the current one.
void NewCurrent(TSizeClass& c) {
    if (TBlock* old = c.Current) {
        c.Current = nullptr;
        if (old->FreeSlots) Link(c, old);
    }
    void* memory = c.Spares;
    if (memory) {
        c.Spares = c.Spares->Next;
        --c.SpareCount;
    } else {
        memory = ::operator new(BlockSize, std::align_val_t(BlockSize));
        heldBytes += BlockSize;
    }
    ++c.InUse;
    auto* b = static_cast<TBlock*>(memory);
    b->Owner = &c;
    b->Prev = b->Next = nullptr;
    b->FreeSlots = nullptr;
    b->Unused = static_cast<char*>(memory) + FirstSlotOffset;
    b->End = static_cast<char*>(memory) + BlockSize;
    b->Live = 0;
    b->InPartial = false;
    SLAB_POISON(b->Unused, size_t(b->End - b->Unused));
    c.Current = b;
}

// Gives a block back to the heap, whose own poisoning then takes over.
void FreeBlock(TBlock* b) {
    SLAB_UNPOISON(b, BlockSize);
    ::operator delete(b, std::align_val_t(BlockSize));
    heldBytes -= BlockSize;
}

void* Pop(TBlock* b) {
    void* slot = b->FreeSlots;
    SLAB_UNPOISON(slot, sizeof(void*));
    b->FreeSlots = *static_cast<void**>(slot);
    return slot;
}

} // namespace
#endif

void* SlabAllocate(size_t size) {
#ifndef TAVRIN_SLAB_BYPASS
    if (size != 0 && size <= MaxSlot) {
        TSizeClass& c = Classes()[(size - 1) / Granule];
        TBlock* b = c.Current;
        void* slot;
        if (!b || !CanBump(b)) {
            if (c.Spares || (!(b && b->FreeSlots) && !c.Partial)) {
                NewCurrent(c);
                b = c.Current;
            } else if (!(b && b->FreeSlots)) {
                b = c.Partial;
            }
        }
        if (CanBump(b)) {
            slot = b->Unused;
            b->Unused += c.SlotSize;
        } else {
            // The current block's own freed slots, else those of the first block with any.
            slot = Pop(b);
            if (!b->FreeSlots && b->InPartial) Unlink(c, b);
        }
        ++b->Live;
        SLAB_UNPOISON(slot, size);
        return slot;
    }
#endif
    return ::operator new(size);
}

void SlabFree(void* p, size_t size) noexcept {
    if (!p) return;
#ifndef TAVRIN_SLAB_BYPASS
    if (size != 0 && size <= MaxSlot) {
        auto* b = reinterpret_cast<TBlock*>(reinterpret_cast<uintptr_t>(p) & ~(BlockSize - 1));
        TSizeClass& c = *b->Owner;
        SLAB_POISON(p, c.SlotSize);
        SLAB_UNPOISON(p, sizeof(void*));
        *static_cast<void**>(p) = b->FreeSlots;
        SLAB_POISON(p, sizeof(void*));
        b->FreeSlots = p;
        if (b != c.Current && !b->InPartial) Link(c, b);
        if (--b->Live == 0) {
            if (b == c.Current) {
                // Empty and current: hand its slots out again from the start.
                b->FreeSlots = nullptr;
                b->Unused = reinterpret_cast<char*>(b) + FirstSlotOffset;
                SLAB_POISON(b->Unused, size_t(b->End - b->Unused));
                return;
            }
            Unlink(c, b);
            --c.InUse;
            b->Next = c.Spares;
            c.Spares = b;
            ++c.SpareCount;
            // As many empty blocks as are in use stay for the next selection (one at least): a list
            // freed while the next one is built needs no new memory.
            while (c.SpareCount > std::max<size_t>(1, c.InUse)) {
                TBlock* spare = c.Spares;
                c.Spares = spare->Next;
                --c.SpareCount;
                FreeBlock(spare);
            }
        }
        return;
    }
#endif
    ::operator delete(p, size);
}

void SlabTrim() {
#ifndef TAVRIN_SLAB_BYPASS
    for (size_t i = 0; i < ClassCount; ++i) {
        TSizeClass& c = Classes()[i];
        if (c.Current && c.Current->Live == 0) {
            FreeBlock(c.Current);
            c.Current = nullptr;
            --c.InUse;
        }
        while (TBlock* spare = c.Spares) {
            c.Spares = spare->Next;
            --c.SpareCount;
            FreeBlock(spare);
        }
    }
#endif
}

size_t SlabHeldBytes() {
#ifndef TAVRIN_SLAB_BYPASS
    return heldBytes;
#else
    return 0;
#endif
}

} // namespace tavrin
