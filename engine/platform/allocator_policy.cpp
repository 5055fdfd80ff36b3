#include "engine/platform/allocator_policy.hpp"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void applyAllocatorPolicy() {
  static std::once_flag once;
  std::call_once(once, [] {
#if defined(__GLIBC__)
    // Setting the threshold explicitly also turns off glibc's raising of it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingFrom));
    mallopt(M_ARENA_MAX, kMostHeaps);
#endif
  });
}

}  // namespace eng
