/*
 * Each start() captures the node's state and update() interpolates from it by normalised time, so
 * frame count does not affect the result.
 */
#include "engine/action/basic_actions.hpp"

#include "engine/scene/node.hpp"

namespace eng {

void Call::update(double t) {
  // Copy: the function may stop this very action and release what it captured.
  if (fn_) {
    auto fn = fn_;
    fn();
  }
}

void MoveTo::start(Node* target) {
  Action::start(target);
  from_ = target->position();
}

void MoveTo::update(double t) {
  const float k = static_cast<float>(t);
  target_->setPosition(from_ + (to_ - from_) * k);
}

void MoveBy::start(Node* target) {
  Action::start(target);
  from_ = last_ = target->position();
}

void MoveBy::update(double t) {
  // Starting at 10 with an offset of 100, half time gives 60; if something else then moves the
  // node to 65, from_ becomes 15 and the move ends at 115.
  from_ += target_->position() - last_;
  last_ = from_ + by_ * static_cast<float>(t);
  target_->setPosition(last_);
}

void ScaleTo::start(Node* target) {
  Action::start(target);
  fromX_ = target->scaleX();
  fromY_ = target->scaleY();
}

void ScaleTo::update(double t) {
  const float k = static_cast<float>(t);
  target_->setScale(fromX_ + (toX_ - fromX_) * k, fromY_ + (toY_ - fromY_) * k);
}

}  // namespace eng
