// A node that shows one picture, named as the file utils resolve it. Its content size is the
// picture's size; a missing picture shows a placeholder of the node's size (64 × 64 points
// until something sets another).
#pragma once

#include <string>

#include "engine/render/render_queue.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/node.hpp"

namespace eng {

class Sprite : public Node {
 public:
  static Ref<Sprite> create(const std::string& picture) { return makeInitialized<Sprite>(picture); }
  // The base build step stays callable beside this one.
  using Node::init;
  bool init(const std::string& picture);

  const std::string& picture() const { return picture_; }
  // Shows another picture and takes its size (a placeholder keeps the node's size).
  void setPicture(const std::string& picture);
  void setTexture(Ref<Texture> texture);
  Texture* texture() const { return texture_; }

  BlendMode blendMode() const { return blend_; }
  void setBlendMode(BlendMode mode) { blend_ = mode; }
  bool flippedX() const { return flipX_; }
  void setFlippedX(bool flip) { flipX_ = flip; }

  void draw(RenderQueue& queue, const DrawContext& context) override;

 private:
  std::string picture_;
  Ref<Texture> texture_;
  BlendMode blend_ = BlendMode::Normal;
  bool flipX_ = false;
};

}  // namespace eng
