/*
 * Shares out the indices of one batch between the pool threads and the thread that calls run().
 * mutex_ guards the batch fields and is let go around the task calls, so indices are taken one by
 * one but worked on side by side. Calls to run() must not overlap, since a second one would
 * overwrite task_ and the counters of the first.
 */
#include "engine/base/worker_pool.hpp"

#include <SDL2/SDL.h>

namespace eng {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i)
    if (SDL_Thread* t = SDL_CreateThread(&WorkerPool::workerMain, "worker", this)) threads_.push_back(t);
}

WorkerPool::~WorkerPool() {
  {
    // Set under the lock, so a worker cannot test the flag, miss the wake-up and then sleep for
    // good.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (SDL_Thread* t : threads_) SDL_WaitThread(t, nullptr);
}

int WorkerPool::workerMain(void* pool) {
  static_cast<WorkerPool*>(pool)->work();
  return 0;
}

// Call with mutex_ held.
bool WorkerPool::take(std::size_t& index) {
  if (next_ >= count_) return false;
  index = next_++;
  return true;
}

void WorkerPool::work() {
  std::size_t seenBatch = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    // The batch number keeps a worker from joining one batch twice.
    wake_.wait(lock, [&] { return stopping_ || (batch_ != seenBatch && helpersJoined_ < helpersWanted_); });
    if (stopping_) return;
    seenBatch = batch_;
    ++helpersJoined_;
    ++busy_;
    const auto* task = task_;
    for (std::size_t i; take(i);) {
      lock.unlock();
      (*task)(i);
      lock.lock();
    }
    if (--busy_ == 0) finished_.notify_all();
  }
}

void WorkerPool::run(std::size_t count, unsigned helpers, const std::function<void(std::size_t)>& task) {
  std::unique_lock<std::mutex> lock(mutex_);
  task_ = &task;
  count_ = count;
  next_ = 0;
  helpersWanted_ = std::min<unsigned>(helpers, threads());
  helpersJoined_ = 0;
  ++batch_;
  ++busy_;  // this thread's share
  lock.unlock();
  if (helpersWanted_ > 0) wake_.notify_all();
  lock.lock();
  for (std::size_t i; take(i);) {
    lock.unlock();
    task(i);
    lock.lock();
  }
  --busy_;
  // Helpers that wake late find nothing left; those at work are waited for.
  finished_.wait(lock, [&] { return busy_ == 0; });
  // From here a late worker fails the wait test and cannot pick up the cleared task_.
  helpersWanted_ = 0;
  task_ = nullptr;
}

}  // namespace eng
