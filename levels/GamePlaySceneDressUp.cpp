/*
 * Runs a dress-up room where the player picks a category, then an item, and sees it fly onto the
 * character. A touch goes through onTouchBegan to selectCategory, which slides the icon grid in,
 * then to choose, updateTexture and, when the flight ends, arrive, which changes the pictures and
 * marks the category done. Once every category is done, endOfRound opens the end panel. The flags
 * categoryLock_, itemChoice_, categoryEnabled_ and endEnabled_ decide which touches count at each
 * stage, while category_, page_ and chosen_ carry the current selection between the steps.
 */
#include "levels/GamePlaySceneDressUp.hpp"

#include <initializer_list>

#include "core/HostBridge.hpp"
#include "core/SceneLoading.hpp"
#include "core/SettingsKeys.hpp"
#include "engine/action/basic_actions.hpp"
#include "engine/action/composite_actions.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/platform/engine.hpp"
#include "levels/JobCues.hpp"
#include "levels/Jobs.hpp"

namespace {

// Its row in the jobs table: its scene file and where its home button leads.
constexpr int kLevel = 5;
// The lookup can give null for a level without a row, so the pointer is tested before its file
// name is read.
const char* sceneFile() {
  const Job* job = jobs::atLevel(kLevel);
  return job ? job->sceneFile : "";
}
constexpr const char* kCharacterFile = "Girl_Level5.csb";

using Display = GamePlaySceneDressUp::Display;

// Where each display sits in her skeleton, as the chain of names from "girl".
struct DisplayPath {
  Display display;
  // An initializer_list does not own its elements. These stay valid because the lists are written
  // in place in constant tables at namespace scope; a list assigned to a row later would dangle.
  std::initializer_list<const char*> names;
};
// Rows may stand in any order, since init stores each result under its display value. The names
// must match the scene's own spelling exactly, odd ones included.
const DisplayPath kDisplayPaths[] = {
    {Display::Dress, {"centerBone", "bodyBone", "upperDressBone", "upperDress"}},
    {Display::Headwear, {"centerBone", "faceBone", "hairBone", "cap"}},
    {Display::Necklace, {"centerBone", "bodyBone", "necklessBone", "Sprite_1"}},
    {Display::Bracelet, {"centerBone", "bodyBone", "leftSholderBone", "leftHandBone", "braslet"}},
    {Display::RightShoe, {"centerBone", "bodyBone", "shoeBone", "shoeRight"}},
    {Display::Skirt, {"centerBone", "bodyBone", "upperDressBone", "lowerDressBone", "lowerDress"}},
    {Display::LeftSleeve, {"centerBone", "bodyBone", "leftSholderBone", "leftSleeve"}},
    {Display::LeftForearmSleeve, {"centerBone", "bodyBone", "leftSholderBone", "leftHandBone", "leftSleeve1"}},
    {Display::RightSleeve, {"centerBone", "bodyBone", "rightSholderBone", "rightSleeve"}},
    {Display::RightForearmSleeve, {"centerBone", "bodyBone", "rightSholderBone", "rightHandBone", "rightSleeve1"}},
    {Display::LeftShoe, {"centerBone", "bodyBone", "shoeBone", "shoeLeft"}},
};

// The reward bursts, two of each kind.
enum Burst { FirstExp8, SecondExp8, FirstExp6, SecondExp6 };

// A second display that follows the main one. Wearing dress number 3 also puts
// "DressUp/LowerDress/3.png" on the skirt display.
struct Matching {
  Display display;
  const char* folder;
};
// What wearing an item of each category does.
struct Category {
  const char* name;  // its icons are named after it: "dress1" ... "dress6"
  // Holds the worn pictures, such as "DressUp/1/3.png", and in its "Small/" subfolder the icon
  // with the same number.
  const char* folder;
  Display worn;
  Burst burst;
  const char* animation;  // the character's, once
  const char* sound;      // null: none
  std::initializer_list<Matching> matching;  // changed to the same item number
};
// Indexed by category number, which is also the button's: row 0 belongs to "btn1", row 4 to
// "btn5". Moving a row changes what a button opens.
const Category kCategoryTable[GamePlaySceneDressUp::kCategories] = {
    {"dress", "DressUp/1/", Display::Dress, FirstExp8, "love", "sounds/perfect.mp3",
     {{Display::Skirt, "DressUp/LowerDress/"},
      {Display::LeftSleeve, "DressUp/leftSleeve/"},
      {Display::LeftForearmSleeve, "DressUp/leftSleeve1/"},
      {Display::RightSleeve, "DressUp/rightSleeve/"},
      {Display::RightForearmSleeve, "DressUp/rightSleeve1/"}}},
    {"headwear", "DressUp/2/", Display::Headwear, SecondExp8, "move", "sounds/cap.mp3", {}},
    {"necklace", "DressUp/3/", Display::Necklace, FirstExp6, "move", "sounds/glasses.mp3", {}},
    {"bracelet", "DressUp/4/", Display::Bracelet, SecondExp6, "love", nullptr, {}},
    {"shoes", "DressUp/5/", Display::RightShoe, SecondExp8, "love", "sounds/perfect.mp3", {{Display::LeftShoe, "DressUp/shoe/"}}},
};

// Icon slots in the grid's points.
constexpr eng::Vec2 kSlotAt[GamePlaySceneDressUp::kSlots] = {{70.58f, 360.71f}, {70.58f, 240.27f}, {70.58f, 118.47f}};
constexpr eng::Vec2 kGridIn{896.79f, 319.79f}, kGridOut{1069.64f, 324.46f};
// Starting place of every particle system made by stoppedSystem. The reward bursts and endBurst_
// go off here, while the sweeps are moved before use.
constexpr eng::Vec2 kCentre{480, 320};

// The two sparkle sweeps across the room: where each starts, its legs, and its rest after.
struct Sweep {
  eng::Vec2 from;
  eng::Vec2 legs[4];
  double rest;
};
// One full cycle is 2 seconds of waiting, 4 of flight and the rest: 14 seconds for this sweep and
// 16 for kSweepA. They set off together the first time and drift apart afterwards.
constexpr Sweep kSweepB{{-49.01f, 261.58f}, {{415.79f, 547}, {729.4f, 245.55f}, {912.24f, 519.82f}, {1084.74f, 523.27f}}, 8.0};
constexpr Sweep kSweepA{{1004, 231}, {{649, 539}, {378, 218}, {47, 479}, {-64, 359}}, 10.0};

eng::Ref<eng::Action> wait(double s) { return eng::Wait::create(s); }
eng::Ref<eng::Action> call(std::function<void()> fn) { return eng::Call::create(std::move(fn)); }
// The half second here is matched by the lock in selectCategory; change both together.
eng::Ref<eng::Action> slide(eng::Vec2 to) {
  return eng::Eased::create(eng::Easing::BackInOut, eng::MoveTo::create(0.5, to));
}

// Emission is stopped at once, so a system shows nothing until someone calls resetSystem on it.
eng::Ref<eng::ParticleSystem> stoppedSystem(eng::Node* parent, const char* file, int z) {
  auto system = eng::ParticleSystem::create(file);
  system->setPosition(kCentre);
  parent->addChild(system, z);
  system->stopSystem();
  return system;
}

// The point must be in the coordinates of the node's parent. A null or hidden node is never hit,
// which is what lets icons of different pages share the same positions.
bool contains(eng::Node* node, eng::Vec2 p) { return node && node->isVisible() && node->boundingBox().containsPoint(p); }

// Items count from 0 and files from 1: item 4 in "DressUp/2/" is "DressUp/2/5.png".
std::string itemPicture(const char* folder, int item) { return std::string(folder) + std::to_string(item + 1) + ".png"; }

}  // namespace

