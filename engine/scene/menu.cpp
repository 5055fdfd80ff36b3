/*
 * Runs picture buttons from a touch listener that feeds four handlers. A touch that begins on an
 * item stores it in pressed_; moves shift pressed_ to whatever item is under the finger, and
 * release or cancellation empties it. Selection only switches which of an item's two sprites is
 * visible, while activation runs its callback. A touch activates an item only if the finger lifts
 * over the one selected at that moment.
 */
#include "engine/scene/menu.hpp"

#include "engine/platform/engine.hpp"

namespace eng {

bool MenuItem::init(const std::string& normal, const std::string& selected, Callback callback) {
  setAnchorPoint({0.5f, 0.5f});
  callback_ = std::move(callback);
  setNormalPicture(normal);
  setSelectedPicture(selected);
  return true;
}

void MenuItem::setNormalPicture(const std::string& picture) {
  if (normal_) normal_->removeFromParent();
  normal_ = Sprite::create(picture);
  normal_->setAnchorPoint({0.f, 0.f});
  addChild(normal_);
  setContentSize(normal_->contentSize());
  showState();
}

void MenuItem::setSelectedPicture(const std::string& picture) {
  if (selected_) selected_->removeFromParent();
  selected_ = Sprite::create(picture);
  selected_->setAnchorPoint({0.f, 0.f});
  addChild(selected_);
  showState();
}

void MenuItem::showState() {
  // Without a selected sprite the normal one stays visible even while pressed; init() passes
  // through that state between its two setters.
  if (normal_) normal_->setVisible(!isSelected_ || !selected_);
  if (selected_) selected_->setVisible(isSelected_);
}

void MenuItem::select() {
  isSelected_ = true;
  showState();
}

void MenuItem::unselect() {
  isSelected_ = false;
  showState();
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  Ref<MenuItem> keep(this);  // the callback may remove the item
  // A copy, so that setCallback() called from inside the callback does not destroy the function
  // being run.
  auto callback = callback_;
  callback(this);
}

bool Menu::init(std::vector<Ref<MenuItem>> items) {
  setIgnoreAnchorForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  const Engine* engine = Engine::currentOrNull();
  setContentSize(engine ? engine->view().designSize() : View::kDefaultDesignSize);
  for (auto& item : items) addChild(item);

  listener_ = TouchListener::create();
  listener_->swallowTouches = true;
  // The handlers capture a plain pointer: a Ref here would make a cycle, since the menu holds the
  // listener.
  listener_->onBegan = [this](Touch& t) { return touchBegan(t); };
  listener_->onMoved = [this](Touch& t) { touchMoved(t); };
  listener_->onEnded = [this](Touch& t) { touchEnded(t); };
  listener_->onCancelled = [this](Touch& t) { touchCancelled(t); };
  if (engine) Engine::current().events().addListener(listener_, this);
  return true;
}

MenuItem* Menu::itemAt(Vec2 viewPoint) const {
  const Vec2 local = convertToNodeSpace(viewPoint);
  const auto& items = children();
  // Children are sorted by rising local order, so the walk starts from the back. An item's
  // boundingBox() is in the menu's coordinates, hence the converted point.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(it->get());
    if (item && item->isVisible() && item->isEnabled() && item->boundingBox().containsPoint(local))
      return item;
  }
  return nullptr;
}

bool Menu::touchBegan(Touch& t) {
  if (!enabled_ || !isVisibleOnScreen() || pressed_) return false;
  pressed_ = itemAt(t.location);
  if (!pressed_) return false;
  pressed_->select();
  return true;
}

void Menu::touchMoved(Touch& t) {
  MenuItem* under = itemAt(t.location);
  if (under == pressed_.get()) return;
  if (pressed_) pressed_->unselect();
  pressed_ = under;
  if (pressed_) pressed_->select();
}

void Menu::touchEnded(Touch& t) {
  Ref<MenuItem> item = std::exchange(pressed_, nullptr);
  if (!item) return;
  item->unselect();
  // By now pressed_ is empty and the item unselected, so the callback sees no press in progress.
  // Looking again refuses an item that was hidden or disabled since the last move.
  if (itemAt(t.location) == item.get()) item->activate();
}

void Menu::touchCancelled(Touch&) {
  if (Ref<MenuItem> item = std::exchange(pressed_, nullptr)) item->unselect();
}

}  // namespace eng
