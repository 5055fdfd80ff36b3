// The engine's kept threads: every task of a batch runs exactly once, whatever the number of
// helpers asked for, batch after batch, and a pool goes away cleanly.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/base/worker_pool.hpp"

namespace {

TEST(WorkerPool, EveryTaskRunsOnceInEveryBatch) {
  eng::WorkerPool pool(3);
  ASSERT_EQ(pool.threads(), 3u);
  for (unsigned helpers : {0u, 1u, 3u, 8u}) {
    for (std::size_t count : {0u, 1u, 2u, 7u, 500u}) {
      SCOPED_TRACE(testing::Message() << helpers << " helpers, " << count << " tasks");
      for (int batch = 0; batch < 20; ++batch) {
        std::vector<std::atomic<int>> runs(count);
        pool.run(count, helpers, [&](std::size_t i) { runs[i].fetch_add(1); });
        int wrong = 0;
        for (const auto& r : runs) wrong += r.load() != 1;
        ASSERT_EQ(wrong, 0);
      }
    }
  }
}

TEST(WorkerPool, NoMoreHelpersJoinThanAskedFor) {
  eng::WorkerPool pool(4);
  std::atomic<int> running{0}, most{0};
  pool.run(64, 1, [&](std::size_t) {
    const int now = ++running;
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    // Long enough that the helpers, once awake, overlap with this thread.
    volatile double x = 0;
    for (int i = 0; i < 200000; ++i) x = x + i;
    --running;
  });
  EXPECT_LE(most.load(), 2) << "one helper and the caller, though four threads wait";
}

}  // namespace