GamePlaySceneDressUp::GamePlaySceneDressUp() : nodes_(sceneFile()) {}

// Builds the room and returns false as soon as a required part fails to load. The other methods
// use the nodes found here mostly without null checks, so a new lookup belongs before the
// complete() test.
bool GamePlaySceneDressUp::init() {
  if (!loadAd::init()) return false;
  eng::Engine& engine = eng::Engine::current();
  // Only the running level's pictures stay in memory.
  engine.textures().removeAllTextures();
  SceneLoading::ignoreAccelerometer(this);
  SceneLoading::listenToTouches(this);

  categoryLock_ = false;
  setSceneScale(this);
  SceneLoading::addBannerBand(this);
  setSceneScale(this);

  rootRef_ = engine.scenes().loadTree(nodes_.file());
  root_ = rootRef_.get();
  if (!root_) {
    eng::log("job: \"%s\" could not be loaded; the job does not open", nodes_.file());
    return false;
  }
  addChild(rootRef_, 0);
  // This timeline later plays the room's own animations: "gridIn", "blink", "gameIn" and "done".
  main_ = SceneLoading::runStill(root_, nodes_.file());
  nodes_.reset(root_);

  girl_ = nodes_.find(root_, "girl");
  if (girl_) {
    character_ = engine.scenes().loadTimeline(kCharacterFile);
    characterCopy_ = engine.scenes().loadTimeline(kCharacterFile);
    if (!character_ || !characterCopy_) return false;
    girl_->runAction(character_);
    girl_->runAction(characterCopy_);
    characterCopy_->gotoFrameAndPause(0);
    girl_->setVisible(true);
    character_->play("Breathing", true);
  }
  for (const DisplayPath& path : kDisplayPaths) {
    eng::Node* found = nodes_.findPath(girl_, path.names);
    auto* sprite = dynamic_cast<eng::Sprite*>(found);
    // Rejects a node that exists but is not a sprite, since setPicture is needed later. A path
    // that finds nothing gives null and passes this test.
    if (found && !sprite) {
      eng::log("missing node: \"%s\" in \"%s\" is not a picture", found->name().c_str(), kCharacterFile);
      return false;
    }
    displays_[path.display] = sprite;
  }

  gameDone_ = nodes_.find(root_, "gameDone");
  if (gameDone_) gameDone_->setVisible(false);
  // The order must match endRoutes in onTouchBegan: the first leads to the main menu, the second
  // to the first job, the third to a new dress-up.
  const char* endNames[3] = {"home1", "raplay", "back"};
  for (int i = 0; i < 3; ++i) endButtons_[i] = nodes_.find(gameDone_, endNames[i]);
  part1_ = nodes_.particles(gameDone_, "part1");
  if (part1_) part1_->stopSystem();
  mainGrid_ = nodes_.find(root_, "mainGrid");
  if (mainGrid_) mainGrid_->setVisible(true);
  grid_ = nodes_.find(root_, "grid");
  for (int i = 0; i < kCategories; ++i) categoryButtons_[i] = nodes_.find(root_, "btn" + std::to_string(i + 1));
  nextPage_ = nodes_.find(grid_, "gridBtn1");
  previousPage_ = nodes_.find(grid_, "gridBtn2");
  // Must come before the icons are made, because the loop below adds them to grid_ without a
  // check.
  if (!nodes_.complete()) return false;

  // The thirty icons decoded side by side, before they are made.
  std::vector<std::string> iconPictures;
  for (const Category& category : kCategoryTable)
    for (int n = 1; n <= kPages * kSlots; ++n) iconPictures.push_back(std::string(category.folder) + "Small/" + std::to_string(n) + ".png");
  engine.textures().preload(iconPictures);
  for (int c = 0; c < kCategories; ++c)
    for (int p = 0; p < kPages; ++p)
      for (int s = 0; s < kSlots; ++s) {
        // Running number across pages: with three slots, page 1 and slot 2 give 3 * 1 + 2 = 5, so
        // the picture is "6.png" and the name "dress6". The tag keeps the 5.
        const int n = kSlots * p + s;
        auto icon = eng::Sprite::create(std::string(kCategoryTable[c].folder) + "Small/" + std::to_string(n + 1) + ".png");
        icon->setPosition(kSlotAt[s]);
        icon->setTag(n);
        icon->setName(kCategoryTable[c].name + std::to_string(n + 1));
        grid_->addChild(icon, 2);
        // A plain pointer is enough here, as the grid holds the icon as its child.
        icons_[c][p][s] = icon.get();
      }
  LoadButton();
  return true;
}

