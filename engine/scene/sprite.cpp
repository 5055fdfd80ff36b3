/*
 * Loads a texture by picture name and draws it as one quad over the node's content rectangle,
 * tinted by its color and the context's opacity.
 */
#include "engine/scene/sprite.hpp"

#include "engine/platform/engine.hpp"
#include "engine/render/texture_cache.hpp"

namespace eng {

bool Sprite::init(const std::string& picture) {
  setAnchorPoint({0.5f, 0.5f});
  setPicture(picture);
  return true;
}

void Sprite::setPicture(const std::string& picture) {
  picture_ = picture;
  Engine* engine = Engine::currentOrNull();
  setTexture(engine ? engine->textures().load(picture) : TextureCache::makePlaceholder(picture));
}

void Sprite::setTexture(Ref<Texture> texture) {
  if (!texture) return;
  texture_ = std::move(texture);
  picture_ = texture_->name();
  const Size current = contentSize();
  // A placeholder keeps a size already set: 100 × 50 stays 100 × 50, but a zero width or height
  // takes the texture's size.
  if (!texture_->isPlaceholder() || current.width <= 0.f || current.height <= 0.f)
    setContentSize(texture_->size());
}

void Sprite::draw(RenderQueue& queue, const DrawContext& context) {
  if (!texture_ || context.opacity == 0) return;
  const Size s = contentSize();
  Vertex v[4];
  const Color3B c = color();
  // Flipping swaps the horizontal texture coordinates, so the rectangle itself stays put.
  makeQuad(v, context.toFrame, {0, 0, s.width, s.height}, flipX_ ? 1.f : 0.f, 0.f,
           flipX_ ? 0.f : 1.f, 1.f, c.r, c.g, c.b, context.opacity);
  queue.addQuad(texture_, blend_, v);
}

}  // namespace eng
