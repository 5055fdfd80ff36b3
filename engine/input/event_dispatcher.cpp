/*
 * Keeps the registered listeners, works out who hears an event first, and calls their handlers. A
 * key, an acceleration or a beginning touch takes its list from ordered() and copies it into
 * owning references, so handlers can add or remove listeners during the loop. Those that claim a
 * touch are stored in active_ and get its later phases without a new ordering. Registration also
 * counts, on each node, the listeners tied to it; removal and ordering use that count to skip
 * nodes that have none.
 */
#include "engine/input/event_dispatcher.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/base/log.hpp"
#include "engine/scene/node.hpp"

namespace eng {

EventDispatcher::EventDispatcher(std::function<bool()> touchesBlocked)
    : touchesBlocked_(std::move(touchesBlocked)) {}

EventDispatcher::~EventDispatcher() {
  removeAllListeners();
}

void EventDispatcher::registerListener(EventListener* listener) {
  listener->registered_ = true;
  listeners_.emplace_back(listener);
  // Makes the cached orders stale. They hold raw pointers, so a change to listeners_ without this
  // step could leave them pointing at freed listeners.
  ++listenersVersion_;
}

// Undoes the counts taken at registration, then clears the pointers so that a second call changes
// nothing. The counts must stay exact, because removeListenersForNode() returns at once when a
// node's count is 0.
void EventDispatcher::forgetNodes(EventListener* listener) {
  if (listener->node_) --listener->node_->boundListeners_;
  if (listener->owner_) --listener->owner_->boundListeners_;
  listener->node_ = nullptr;
  listener->owner_ = nullptr;
}

void EventDispatcher::addListener(const Ref<EventListener>& listener, Node* node) {
  if (!listener || !node) {
    log("addListener: a listener and a node are needed; ignored");
    return;
  }
  // Binding it again would overwrite node_ without lowering the count of the node it was bound to
  // before.
  if (listener->registered_) {
    log("addListener: the listener is already registered; refused");
    return;
  }
  listener->node_ = node;
  listener->fixedPriority_ = 0;
  ++node->boundListeners_;
  registerListener(listener);
}

void EventDispatcher::addListener(const Ref<EventListener>& listener, int fixedPriority, Node* owner) {
  if (!listener) {
    log("addListener: no listener given; ignored");
    return;
  }
  if (listener->registered_) {
    log("addListener: the listener is already registered; refused");
    return;
  }
  if (fixedPriority == 0) {
    log("addListener: fixed priority 0 is reserved for node-bound listeners; refused");
    return;
  }
  listener->node_ = nullptr;
  listener->owner_ = owner;
  if (owner) ++owner->boundListeners_;
  listener->fixedPriority_ = fixedPriority;
  registerListener(listener);
}

void EventDispatcher::removeListener(EventListener* listener) {
  if (!listener || !listener->registered_) return;
  auto it = std::find(listeners_.begin(), listeners_.end(), Ref<EventListener>(listener));
  if (it == listeners_.end()) return;  // registered with another dispatcher
  // listeners_ may hold the last reference, so this one keeps the listener alive for the writes
  // after the erase.
  Ref<EventListener> keep = *it;
  listeners_.erase(it);
  listener->registered_ = false;
  forgetNodes(listener);
  ++listenersVersion_;
}

void EventDispatcher::removeListenersForNode(Node* node) {
  if (!node || node->boundListeners_ == 0) return;
  // Gathered first, because removeListener() erases from listeners_ and would invalidate the loop
  // over it.
  std::vector<EventListener*> bound;
  for (auto& l : listeners_)
    if (l->node_ == node || l->owner_ == node) bound.push_back(l);
  for (EventListener* l : bound) removeListener(l);
}

void EventDispatcher::removeListenersInTree(Node* root) {
  if (!root) return;
  // Climbs from the node through its parents until it meets root. A null node gives false, so a
  // fixed-priority listener without an owner stays registered.
  auto inTree = [root](const Node* n) {
    for (; n; n = n->parent())
      if (n == root) return true;
    return false;
  };
  std::vector<EventListener*> leaving;
  for (auto& l : listeners_)
    if (inTree(l->node_) || inTree(l->owner_)) leaving.push_back(l);
  for (EventListener* l : leaving) removeListener(l);
}

void EventDispatcher::removeAllListeners() {
  auto all = std::move(listeners_);
  listeners_.clear();
  for (auto& l : all) {
    l->registered_ = false;
    forgetNodes(l);
  }
  ++listenersVersion_;
}

std::size_t EventDispatcher::listenerCount() const {
  return listeners_.size();
}

// Asked just before each handler runs, as an earlier one in the same dispatch may have removed
// this listener or stopped its node.
bool EventDispatcher::isLive(const EventListener* l) const {
  return l->registered_ && (!l->node_ || l->node_->isRunning());
}

// The result refers into the cache and is overwritten by the next rebuild, so callers copy it
// before they run a handler.
const std::vector<EventListener*>& EventDispatcher::ordered(EventListener::Kind kind) {
  // The kind is the index, so cache_ needs one slot for each value of Kind.
  OrderCache& c = cache_[static_cast<int>(kind)];
  if (c.graphVersion == Node::graphVersion() && c.listenersVersion == listenersVersion_ &&
      c.scene == runningScene_)
    return c.order;
  c.graphVersion = Node::graphVersion();
  c.listenersVersion = listenersVersion_;
  c.scene = runningScene_;
  c.order.clear();

  std::vector<EventListener*> before, bound, after;
  for (auto& l : listeners_) {
    if (l->kind_ != kind) continue;
    if (l->node_)
      bound.push_back(l);
    else
      (l->fixedPriority_ < 0 ? before : after).push_back(l);
  }
  auto byPriority = [](const EventListener* a, const EventListener* b) {
    return a->fixedPriority_ < b->fixedPriority_;
  };
  // Stable, so equal priorities keep the order of registration: -1, -5, -5 becomes the first -5,
  // the second -5, then -1.
  std::stable_sort(before.begin(), before.end(), byPriority);
  std::stable_sort(after.begin(), after.end(), byPriority);

  c.order = std::move(before);
  if (!bound.empty() && runningScene_) {
    // Drawing order of the nodes that have listeners; only nodes of the running scene count.
    struct Place {
      float globalZ;
      std::size_t index;
    };
    std::unordered_map<const Node*, Place> places;
    std::size_t index = 0;
    runningScene_->visitInDrawOrder([&](Node& n) {
      if (n.boundListeners_ > 0) places.emplace(&n, Place{n.effectiveGlobalZOrder(), index++});
    });
    std::vector<std::pair<Place, EventListener*>> drawn;
    // A node the walk did not reach has no place, so its listeners are left out of the order.
    for (EventListener* l : bound)
      if (auto it = places.find(l->node_); it != places.end()) drawn.emplace_back(it->second, l);
    // Top-most first: higher global order, then later in drawing order.
    std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) {
      // With (globalZ, index) pairs (0, 3), (1, 0) and (0, 5) the order becomes (1, 0), (0, 5),
      // (0, 3). Listeners on one node tie and stay in order of registration.
      if (a.first.globalZ != b.first.globalZ) return a.first.globalZ > b.first.globalZ;
      return a.first.index > b.first.index;
    });
    for (auto& d : drawn) c.order.push_back(d.second);
  }
  c.order.insert(c.order.end(), after.begin(), after.end());
  return c.order;
}