// Adds the buttons and particle systems straight to this layer. The depths matter: sweeps and
// reward bursts at 6 lie over the flying picture at 5, and the end burst at 12 lies over them.
void GamePlaySceneDressUp::LoadButton() {
  camera_ = eng::Sprite::create("capture.png");
  camera_->setName("capture");
  camera_->setPosition(281.07f, 58.3f);
  addChild(camera_, 1);
  home_ = eng::Sprite::create("home.png");
  home_->setName("home");
  home_->setPosition(186.65f, 58.3f);
  addChild(home_, 1);
  addSoundButton(377.89f, 58.3f, this);
  endBurst_ = stoppedSystem(this, "particles/DressUpEnd.plist", 12);
  sweepA_ = stoppedSystem(this, "particles/moveParticle.plist", 6);
  sweepB_ = stoppedSystem(this, "particles/moveParticle.plist", 6);
  for (auto& system : exp8_) system = stoppedSystem(this, "particles/MyExp8.plist", 6);
  for (auto& system : exp6_) system = stoppedSystem(this, "particles/MyExp6.plist", 6);
}

void GamePlaySceneDressUp::onEnter() {
  HostBridge::sendMessage("callUnityAd10");
  loadAd::onEnter();
}

void GamePlaySceneDressUp::onEnterTransitionDidFinish() {
  playEffect("sounds/dressUpstart.mp3", false);
  runAction(eng::Sequence::create({wait(1.0), call([this] { main_->play("gridIn", false); }), wait(2.0), call([this] {
                                     main_->play("blink", true);
                                     // Category buttons do nothing for the first three seconds,
                                     // until the grid's entry has had its time.
                                     for (bool& enabled : categoryEnabled_) enabled = true;
                                   })}));
  // Each sweep crosses the room in four one-second legs, then rests back at its start.
  auto sweep = [](eng::ParticleSystem* system, const Sweep& path) {
    system->setPosition(path.from);
    std::vector<eng::Ref<eng::Action>> steps{wait(2.0), call([system] { system->resetSystem(); })};
    for (eng::Vec2 leg : path.legs) steps.push_back(eng::MoveTo::create(1.0, leg));
    // The start point is copied into the closure because the callback runs long after the path
    // parameter has gone out of scope.
    steps.push_back(call([system, from = path.from] {
      system->stopSystem();
      system->setPosition(from);
    }));
    steps.push_back(wait(path.rest));
    system->runAction(eng::RepeatForever::create(eng::Sequence::create(std::move(steps))));
  };
  sweep(sweepB_.get(), kSweepB);
  sweep(sweepA_.get(), kSweepA);
}

