// Listeners for touches, keys and acceleration. A listener is bound either to a node (scene-graph
// priority: the top-most drawn node hears first, and only while it is on the running scene) or
// to a fixed priority (negative before every node, positive after, lowest first).
#pragma once

#include <functional>

#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

namespace eng {

class Node;

// A finger. Locations are in view points: the design space of the whole screen, origin
// bottom-left, y up.
struct Touch {
  int id = 0;
  Vec2 location;
  Vec2 previousLocation;
  Vec2 startLocation;
};

enum class KeyCode { Unknown, Back, Backspace, Enter, Space };

struct Acceleration {
  double x = 0, y = 0, z = 0, timestamp = 0;
};

class EventListener : public RefCounted {
 public:
  enum class Kind { Touch, Keyboard, Acceleration };
  Kind kind() const { return kind_; }
  // The node a scene-graph listener is bound to; null for fixed priority.
  Node* node() const { return node_; }
  // The node a fixed-priority listener belongs to (it goes when that node goes); may be null.
  Node* owner() const { return owner_; }
  int fixedPriority() const { return fixedPriority_; }
  bool isRegistered() const { return registered_; }

 protected:
  explicit EventListener(Kind kind) : kind_(kind) {}

 private:
  friend class EventDispatcher;
  Kind kind_;
  Node* node_ = nullptr;
  Node* owner_ = nullptr;
  int fixedPriority_ = 0;
  bool registered_ = false;
};

// One finger at a time. Returning true from onBegan claims the touch: the listener then gets
// its moves, end or cancel. A swallowing listener that claims hides the touch from every later
// listener.
class TouchListener : public EventListener {
 public:
  static Ref<TouchListener> create() { return Ref<TouchListener>(new TouchListener); }
  std::function<bool(Touch&)> onBegan;
  std::function<void(Touch&)> onMoved;
  std::function<void(Touch&)> onEnded;
  std::function<void(Touch&)> onCancelled;
  bool swallowTouches = false;

 private:
  TouchListener() : EventListener(Kind::Touch) {}
};

class KeyboardListener : public EventListener {
 public:
  static Ref<KeyboardListener> create() { return Ref<KeyboardListener>(new KeyboardListener); }
  std::function<void(KeyCode)> onKeyPressed;
  std::function<void(KeyCode)> onKeyReleased;

 private:
  KeyboardListener() : EventListener(Kind::Keyboard) {}
};

class AccelerationListener : public EventListener {
 public:
  static Ref<AccelerationListener> create(std::function<void(const Acceleration&)> fn) {
    auto l = Ref<AccelerationListener>(new AccelerationListener);
    l->onAcceleration = std::move(fn);
    return l;
  }
  std::function<void(const Acceleration&)> onAcceleration;

 private:
  AccelerationListener() : EventListener(Kind::Acceleration) {}
};

}  // namespace eng
