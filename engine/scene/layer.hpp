// Layers and scenes: full-screen nodes that place their bottom-left corner at their position and
// scale and rotate around their anchor point (by default the centre).
#pragma once

#include "engine/scene/node.hpp"

namespace eng {

class Layer : public Node {
 public:
  static Ref<Layer> create() { return makeInitialized<Layer>(); }
  // Takes the size of the view's design area.
  bool init() override;
};

// The root of what the director shows. A scene owns the layers added to it.
class Scene : public Node {
 public:
  static Ref<Scene> create() { return makeInitialized<Scene>(); }
  bool init() override;

  // How to build this scene afresh (the factory that made it), when its maker says: what a
  // development tool uses to bring the running screen back after its files have changed.
  using Remake = Ref<Scene> (*)();
  void setRemake(Remake remake) { remake_ = remake; }
  Remake remake() const { return remake_; }

 private:
  Remake remake_ = nullptr;
};

}  // namespace eng
