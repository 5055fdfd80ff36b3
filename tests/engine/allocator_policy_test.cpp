// The allocator policy: once it is in force, every big block is a mapping of its own, handed back
// to the system when freed, however big the blocks freed before it were. Without it glibc raises
// its threshold past each big block freed, and the next ones land in the heap and stay there.
#include "engine/platform/allocator_policy.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Mappings of their own that are in use now.
std::size_t ownMappings() {
  return mallinfo2().hblks;
}

// Allocates and frees through a pointer the compiler must believe is used.
void* allocate(std::size_t bytes) {
  void* p = std::malloc(bytes);
  asm volatile("" : : "g"(p) : "memory");
  return p;
}
#endif

TEST(AllocatorPolicy, BigBlocksStayMappingsOfTheirOwnAfterBiggerOnesWereFreed) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the policy is glibc's allocator's (the sanitizers bring their own)";
#else
  eng::applyAllocatorPolicy();
  // Largest first: a 4 MB block freed is what raises glibc's own threshold.
  for (const std::size_t bytes : {std::size_t{4} << 20, std::size_t{1} << 20, std::size_t{300} << 10,
                                  eng::kOwnMappingFrom}) {
    SCOPED_TRACE(bytes);
    const std::size_t before = ownMappings();
    void* p = allocate(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ownMappings(), before + 1) << "a mapping of its own";
    std::free(p);
    EXPECT_EQ(ownMappings(), before) << "given back when freed";
  }
  // Below the threshold, blocks come from the heap as usual.
  const std::size_t before = ownMappings();
  void* small = allocate(eng::kOwnMappingFrom / 4);
  EXPECT_EQ(ownMappings(), before);
  std::free(small);
#endif
}

}  // namespace
