// How the C library's allocator is to treat the engine's big blocks. A picture's pixels (a few
// hundred kilobytes to a few megabytes each) are allocated when a screen is built, partly on the
// decoding threads, and freed when a later screen empties the texture cache. glibc raises its
// mmap threshold to the largest block freed so far, so after the first screen change pixels
// come from the heaps instead, where they fragment among small blocks and are seldom given back:
// resident memory then climbs screen after screen and playthrough after playthrough. A fixed
// threshold keeps every big block in a mapping of its own, returned to the system when it is
// freed; a cap on the heaps keeps each decoding thread from holding one of its own.
#pragma once

#include <cstddef>

namespace eng {

// Blocks of this size and larger get a mapping of their own.
inline constexpr std::size_t kOwnMappingFrom = 128 * 1024;
// Heaps (glibc's arenas) shared by all threads.
inline constexpr int kMostHeaps = 2;

// Once per process, before the engine starts threads; later calls do nothing. Where the C
// library is not glibc (the web build, a phone's bionic) it does nothing at all.
void applyAllocatorPolicy();

}  // namespace eng
