#include "engine/scene/sprite.hpp"

#include "engine/platform/engine.hpp"

namespace eng {

bool Sprite::init(const std::string& picture) {
  setAnchorPoint({0.5f, 0.5f});
  setPicture(picture);
  return true;
}

void Sprite::setPicture(const std::string& picture) {
  picture_ = picture;
  Engine* engine = Engine::currentOrNull();
  setContentSize(engine ? engine->pictures().sizeOf(picture).value_or(Size{}) : Size{});
}

}  // namespace eng
