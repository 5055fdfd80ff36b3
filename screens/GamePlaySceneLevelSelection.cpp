/*
 * Runs the job chooser from loading to the choice of a job. init() loads the scene tree and its
 * timelines and collects the buttons, onEnter() puts the nodes on stage, and the animations start
 * once the transition is over. The buttons are stored in the order of the jobs table, so the index
 * of the touched button is also the index of the job to open.
 */
#include "screens/GamePlaySceneLevelSelection.hpp"

#include "core/HostBridge.hpp"
#include "core/SceneLoading.hpp"
#include "engine/action/basic_actions.hpp"
#include "engine/action/composite_actions.hpp"
#include "engine/platform/engine.hpp"
#include "levels/Jobs.hpp"
#include "screens/MainMenu.hpp"

using eng::Call;
using eng::Sequence;
using eng::Wait;

namespace {
// A timeline that did not load is null; its animation is then skipped.
void play(const eng::Ref<eng::Timeline>& timeline, const char* animation, bool loop) {
  if (timeline) timeline->play(animation, loop);
}
}  // namespace

bool GamePlaySceneLevelSelection::init() {
  if (!loadAd::init()) return false;
  eng::Engine& engine = eng::Engine::current();
  // Has to come before the loading below, or it would also clear the textures this scene brings
  // in.
  engine.textures().removeAllTextures();
  setSceneScale(this);
  SceneLoading::ignoreAccelerometer(this);
  auto touches = eng::TouchListener::create();
  touches->swallowTouches = true;
  touches->onBegan = [this](eng::Touch& t) { return onTouchBegan(t); };
  engine.events().addListener(touches, this);

  SceneLoading::addBannerBand(this);

  touchBurst_ = eng::ParticleSystem::create("particles/playHeart.plist");
  choiceBurst_ = eng::ParticleSystem::create("particles/DressUpEnd.plist");

  tree_ = engine.scenes().loadTree("Selection.csb");
  // Without the tree the screen still opens: the button list stays empty, the timelines stay null
  // and the home button works.
  if (!tree_) return true;
  treeTimeline_ = SceneLoading::runStill(tree_, "Selection.csb");
  birds_ = SceneLoading::child(tree_, "birds");
  birdsTimeline_ = SceneLoading::runStill(birds_, "Bird.csb");
  if (birds_) birds_->setVisible(true);
  girl_ = SceneLoading::child(tree_, "girl");
  girlTimeline_ = SceneLoading::runStill(girl_, "Girl_Selection.csb");
  title_ = SceneLoading::child(tree_, "title");
  titleTimeline_ = SceneLoading::runStill(title_, "tittle.csb");
  for (const Job& job : jobs::all()) buttons_.push_back(SceneLoading::child(tree_, job.button));
  return true;
}

void GamePlaySceneLevelSelection::onEnter() {
  HostBridge::sendMessage("callChartBoostInterAd");
  addSoundButton(724.6f, 73.34f, this);
  for (auto* burst : {touchBurst_.get(), choiceBurst_.get()}) {
    burst->setPosition(480, 320);
    addChild(burst, 6);
    // Both bursts join the stage silent; a touch restarts them with resetSystem().
    burst->stopSystem();
  }
  if (tree_) addChild(tree_, 0);
  home_ = eng::Sprite::create("home.png");
  home_->setName("home");
  home_->setPosition(631.62f, 73.34f);
  addChild(home_, 1);
  setSceneScale(this);
  loadAd::onEnter();
}

void GamePlaySceneLevelSelection::onEnterTransitionDidFinish() {
  loadAd::onEnterTransitionDidFinish();
  // Birds and buttons come in at 0.2 s, the title at 1.7 s, and at 4.2 s buttons and title change
  // to their loops.
  runAction(Sequence::create({Wait::create(0.2), Call::create([this] {
                                play(birdsTimeline_, "bird", true);
                                play(treeTimeline_, "btnIn", false);
                              }),
                              Wait::create(1.5), Call::create([this] { play(titleTimeline_, "titleIn", false); }),
                              Wait::create(2.5), Call::create([this] {
                                play(treeTimeline_, "blink", true);
                                play(titleTimeline_, "title", true);
                              }),
                              Wait::create(0.5)}));
  // The girl's round lasts 17.5 s: "move" at 4.0 s, "Breathing" at 9.5 s, "love" at 13.0 s. The
  // closing wait spaces "love" from the next round.
  runAction(eng::RepeatForever::create(Sequence::create(
      {Wait::create(4.0), Call::create([this] { play(girlTimeline_, "move", false); }), Wait::create(5.5),
       Call::create([this] { play(girlTimeline_, "Breathing", false); }), Wait::create(3.5),
       Call::create([this] { play(girlTimeline_, "love", false); }), Wait::create(4.5)})));
}

bool GamePlaySceneLevelSelection::onTouchBegan(eng::Touch& touch) {
  if (!isSceneTouchEnable()) return false;
  // The burst and the home button are placed in this layer's coordinates, so they need the
  // converted point; the job buttons are tested with the touch's own location.
  const eng::Vec2 p = convertToNodeSpace(touch.location);
  touchBurst_->resetSystem();
  touchBurst_->setPosition(p);

  if (home_ && home_->boundingBox().containsPoint(p)) {
    // Stops the intro and the girl's endless round before the main menu is opened.
    stopAllActions();
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    runScene(&MainMenu::createScene);
    return false;
  }
  // The buttons are tried in level order; the first under the finger opens its job.
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (!SceneLoading::hits(buttons_[i], touch.location)) continue;
    choiceBurst_->resetSystem();
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    // Further touches are turned away by the check at the top, so a second tap cannot open another
    // job during the change of scene.
    disableSceneTouch();
    runScene(jobs::all()[i].createScene);
    return true;
  }
  return true;
}
