/*
 * Turns a moving frame position into node properties: step() advances the position by the elapsed
 * time and hands it to show(), which blends the two neighbouring keys of each track and writes the
 * result to the node found for it. trackNodes_ runs parallel to the scene's tracks by index, so a
 * path that finds nothing still takes a slot. A frame asked for while there is no target is
 * remembered, and start() applies it.
 */
#include "engine/timeline/timeline.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"

namespace eng {
namespace {

Node* findPath(Node* root, std::string_view path) {
  return root ? root->getChildByPath(path) : nullptr;
}

// The keys around `frame` and how far between them, eased by the earlier key.
struct Between {
  const Keyframe* from;
  const Keyframe* to;
  double t;
};

// Needs a non-empty list sorted by frame. Outside the keys the nearest end key is held. Inside,
// upper_bound finds the first key strictly later than the frame, so the divisor stays above zero
// even when keys share a frame. With keys at 10 and 20, frame 15 gives 0.5 before easing.
Between locate(const std::vector<Keyframe>& keys, double frame) {
  if (frame <= keys.front().frame) return {&keys.front(), &keys.front(), 0.0};
  if (frame >= keys.back().frame) return {&keys.back(), &keys.back(), 0.0};
  auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                               [](double f, const Keyframe& k) { return f < k.frame; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const double raw = (frame - a.frame) / static_cast<double>(b.frame - a.frame);
  return {&a, &b, applyKeyEasing(a.easing, raw)};
}

float mix(float a, float b, double t) {
  return static_cast<float>(a + (b - a) * t);
}

// Clamps before narrowing, so 260.4 becomes 255 instead of wrapping round to 4.
std::uint8_t toByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

void apply(Node& node, const TrackData& track, double frame) {
  const Between k = locate(track.keys, frame);
  const auto& a = k.from->value;
  const auto& b = k.to->value;
  switch (track.property) {
    case TrackProperty::Position:
      node.setPosition(mix(a[0], b[0], k.t), mix(a[1], b[1], k.t));
      break;
    case TrackProperty::Scale:
      node.setScale(mix(a[0], b[0], k.t), mix(a[1], b[1], k.t));
      break;
    case TrackProperty::Rotation:
      node.setRotation(mix(a[0], b[0], k.t));
      break;
    case TrackProperty::Opacity:
      node.setOpacity(toByte(mix(a[0], b[0], k.t)));
      break;
    case TrackProperty::Color:
      node.setColor({toByte(mix(a[0], b[0], k.t)), toByte(mix(a[1], b[1], k.t)),
                     toByte(mix(a[2], b[2], k.t))});
      break;
    case TrackProperty::Visible:
      // A flag cannot be blended: the earlier key's value holds until the eased position reaches
      // 1.
      node.setVisible((k.t >= 1.0 ? k.to : k.from)->flag);
      break;
    case TrackProperty::Picture:
      if (auto* sprite = dynamic_cast<Sprite*>(&node)) {
        const std::string& picture = (k.t >= 1.0 ? k.to : k.from)->text;
        if (sprite->picture() != picture) sprite->setPicture(picture);
      }
      break;
  }
}

}  // namespace

Ref<Timeline> Timeline::create(std::shared_ptr<const SceneData> data) {
  if (!data) return nullptr;
  return Ref<Timeline>(new Timeline(std::move(data)));
}

Timeline::Timeline(std::shared_ptr<const SceneData> data) : Action(0.0), data_(std::move(data)) {}

void Timeline::start(Node* target) {
  Action::start(target);
  resolveTracks();
  if (shown_) show(frame_);
}

void Timeline::stop() {
  trackNodes_.clear();
  Action::stop();
}

void Timeline::resolveTracks() {
  trackNodes_.clear();
  trackNodes_.reserve(data_->tracks.size());
  for (const auto& track : data_->tracks)
    trackNodes_.emplace_back(findPath(target_, track.nodePath));
}

void Timeline::show(double frame) {
  frame_ = frame;
  shown_ = true;
  if (!target_) return;  // shown when the timeline starts on a node
  for (std::size_t i = 0; i < trackNodes_.size(); ++i)
    if (trackNodes_[i]) apply(*trackNodes_[i], data_->tracks[i], frame);
}

void Timeline::play(std::string_view animation, bool loop) {
  const AnimationData* a = data_->animation(animation);
  if (!a) return;
  animation_ = a->name;
  start_ = a->start;
  end_ = a->end;
  loop_ = loop;
  playing_ = true;
  if (target_) resolveTracks();  // the tree may have grown since the timeline started
  show(start_);
}

void Timeline::gotoFrameAndPause(int frame) {
  playing_ = false;
  if (target_) resolveTracks();
  show(std::max(0, frame));
}

void Timeline::resume() {
  // Without a successful play() there is no frame range to advance through.
  if (!animation_.empty()) playing_ = true;
}

void Timeline::step(double dt) {
  firstStep_ = false;
  if (!playing_ || !target_) return;
  double frame = frame_ + dt * data_->fps;
  if (frame + kTimeEpsilon >= end_) {
    const double length = end_ - start_;
    if (loop_ && length > 0.0) {
      // Carries the overshoot into the next round: with start 10 and end 40, frame 45 becomes 10 +
      // fmod(35, 30) = 15. A zero length takes the other branch, because fmod by zero gives NaN.
      frame = start_ + std::fmod(frame - start_, length);
    } else {
      frame = end_;
      playing_ = false;
    }
  }
  show(frame);
}

}  // namespace eng
