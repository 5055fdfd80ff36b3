// Every route between screens, each followed by a touch in the screen it reached: a screen that
// comes up but no longer answers is the worst fault a child can meet.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/mainAd.hpp"
#include "levels/GamePlaySceneBaking.hpp"
#include "levels/GamePlaySceneCleaning.hpp"
#include "levels/GamePlaySceneDressUp.hpp"
#include "levels/GamePlaySceneReceptionCleaning.hpp"
#include "levels/GamePlayScenePool.hpp"
#include "screens/GamePlaySceneLevelSelection.hpp"
#include "screens/MainMenu.hpp"
#include "support/game_flow.hpp"

namespace {

// Declared ahead because a Step's callable takes the fixture by reference and the fixture comes
// further down.
class RouteTest;

// One action or check of a route. The steps are built at namespace scope, before a fixture exists,
// so run gets the fixture as its argument instead of capturing it; what is the text a failure is
// traced with.
struct Step {
  std::string what;
  std::function<void(RouteTest&)> run;
};

struct Route {
  const char* name;
  std::vector<Step> steps;
};

// googletest finds this through the argument's namespace and prints the route's name; without it,
// a failure would dump the parameter as raw bytes.
void PrintTo(const Route& route, std::ostream* os) { *os << route.name; }

// The parameter is mixed in with WithParamInterface because the fixture already has its test base
// from GameFlowTest, and TestWithParam would bring a second one. The using declarations stand in
// the public part so that the steps' lambdas, which are not members, can call those inherited
// methods.
class RouteTest : public testing_support::GameFlowTest, public ::testing::WithParamInterface<Route> {
 public:
  void SetUp() override {
    GameFlowTest::SetUp();
    audio().setObserver(nullptr);
  }

  // The first node of that name in the running scene, in drawing order.
  eng::Node* named(const std::string& name) {
    // Stays null when no scene is running or no node has the name; tapOn() turns that into a
    // failure that says which name it looked for.
    eng::Node* found = nullptr;
    if (eng::Scene* scene = director().runningScene())
      scene->visitInDrawOrder([&](eng::Node& n) {
        // The visit goes on after a match, so the test on found is what keeps the first node
        // rather than the last.
        if (!found && n.name() == name) found = &n;
      });
    return found;
  }
  // Counts from the whole list of played effects, which may already hold the same file from an
  // earlier step. A caller therefore takes the count before its touch and expects exactly one more
  // after it.
  int effectsHeard(const std::string& file) {
    int n = 0;
    for (const auto& e : audio().playedEffects()) n += e.file == file;
    return n;
  }

  using GameFlowTest::director;
  using GameFlowTest::launch;
  using GameFlowTest::pressBack;
  using GameFlowTest::screen;
  using GameFlowTest::stepUntilScreen;
  using GameFlowTest::tapNode;
  // Steps whole frames until the director's clock has moved on by that many seconds. The 1e-9
  // absorbs rounding: with frames of 1/30 s, three of them may add up to slightly less than 0.1,
  // and a fourth would be stepped without it. An ended director stops the wait at once, so a tap
  // that quits the game can still be followed by its usual pause.
  void waitFor(double seconds) {
    const double until = director().time() + seconds;
    while (!director().hasEnded() && director().time() + 1e-9 < until) director().stepFrame();
  }
};

// ---- the steps a route is made of -------------------------------------------------------------

Step launchToMenu() {
  return {"launch to the menu", [](RouteTest& t) {
            t.launch();
            // A failed ASSERT leaves just this lambda, not the test; the loop in the test body
            // notices it and stops the route.
            ASSERT_TRUE(t.stepUntilScreen<MainMenu>());
            t.waitFor(2.5);  // its buttons arrive
          }};
}

// The name is captured by value because the step outlives this call. The node is looked up when
// the step runs, so it is found in the screen that the steps before it have reached.
Step tapOn(const std::string& name) {
  return {"tap " + name, [name](RouteTest& t) {
            eng::Node* node = t.named(name);
            ASSERT_NE(node, nullptr) << "no \"" << name << "\" on stage";
            t.tapNode(node);
            t.waitFor(0.1);
          }};
}

// Waits for the running screen to be of the given type, then lets settle seconds pass. The type is
// what proves the arrival; screenName goes into the trace alone.
template <class Screen>
Step arrive(const char* screenName, double settle) {
  return {std::string("arrive at ") + screenName, [settle](RouteTest& t) {
            ASSERT_TRUE(t.stepUntilScreen<Screen>()) << "never arrived";
            t.waitFor(settle);  // its opening, until it can be played
          }};
}

Step pressBack() {
  return {"press back", [](RouteTest& t) {
            t.pressBack();
            // Time for the exit confirmation to open or close, since exitConfirmation() looks at
            // it without waiting.
            t.waitFor(1.0);
          }};
}

// Checks the state at this very moment and steps no frames. A route has to let the overlay finish
// first: pressBack() brings its own second, while tapOn("no") waits 0.1 s and is followed by
// waitSeconds(0.6).
Step exitConfirmation(bool open) {
  return {open ? "the exit confirmation opens" : "the exit confirmation is closed", [open](RouteTest& t) {
            MainMenu* menu = t.screen<MainMenu>();
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->overlay()->isExitOpen(), open);
          }};
}

