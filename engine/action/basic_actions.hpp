// The leaf actions: wait, call, move and scale.
#pragma once

#include <functional>

#include "engine/action/action.hpp"
#include "engine/base/geometry.hpp"

namespace eng {

class Wait : public Action {
 public:
  static Ref<Wait> create(double seconds) { return Ref<Wait>(new Wait(seconds)); }
  void update(double) override {}

 private:
  explicit Wait(double seconds) : Action(seconds) {}
};

// Calls a function once, when reached.
class Call : public Action {
 public:
  static Ref<Call> create(std::function<void()> fn) { return Ref<Call>(new Call(std::move(fn))); }
  void update(double t) override;

 private:
  explicit Call(std::function<void()> fn) : Action(0.0), fn_(std::move(fn)) {}
  std::function<void()> fn_;
};

class MoveTo : public Action {
 public:
  static Ref<MoveTo> create(double seconds, Vec2 to) {
    return Ref<MoveTo>(new MoveTo(seconds, to));
  }
  void start(Node* target) override;
  void update(double t) override;

 protected:
  MoveTo(double seconds, Vec2 to) : Action(seconds), to_(to) {}
  Vec2 from_, to_;
};

// Moves by an offset relative to where the node is when the action starts.
class MoveBy : public Action {
 public:
  static Ref<MoveBy> create(double seconds, Vec2 by) {
    return Ref<MoveBy>(new MoveBy(seconds, by));
  }
  void start(Node* target) override;
  void update(double t) override;

 private:
  MoveBy(double seconds, Vec2 by) : Action(seconds), by_(by) {}
  // `last_` is where this move put the node; whatever moved it since (the game placing it, or
  // another move running at the same time) shifts the start, so relative moves add up.
  Vec2 from_, last_, by_;
};

class ScaleTo : public Action {
 public:
  static Ref<ScaleTo> create(double seconds, float s) { return create(seconds, s, s); }
  static Ref<ScaleTo> create(double seconds, float sx, float sy) {
    return Ref<ScaleTo>(new ScaleTo(seconds, sx, sy));
  }
  void start(Node* target) override;
  void update(double t) override;

 private:
  ScaleTo(double seconds, float sx, float sy) : Action(seconds), toX_(sx), toY_(sy) {}
  float fromX_ = 1.f, fromY_ = 1.f, toX_, toY_;
};

}  // namespace eng
