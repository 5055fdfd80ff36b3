// Every route between screens, each followed by a touch in the screen it reached and what the
// player then hears or sees: a screen that comes up but no longer answers is the worst fault a
// child can meet. The jobs' routes (the level selection's buttons, next and home) are made from
// the jobs table, with a row here for each job: how to wait for it and how it answers.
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
#include "levels/Jobs.hpp"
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
  std::string name;
  std::vector<Step> steps;
};

// googletest finds this through the argument's namespace and prints the route's name; without it,
// a failure would dump the parameter as raw bytes.
void PrintTo(const Route& route, std::ostream* os) { *os << route.name; }

class RouteTest : public testing_support::GameFlowTest, public ::testing::WithParamInterface<Route> {
 public:
  void SetUp() override {
    GameFlowTest::SetUp();
    audio().setObserver(nullptr);
  }

  // The first node of that name in the running scene, in drawing order.
  eng::Node* named(const std::string& name) {
    eng::Node* found = nullptr;
    if (eng::Scene* scene = director().runningScene())
      scene->visitInDrawOrder([&](eng::Node& n) {
        if (!found && n.name() == name) found = &n;
      });
    return found;
  }
  int effectsHeard(const std::string& file) {
    int n = 0;
    for (const auto& e : audio().playedEffects()) n += e.file == file;
    return n;
  }
  int effectsHeardStartingWith(const std::string& prefix) {
    int n = 0;
    for (const auto& e : audio().playedEffects()) n += e.file.rfind(prefix, 0) == 0;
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

// Has no wait of its own: the frames in which the game ends are those stepped by the tapOn("yes")
// before it.
Step quits() {
  return {"the game quits", [](RouteTest& t) { EXPECT_TRUE(t.director().hasEnded()); }};
}

// A tap on `node` is heard: the selection sound once more.
void expectTapHeard(RouteTest& t, eng::Node* node) {
  ASSERT_NE(node, nullptr);
  const int before = t.effectsHeard("sounds/selection.mp3");
  t.tapNode(node);
  t.waitFor(0.1);
  EXPECT_EQ(t.effectsHeard("sounds/selection.mp3"), before + 1) << "the tap is not heard";
}

// A button of the screen on stage.
Step tapHeard(const std::string& name) {
  return {"tap " + name + ", heard", [name](RouteTest& t) { expectTapHeard(t, t.named(name)); }};
}

// A part of the job on stage, by its path in the job's scene file: the first thing a child can
// take (the pizza's tomato, the pool's litter) is heard when it is taken.
Step partHeard(const char* jobName, const std::string& path) {
  return {std::string(jobName) + ": " + path + " answers", [path](RouteTest& t) {
            auto* job = t.screen<JobScene>();
            ASSERT_NE(job, nullptr);
            expectTapHeard(t, job->root()->getChildByPath(path));
          }};
}

// A job's panel answers: its bin slot is heard, and the bin comes in with its sound.
Step binSlotAnswers(const char* jobName) {
  return {std::string(jobName) + ": the bin slot answers", [jobName](RouteTest& t) {
            const int bins = t.effectsHeard("sounds/bin.mp3");
            partHeard(jobName, "grid/btn1").run(t);
            if (t.HasFailure()) return;
            t.waitFor(2.3);  // "binIn", then the bin's sound
            EXPECT_EQ(t.effectsHeard("sounds/bin.mp3"), bins + 1) << "the bin does not come";
          }};
}

// The dress-up's wardrobe answers once it is in: a category shows its own icons only, and one of
// them is put on her with an apply sound.
Step wardrobeAnswers() {
  return {"the dress-up's wardrobe answers", [](RouteTest& t) {
            auto* dressUp = t.screen<GamePlaySceneDressUp>();
            ASSERT_NE(dressUp, nullptr);
            t.waitFor(3.2);  // the wardrobe comes in
            t.tapNode(dressUp->root()->getChildByName("btn2"));
            eng::Sprite* headwear = dressUp->icon(1, 0, 0);
            EXPECT_TRUE(headwear->isVisible()) << "the headwear shows";
            EXPECT_FALSE(dressUp->icon(0, 0, 0)->isVisible()) << "the dresses give way";
            t.waitFor(0.6);  // the category's lock
            const int applied = t.effectsHeardStartingWith("sounds/DressUpApply/");
            t.tapNode(headwear);
            EXPECT_EQ(t.effectsHeardStartingWith("sounds/DressUpApply/"), applied + 1) << "it is not put on";
          }};
}

// ---- the jobs, from the jobs table --------------------------------------------------------------

// What this file knows of each job of the table: its screen, how long its opening takes, and how
// it answers the player once it is open.
struct JobRow {
  int level;
  const char* name;  // in route names
  Step arrive;
  Step answers;
};

const JobRow kJobRows[] = {
    {1, "Room", arrive<GamePlaySceneCleaning>("the room", 4.5), binSlotAnswers("the room")},
    {2, "Reception", arrive<GamePlaySceneReceptionCleaning>("the reception desk", 4.5),
     binSlotAnswers("the reception desk")},
    {3, "Kitchen", arrive<GamePlaySceneBaking>("the kitchen", 2.5), partHeard("the kitchen", "tomato")},
    {4, "Pool", arrive<GamePlayScenePool>("the pool", 4.0), partHeard("the pool", "go1")},
    {5, "DressUp", arrive<GamePlaySceneDressUp>("the dress-up", 0.0), wardrobeAnswers()},
};

const JobRow* rowOf(int level) {
  for (const JobRow& row : kJobRows)
    if (row.level == level) return &row;
  return nullptr;
}

const auto toSelection = arrive<GamePlaySceneLevelSelection>("the level selection", 2.0);
const auto toMenu = arrive<MainMenu>("the main menu", 2.5);

// Takes the first list by value and extends that copy, so a shared start such as kToRoom stays as
// it is for the next route.
std::vector<Step> then(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// From the launch through the level selection into the job.
std::vector<Step> toJob(const Job& job) {
  return {launchToMenu(), tapOn("play"), toSelection, tapOn(job.button), rowOf(job.level)->arrive};
}

// The level selection answers: its first job's button is heard and opens that job.
std::vector<Step> selectionAnswers() {
  const Job& first = jobs::all().front();
  return {tapHeard(first.button), rowOf(first.level)->arrive};
}

// Each job: opened from the level selection; its next button to the next job; its home button
// to its front screen, from which the same job is opened again.
std::vector<Route> jobRoutes() {
  std::vector<Route> routes;
  for (const Job& job : jobs::all()) {
    const JobRow* row = rowOf(job.level);
    if (!row) {
      routes.push_back({"Level" + std::to_string(job.level) + "HasARowHere",
                        {{"a row in kJobRows", [&job](RouteTest&) { ADD_FAILURE() << job.name << " has no row"; }}}});
      continue;
    }
    const std::string name = row->name;
    routes.push_back({"SelectionTo" + name, then(toJob(job), {row->answers})});
    if (job.next != 0) {
      const JobRow* next = rowOf(job.next);
      if (!next) continue;  // reported by that job's own route
      routes.push_back({name + "NextTo" + next->name, then(toJob(job), {tapOn("next"), next->arrive, next->answers})});
    }
    if (job.home == FrontScreen::MainMenu) {
      routes.push_back({name + "HomeToMenuThenPlay", then(toJob(job), {tapOn("home"), toMenu, tapOn("play"), toSelection,
                                                                        tapOn(job.button), row->arrive, row->answers})});
    } else {
      routes.push_back({name + "HomeToSelectionThenAgain",
                        then(toJob(job), {tapOn("home"), toSelection, tapOn(job.button), row->arrive, row->answers})});
    }
  }
  return routes;
}

// ---- the front end ----------------------------------------------------------------------------

std::vector<Route> frontEndRoutes() {
  const Job& first = jobs::all().front();
  return {
      {"SelectionHomeToMenu", then({launchToMenu(), tapOn("play"), toSelection, tapOn("home"), toMenu, tapOn("play"),
                                    toSelection},
                                   then(selectionAnswers(), {rowOf(first.level)->answers}))},
      {"RoomHomeToMenuThenBackKey",
       then(toJob(first), then({tapOn("home"), toMenu, pressBack(), exitConfirmation(true), tapOn("no"), waitSeconds(0.6),
                                exitConfirmation(false), tapOn("play"), toSelection},
                               selectionAnswers()))},
      {"ExitConfirmationNoToMenu", then({launchToMenu(), pressBack(), exitConfirmation(true), tapOn("no"),
                                         waitSeconds(0.6), exitConfirmation(false), tapOn("play"), toSelection},
                                        selectionAnswers())},
      {"ExitConfirmationBackToMenu", then({launchToMenu(), pressBack(), exitConfirmation(true), pressBack(),
                                           exitConfirmation(false), tapOn("play"), toSelection},
                                          selectionAnswers())},
      {"ExitConfirmationYesQuits", {launchToMenu(), pressBack(), exitConfirmation(true), tapOn("yes"), quits()}},
  };
}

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

std::string routeName(const ::testing::TestParamInfo<Route>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryJob, RouteTest, ::testing::ValuesIn(jobRoutes()), routeName);
INSTANTIATE_TEST_SUITE_P(EveryRoute, RouteTest, ::testing::ValuesIn(frontEndRoutes()), routeName);

// The table is the game's chain: room, reception desk, pizza, pool, dress-up, each behind its
// button, each with its own scene file, each next button to the one after, and home to the main
// menu but from the dress-up, whose home is the level selection. (The classes are checked by the
// routes above: each button must bring up the screen its row here names.)
TEST(JobsTable, IsTheChainOfTheGame) {
  struct Expected {
    int level;
    const char* button;
    const char* sceneFile;
    int next;
    FrontScreen home;
  };
  const Expected expected[] = {
      {1, "btn1", "Level1.csb", 2, FrontScreen::MainMenu},      {2, "btn2", "Level3.csb", 3, FrontScreen::MainMenu},
      {3, "btn3", "Level2.csb", 4, FrontScreen::MainMenu},      {4, "btn4", "Level4.csb", 5, FrontScreen::MainMenu},
      {5, "btn5", "Level5.csb", 0, FrontScreen::LevelSelection},
  };
  ASSERT_EQ(jobs::all().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Job& job = jobs::all()[i];
    SCOPED_TRACE(job.name);
    EXPECT_EQ(job.level, expected[i].level);
    EXPECT_STREQ(job.button, expected[i].button);
    EXPECT_STREQ(job.sceneFile, expected[i].sceneFile);
    EXPECT_EQ(job.next, expected[i].next);
    EXPECT_EQ(job.home, expected[i].home);
    EXPECT_NE(rowOf(job.level), nullptr) << "its routes have a row in kJobRows";
  }
}

}  // namespace
