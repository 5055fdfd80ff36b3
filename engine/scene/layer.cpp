/*
 * Gives layers and scenes the size of the view's design area, or the default design size when
 * there is no current engine.
 */
#include "engine/scene/layer.hpp"

#include "engine/platform/engine.hpp"

namespace eng {
namespace {
void makeFullScreen(Node& node) {
  node.setIgnoreAnchorForPosition(true);
  node.setAnchorPoint({0.5f, 0.5f});
  const Engine* engine = Engine::currentOrNull();
  node.setContentSize(engine ? engine->view().designSize() : View::kDefaultDesignSize);
}
}  // namespace

bool Layer::init() {
  makeFullScreen(*this);
  return true;
}

bool Scene::init() {
  makeFullScreen(*this);
  return true;
}

}  // namespace eng
