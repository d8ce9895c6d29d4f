#include "base/allocator.hpp"

#include <malloc.h>

namespace quorvane::base {

void tune_allocator() {
    constexpr int kHeapRoom = 32 << 20;
    // Only a tuning: on failure the defaults stay, which are correct, only slower.
    (void)::mallopt(M_TOP_PAD, kHeapRoom);
    // Setting one value turns glibc's adaptive threshold for mapping a block
    // on its own off: without this every block over 128 KiB (a growing
    // answer body, a long list of records) would be mapped, faulted in and
    // unmapped each time. Blocks up to 32 MiB come from the heaps.
    (void)::mallopt(M_MMAP_THRESHOLD, kHeapRoom);
}

} // namespace quorvane::base
