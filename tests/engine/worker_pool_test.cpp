// The engine's kept threads: every task of a batch runs exactly once, whatever the number of
// helpers asked for, batch after batch, and a pool goes away cleanly.
#include "engine/base/worker_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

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

// The batch is run from a thread of its own while the test hands out the tasks' ends: every task
// waits, once started, until the test lets it finish, and the test lets one finish only when as
// many tasks are under way as there are threads allowed (the caller and the helpers asked for).
// So the helpers asked for must really join (the test cannot pass with the caller doing all the
// work, however fast the machine), and all through the batch a helper beyond them, woken with the
// others, would find tasks to take and be seen. The minute is only a guard against a pool that
// never brings its helpers: then the test fails instead of hanging.
TEST(WorkerPool, NoMoreHelpersJoinThanAskedFor) {
  constexpr int kTasks = 64;
  eng::WorkerPool pool(4);
  for (unsigned helpers : {0u, 1u, 2u, 4u, 9u}) {
    const int allowed =
        static_cast<int>(std::min(helpers, pool.threads())) + 1;  // the caller works too
    SCOPED_TRACE(testing::Message()
                 << helpers << " helpers asked for, " << allowed << " threads allowed");
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::thread::id> threads;
    int started = 0, finished = 0, mostAtOnce = 0;
    std::thread caller([&] {
      pool.run(kTasks, helpers, [&](std::size_t) {
        std::unique_lock<std::mutex> lock(mutex);
        const int ticket = started++;
        threads.insert(std::this_thread::get_id());
        mostAtOnce = std::max(mostAtOnce, started - finished);
        changed.notify_all();
        changed.wait(lock, [&] { return finished > ticket; });
      });
    });
    bool allCame = true;
    for (int done = 0; done < kTasks; ++done) {
      std::unique_lock<std::mutex> lock(mutex);
      const int busy = std::min(allowed, kTasks - done);
      if (!changed.wait_for(lock, std::chrono::minutes(1),
                            [&] { return started - finished >= busy; }))
        allCame = false;
      ++finished;
      changed.notify_all();
    }
    caller.join();
    EXPECT_TRUE(allCame) << "the helpers asked for never came";
    EXPECT_EQ(mostAtOnce, allowed) << "tasks under way at once";
    EXPECT_EQ(static_cast<int>(threads.size()), allowed) << "threads that ran tasks";
  }
}

}  // namespace
