/*
 * Passes messages straight out to the host and queues incoming ones under a mutex until the main
 * thread collects them.
 */
#include "engine/platform/host_channel.hpp"

namespace eng {

void HostChannel::send(const std::string& json) {
  if (observer_) observer_(true, json);
  if (sender_) sender_(json);
}

void HostChannel::post(std::string json) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(json));
}

void HostChannel::deliverPending() {
  std::vector<std::string> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Handlers run after the lock is released, so one may call post(); its message waits for the
    // next delivery.
    batch.swap(queue_);
  }
  for (const std::string& json : batch) {
    if (observer_) observer_(false, json);
    if (receiver_) receiver_(json);
  }
}

std::size_t HostChannel::pendingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

}  // namespace eng
