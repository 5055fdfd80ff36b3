// How long the page's frames take, measured by the page itself: the time of each browser frame
// that ran the engine (its steps and the drawing), kept for the last few seconds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace web {

class FrameStats {
 public:
  static constexpr std::size_t kKept = 300;  // ten seconds at 30 frames a second

  void record(double milliseconds);
  void reset();
  std::size_t count() const { return samples_.size(); }
  // 0 when nothing was recorded.
  double median() const { return percentile(0.5); }
  double percentile(double fraction) const;
  double slowest() const;
  // Every frame's time added up since the last reset, the ones no longer kept too: the page's
  // work for a stretch of the game (its decoding and drawing).
  double totalMs() const { return total_; }
  // {"frames":N,"medianMs":…,"p95Ms":…,"slowestMs":…,"totalMs":…}
  std::string json() const;

 private:
  std::vector<double> samples_;
  std::size_t next_ = 0;  // where the next sample goes once kKept are held
  double total_ = 0;
};

}  // namespace web