// Tests the possible targets in a fixed order and acts on the first hit. Each group is tested in
// its own coordinates: layer points for home, camera and categories, the panel's for the end
// buttons, the grid's for arrows and icons.
bool GamePlaySceneDressUp::onTouchBegan(eng::Touch& touch) {
  if (!isSceneTouchEnable() || categoryLock_) return false;
  const eng::Vec2 p = convertToNodeSpace(touch.location);
  playEffect("sounds/selection.mp3", false);

  if (contains(home_.get(), p)) {
    // Touches go off first so that a second tap cannot start another scene change; stopping the
    // layer's actions also drops pending calls such as the delayed end burst.
    disableSceneTouch();
    stopAllActions();
    stopAllEffect();
    // Played again because stopAllEffect has just silenced the one started at the top.
    playEffect("sounds/selection.mp3", false);
    keys::write(keys::HandPointerPosition, 1);
    runWithInterScene(jobs::homeOf(kLevel));
    return false;
  }
  // The end buttons stand in the end panel: the touch is tested in the panel's points. They lead
  // to the main menu, to the first job of the chain and to a new dress-up.
  const SceneFactory endRoutes[3] = {frontScreens::factory(FrontScreen::MainMenu),
                                     jobs::all().front().createScene, &GamePlaySceneDressUp::createScene};
  const eng::Vec2 inPanel = gameDone_->convertToNodeSpace(touch.location);
  for (int i = 0; i < 3; ++i) {
    // The panel's buttons have a place even while the panel is hidden, so endEnabled_ is what
    // keeps them dead until endOfRound has shown it.
    if (!endEnabled_[i] || !endButtons_[i]->boundingBox().containsPoint(inPanel)) continue;
    leaveJob(*this, endRoutes[i], false);
    return false;
  }
  if (contains(camera_.get(), p)) {
    takePhoto();
    return true;
  }
  for (int i = 0; i < kCategories; ++i) {
    if (!categoryEnabled_[i] || !contains(categoryButtons_[i], p)) continue;
    selectCategory(i);
    return false;
  }
  const eng::Vec2 inGrid = grid_->convertToNodeSpace(touch.location);
  if (contains(nextPage_, inGrid)) {
    page_ = (page_ + 1) % kPages;
    gridFun();
    return false;
  }
  if (contains(previousPage_, inGrid)) {
    // Adding kPages - 1 steps back without going negative: from page 0 of 2 this gives (0 + 1) % 2
    // = 1, whereas (0 - 1) % 2 would be -1 in C++ and index outside the icons.
    page_ = (page_ + kPages - 1) % kPages;
    gridFun();
    return false;
  }
  // One category tap allows one item: choose clears the flag and selectCategory sets it again. The
  // loop walks every page, but hidden icons cannot be hit, so only the page on show answers.
  if (itemChoice_) {
    for (int pg = 0; pg < kPages; ++pg)
      for (int s = 0; s < kSlots; ++s)
        if (contains(icons_[category_][pg][s], inGrid)) {
          choose(pg, s, p);
          return true;
        }
  }
  return true;
}

