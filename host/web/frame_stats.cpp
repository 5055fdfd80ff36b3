/*
 * Keeps the latest frame times in a ring and computes their summary on request. The total runs on
 * past what the ring holds, so it can exceed the sum of the kept samples.
 */
#include "host/web/frame_stats.hpp"

#include <algorithm>
#include <cstdio>

namespace web {

void FrameStats::record(double milliseconds) {
  total_ += milliseconds;
  if (samples_.size() < kKept) {
    samples_.push_back(milliseconds);
    return;
  }
  samples_[next_] = milliseconds;
  next_ = (next_ + 1) % kKept;
}

void FrameStats::reset() {
  samples_.clear();
  next_ = 0;
  total_ = 0;
}

double FrameStats::percentile(double fraction) const {
  if (samples_.empty()) return 0;
  std::vector<double> sorted = samples_;
  // Nearest rank, rounded: 300 samples and 0.95 give 299 * 0.95 + 0.5 = 284.55, so index 284. The
  // fraction must lie within 0 to 1.
  const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
  std::nth_element(sorted.begin(), at, sorted.end());
  return *at;
}

double FrameStats::slowest() const {
  return samples_.empty() ? 0 : *std::max_element(samples_.begin(), samples_.end());
}

std::string FrameStats::json() const {
  char text[200];
  std::snprintf(text, sizeof text,
                "{\"frames\":%zu,\"medianMs\":%.3f,\"p95Ms\":%.3f,\"slowestMs\":%.3f,\"totalMs\":%.3f}",
                count(), median(), percentile(0.95), slowest(), total_);
  return text;
}

}  // namespace web
