// The desktop host. Until the game's screens exist it runs a short headless engine demo: two
// scenes, a fade between them, a pulse and a tap, and prints what happened frame by frame.
#include <cstdio>
#include <filesystem>

#include "engine/all.hpp"

namespace {

class DemoLayer : public eng::Layer {
 public:
  static eng::Ref<DemoLayer> create(const char* title) {
    return eng::makeInitialized<DemoLayer>(title);
  }
  bool init(const char* title) {
    if (!eng::Layer::init()) return false;
    title_ = title;
    button_ = eng::Node::create();
    button_->setName("button");
    button_->setContentSize({120, 60});
    button_->setAnchorPoint({0.5f, 0.5f});
    button_->setPosition(480, 320);
    addChild(button_, 1);
    auto listener = eng::TouchListener::create();
    listener->swallowTouches = true;
    listener->onBegan = [this](eng::Touch& t) {
      const bool hit = button_->boundingBox().containsPoint(convertToNodeSpace(t.location));
      say(hit ? "button tapped" : "tap missed the button");
      return hit;
    };
    eng::Engine::current().events().addListener(listener, this);
    return true;
  }
  void onEnter() override {
    eng::Layer::onEnter();
    say("enters the stage");
    // The attention pulse: one eased 1.2 s cycle, for ever.
    button_->runAction(eng::RepeatForever::create(eng::Eased::create(
        eng::Easing::BounceInOut,
        eng::Sequence::create({eng::Wait::create(0.3), eng::ScaleTo::create(0.3, 1.1f),
                               eng::Wait::create(0.3), eng::ScaleTo::create(0.3, 1.0f)}))));
  }
  void onEnterTransitionDidFinish() override {
    eng::Layer::onEnterTransitionDidFinish();
    say("entry finished");
  }
  void onExit() override {
    say("leaves the stage");
    eng::Layer::onExit();
  }
  void say(const char* what) const {
    const auto& d = eng::Engine::current().director();
    std::printf("[frame %3llu, %6.3f s] %s: %s (button scale %.3f)\n",
                static_cast<unsigned long long>(d.frameCount()), d.time(), title_, what,
                button_->scaleX());
  }

 private:
  const char* title_ = "";
  eng::Ref<eng::Node> button_;
};

eng::Ref<eng::Scene> sceneWith(const char* title) {
  auto scene = eng::Scene::create();
  scene->addChild(DemoLayer::create(title));
  return scene;
}

}  // namespace

int main() {
  const auto dataDir = std::filesystem::temp_directory_path() / "bellhop-demo";
  eng::Engine engine({dataDir / "settings.json"});
  auto& director = engine.director();
  director.setAnimationInterval(1.0 / 30.0);
  engine.view().setFrameSize({1280, 720});
  engine.view().setDesignResolution({960, 640}, eng::ResolutionPolicy::ExactFit);

  director.runWithScene(sceneWith("first scene"));
  auto& store = engine.settings();
  store.setInt("demoRuns", store.getInt("demoRuns", 0) + 1);
  std::printf("settings file %s, demo run number %d\n", store.path().c_str(),
              store.getInt("demoRuns", 0));

  auto tap = [&](float px, float py) {
    const eng::Vec2 p = engine.view().pixelsToPoints({px, py});
    engine.events().dispatchTouch(eng::TouchPhase::Began, 1, p);
    engine.events().dispatchTouch(eng::TouchPhase::Ended, 1, p);
  };
  for (int frame = 1; frame <= 90; ++frame) {
    director.stepFrame();
    if (frame == 20) tap(640, 360);  // the centre of a 1280 x 720 window
    if (frame == 21) tap(10, 10);
    if (frame == 30) {
      std::printf("[frame %3d] replacing the scene with a 0.5 s fade\n", frame);
      director.replaceScene(sceneWith("second scene"), 0.5);
    }
    if (frame == 35) {
      std::printf("[frame %3d] a tap during the fade is dropped: %s\n", frame,
                  engine.events().dispatchTouch(eng::TouchPhase::Began, 1, {480, 320}) ? "no"
                                                                                         : "yes");
    }
  }
  std::printf("done after %llu frames, %.3f s of game time\n",
              static_cast<unsigned long long>(director.frameCount()), director.time());
  return 0;
}
