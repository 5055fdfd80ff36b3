// Level 5, the dress-up: the hotel worker stands in a dressing room as a skeletal character and
// the player dresses her from a wardrobe of five categories, six items each on two pages of
// three. A tapped icon flies onto her and is worn on a part of her skeleton; once every category
// has been worn an end panel offers the main menu, all the jobs again or another dress-up. A
// camera button takes a photo of her for the host to save.
//
// It stands beside the job frame rather than on it (its own build, buttons and touch handling)
// and shares the frame's pieces: the node lookup, the exclamation and the way out.
#pragma once

#include <array>
#include <string>

#include "core/ScreenFactory.hpp"
#include "core/loadAd.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/timeline/timeline.hpp"
#include "levels/SceneNodes.hpp"

class GamePlaySceneDressUp : public loadAd {
 public:
  static eng::Ref<eng::Scene> createScene() { return createScreenScene<GamePlaySceneDressUp>(); }
  GamePlaySceneDressUp();
  ~GamePlaySceneDressUp() override = default;

  static constexpr int kCategories = 5, kPages = 2, kSlots = 3;
  // The pictures on her skeleton the wardrobe changes.
  enum Display {
    Dress,
    Headwear,
    Necklace,
    Bracelet,
    RightShoe,
    Skirt,
    LeftSleeve,
    LeftForearmSleeve,
    RightSleeve,
    RightForearmSleeve,
    LeftShoe,
    kDisplays
  };

  bool init() override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  bool onTouchBegan(eng::Touch& touch);
  void onTouchMoved(eng::Touch&) {}
  void onTouchEnded(eng::Touch&) {}
  void onTouchCancelled(eng::Touch&) {}

  // Shows the three icons of the current category and page (every other one hidden).
  void gridFun();
  // Hides every icon and slides the grid out to the right.
  void gridFunOut();
  // Flies `picture` from `start` (layer points) onto `display`, then wears it for `category`.
  void updateTexture(int category, const std::string& picture, eng::Sprite* display, eng::Vec2 start);
  // The camera, home and sound buttons and the particle systems.
  void LoadButton();
  // The end of the photo: everything back, and the host asked to save it if it was taken.
  void onScreenShot(bool succeeded, const std::string& path);

  // What the player sees and the tests and the autoplay read.
  eng::Node* root() const { return root_; }
  eng::Timeline* mainTimeline() const { return main_.get(); }
  eng::Timeline* characterTimeline() const { return character_.get(); }
  eng::Sprite* display(Display d) const { return displays_[d]; }
  eng::Sprite* icon(int category, int page, int slot) const { return icons_[category][page][slot]; }
  eng::Sprite* homeButton() const { return home_.get(); }
  eng::Sprite* cameraButton() const { return camera_.get(); }
  eng::Node* grid() const { return grid_; }
  eng::Node* endPanel() const { return gameDone_; }
  eng::ParticleSystem* sweepA() const { return sweepA_.get(); }
  eng::ParticleSystem* sweepB() const { return sweepB_.get(); }
  eng::ParticleSystem* endBurst() const { return endBurst_.get(); }
  int currentCategory() const { return category_; }
  int currentPage() const { return page_; }
  int chosenItem() const { return chosen_; }
  bool isCategoryLocked() const { return categoryLock_; }
  bool isItemChoiceArmed() const { return itemChoice_; }
  bool isCategoryEnabled(int category) const { return categoryEnabled_[category]; }
  bool isDone(int category) const { return done_[category]; }
  bool areEndButtonsEnabled() const { return endEnabled_[0] && endEnabled_[1] && endEnabled_[2]; }
  // Every node the build looked up, as paths under the root, in order.
  const std::vector<std::string>& neededNodes() const { return nodes_.needed(); }

 private:
  void hideIcons();
  void selectCategory(int category);
  void choose(int page, int slot, eng::Vec2 p);
  void arrive(int category, const std::string& picture, eng::Sprite* display, eng::Sprite* flying);
  void endOfRound();
  void takePhoto();
  void showWardrobe(bool shown);
  void leaveFor(SceneFactory next);
  eng::ParticleSystem* burst(int which) const;

  SceneNodes nodes_;
  eng::Ref<eng::Node> rootRef_;
  eng::Node* root_ = nullptr;
  eng::Ref<eng::Timeline> main_, character_, characterCopy_;
  eng::Node* girl_ = nullptr;
  std::array<eng::Sprite*, kDisplays> displays_{};
  eng::Node* gameDone_ = nullptr;
  eng::Node* endButtons_[3] = {};  // "home1", "raplay", "back"
  eng::ParticleSystem* part1_ = nullptr;
  eng::Node* mainGrid_ = nullptr;
  eng::Node* grid_ = nullptr;
  eng::Node* categoryButtons_[kCategories] = {};
  eng::Node* nextPage_ = nullptr;
  eng::Node* previousPage_ = nullptr;
  eng::Sprite* icons_[kCategories][kPages][kSlots] = {};
  eng::Ref<eng::Sprite> home_, camera_;
  eng::Ref<eng::ParticleSystem> endBurst_, sweepA_, sweepB_, exp8_[2], exp6_[2];

  int category_ = 0, page_ = 0, chosen_ = 0;
  bool categoryEnabled_[kCategories] = {};
  bool itemChoice_ = false;
  bool categoryLock_ = false;
  bool done_[kCategories] = {};
  bool endEnabled_[3] = {};
};
