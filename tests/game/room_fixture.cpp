#include "room_fixture.hpp"

#include <algorithm>
#include <regex>

#include "core/SettingsKeys.hpp"
#include "screens/GamePlaySceneLevelSelection.hpp"
#include "screens/MainMenu.hpp"

namespace testing_support {

namespace {
eng::Node* named(eng::Scene* scene, const char* name) {
  eng::Node* found = nullptr;
  scene->visitInDrawOrder([&](eng::Node& n) {
    if (!found && n.name() == name) found = &n;
  });
  return found;
}
}  // namespace

void RoomTest::SetUp() {
  GameFlowTest::SetUp();
  audio().setObserver([this](const eng::AudioRequest& r) {
    if (r.kind == eng::AudioRequest::Kind::Effect) heard.push_back(r.file);
    if (r.kind == eng::AudioRequest::Kind::StopAllEffects) heard.push_back("stop");
  });
  director().addFrameEndHook([this] { noteBursts(); });

  launch();
  ASSERT_TRUE(stepUntilScreen<MainMenu>());
  stepSeconds(2.5);  // the menu's buttons arrive
  ASSERT_TRUE(tapNode(named(director().runningScene(), "play")));
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>());
  stepSeconds(2.0);
  ASSERT_TRUE(tapNode(named(director().runningScene(), "btn1")));
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneCleaning>());
  heard.clear();
}

void RoomTest::noteBursts() {
  GamePlaySceneCleaning* level = room();
  if (!level) return;
  const bool big = level->bigBurst()->isActive(), small = level->smallBurst()->isActive();
  if (big && !big_) heard.push_back("burst MyExp6");
  if (small && !small_) heard.push_back("burst MyExp8");
  big_ = big;
  small_ = small;
}

eng::Node* RoomTest::part(const std::string& path) {
  eng::Node* node = room() ? room()->root()->getChildByPath(path) : nullptr;
  EXPECT_NE(node, nullptr) << path;
  return node;
}

bool RoomTest::down(eng::Vec2 p) {
  const eng::Vec2 touch = engine().view().pixelsToPoints(engine().view().pointsToPixels(p));
  return events().dispatchTouch(eng::TouchPhase::Began, 1, touch);
}

void RoomTest::move(eng::Vec2 p) {
  const eng::Vec2 touch = engine().view().pixelsToPoints(engine().view().pointsToPixels(p));
  events().dispatchTouch(eng::TouchPhase::Moved, 1, touch);
}

void RoomTest::up() {
  // The finger lifts where it is; the level does not read the place.
  events().dispatchTouch(eng::TouchPhase::Ended, 1, {0, 0});
}

void RoomTest::rubOn(const std::string& path, int count) {
  const eng::Vec2 centre = at(path);
  for (int i = 0; i < count; ++i) move({centre.x + (i % 2 ? 2.f : -2.f), centre.y});
}

bool RoomTest::stepUntilTrue(const std::function<bool()>& done, double seconds) {
  const double until = director().time() + seconds;
  while (!done()) {
    if (director().time() >= until) return false;
    director().stepFrame();
  }
  return true;
}

int RoomTest::heardCount(const std::string& what, std::size_t from) const {
  return static_cast<int>(std::count(heard.begin() + std::min(from, heard.size()), heard.end(), what));
}

bool RoomTest::heardExpression(std::size_t from) const {
  static const std::regex kExpression("sounds/expressions/[0-5]\\.mp3");
  return std::any_of(heard.begin() + std::min(from, heard.size()), heard.end(),
                     [](const std::string& s) { return std::regex_match(s, kExpression); });
}

void RoomTest::openBin() {
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isSlotReady(1); }, 5.0));
  ASSERT_TRUE(down("grid/btn1"));
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isItemReady(0); }, 3.0));
}

void RoomTest::throwItem(int number) {
  const std::string item = "b" + std::to_string(number);
  ASSERT_TRUE(down(item));
  move(at("dummy"));
  up();
  stepFrames(1);
  ASSERT_FALSE(part(item)->isVisible()) << item << " went into the bin";
  ASSERT_FALSE(keys::read(keys::touchState)) << "every drop closes the touch gate";
  ASSERT_TRUE(stepUntilTrue([] { return keys::read(keys::touchState); }, 2.5)) << "the drop reopens the gate";
}

void RoomTest::throwAllItems() {
  for (int i = 1; i <= GamePlaySceneCleaning::kItems; ++i) throwItem(i);
}

void RoomTest::bringSpray() {
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isSlotReady(2); }, 5.0));
  ASSERT_TRUE(down("grid/btn2"));
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::Spray); }, 3.0));
}

void RoomTest::sprayTheSpot() {
  ASSERT_TRUE(down("spray"));
  move(at("dust4"));
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::Cloth); }, 10.0));
}

void RoomTest::wipeDust() {
  ASSERT_TRUE(down("grid/btn3"));
  for (int i = 1; i <= GamePlaySceneCleaning::kDustSpots; ++i) rubOn("dust" + std::to_string(i), 104);
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::MirrorCloth); }, 3.0));
}

void RoomTest::polishMirror() {
  ASSERT_TRUE(down("grid/btn4"));
  rubOn("mirror1", 119);
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isSlotReady(5); }, 3.0));
}

void RoomTest::bringMachine() {
  ASSERT_TRUE(down("grid/btn5"));
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::Machine); }, 3.0));
}

void RoomTest::scrubStain() {
  ASSERT_TRUE(down("cleanMachine"));
  rubOn("rub", 119);
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::Brush); }, 6.0));
}

void RoomTest::scrubPaint() {
  ASSERT_TRUE(down("brush"));
  rubOn("paint1", 104);
  rubOn("paint2", 104);
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::Picture); }, 3.0));
}

void RoomTest::hangPicture() {
  ASSERT_TRUE(down("pic"));
  move(at("shadow"));
  up();
}

void RoomTest::playUpToCloth() {
  openBin();
  throwAllItems();
  bringSpray();
  sprayTheSpot();
}

void RoomTest::playUpToPicture() {
  playUpToCloth();
  wipeDust();
  polishMirror();
  bringMachine();
  scrubStain();
  scrubPaint();
}

}  // namespace testing_support