Step waitSeconds(double seconds) {
  return {"wait", [seconds](RouteTest& t) { t.waitFor(seconds); }};
}

// A job's first step answers: the bin's slot takes the touch and stops being ready.
template <class Job>
Step binSlotAnswers(const char* jobName) {
  // Works for a Job that offers isSlotReady() and has its bin button at grid/btn1 under its root.
  return {std::string(jobName) + ": the bin slot answers", [](RouteTest& t) {
            auto* job = t.screen<Job>();
            ASSERT_NE(job, nullptr);
            // Checked before the touch, so that a slot that was never ready cannot pass for one
            // that answered.
            ASSERT_TRUE(job->isSlotReady(1));
            // The path from the job's root names the button in the grid, where named() would take
            // the first btn1 drawn in the scene.
            t.tapNode(job->root()->getChildByPath("grid/btn1"));
            EXPECT_FALSE(job->isSlotReady(1));
          }};
}
// Wrapped in lambdas so that the routes can write roomAnswers() just like the steps made by
// functions.
const auto roomAnswers = [] { return binSlotAnswers<GamePlaySceneCleaning>("the room"); };
const auto receptionAnswers = [] { return binSlotAnswers<GamePlaySceneReceptionCleaning>("the reception desk"); };

// The pizza's first step answers: the tomato is picked up (and, let go, goes home).
Step kitchenAnswers() {
  return {"the kitchen's tomato answers", [](RouteTest& t) {
            auto* kitchen = t.screen<GamePlaySceneBaking>();
            ASSERT_NE(kitchen, nullptr);
            ASSERT_TRUE(kitchen->isReady(GamePlaySceneBaking::Tomato));
            const int before = t.effectsHeard("sounds/selection.mp3");
            t.tapNode(kitchen->root()->getChildByName("tomato"));
            EXPECT_EQ(t.effectsHeard("sounds/selection.mp3"), before + 1);
            // Unlike the bin's slot, the tomato is ready again after a tap, so the step can still
            // be played.
            EXPECT_TRUE(kitchen->isReady(GamePlaySceneBaking::Tomato));
          }};
}

// The pool's first step answers: a piece of litter is picked up.
Step poolAnswers() {
  return {"the pool's litter answers", [](RouteTest& t) {
            auto* pool = t.screen<GamePlayScenePool>();
            ASSERT_NE(pool, nullptr);
            // The piece checked at index 0 is the one tapped as go1 below.
            ASSERT_TRUE(pool->isLitterReady(0));
            const int before = t.effectsHeard("sounds/selection.mp3");
            t.tapNode(pool->root()->getChildByName("go1"));
            EXPECT_EQ(t.effectsHeard("sounds/selection.mp3"), before + 1);
          }};
}

// The dress-up's wardrobe answers once it is in: a category button arms the icons.
Step wardrobeAnswers() {
  return {"the dress-up's wardrobe answers", [](RouteTest& t) {
            auto* dressUp = t.screen<GamePlaySceneDressUp>();
            ASSERT_NE(dressUp, nullptr);
            // The wait is here and not in toDressUp, which settles for 0 seconds.
            t.waitFor(3.2);  // the wardrobe comes in
            t.tapNode(dressUp->root()->getChildByName("btn1"));
            EXPECT_TRUE(dressUp->isItemChoiceArmed());
          }};
}

// Has no wait of its own: the frames in which the game ends are those stepped by the tapOn("yes")
// before it.
Step quits() {
  return {"the game quits", [](RouteTest& t) { EXPECT_TRUE(t.director().hasEnded()); }};
}

// Ready-made arrivals with the seconds each screen needs before it can be touched. Their lambdas
// hold nothing but that number, so one step may be copied into many routes and even appear twice
// in the same one. They must stay above the route tables, because objects in one source file are
// initialized from top to bottom.
const auto toSelection = arrive<GamePlaySceneLevelSelection>("the level selection", 2.0);
const auto toMenu = arrive<MainMenu>("the main menu", 2.5);
const auto toRoom = arrive<GamePlaySceneCleaning>("the room", 4.5);
const auto toReception = arrive<GamePlaySceneReceptionCleaning>("the reception desk", 4.5);
const auto toKitchen = arrive<GamePlaySceneBaking>("the kitchen", 2.5);
const auto toPool = arrive<GamePlayScenePool>("the pool", 4.0);
const auto toDressUp = arrive<GamePlaySceneDressUp>("the dress-up", 0.0);

