/*
 * Maintains the scene tree: child lists, transforms combined through the parents, and the enter,
 * exit and cleanup calls that run down it. Each child list stays sorted by local order, which
 * insertChild() relies on, and a running node enters children as they are added. The engine's
 * actions, events and scheduler hold registrations for a node, so onEnter() and onExit() resume
 * and pause its actions, while cleanup() or the destructor removes what is registered. Changes to
 * the tree's structure, global order or running state raise a shared version counter.
 */
#include "engine/scene/node.hpp"

#include <algorithm>
#include <cmath>

#include "engine/action/action_manager.hpp"
#include "engine/base/log.hpp"
#include "engine/input/event_dispatcher.hpp"
#include "engine/platform/engine.hpp"

namespace eng {

std::uint64_t Node::s_graphVersion = 0;
// Numbers each insertion, including the reinsertion done by setLocalZOrder(), so among siblings of
// equal order a higher arrival_ means a later place.
std::uint64_t Node::s_arrivalCounter = 0;

Node::~Node() {
  // Children may outlive us if somebody else holds them: they are orphans from now on.
  for (auto& child : children_) child->parent_ = nullptr;
  if (Engine* engine = Engine::currentOrNull()) {
    if (actionEntry_) engine->actions().removeAllActionsFromTarget(this);
    if (boundListeners_ > 0) engine->events().removeListenersForNode(this);
    if (hasScheduledUpdate_) engine->scheduler().unscheduleUpdate(this);
  }
  ++s_graphVersion;
}

AffineTransform Node::nodeToParentTransform() const {
  const Vec2 anchorInPoints{anchor_.x * size_.width, anchor_.y * size_.height};
  // Layers place their corner, not their anchor, at their position.
  const Vec2 origin = ignoreAnchorForPosition_ ? position_ + anchorInPoints : position_;
  // The rightmost step applies first: anchor to the origin, scale, rotate, then place. With size
  // 100 x 50, a centred anchor, no rotation, scale 2 and position (200, 100), the corner (0, 0)
  // goes to (-50, -25), then (-100, -50), and ends at (100, 50).
  AffineTransform t = AffineTransform::translation(origin.x, origin.y);
  if (rotation_ != 0.f) t = t * AffineTransform::rotationDegrees(rotation_);
  t = t * AffineTransform::scaling(scaleX_, scaleY_);
  return t * AffineTransform::translation(-anchorInPoints.x, -anchorInPoints.y);
}

AffineTransform Node::nodeToWorldTransform() const {
  AffineTransform t = nodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
  return t;
}

Rect Node::boundingBox() const {
  return nodeToParentTransform().applyToRect({0, 0, size_.width, size_.height});
}

std::uint8_t Node::displayedOpacity() const {
  unsigned value = opacity_;
  // Integer division rounds down: 128 under a parent of 128 gives 16384 / 255 = 64.
  for (const Node* p = parent_; p && value > 0; p = p->parent_) value = value * p->opacity_ / 255u;
  return static_cast<std::uint8_t>(value);
}

bool Node::isVisibleOnScreen() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

void Node::setLocalZOrder(int z) {
  // For a node with a parent, setting the order it already has still has an effect: it is
  // reinserted after its equals.
  if (z == localZ_ && !parent_) return;
  localZ_ = z;
  if (!parent_) return;
  // Erasing may drop the last other reference, so this one carries the node over to insertChild().
  Ref<Node> self(this);
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), self));
  parent_->insertChild(this);
}

void Node::setGlobalZOrder(float z) {
  if (z == globalZ_) return;
  globalZ_ = z;
  ++s_graphVersion;
}

float Node::effectiveGlobalZOrder() const {
  // Zero means unset: under a parent at 5, a child set to 0 still gets 5.
  for (const Node* n = this; n; n = n->parent_)
    if (n->globalZ_ != 0.f) return n->globalZ_;
  return 0.f;
}

void Node::insertChild(Node* child) {
  child->arrival_ = ++s_arrivalCounter;
  // After every sibling of the same order: ties keep insertion order.
  auto at = std::upper_bound(children_.begin(), children_.end(), child->localZ_,
                             [](int z, const Ref<Node>& n) { return z < n->localZ_; });
  // With orders 0, 0, 1 in the list, a new 0 goes in at index 2.
  children_.insert(at, Ref<Node>(child));
  ++s_graphVersion;
}

void Node::addChild(const Ref<Node>& child) {
  addChild(child, child ? child->localZ_ : 0);
}

