/*
 * Turns elapsed seconds into the normalised time given to update(): start() resets the clock,
 * step() accumulates, and isDone() compares with the duration.
 */
#include "engine/action/action.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"

namespace eng {

Action::Action(double duration) : duration_(duration) {
  if (!std::isfinite(duration) || duration < 0.0) {
    log("action duration %g is not a finite non-negative number; using 0", duration);
    duration_ = 0.0;
  }
}

void Action::start(Node* target) {
  target_ = target;
  elapsed_ = 0.0;
  firstStep_ = true;
}

void Action::step(double dt) {
  if (firstStep_) {
    firstStep_ = false;
    elapsed_ = 0.0;
  }
  elapsed_ += std::max(0.0, dt);
  if (duration_ <= 0.0) {
    update(1.0);
    return;
  }
  // Snapped at the end: a 0.5 s action at 0.6 s gets 1.0, not 1.2.
  update(elapsed_ + kTimeEpsilon >= duration_ ? 1.0 : elapsed_ / duration_);
}

bool Action::isDone() const {
  return !firstStep_ && elapsed_ + kTimeEpsilon >= duration_;
}

}  // namespace eng
