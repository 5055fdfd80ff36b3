/*
 * Drives a level by touches and keeps one ordered list, heard, of the effects it plays and the
 * bursts it starts, so tests can check their order together. SetUp() hooks the audio observer and
 * the frame end to fill it. openFromSelection() walks through the menu to a level; down(), move()
 * and up() then form a gesture, and the step and count helpers wait for its result and look it up.
 */
#include "job_fixture.hpp"

#include <algorithm>
#include <regex>

#include "screens/GamePlaySceneLevelSelection.hpp"
#include "screens/MainMenu.hpp"

namespace testing_support {

void JobTest::SetUp() {
  GameFlowTest::SetUp();
  audio().setObserver([this](const eng::AudioRequest& r) {
    if (r.kind == eng::AudioRequest::Kind::Effect) heard.push_back(r.file);
    if (r.kind == eng::AudioRequest::Kind::StopAllEffects) heard.push_back("stop");
  });
  director().addFrameEndHook([this] { noteBursts(); });
}

void JobTest::openFromSelection(const char* button) {
  launch();
  ASSERT_TRUE(stepUntilScreen<MainMenu>());
  stepSeconds(2.5);  // the menu's buttons arrive
  ASSERT_TRUE(tapNode(onStage("play")));
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>());
  stepSeconds(2.0);
  ASSERT_TRUE(tapNode(onStage(button)));
}

eng::Node* JobTest::onStage(const std::string& name) {
  eng::Node* found = nullptr;
  director().runningScene()->visitInDrawOrder([&](eng::Node& n) {
    if (!found && n.name() == name) found = &n;
  });
  return found;
}

// Notes a burst in the frame it turns active and not again while it lasts; big_ and small_ hold
// the state of the frame before for that. Without a level the two are left as they were.
void JobTest::noteBursts() {
  JobScene* level = job();
  if (!level) return;
  const bool big = level->bigBurst()->isActive(), small = level->smallBurst()->isActive();
  if (big && !big_) heard.push_back("burst MyExp6");
  if (small && !small_) heard.push_back("burst MyExp8");
  big_ = big;
  small_ = small;
}

eng::Node* JobTest::part(const std::string& path) {
  eng::Node* node = job() ? job()->root()->getChildByPath(path) : nullptr;
  EXPECT_NE(node, nullptr) << path;
  return node;
}

bool JobTest::down(eng::Vec2 p) {
  const eng::Vec2 touch = engine().view().pixelsToPoints(engine().view().pointsToPixels(p));
  return events().dispatchTouch(eng::TouchPhase::Began, 1, touch);
}

void JobTest::move(eng::Vec2 p) {
  const eng::Vec2 touch = engine().view().pixelsToPoints(engine().view().pointsToPixels(p));
  events().dispatchTouch(eng::TouchPhase::Moved, 1, touch);
}

void JobTest::up() {
  // The finger lifts where it is; the level does not read the place.
  events().dispatchTouch(eng::TouchPhase::Ended, 1, {0, 0});
}

// Sends moves alone, 2 points to either side of the centre in turn, so a down() must come first.
void JobTest::rubOn(const std::string& path, int count) {
  const eng::Vec2 centre = at(path);
  for (int i = 0; i < count; ++i) move({centre.x + (i % 2 ? 2.f : -2.f), centre.y});
}

void JobTest::drag(const std::string& from, const std::string& to) {
  EXPECT_TRUE(down(from));
  move(at(to));
  up();
}

// The condition is tested before the clock, so one that holds already costs no frame, and one met
// in the last step still counts.
bool JobTest::stepUntilTrue(const std::function<bool()>& done, double seconds) {
  const double until = director().time() + seconds;
  while (!done()) {
    if (director().time() >= until) return false;
    director().stepFrame();
  }
  return true;
}

// The start is capped at the list's length, so a mark past the end counts 0.
int JobTest::heardCount(const std::string& what, std::size_t from) const {
  return static_cast<int>(std::count(heard.begin() + std::min(from, heard.size()), heard.end(), what));
}

bool JobTest::heardExpression(std::size_t from) const {
  static const std::regex kExpression("sounds/expressions/[0-5]\\.mp3");
  return std::any_of(heard.begin() + std::min(from, heard.size()), heard.end(),
                     [](const std::string& s) { return std::regex_match(s, kExpression); });
}

}  // namespace testing_support
