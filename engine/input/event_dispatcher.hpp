// Delivers touches, keys and acceleration to listeners in priority order: fixed negative
// priorities, then listeners bound to nodes of the running scene (top-most drawn first), then
// fixed positive priorities. Touches are dropped while the director fades between scenes.
//
// Listeners may be added and removed from inside a handler: a removed listener hears nothing
// more from that moment, even later in the same dispatch; an added one hears from the next event
// on. Removing a listener that is not registered does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/input/event_listener.hpp"

namespace eng {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
 public:
  // Tells whether touches must be dropped (the director's fade).
  explicit EventDispatcher(std::function<bool()> touchesBlocked = {});
  ~EventDispatcher();

  // Bound to a node: heard only while the node is on the running scene; removed when the node
  // is cleaned up or destroyed. Refused with a log line when already registered.
  void addListener(const Ref<EventListener>& listener, Node* node);
  // Fixed priority, heard whatever scene runs; 0 is reserved for node-bound listeners and refused.
  // With an owner it is removed with the owner, like a bound one.
  void addListener(const Ref<EventListener>& listener, int fixedPriority, Node* owner = nullptr);
  void removeListener(EventListener* listener);
  // The listeners bound to or owned by `node`.
  void removeListenersForNode(Node* node);
  // The listeners bound to or owned by `root` or any node below it: what a scene that is being
  // left stops hearing, while a scene already built to follow it keeps its own.
  void removeListenersInTree(Node* root);
  void removeAllListeners();
  std::size_t listenerCount() const;

  // The scene whose nodes' listeners hear events (set by the director).
  void setRunningScene(Node* scene) { runningScene_ = scene; }

  // Returns true when some listener claimed (Began) or heard (other phases) the touch.
  bool dispatchTouch(TouchPhase phase, int id, Vec2 location);
  void dispatchKey(KeyCode key, bool released);
  void dispatchAcceleration(const Acceleration& a);
  bool hasActiveTouch() const { return active_.has_value(); }
  // Forgets the finger that is down without telling anybody (the scene it touched has gone).
  void dropActiveTouch();

 private:
  // Listeners of one kind in delivery order, rebuilt only when listeners or the tree changed.
  const std::vector<EventListener*>& ordered(EventListener::Kind kind);
  void registerListener(EventListener* listener);
  void forgetNodes(EventListener* listener);
  bool isLive(const EventListener* l) const;

  std::vector<Ref<EventListener>> listeners_;
  Node* runningScene_ = nullptr;
  std::function<bool()> touchesBlocked_;

  struct OrderCache {
    std::uint64_t graphVersion = ~0ull;
    std::uint64_t listenersVersion = ~0ull;
    const Node* scene = nullptr;
    std::vector<EventListener*> order;
  };
  OrderCache cache_[3];
  std::uint64_t listenersVersion_ = 0;

  struct ActiveTouch {
    Touch touch;
    std::vector<Ref<TouchListener>> claimedBy;
  };
  std::optional<ActiveTouch> active_;
};

}  // namespace eng