void GamePlaySceneDressUp::selectCategory(int category) {
  category_ = category;  // the page stays as it was
  grid_->runAction(slide(kGridIn));
  // Blocks touches while the grid slides in, so an icon cannot be picked while still moving.
  categoryLock_ = true;
  gridFun();
  // Has to follow gridFun, which stops all effects and would cut this sound off.
  playEffect("sounds/selection.mp3", false);
  itemChoice_ = true;
  runAction(eng::Sequence::create({wait(0.5), call([this] { categoryLock_ = false; })}));
}

void GamePlaySceneDressUp::choose(int page, int slot, eng::Vec2 p) {
  // The remainder picks one of four files, "0.mp3" to "3.mp3"; a random value of 7 gives "3.mp3".
  // It relies on the value not being negative.
  playEffect("sounds/DressUpApply/" + std::to_string(eng::random().nextNonNegative() % 4) + ".mp3", false);
  itemChoice_ = false;
  // Kept as a member because arrive needs the number again to name the matching pictures.
  chosen_ = kSlots * page + slot;
  const Category& row = kCategoryTable[category_];
  updateTexture(category_, itemPicture(row.folder, chosen_), displays_[row.worn], p);
}

void GamePlaySceneDressUp::hideIcons() {
  for (auto& category : icons_)
    for (auto& page : category)
      for (eng::Sprite* icon : page) icon->setVisible(false);
}

// Redraws the grid for the current category_ and page_, so set both before calling it. Hiding
// everything first clears the previous category as well as the previous page.
void GamePlaySceneDressUp::gridFun() {
  hideIcons();
  stopAllEffect();
  for (eng::Sprite* icon : icons_[category_][page_]) icon->setVisible(true);
}

void GamePlaySceneDressUp::gridFunOut() {
  hideIcons();
  grid_->runAction(slide(kGridOut));
}

// Sends a half-size copy of the picture from the touched point to the display, with a sparkle
// trail. The display itself does not change until arrive runs at the end of the flight.
void GamePlaySceneDressUp::updateTexture(int category, const std::string& picture, eng::Sprite* display, eng::Vec2 start) {
  // Where the display is on screen, in this layer's points (the layer may be squashed for the
  // banner, so the world point itself would land beside her).
  const eng::Vec2 target = convertToNodeSpace(display->parent()->convertToWorldSpace(display->position()));
  gridFunOut();
  auto flying = eng::Sprite::create(picture);
  flying->setPosition(start);
  flying->setScale(0.5f);
  addChild(flying, 5);
  eng::ParticleSystem* trail = sweepB_.get();
  trail->resetSystem();
  trail->setPosition(start);
  // The trail takes the same 0.7 seconds as the picture, so they start and land together; the
  // picture's easing lets them separate a little on the way.
  trail->runAction(eng::Sequence::create(
      {eng::MoveTo::create(0.7, target), call([trail] { trail->stopSystem(); }), wait(0.1)}));
  eng::Sprite* sprite = flying.get();
  // The closure copies the picture name. The parameter refers to a temporary made in choose, which
  // is gone long before the flight ends.
  flying->runAction(eng::Sequence::create({eng::Eased::create(eng::Easing::CubicInOut, eng::MoveTo::create(0.7, target)),
                                           call([this, category, picture, display, sprite] {
                                             arrive(category, picture, display, sprite);
                                           })}));
}

