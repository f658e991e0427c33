// Memory for small objects that are made and freed by the thousand together: the rows of an inspected
// selection and their property editors.
//
// Objects of one size class (multiples of 16 bytes up to 256) share 64 KB blocks carved into equal
// slots, handed out in address order. Making an object pops a slot, freeing it pushes the slot back:
// no heap call per object, objects made together lie together, and freeing a whole selection does not
// leave the heap tens of thousands of small chunks to merge at its next large request. A block whose
// slots are all free is kept for the next use while a size class has no more empty blocks than blocks
// in use (one at least), and goes back to the heap otherwise.
// Larger objects go to the heap. Not thread-safe: the objects it serves live on the GUI thread.
//
// A class opts in (and with it every descendant) by declaring in its body
//     static void* operator new(size_t size) { return SlabAllocate(size); }
//     static void operator delete(void* p, size_t size) noexcept { SlabFree(p, size); }
// Sized delete hands back the size of the object's own class, which names its size class.
//
// Under the address sanitizer every object comes from the heap, so that use after free and leaks of
// single objects stay visible. Built with TAVRIN_SLAB_KEEP_POOL (tests/slab_pool), the pool itself runs
// under the sanitizer and poisons every slot it is not lending out.
#pragma once

#include <cstddef>

#pragma GCC visibility push(default)

namespace tavrin {

void* SlabAllocate(size_t size);
void SlabFree(void* p, size_t size) noexcept;

// Bytes of the blocks now taken from the heap, spare blocks included.
size_t SlabHeldBytes();
// Gives every empty block back to the heap (the spares, and current blocks that hold nothing).
void SlabTrim();

} // namespace tavrin

#pragma GCC visibility pop
