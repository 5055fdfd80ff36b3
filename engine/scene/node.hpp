// The scene-graph node: a transform, appearance, children in drawing order, actions and a
// lifecycle. Parents own their children; a node removed for good stops its actions and its
// bound listeners.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

namespace eng {

class Action;
struct ActionEntry;
class RenderQueue;
struct DrawContext;

class Node : public RefCounted {
 public:
  static Ref<Node> create() { return makeInitialized<Node>(); }
  virtual bool init() { return true; }

  // --- identity
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // --- geometry (all in the parent's coordinates)
  Vec2 position() const { return position_; }
  void setPosition(Vec2 p) { position_ = p; }
  void setPosition(float x, float y) { position_ = {x, y}; }
  Vec2 anchorPoint() const { return anchor_; }
  void setAnchorPoint(Vec2 a) { anchor_ = a; }
  Size contentSize() const { return size_; }
  void setContentSize(Size s) { size_ = s; }
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }
  void setScaleX(float s) { scaleX_ = s; }
  void setScaleY(float s) { scaleY_ = s; }
  // Degrees, clockwise on screen.
  float rotation() const { return rotation_; }
  void setRotation(float degrees) { rotation_ = degrees; }
  // Layers and scenes put their bottom-left corner at their position, yet still scale and rotate
  // around their anchor point.
  bool ignoresAnchorForPosition() const { return ignoreAnchorForPosition_; }
  void setIgnoreAnchorForPosition(bool ignore) { ignoreAnchorForPosition_ = ignore; }

  // translate(position) · rotate · scale · translate(−anchor × size), around the anchor.
  AffineTransform nodeToParentTransform() const;
  AffineTransform nodeToWorldTransform() const;
  AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
  Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
  // The axis-aligned box of the content rectangle, in the parent's coordinates.
  Rect boundingBox() const;

  // --- appearance
  std::uint8_t opacity() const { return opacity_; }
  void setOpacity(std::uint8_t o) { opacity_ = o; }
  // Cascaded: the product of the opacities along the parent chain.
  std::uint8_t displayedOpacity() const;
  Color3B color() const { return color_; }
  void setColor(Color3B c) { color_ = c; }
  bool isVisible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  // Visible itself and through every ancestor.
  bool isVisibleOnScreen() const;

  // --- drawing order
  int localZOrder() const { return localZ_; }
  // Re-sorts the node among its siblings: after every sibling of the same order.
  void setLocalZOrder(int z);
  float globalZOrder() const { return globalZ_; }
  void setGlobalZOrder(float z);
  // A node without a global order of its own draws in the one of its nearest ancestor that has
  // one, so a panel raised above the rest brings its whole subtree with it.
  float effectiveGlobalZOrder() const;

  // --- tree
  Node* parent() const { return parent_; }
  // In drawing order: local z ascending, ties by insertion.
  const std::vector<Ref<Node>>& children() const { return children_; }
  // Refused with a log line when the child already has a parent or would create a cycle.
  void addChild(const Ref<Node>& child);
  void addChild(const Ref<Node>& child, int localZ);
  void addChild(const Ref<Node>& child, int localZ, std::string name);
  // Removing with cleanup stops the child's actions and listeners; without, they pause while it
  // is off the stage and resume when it comes back.
  void removeChild(Node* child, bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  Node* getChildByName(std::string_view name) const;
  Node* getChildByTag(int tag) const;
  // "a/b/c": steps through named children. Empty path segments are skipped.
  Node* getChildByPath(std::string_view path) const;
  // The first descendant with this name, depth-first in drawing order.
  Node* findDescendant(std::string_view name) const;
  // The topmost ancestor (a scene, when on stage).
  Node* root();

  // --- actions
  // Runs the action on this node; it counts its time from now. While the node is off the stage
  // its actions wait.
  Action* runAction(const Ref<Action>& action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  std::size_t numberOfRunningActions() const;

  // --- lifecycle, called by the parent and the director
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops actions and listeners of the whole subtree.
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // Calls f(node) for this node and its visible-or-not subtree in drawing order (children with
  // negative local z first, then the node, then the rest).
  template <class F>
  void visitInDrawOrder(F&& f) {
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
      children_[i]->visitInDrawOrder(f);
    f(*this);
    for (; i < children_.size(); ++i) children_[i]->visitInDrawOrder(f);
  }

  // Bumped by every change of the tree or of drawing order anywhere; lets listeners' priority
  // order be cached between changes.
  static std::uint64_t graphVersion() { return s_graphVersion; }

  Node() = default;

  // Adds what this node itself shows (not its children) to the frame. Nothing for a plain node.
  virtual void draw(RenderQueue& queue, const DrawContext& context) {}

  // Engine-internal bookkeeping.
  ActionEntry* actionEntry_ = nullptr;
  int boundListeners_ = 0;
  bool hasScheduledUpdate_ = false;

 protected:
  ~Node() override;

 private:
  void insertChild(Node* child);

  std::string name_;
  int tag_ = -1;
  Vec2 position_;
  Vec2 anchor_;
  Size size_;
  float scaleX_ = 1.f, scaleY_ = 1.f;
  float rotation_ = 0.f;
  bool ignoreAnchorForPosition_ = false;
  std::uint8_t opacity_ = 255;
  Color3B color_;
  bool visible_ = true;
  int localZ_ = 0;
  float globalZ_ = 0.f;
  std::uint64_t arrival_ = 0;
  Node* parent_ = nullptr;
  std::vector<Ref<Node>> children_;
  bool running_ = false;
  bool transitionFinished_ = false;

  static std::uint64_t s_graphVersion;
  static std::uint64_t s_arrivalCounter;
};

}  // namespace eng
