// A node that shows one picture, named as the file utils resolve it. Its content size is the
// picture's size. Blending chooses how it mixes with what is under it.
#pragma once

#include <string>

#include "engine/scene/node.hpp"

namespace eng {

enum class BlendMode { Normal, Additive };

class Sprite : public Node {
 public:
  // The picture's size comes from the engine's picture source; a picture that cannot be found
  // is logged once by that source, and the sprite keeps an empty size.
  static Ref<Sprite> create(const std::string& picture) {
    return makeInitialized<Sprite>(picture);
  }
  bool init(const std::string& picture);

  const std::string& picture() const { return picture_; }
  // Changes the picture and takes its size.
  void setPicture(const std::string& picture);

  BlendMode blendMode() const { return blend_; }
  void setBlendMode(BlendMode mode) { blend_ = mode; }
  bool flippedX() const { return flipX_; }
  void setFlippedX(bool flip) { flipX_ = flip; }

 private:
  std::string picture_;
  BlendMode blend_ = BlendMode::Normal;
  bool flipX_ = false;
};

}  // namespace eng