void Node::addChild(const Ref<Node>& child, int localZ) {
  if (!child) {
    log("addChild: no node given to '%s'; ignored", name_.c_str());
    return;
  }
  if (child->parent_) {
    log("addChild: node '%s' already has a parent; refused", child->name_.c_str());
    return;
  }
  for (const Node* n = this; n; n = n->parent_) {
    if (n == child) {
      log("addChild: node '%s' cannot become its own descendant; refused", child->name_.c_str());
      return;
    }
  }
  child->localZ_ = localZ;
  child->parent_ = this;
  insertChild(child);
  // A child added to a running parent catches up at once. If the parent's own entry is unfinished,
  // the second call comes later, from the parent's onEnterTransitionDidFinish().
  if (running_) {
    child->onEnter();
    if (transitionFinished_) child->onEnterTransitionDidFinish();
  }
}

void Node::addChild(const Ref<Node>& child, int localZ, std::string name) {
  if (child && !child->parent_) child->setName(std::move(name));
  addChild(child, localZ);
}

void Node::removeChild(Node* child, bool cleanupChild) {
  if (!child || child->parent_ != this) return;
  Ref<Node> keep(child);  // the node may be destroyed only after it is detached
  if (running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  // Without cleanup, actions are merely paused by onExit(), so a node taken off a running parent
  // can be added again and carry on.
  if (cleanupChild) child->cleanup();
  child->parent_ = nullptr;
  children_.erase(std::find(children_.begin(), children_.end(), keep));
  ++s_graphVersion;
}

void Node::removeFromParent(bool cleanupNode) {
  if (parent_) parent_->removeChild(this, cleanupNode);
}

void Node::removeAllChildren(bool cleanupChildren) {
  while (!children_.empty()) removeChild(children_.back(), cleanupChildren);
}

Node* Node::getChildByName(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

Node* Node::getChildByTag(int tag) const {
  for (const auto& c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

Node* Node::getChildByPath(std::string_view path) const {
  const Node* n = this;
  while (n && !path.empty()) {
    const auto slash = path.find('/');
    // Empty parts are skipped, so "a//b/" finds the same node as "a/b", and an empty path returns
    // this node.
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (!part.empty()) n = n->getChildByName(part);
  }
  return const_cast<Node*>(n);
}

Node* Node::findDescendant(std::string_view name) const {
  Node* found = nullptr;
  const_cast<Node*>(this)->visitInDrawOrder([&](Node& n) {
    // The visit is not cut short by a match; the test on found keeps the first one in draw order.
    if (!found && &n != this && n.name_ == name) found = &n;
  });
  return found;
}

Node* Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

Action* Node::runAction(const Ref<Action>& action) {
  Engine* engine = Engine::currentOrNull();
  if (!engine) {
    log("runAction: no engine is running; action ignored");
    return nullptr;
  }
  // The last argument is true for a node that is off stage; onEnter() calls resumeTarget() once it
  // gets on.
  return engine->actions().addAction(action, this, !running_) ? action.get() : nullptr;
}

void Node::stopAllActions() {
  if (actionEntry_) Engine::current().actions().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  if (actionEntry_) Engine::current().actions().removeAction(action);
}

void Node::stopActionByTag(int tag) {
  if (actionEntry_) Engine::current().actions().removeActionByTag(tag, this);
}

std::size_t Node::numberOfRunningActions() const {
  return actionEntry_ ? Engine::current().actions().numberOfRunningActions(this) : 0;
}

void Node::onEnter() {
  if (running_) return;
  // Set before the walk, so a child added by a callback is entered by addChild(), although the
  // snapshot lacks it.
  running_ = true;
  transitionFinished_ = false;
  ++s_graphVersion;
  if (actionEntry_) Engine::current().actions().resumeTarget(this);
  // Children may be added or removed by their own onEnter: walk a snapshot.
  const auto snapshot = children_;
  for (const auto& c : snapshot)
    if (c->parent_ == this) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
  transitionFinished_ = true;
  const auto snapshot = children_;
  for (const auto& c : snapshot)
    if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  const auto snapshot = children_;
  for (const auto& c : snapshot)
    if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
  if (!running_) return;
  const auto snapshot = children_;
  for (const auto& c : snapshot)
    if (c->parent_ == this) c->onExit();
  // Children exit first, while this node still counts as running: the reverse of onEnter().
  running_ = false;
  if (actionEntry_) Engine::current().actions().pauseTarget(this);
  ++s_graphVersion;
}

void Node::cleanup() {
  if (Engine* engine = Engine::currentOrNull()) {
    if (actionEntry_) engine->actions().removeAllActionsFromTarget(this);
    if (boundListeners_ > 0) engine->events().removeListenersForNode(this);
    if (hasScheduledUpdate_) engine->scheduler().unscheduleUpdate(this);
  }
  const auto snapshot = children_;
  // Unlike the enter and exit walks, this one has no parent check: a child detached meanwhile is
  // cleaned up too.
  for (const auto& c : snapshot) c->cleanup();
}

}  // namespace eng
