// Actions made of actions: sequences, endless repeats and eased time.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/action/action.hpp"
#include "engine/action/easing.hpp"

namespace eng {

// Runs its steps one after another on one time line: a step that ends inside a frame hands the
// rest of that frame's time to the next step, and every step whose end has been reached runs to
// completion in the same frame, however long the frame was. Time running backwards (an easing
// that swings back) re-enters earlier steps; instant steps fire each time they are crossed
// forwards. Null steps are skipped with a log line.
class Sequence : public Action {
 public:
  static Ref<Sequence> create(std::initializer_list<Ref<Action>> steps) {
    return create(std::vector<Ref<Action>>(steps));
  }
  static Ref<Sequence> create(std::vector<Ref<Action>> steps);

  void start(Node* target) override;
  void update(double t) override;
  void stop() override;

 private:
  Sequence(std::vector<Ref<Action>> steps, std::vector<double> ends, double duration);
  void enter(std::size_t i);

  std::vector<Ref<Action>> steps_;
  std::vector<double> ends_;  // cumulative end time of each step
  std::vector<bool> entered_;
  std::size_t next_ = 0;  // the first step that has not been completed
};

// Repeats an action for ever, carrying over the time past each end into the next round.
class RepeatForever : public Action {
 public:
  static Ref<RepeatForever> create(Ref<Action> inner);
  void start(Node* target) override;
  void step(double dt) override;
  void update(double) override {}
  bool isDone() const override { return false; }
  void stop() override;

 private:
  explicit RepeatForever(Ref<Action> inner);
  Ref<Action> inner_;
  double roundElapsed_ = 0.0;
};

// Maps the normalised time of what it wraps through an easing curve; the wrapped action may be
// a whole sequence.
class Eased : public Action {
 public:
  static Ref<Eased> create(Easing easing, Ref<Action> inner);
  void start(Node* target) override;
  void update(double t) override;
  void stop() override;

 private:
  Eased(Easing easing, Ref<Action> inner);
  Easing easing_;
  Ref<Action> inner_;
};

}  // namespace eng
