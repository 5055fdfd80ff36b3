/*
 * Steps the director through scene changes and compares the order of enter, ready, leave, exit and
 * destroy calls with what is expected. A layer in each scene writes these calls to a journal that
 * belongs to the fixture, and its name shows whose call it was. Frames last 1/30 s, so a 0.5 s
 * fade takes 15 of them, and the tests place their checks by counting frames.
 */
#include <gmock/gmock.h>

#include "support/engine_fixture.hpp"

using namespace eng;
using testing_support::EngineTest;

namespace {

// A layer that records its lifecycle calls as "<name>.<call>".
class Recorder : public Layer {
 public:
  // Name and journal are set before the layer joins the scene, because note() uses both and
  // dereferences the journal without a check. The layer is the scene's first child, so tests can
  // read the name through children()[0].
  static Ref<Scene> sceneNamed(const std::string& name, std::vector<std::string>& journal) {
    auto scene = Scene::create();
    auto layer = Ref<Recorder>(new Recorder);
    layer->init();
    layer->setName(name);
    layer->journal_ = &journal;
    scene->addChild(layer);
    return scene;
  }
  void onEnter() override {
    Layer::onEnter();
    note("enter");
  }
  void onEnterTransitionDidFinish() override {
    Layer::onEnterTransitionDidFinish();
    note("ready");
  }
  void onExitTransitionDidStart() override {
    note("leaving");
    Layer::onExitTransitionDidStart();
  }
  void onExit() override {
    note("exit");
    Layer::onExit();
  }
  // Shows when the last reference to an old scene goes. The journal has to outlive the layer,
  // since this still writes to it.
  ~Recorder() override { note("destroyed"); }

 private:
  void note(const char* what) { journal_->push_back(name() + "." + what); }
  std::vector<std::string>* journal_ = nullptr;
};

class DirectorTest : public EngineTest {
 protected:
  std::vector<std::string> journal;
};

TEST_F(DirectorTest, FirstSceneEntersAndFinishesAtOnce) {
  director().runWithScene(Recorder::sceneNamed("A", journal));
  EXPECT_THAT(journal, testing::ElementsAre("A.enter", "A.ready"));
}

TEST_F(DirectorTest, FadeLifecycleOrderAndTiming) {
  director().runWithScene(Recorder::sceneNamed("A", journal));
  stepFrames(3);
  journal.clear();
  director().replaceScene(Recorder::sceneNamed("B", journal), 0.5);
  EXPECT_THAT(journal, testing::ElementsAre("A.leaving", "B.enter"));
  EXPECT_TRUE(director().isInTransition());
  stepFrames(7);  // 0.2333 s: the midpoint is at 0.25 s
  EXPECT_LT(director().fadeProgress(), 0.5);
  stepFrames(1);
  EXPECT_GE(director().fadeProgress(), 0.5);
  stepFrames(6);  // 14 frames: 0.4667 s
  // Nothing new since the fade began: A does not exit at the midpoint but when the full 0.5 s has
  // passed.
  EXPECT_EQ(journal.size(), 2u);
  stepFrames(1);  // 15 frames: 0.5 s
  EXPECT_THAT(journal,
              testing::ElementsAre("A.leaving", "B.enter", "A.exit", "B.ready", "A.destroyed"));
  EXPECT_FALSE(director().isInTransition());
}

TEST_F(DirectorTest, NoTouchReachesAnyoneDuringAFade) {
  director().runWithScene(Recorder::sceneNamed("A", journal));
  auto next = Recorder::sceneNamed("B", journal);
  int touches = 0;
  auto listener = TouchListener::create();
  listener->onBegan = [&](Touch&) { return ++touches, true; };
  events().addListener(listener, next->children()[0].get());
  director().replaceScene(next, 0.5);
  // Each tap comes before its step, so taps are tried with 0 to 13 frames of the fade done. The
  // loop leaves 14 done, and the single step after it completes the fade.
  for (int i = 0; i < 14; ++i) {
    EXPECT_FALSE(tap({480, 320}));
    stepFrames(1);
  }
  EXPECT_EQ(touches, 0);
  stepFrames(1);
  EXPECT_TRUE(tap({480, 320}));
  EXPECT_EQ(touches, 1);
}

TEST_F(DirectorTest, ReplaceDuringFadeWaitsAndTheNewestWins) {
  director().runWithScene(Recorder::sceneNamed("A", journal));
  journal.clear();
  director().replaceScene(Recorder::sceneNamed("B", journal), 0.5);
  stepFrames(5);
  // C is only waiting when D takes its place. Nothing else holds C, so it is destroyed without
  // ever entering.
  director().replaceScene(Recorder::sceneNamed("C", journal), 0.5);
  director().replaceScene(Recorder::sceneNamed("D", journal), 0.5);
  // The incoming scene counts as the running one from the start of its fade, before it is ready.
  EXPECT_EQ(director().runningScene()->children()[0]->name(), "B");
  stepFrames(10);  // B's fade ends; D's starts at once
  EXPECT_EQ(director().runningScene()->children()[0]->name(), "D");
  stepFrames(15);
  EXPECT_THAT(journal, testing::ElementsAre("A.leaving", "B.enter", "C.destroyed", "A.exit",
                                            "B.ready", "A.destroyed", "B.leaving", "D.enter",
                                            "B.exit", "D.ready", "B.destroyed"));
}

TEST_F(DirectorTest, ReplaceWithoutFadeSwapsAtOnce) {
  director().runWithScene(Recorder::sceneNamed("A", journal));
  director().replaceScene(Recorder::sceneNamed("B", journal));
  // Without a fade A exits before B enters, whereas a fade keeps both entered until it ends. A is
  // destroyed last either way.
  EXPECT_THAT(journal, testing::ElementsAre("A.enter", "A.ready", "A.leaving", "A.exit", "B.enter",
                                            "B.ready", "A.destroyed"));
}

TEST_F(DirectorTest, FrameTimesAreExactMultiplesOfTheInterval) {
  stepFrames(300000);
  // The comparison is exact on purpose: adding 1/30 up 300000 times would gather rounding error,
  // while frame count times interval does not.
  EXPECT_EQ(director().time(), 300000 * (1.0 / 30.0));
  // Zero and negative intervals are each refused with one log line, and the old interval stays.
  director().setAnimationInterval(0.0);
  director().setAnimationInterval(-1);
  EXPECT_EQ(logCount("not a positive frame interval"), 2);
  EXPECT_EQ(director().animationInterval(), 1.0 / 30.0);
}

TEST_F(DirectorTest, EndStopsTheFrameLoop) {
  showLayer();
  director().end();
  EXPECT_TRUE(director().hasEnded());
  EXPECT_FALSE(director().stepFrame());
}

TEST_F(DirectorTest, SceneObserverHearsEnterAndReady) {
  std::vector<std::string> seen;
  director().setSceneObserver([&](SceneEvent e, Scene& s) {
    seen.push_back((e == SceneEvent::Entered ? "enter " : "ready ") + s.children()[0]->name());
  });
  director().runWithScene(Recorder::sceneNamed("A", journal));
  director().replaceScene(Recorder::sceneNamed("B", journal), 0.5);
  stepFrames(15);
  EXPECT_THAT(seen, testing::ElementsAre("enter A", "ready A", "enter B", "ready B"));
}

}  // namespace
