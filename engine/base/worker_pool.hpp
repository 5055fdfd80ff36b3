// A few threads kept for the engine's side-by-side work (decoding a screen's pictures), so that
// each batch does not pay for starting and stopping threads. The threads are SDL's own: SDL
// keeps per-thread state (its error text) that only they release.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

struct SDL_Thread;

namespace eng {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }
  // Calls `task(i)` for every i in [0, count), on at most `helpers` pool threads and the calling
  // one, and returns when all are done. Tasks must not throw.
  void run(std::size_t count, unsigned helpers, const std::function<void(std::size_t)>& task);

 private:
  static int workerMain(void* pool);
  void work();
  // Takes the next index of the batch under way; false when none is left.
  bool take(std::size_t& index);

  std::vector<SDL_Thread*> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0, next_ = 0;
  unsigned helpersWanted_ = 0, helpersJoined_ = 0, busy_ = 0;
  std::size_t batch_ = 0;
  bool stopping_ = false;
};

}  // namespace eng
