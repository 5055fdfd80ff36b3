/*
 * Builds larger actions by driving the wrapped ones, which are started, updated and stopped here
 * but never stepped. Sequence maps its time onto cumulative end times, RepeatForever keeps a clock
 * for the current round, and Eased bends the time before passing it on. A wrapped action may stop
 * the outer one while it runs, so target_ is checked before going on to another step or round.
 */
#include "engine/action/composite_actions.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"

namespace eng {

Ref<Sequence> Sequence::create(std::vector<Ref<Action>> steps) {
  std::vector<Ref<Action>> kept;
  std::vector<double> ends;
  double total = 0.0;
  for (auto& s : steps) {
    if (!s) {
      log("Sequence: a step is missing; skipped");
      continue;
    }
    total += s->duration();
    // Steps of 0.3, 0 and 1.4 seconds give ends of 0.3, 0.3 and 1.7.
    ends.push_back(total);
    kept.push_back(std::move(s));
  }
  return Ref<Sequence>(new Sequence(std::move(kept), std::move(ends), total));
}

Sequence::Sequence(std::vector<Ref<Action>> steps, std::vector<double> ends, double duration)
    : Action(duration), steps_(std::move(steps)), ends_(std::move(ends)), entered_(steps_.size()) {}

void Sequence::start(Node* target) {
  Action::start(target);
  next_ = 0;
  std::fill(entered_.begin(), entered_.end(), false);
}

void Sequence::enter(std::size_t i) {
  // A step starts when first reached, so it captures the node as earlier steps left it. It starts
  // once per run, so time swinging back does not make it capture again.
  if (entered_[i]) return;
  entered_[i] = true;
  steps_[i]->start(target_);
}

void Sequence::update(double t) {
  const double tau = std::clamp(t, 0.0, 1.0) * duration();
  const std::size_t n = steps_.size();
  // Backwards: re-open steps that end after the new time.
  while (next_ > 0 && tau + kTimeEpsilon < ends_[next_ - 1]) --next_;
  // Forwards: complete every step whose end has been reached.
  while (next_ < n && tau + kTimeEpsilon >= ends_[next_]) {
    Ref<Action> s = steps_[next_];
    enter(next_);
    s->update(1.0);
    ++next_;
    if (!target_) return;  // a step stopped the whole sequence
  }
  if (next_ < n) {
    const double begin = next_ == 0 ? 0.0 : ends_[next_ - 1];
    enter(next_);
    // The divisor cannot be zero, as the loop above has already completed any zero-length step
    // reached. With steps of 0.3 and 1.4 seconds, tau = 1.0 gives the second (1.0 - 0.3) / 1.4 =
    // 0.5.
    steps_[next_]->update((tau - begin) / (ends_[next_] - begin));
  }
}

void Sequence::stop() {
  for (std::size_t i = 0; i < steps_.size(); ++i)
    if (entered_[i]) steps_[i]->stop();
  Action::stop();
}

Ref<RepeatForever> RepeatForever::create(Ref<Action> inner) {
  if (!inner) {
    log("RepeatForever: no action to repeat; nothing is created");
    return nullptr;
  }
  return Ref<RepeatForever>(new RepeatForever(std::move(inner)));
}

RepeatForever::RepeatForever(Ref<Action> inner) : Action(0.0), inner_(std::move(inner)) {}

void RepeatForever::start(Node* target) {
  Action::start(target);
  roundElapsed_ = 0.0;
  inner_->start(target);
}

void RepeatForever::step(double dt) {
  firstStep_ = false;
  const double d = inner_->duration();
  if (d <= 0.0) {  // an instant round: once a frame, never a busy loop
    inner_->update(1.0);
    if (target_) inner_->start(target_);
    return;
  }
  roundElapsed_ += std::max(0.0, dt);
  // A frame longer than many rounds skips the rounds that would end unseen in the same frame.
  if (roundElapsed_ > 1000.0 * d) roundElapsed_ = std::fmod(roundElapsed_, d) + d;
  // With d = 0.5 and 1.2 seconds accumulated, two rounds complete and the third is updated at 0.2
  // / 0.5 = 0.4.
  while (roundElapsed_ + kTimeEpsilon >= d) {
    inner_->update(1.0);
    if (!target_) return;  // the round's end stopped us
    roundElapsed_ = std::max(0.0, roundElapsed_ - d);
    inner_->stop();
    inner_->start(target_);
  }
  inner_->update(roundElapsed_ / d);
}

void RepeatForever::stop() {
  inner_->stop();
  Action::stop();
}

Ref<Eased> Eased::create(Easing easing, Ref<Action> inner) {
  if (!inner) {
    log("Eased: no action to ease; nothing is created");
    return nullptr;
  }
  return Ref<Eased>(new Eased(easing, std::move(inner)));
}

// The base is initialised first, so the duration is read before inner is moved from.
Eased::Eased(Easing easing, Ref<Action> inner)
    : Action(inner->duration()), easing_(easing), inner_(std::move(inner)) {}

void Eased::start(Node* target) {
  Action::start(target);
  inner_->start(target);
}

void Eased::update(double t) {
  inner_->update(ease(easing_, t));
}

void Eased::stop() {
  inner_->stop();
  Action::stop();
}

}  // namespace eng
