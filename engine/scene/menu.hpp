// Picture buttons. A menu claims a touch that begins on an enabled item while the menu and all
// its ancestors are visible and the menu is enabled; the item under the finger is selected, and
// releasing the finger on it activates it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/input/event_listener.hpp"
#include "engine/scene/sprite.hpp"

namespace eng {

class MenuItem : public Node {
 public:
  using Callback = std::function<void(MenuItem* sender)>;
  // The item takes the size of its normal picture and shows the selected one while pressed.
  static Ref<MenuItem> create(const std::string& normal, const std::string& selected,
                              Callback callback) {
    return makeInitialized<MenuItem>(normal, selected, std::move(callback));
  }
  // The base build step stays callable beside this one.
  using Node::init;
  bool init(const std::string& normal, const std::string& selected, Callback callback);

  void setNormalPicture(const std::string& picture);
  void setSelectedPicture(const std::string& picture);
  Sprite* normalSprite() const { return normal_; }
  Sprite* selectedSprite() const { return selected_; }
  void setCallback(Callback callback) { callback_ = std::move(callback); }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSelected() const { return isSelected_; }
  void select();
  void unselect();
  // Runs the callback when enabled.
  void activate();

 private:
  void showState();
  Ref<Sprite> normal_;
  Ref<Sprite> selected_;
  Callback callback_;
  bool enabled_ = true;
  bool isSelected_ = false;
};

class Menu : public Node {
 public:
  static Ref<Menu> create(std::initializer_list<Ref<MenuItem>> items) {
    return makeInitialized<Menu>(std::vector<Ref<MenuItem>>(items));
  }
  // The base build step stays callable beside this one.
  using Node::init;
  bool init(std::vector<Ref<MenuItem>> items);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // The enabled, visible item whose box holds the point (view points), top-most first.
  MenuItem* itemAt(Vec2 viewPoint) const;

 private:
  bool touchBegan(Touch& t);
  void touchMoved(Touch& t);
  void touchEnded(Touch& t);
  void touchCancelled(Touch& t);

  Ref<TouchListener> listener_;
  Ref<MenuItem> pressed_;  // held: a callback elsewhere may remove it while pressed
  bool enabled_ = true;
};

}  // namespace eng