void GamePlaySceneDressUp::arrive(int category, const std::string& picture, eng::Sprite* display, eng::Sprite* flying) {
  const Category& row = kCategoryTable[category];
  // A dress is six pictures: decoded side by side before any is set.
  std::vector<std::string> pictures{picture};
  // A dress adds five matching pictures to its own, shoes add one, and the other categories none.
  for (const Matching& m : row.matching) pictures.push_back(itemPicture(m.folder, chosen_));
  eng::Engine::current().textures().preload(pictures);

  // The name is read before the flying sprite is removed: it refers to the copy held by that
  // sprite's action, which need not outlive the removal.
  display->setPicture(picture);
  display->setVisible(true);
  flying->removeFromParent();
  playExpressionCue(*this);
  runAction(eng::Sequence::create({wait(2.0), call([this] { endBurst_->resetSystem(); })}));

  burst(row.burst)->resetSystem();
  // Marks the category, not the item, so trying on three dresses counts once and the round still
  // waits for the other categories.
  done_[category] = true;
  character_->play(row.animation, false);
  if (row.sound) playEffect(row.sound, false);
  for (const Matching& m : row.matching) displays_[m.display]->setPicture(itemPicture(m.folder, chosen_));

  for (bool d : done_)
    if (!d) return;
  endOfRound();
}

void GamePlaySceneDressUp::endOfRound() {
  // A second round (every category once more) ends the same way.
  for (bool& d : done_) d = false;
  gameDone_->runAction(eng::Sequence::create({wait(0.4), call([this] {
                                                main_->play("gameIn", false);
                                                gameDone_->setVisible(true);
                                                gameDone_->setLocalZOrder(2);
                                                hideSoundBtn();
                                                home_->setVisible(false);
                                                camera_->setVisible(false);
                                                HostBridge::sendMessage("callChartBoostInterAd");
                                              }),
                                              wait(1.4), call([this] {
                                                part1_->resetSystem();
                                                main_->play("done", true);
                                                for (bool& enabled : endEnabled_) enabled = true;
                                              })}));
}

// Turns the table's burst value into a system that this scene keeps owning; the default branch
// stands for SecondExp6.
eng::ParticleSystem* GamePlaySceneDressUp::burst(int which) const {
  switch (which) {
    case FirstExp8: return exp8_[0].get();
    case SecondExp8: return exp8_[1].get();
    case FirstExp6: return exp6_[0].get();
    default: return exp6_[1].get();
  }
}

void GamePlaySceneDressUp::showWardrobe(bool shown) {
  for (eng::Node* button : categoryButtons_) button->setVisible(shown);
  mainGrid_->setVisible(shown);
  grid_->setVisible(shown);
  home_->setVisible(shown);
  camera_->setVisible(shown);
  if (shown)
    showSoundBtn();
  else
    hideSoundBtn();
}

// Hides the controls and captures the frame. Touches stay off until onScreenShot undoes these
// changes, so the capture must report back in failure too.
void GamePlaySceneDressUp::takePhoto() {
  disableSceneTouch();
  playEffect("sounds/Camera.mp3", false);
  showWardrobe(false);
  // The qualified name calls Node's own setScale directly, bypassing any override.
  eng::Node::setScale(1.0f);  // the whole frame, not the banner-squashed one
  eng::Engine& engine = eng::Engine::current();
  engine.textures().removeAllTextures();
  // Held until the capture reports, even if the scene were to go meanwhile.
  eng::Ref<GamePlaySceneDressUp> self(this);
  engine.captureScreen("GalleryImageName.png",
                       [self](bool succeeded, const std::string& path) { self->onScreenShot(succeeded, path); });
}

// Restores touches, scale and controls whether or not the capture worked, so a failed photo leaves
// the room playable; the host is told to save only on success.
void GamePlaySceneDressUp::onScreenShot(bool succeeded, const std::string&) {
  enableSceneTouch();
  setSceneScale(this);
  showWardrobe(true);
  if (succeeded) HostBridge::sendMessage("savePhoto");
}
