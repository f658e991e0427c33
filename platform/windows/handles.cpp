// Window handles that are never reused.
//
// A handle is the address of the window's TWindow, and code keeps handles (a hook its window's, a list
// box the window it was made under): were the memory of a destroyed window given to a new one, the
// old handle would name the new window. So windows live in a reserved range of address space handed
// out in increasing order, one cell per window; the position of a cell is the window's generation and
// is never handed out again. The memory of a page goes back to the system, and the page becomes
// inaccessible, once every window on it is gone: only address space is used up, at 512 bytes a
// window (64 GiB of it holds 2^27 windows). Should the range ever be used up, windows come from the
// heap like any object, and addresses may then repeat.
#include "platform/windows/window_p.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <vector>

// The range is no heap the address sanitizer knows: under it, live cells are roots for the leak
// checker (what a live window holds is not a leak) and freed cells are poisoned (a destroyed window
// is never touched unseen).
#if defined(__SANITIZE_ADDRESS__)
#define TAVRIN_HANDLES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIN_HANDLES_ASAN 1
#endif
#endif
#ifdef TAVRIN_HANDLES_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace tavrin {

namespace {

constexpr size_t kCell = 512;
constexpr size_t kRange = size_t(1) << 36;
static_assert(sizeof(TWindow) <= kCell, "a window's state must fit in its handle cell");

struct THandleRange {
    char* Base = nullptr;
    size_t Page = 4096;
    size_t Next = 0;             // offset of the next cell never handed out
    std::vector<uint16_t> Alive; // live cells per page
    bool Failed = false;

    THandleRange() {
        Page = size_t(sysconf(_SC_PAGESIZE));
        if (Page < kCell || Page % kCell != 0) {
            Failed = true;
            return;
        }
        void* p = mmap(nullptr, kRange, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            Failed = true;
            return;
        }
        Base = static_cast<char*>(p);
    }

    bool Holds(const void* cell) const {
        auto* c = static_cast<const char*>(cell);
        return Base && c >= Base && c < Base + kRange;
    }

    void* Take() {
        if (Failed || Next + kCell > kRange) return nullptr;
        size_t page = Next / Page;
        if (Next % Page == 0) {
            if (mprotect(Base + page * Page, Page, PROT_READ | PROT_WRITE) != 0) return nullptr;
            Alive.resize(page + 1, 0);
            // The page just left behind goes back if its windows went while it was being handed out.
            if (page > 0 && Alive[page - 1] == 0) Release(page - 1);
        }
        void* cell = Base + Next;
        Next += kCell;
        ++Alive[page];
#ifdef TAVRIN_HANDLES_ASAN
        __lsan_register_root_region(cell, kCell);
#endif
        return cell;
    }

    void Give(void* cell) {
        size_t offset = size_t(static_cast<char*>(cell) - Base);
        size_t page = offset / Page;
#ifdef TAVRIN_HANDLES_ASAN
        __lsan_unregister_root_region(cell, kCell);
        ASAN_POISON_MEMORY_REGION(cell, kCell);
#endif
        if (--Alive[page] != 0) return;
        // A page still being handed out keeps its memory: its later cells come from it.
        if (Next < (page + 1) * Page) return;
        Release(page);
    }

    void Release(size_t page) {
        char* start = Base + page * Page;
        madvise(start, Page, MADV_DONTNEED);
        mprotect(start, Page, PROT_NONE);
    }
};

THandleRange& Range() {
    static THandleRange range;
    return range;
}

} // namespace

void* TWindow::operator new(size_t size) {
    if (size <= kCell)
        if (void* cell = Range().Take()) return cell;
    return ::operator new(size);
}

void TWindow::operator delete(void* cell, size_t size) noexcept {
    if (!cell) return;
    THandleRange& r = Range();
    if (r.Holds(cell))
        r.Give(cell);
    else
        ::operator delete(cell, size);
}

} // namespace tavrin