bool EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
  auto blocked = [this] { return touchesBlocked_ && touchesBlocked_(); };
  if (phase == TouchPhase::Began) {
    if (active_ || blocked()) return false;  // one finger at a time; nothing during a fade
    Touch touch{id, location, location, location};
    std::vector<Ref<EventListener>> snapshot;
    const auto& order = ordered(EventListener::Kind::Touch);
    snapshot.assign(order.begin(), order.end());
    std::vector<Ref<TouchListener>> claimed;
    bool anyClaimed = false;  // also by a listener that removed itself while claiming
    for (auto& l : snapshot) {
      if (!isLive(l)) continue;
      auto* t = static_cast<TouchListener*>(l.get());
      if (!t->onBegan) continue;
      auto onBegan = t->onBegan;  // the handler may replace itself
      const bool claims = onBegan(touch);
      anyClaimed = anyClaimed || claims;
      // A listener that removed itself while claiming gets no later phases, though the touch still
      // counts as claimed.
      if (claims && t->registered_) claimed.emplace_back(t);
      if (blocked()) break;  // the handler started a scene change
      if (claims && t->swallowTouches) break;
    }
    if (!claimed.empty()) active_ = ActiveTouch{touch, std::move(claimed)};
    return anyClaimed;
  }

  if (!active_ || active_->touch.id != id) return false;
  Touch& touch = active_->touch;
  // Saved before location is overwritten. Both are updated even while touches are blocked, so the
  // next move delivered has the right previous location.
  touch.previousLocation = touch.location;
  touch.location = location;
  const bool ends = phase != TouchPhase::Moved;
  bool heard = false;
  if (!blocked()) {
    auto claimedBy = active_->claimedBy;  // handlers may end the touch or add listeners
    // Handlers take a reference, and this copy outlives a reset of active_. What a handler changes
    // in it is seen by the later listeners of this phase but not by the next phase.
    Touch copy = touch;
    for (auto& t : claimedBy) {
      if (!isLive(t)) continue;
      auto handler = phase == TouchPhase::Moved   ? t->onMoved
                     : phase == TouchPhase::Ended ? t->onEnded
                                                  : t->onCancelled;
      // Counts a live claimer even when it has no handler for this phase.
      heard = true;
      if (handler) handler(copy);
      if (blocked()) break;
    }
  }
  // Done even when blocked handlers heard nothing, since a touch left in active_ would turn away
  // every new finger.
  if (ends) active_.reset();
  return heard;
}

void EventDispatcher::dropActiveTouch() {
  active_.reset();
}

// A key cannot be claimed or swallowed: each live listener with a handler for this direction hears
// it.
void EventDispatcher::dispatchKey(KeyCode key, bool released) {
  const auto& order = ordered(EventListener::Kind::Keyboard);
  std::vector<Ref<EventListener>> snapshot(order.begin(), order.end());
  for (auto& l : snapshot) {
    if (!isLive(l)) continue;
    auto* k = static_cast<KeyboardListener*>(l.get());
    auto handler = released ? k->onKeyReleased : k->onKeyPressed;
    if (handler) handler(key);
  }
}

void EventDispatcher::dispatchAcceleration(const Acceleration& a) {
  const auto& order = ordered(EventListener::Kind::Acceleration);
  std::vector<Ref<EventListener>> snapshot(order.begin(), order.end());
  for (auto& l : snapshot) {
    if (!isLive(l)) continue;
    // Copied, so a handler that replaces itself does not destroy the function that is still
    // running.
    auto handler = static_cast<AccelerationListener*>(l.get())->onAcceleration;
    if (handler) handler(a);
  }
}

}  // namespace eng
