// Actions change a node over time. Every action has a duration (0 for instant ones) and is
// advanced by the action manager with the exact time elapsed since its previous step, so a
// sequence fires each of its steps at the first frame at or after the step's time.
//
// Durations that are negative or not finite are clamped to 0 with a log line. An action runs on
// one node at a time: running it again elsewhere while it runs is refused with a log line; once
// done (or stopped) it may be run again and starts over.
#pragma once

#include "engine/base/ref.hpp"

namespace eng {

class Node;

// Two times closer than this are the same moment: it absorbs the rounding of sums such as
// 0.3 + 1.4 against frame times n / 30.
inline constexpr double kTimeEpsilon = 1e-9;

class Action : public RefCounted {
 public:
  double duration() const { return duration_; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  Node* target() const { return target_; }
  bool isRunning() const { return target_ != nullptr; }

  // Binds the action to its node and captures the starting state.
  virtual void start(Node* target);
  // Advances by dt seconds of the action's own time.
  virtual void step(double dt);
  // Sets the state at normalised time t (0 = start, 1 = end; eased time may leave [0, 1]).
  virtual void update(double t) = 0;
  virtual bool isDone() const;
  // Unbinds the action from its node.
  virtual void stop() { target_ = nullptr; }

  // The action manager's bookkeeping: clock time of the previous step.
  double lastStepTime_ = 0.0;

 protected:
  explicit Action(double duration);

  Node* target_ = nullptr;
  double elapsed_ = 0.0;
  bool firstStep_ = true;

 private:
  double duration_;
  int tag_ = -1;
};

}  // namespace eng