// Takes the first list by value and extends that copy, so a shared start such as kToRoom stays as
// it is for the next route.
std::vector<Step> then(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The shared starts, from launch to a playable screen; the number in the button's name picks the
// level on the selection screen.
const std::vector<Step> kToRoom = {launchToMenu(), tapOn("play"), toSelection, tapOn("btn1"), toRoom};
const std::vector<Step> kToReception = {launchToMenu(), tapOn("play"), toSelection, tapOn("btn2"), toReception};
const std::vector<Step> kToKitchen = {launchToMenu(), tapOn("play"), toSelection, tapOn("btn3"), toKitchen};
const std::vector<Step> kToPool = {launchToMenu(), tapOn("play"), toSelection, tapOn("btn4"), toPool};
const std::vector<Step> kToDressUp = {launchToMenu(), tapOn("play"), toSelection, tapOn("btn5"), toDressUp};

// A route's name becomes part of its test's name, so it must be unique and made of letters, digits
// or underscores. RoomNextToReception, for example, is the five steps of kToRoom plus three: tap
// next, arrive at the reception desk, touch the bin slot. Home leads to the main menu from the
// room, reception, kitchen and pool, but from the dress-up to the level selection.
const Route kRoutes[] = {
    {"MenuToSelection", {launchToMenu(), tapOn("play"), toSelection, tapOn("btn1"), toRoom, roomAnswers()}},
    {"SelectionHomeToMenu", {launchToMenu(), tapOn("play"), toSelection, tapOn("home"), toMenu, tapOn("play"),
                             toSelection, tapOn("btn1"), toRoom}},
    {"RoomHomeToMenuThenPlay",
     then(kToRoom, {tapOn("home"), toMenu, tapOn("play"), toSelection, tapOn("btn1"), toRoom, roomAnswers()})},
    {"RoomHomeToMenuThenBackKey",
     then(kToRoom, {tapOn("home"), toMenu, pressBack(), exitConfirmation(true), tapOn("no"), waitSeconds(0.6),
                    exitConfirmation(false), tapOn("play"), toSelection})},
    {"RoomNextToReception", then(kToRoom, {tapOn("next"), toReception, receptionAnswers()})},
    {"SelectionToReception", then(kToReception, {receptionAnswers()})},
    {"ReceptionHomeToMenuThenPlay",
     then(kToReception, {tapOn("home"), toMenu, tapOn("play"), toSelection, tapOn("btn2"), toReception,
                         receptionAnswers()})},
    {"ReceptionNextToKitchen", then(kToReception, {tapOn("next"), toKitchen, kitchenAnswers()})},
    {"SelectionToKitchen", then(kToKitchen, {kitchenAnswers()})},
    {"KitchenHomeToMenuThenPlay", then(kToKitchen, {tapOn("home"), toMenu, tapOn("play"), toSelection,
                                                    tapOn("btn3"), toKitchen, kitchenAnswers()})},
    {"KitchenNextToPool", then(kToKitchen, {tapOn("next"), toPool, poolAnswers()})},
    {"SelectionToPool", then(kToPool, {poolAnswers()})},
    {"PoolHomeToMenuThenPlay",
     then(kToPool, {tapOn("home"), toMenu, tapOn("play"), toSelection, tapOn("btn4"), toPool, poolAnswers()})},
    {"PoolNextToDressUp", then(kToPool, {tapOn("next"), toDressUp, wardrobeAnswers()})},
    {"SelectionToDressUp", then(kToDressUp, {wardrobeAnswers()})},
    {"DressUpHomeToSelectionThenDressUp",
     then(kToDressUp, {tapOn("home"), toSelection, tapOn("btn5"), toDressUp, wardrobeAnswers()})},
    {"ExitConfirmationNoToMenu", {launchToMenu(), pressBack(), exitConfirmation(true), tapOn("no"),
                                  waitSeconds(0.6), exitConfirmation(false), tapOn("play"), toSelection}},
    {"ExitConfirmationBackToMenu", {launchToMenu(), pressBack(), exitConfirmation(true), pressBack(),
                                    exitConfirmation(false), tapOn("play"), toSelection}},
    {"ExitConfirmationYesQuits", {launchToMenu(), pressBack(), exitConfirmation(true), tapOn("yes"), quits()}},
};

TEST_P(RouteTest, TheScreenReachedAnswers) {
  for (const Step& step : GetParam().steps) {
    // Adds the step's text to failures reported while it runs, including those from inside its
    // lambda.
    SCOPED_TRACE(step.what);
    step.run(*this);
    // Later steps rely on the screen this one should have reached, so a fatal failure ends the
    // route; a failed EXPECT lets it go on.
    if (HasFatalFailure()) return;
  }
  // Looked at once, after the last step, so it covers what was logged along the whole route.
  EXPECT_EQ(logCount("missing"), 0);
}

// The generator puts the route's name in place of an index, giving
// EveryRoute/RouteTest.TheScreenReachedAnswers/MenuToSelection.
INSTANTIATE_TEST_SUITE_P(EveryRoute, RouteTest, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });

}  // namespace
