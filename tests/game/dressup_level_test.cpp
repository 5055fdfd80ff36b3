// The dress-up, played through touches in virtual time from the launch on.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/SettingsKeys.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/sprite.hpp"
#include "job_fixture.hpp"
#include "levels/GamePlaySceneCleaning.hpp"
#include "levels/GamePlaySceneDressUp.hpp"
#include "screens/GamePlaySceneLevelSelection.hpp"
#include "screens/MainMenu.hpp"
#include "support/pictures.hpp"

using testing::ElementsAre;
using DressUp = GamePlaySceneDressUp;
using Display = DressUp::Display;

namespace {

// Each test starts with the dress-up already open and drives it by simulated touches and stepped
// game time. The helpers look the screen up again on each call instead of keeping a pointer,
// because some tests leave the screen or replace it with a new one of the same type.
class DressUpTest : public testing_support::JobTest {
 protected:
  // The base set-up has to run first, since opening the job already needs the running game it
  // prepares.
  void SetUp() override {
    JobTest::SetUp();
    openJob<DressUp>("btn5");
  }
  DressUp* dressUp() { return screen<DressUp>(); }
  bool until(const std::function<bool()>& done, double seconds) { return stepUntilTrue(done, seconds); }
  // Looks a node up by its path under the scene's root. A path that leads nowhere is reported as a
  // failure but does not stop the test, so the caller still gets null back.
  eng::Node* named(const std::string& path) {
    eng::Node* n = dressUp() ? dressUp()->root()->getChildByPath(path) : nullptr;
    EXPECT_NE(n, nullptr) << path;
    return n;
  }
  // Returns what down() reported, so a test can tell whether the touch was taken. The finger is
  // lifted in either case, so no tap leaves it down for the next one.
  bool tapAt(eng::Node* node) {
    const bool kept = down(centreOf(node));
    up();
    return kept;
  }
  // The category buttons take touches once the wardrobe is in.
  void wardrobeIn() { ASSERT_TRUE(until([&] { return dressUp()->isCategoryEnabled(4); }, 3.2)); }
  // Categories count from 0 but the button names from 1, so pickCategory(3) taps "btn4". The 0.55
  // s wait outlasts the lock, which still swallows a touch 0.4 s after the press; without the
  // wait, an icon tapped next would be ignored.
  void pickCategory(int category) {
    tapAt(named("btn" + std::to_string(category + 1)));
    stepSeconds(0.55);  // the lock
  }
  // Taps the icon of the current category in `slot` of the page shown, and waits for it to be
  // worn.
  void wear(int slot) {
    // Category and page are read at the moment of the tap, so the wanted page has to be on show
    // before the call. The 0.75 s covers the icon's flight to her, after which the new picture can
    // be checked.
    DressUp* d = dressUp();
    tapAt(d->icon(d->currentCategory(), d->currentPage(), slot));
    stepSeconds(0.75);
  }
  // The texture's name is the picture's path, such as "DressUp/5/6.png", so a comparison shows
  // exactly which item is worn.
  std::string pictureOf(Display display) { return dressUp()->display(display)->texture()->name(); }
  // Counts the sounds from index `from` on whose path begins with the folder; rfind with position
  // 0 matches only at the start of the string. A test passes an earlier heard.size() to leave
  // older sounds out.
  int heardApply(std::size_t from = 0) const {
    int n = 0;
    for (std::size_t i = from; i < heard.size(); ++i) n += heard[i].rfind("sounds/DressUpApply/", 0) == 0;
    return n;
  }
};

TEST_F(DressUpTest, OpensAsksForTheAdAndLetsTheCategoriesAnswerAfterTheWardrobeIsIn) {
  // The whole message is compared, not only its name, and it must have been sent exactly once by
  // the time the job is open.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string(R"({"calling_method_name":"callUnityAd10"})")), 1)
      << testing::PrintToString(sentNames());
  EXPECT_EQ(dressUp()->characterTimeline()->currentAnimation(), "Breathing");
  EXPECT_FALSE(dressUp()->endPanel()->isVisible());
  EXPECT_EQ(logCount("missing"), 0) << "every node, picture and sound the level names exists";
  // At 2.9 s the wardrobe is still coming in, so the tap on the first category must arm nothing.
  // wardrobeIn() then waits for the moment it is in.
  stepSeconds(2.9);
  tapAt(named("btn1"));
  EXPECT_FALSE(dressUp()->isItemChoiceArmed()) << "no category before the wardrobe is in";
  wardrobeIn();
  EXPECT_EQ(dressUp()->mainTimeline()->currentAnimation(), "blink");
  pickCategory(0);
  EXPECT_TRUE(dressUp()->isItemChoiceArmed());
  EXPECT_TRUE(dressUp()->icon(0, 0, 0)->isVisible());
  EXPECT_FALSE(dressUp()->icon(1, 0, 0)->isVisible());
}

TEST_F(DressUpTest, ATouchDuringTheCategoryLockIsIgnoredEntirely) {
  wardrobeIn();
  // Tapped directly, because pickCategory() would wait until the lock is over.
  tapAt(named("btn2"));
  ASSERT_TRUE(dressUp()->isCategoryLocked());
  // Drops the sounds of the category press itself, so that anything heard from here on comes from
  // the icon tapped under the lock.
  heard.clear();
  stepSeconds(0.4);
  EXPECT_FALSE(tapAt(dressUp()->icon(1, 0, 0)));
  EXPECT_TRUE(heard.empty()) << "not even the selection sound: " << testing::PrintToString(heard);
  // The ignored touch has not used up the choice: the category is still armed for one item.
  EXPECT_TRUE(dressUp()->isItemChoiceArmed());
  // 0.4 s and 0.15 s make 0.55 s since the press, just past the lock.
  stepSeconds(0.15);
  EXPECT_FALSE(dressUp()->isCategoryLocked());
  tapAt(dressUp()->icon(1, 0, 0));
  EXPECT_FALSE(dressUp()->isItemChoiceArmed()) << "after the lock the icon answers";
}

TEST_F(DressUpTest, AnIconBeforeAnyCategoryOrASecondOneBeforeTheNextCategoryOnlyPlaysTheSelectionSound) {
  wardrobeIn();
  // Before any category: the icons of the first category are all on the grid, off screen.
  tapAt(dressUp()->icon(0, 0, 0));
  // The selection sound is the only one so far, so the tap chose no item.
  EXPECT_THAT(heard, ElementsAre("sounds/selection.mp3"));
  pickCategory(3);
  tapAt(dressUp()->icon(3, 0, 1));
  EXPECT_EQ(heardApply(), 1);
  // Marked after the first icon's sounds, so the list compared below holds only what the second
  // tap caused.
  const std::size_t mark = heard.size();
  // The grid slides out over 0.5 s; the icon is tapped where it still is.
  tapAt(dressUp()->icon(3, 0, 2));
  EXPECT_THAT(std::vector<std::string>(heard.begin() + mark, heard.end()), ElementsAre("sounds/selection.mp3"));
  // Long enough for the first item's flight to end; had the second tap been accepted, picture 3
  // would be worn instead of picture 2.
  stepSeconds(0.8);
  EXPECT_EQ(pictureOf(Display::Bracelet), "DressUp/4/2.png") << "the first choice is worn, not the second";
}

TEST_F(DressUpTest, PageButtonsFlipBothWaysAndTheCategoryKeepsThePage) {
  wardrobeIn();
  pickCategory(2);
  EXPECT_EQ(dressUp()->currentPage(), 0);
  // There are two pages, so two forward taps go 0, 1, 0, and one tap back from page 0 wraps to
  // page 1. That last tap leaves page 1 showing for the category picked next.
  tapAt(named("grid/gridBtn1"));
  EXPECT_EQ(dressUp()->currentPage(), 1);
  EXPECT_TRUE(dressUp()->icon(2, 1, 0)->isVisible());
  EXPECT_FALSE(dressUp()->icon(2, 0, 0)->isVisible());
  tapAt(named("grid/gridBtn1"));
  EXPECT_EQ(dressUp()->currentPage(), 0) << "past the last page comes the first";
  tapAt(named("grid/gridBtn2"));
  EXPECT_EQ(dressUp()->currentPage(), 1) << "before the first comes the last";
  pickCategory(4);
  EXPECT_EQ(dressUp()->currentPage(), 1);
  EXPECT_TRUE(dressUp()->icon(4, 1, 2)->isVisible());
  wear(2);
  EXPECT_EQ(pictureOf(Display::RightShoe), "DressUp/5/6.png") << "page 2, slot 3 is item 6";
}

TEST_F(DressUpTest, EachCategoryWearsItsItemWithItsMatchingPicturesAndCues) {
  wardrobeIn();
  // Category, page and slot count from 0, while picture numbers count from 1: page 1, slot 0 is
  // item 3 * 1 + 0 = 3, drawn by "4.png". One dress changes six pictures and one pair of shoes
  // two, so a row lists each display it touches.
  struct Case {
    int category;
    int page, slot;
    std::vector<std::pair<Display, std::string>> pictures;
    const char* animation;
    const char* sound;  // "" for none
  };
  // The shoes stand last on purpose: with the other four categories done they complete the round,
  // which clears the done flags checked in the loop.
  const Case cases[] = {
      {0, 1, 0, {{Display::Dress, "DressUp/1/4.png"}, {Display::Skirt, "DressUp/LowerDress/4.png"},
                 {Display::LeftSleeve, "DressUp/leftSleeve/4.png"}, {Display::LeftForearmSleeve, "DressUp/leftSleeve1/4.png"},
                 {Display::RightSleeve, "DressUp/rightSleeve/4.png"}, {Display::RightForearmSleeve, "DressUp/rightSleeve1/4.png"}},
       "love", "sounds/perfect.mp3"},
      {1, 0, 1, {{Display::Headwear, "DressUp/2/2.png"}}, "move", "sounds/cap.mp3"},
      {2, 0, 2, {{Display::Necklace, "DressUp/3/3.png"}}, "move", "sounds/glasses.mp3"},
      {3, 1, 1, {{Display::Bracelet, "DressUp/4/5.png"}}, "love", ""},
      {4, 1, 2, {{Display::RightShoe, "DressUp/5/6.png"}, {Display::LeftShoe, "DressUp/shoe/6.png"}}, "love",
       "sounds/perfect.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "category " << c.category);
    pickCategory(c.category);
    while (dressUp()->currentPage() != c.page) tapAt(named("grid/gridBtn1"));
    // Taken after the category press and the page flips, so only the sounds of the chosen item are
    // counted.
    const std::size_t mark = heard.size();
    tapAt(dressUp()->icon(c.category, c.page, c.slot));
    stepSeconds(0.75);
    for (const auto& [display, picture] : c.pictures) {
      EXPECT_EQ(pictureOf(display), picture);
      EXPECT_TRUE(dressUp()->display(display)->isVisible());
    }
    EXPECT_EQ(dressUp()->characterTimeline()->currentAnimation(), c.animation);
    EXPECT_EQ(heardCount(c.sound, mark), *c.sound ? 1 : 0);
    EXPECT_TRUE(heardExpression(mark));
    EXPECT_EQ(dressUp()->chosenItem(), 3 * c.page + c.slot);
    // The shoes are left out here, because their arrival has already ended the round and cleared
    // the flags.
    if (c.category < 4) {
      EXPECT_TRUE(dressUp()->isDone(c.category));
    }
  }
  EXPECT_FALSE(dressUp()->isDone(0)) << "the fifth category ends the round and clears the flags";
}

TEST_F(DressUpTest, ASecondItemOfADoneCategoryChangesThePicturesAndCuesAgain) {
  wardrobeIn();
  pickCategory(1);
  wear(0);
  ASSERT_TRUE(dressUp()->isDone(1));
  stepSeconds(1.5);
  pickCategory(1);
  // Marked after the second press of the category, so the cap's sound from the first choice is not
  // counted again.
  const std::size_t mark = heard.size();
  wear(2);
  EXPECT_EQ(pictureOf(Display::Headwear), "DressUp/2/3.png");
  EXPECT_EQ(heardCount("sounds/cap.mp3", mark), 1);
  EXPECT_TRUE(heardExpression(mark));
  EXPECT_TRUE(dressUp()->isDone(1));
}

TEST_F(DressUpTest, ACategoryPressedDuringAFlightDoesNotChangeWhatTheItemCountsFor) {
  wardrobeIn();
  pickCategory(2);
  // wear() would wait until the item has landed; here the flight has to be still going when the
  // other category is pressed.
  tapAt(dressUp()->icon(2, 0, 0));
  stepSeconds(0.1);
  tapAt(named("btn4"));  // mid-flight
  EXPECT_EQ(dressUp()->currentCategory(), 3);
  stepSeconds(0.7);
  // The item lands as a necklace and marks category 2, the one current when it was tapped, not
  // category 3, which is current when it arrives.
  EXPECT_EQ(pictureOf(Display::Necklace), "DressUp/3/1.png");
  EXPECT_TRUE(dressUp()->isDone(2));
  EXPECT_FALSE(dressUp()->isDone(3));
  EXPECT_FALSE(dressUp()->display(Display::Bracelet)->isVisible());
}

TEST_F(DressUpTest, EveryItemOfEveryCategoryIsWornWithAllItsPictures) {
  wardrobeIn();
  // Goes through the items in order, ending with category 4, page 1, slot 2, which is item 6. The
  // first pair of shoes already completes a round, so the later ones also show that the wardrobe
  // goes on answering after it.
  for (int c = 0; c < DressUp::kCategories; ++c)
    for (int page = 0; page < DressUp::kPages; ++page)
      for (int slot = 0; slot < DressUp::kSlots; ++slot) {
        SCOPED_TRACE(testing::Message() << "category " << c << ", item " << 3 * page + slot + 1);
        pickCategory(c);
        while (dressUp()->currentPage() != page) tapAt(named("grid/gridBtn1"));
        wear(slot);
        EXPECT_EQ(dressUp()->chosenItem(), 3 * page + slot);
      }
  // Checked once at the end, as the log covers the whole run: one picture that could not be found
  // for any item would show here.
  EXPECT_EQ(logCount("missing"), 0) << "every icon, worn and matching picture exists";
  EXPECT_EQ(pictureOf(Display::LeftShoe), "DressUp/shoe/6.png");
}

class DressUpEndTest : public DressUpTest {
 protected:
  // Every category once; returns in the frame the completing item (shoes 2) is worn.
  void dressCompletely() {
    wardrobeIn();
    // Stops before the last category and wears slots 0, 1, 2 and 0 in turn, so the round is one
    // category short of complete.
    for (int c = 0; c + 1 < DressUp::kCategories; ++c) {
      pickCategory(c);
      wear(c % 3);
    }
    pickCategory(4);
    // Not wear(), whose fixed 0.75 s would run past the arrival. The end panel's times count from
    // that arrival, so the loop below stops in the frame where the picture changes.
    tapAt(dressUp()->icon(4, dressUp()->currentPage(), 1));
    ASSERT_TRUE(until([&] { return pictureOf(Display::RightShoe) == "DressUp/5/2.png"; }, 1.0));
  }
};

TEST_F(DressUpEndTest, TheEndPanelComesWithItsButtonsAndTheHomeAndCameraGo) {
  dressCompletely();
  // Forgets the messages sent while dressing, so the list below holds only what the end of the
  // round sends.
  sent.clear();
  stepSeconds(0.3);
  EXPECT_TRUE(dressUp()->homeButton()->isVisible()) << "not yet: 0.4 s after the arrival";
  // 0.3 s and 0.15 s make 0.45 s, just past the 0.4 s at which the panel comes.
  stepSeconds(0.15);
  EXPECT_FALSE(dressUp()->homeButton()->isVisible());
  EXPECT_FALSE(dressUp()->cameraButton()->isVisible());
  EXPECT_TRUE(dressUp()->endPanel()->isVisible());
  EXPECT_EQ(dressUp()->endPanel()->localZOrder(), 2);
  EXPECT_EQ(dressUp()->mainTimeline()->currentAnimation(), "gameIn");
  EXPECT_THAT(sentNames(), ElementsAre("callChartBoostInterAd"));
  // The cast gives null both when the child is absent and when it is not a particle system, so the
  // check below covers both.
  auto* sparkles =
      dynamic_cast<eng::ParticleSystem*>(dressUp()->endPanel()->getChildByName("part1"));
  ASSERT_NE(sparkles, nullptr) << "the panel's particle system";
  EXPECT_FALSE(sparkles->isActive()) << "stopped since the build";
  EXPECT_EQ(sparkles->particleCount(), 0u);
  // A hidden home does not answer.
  tapAt(dressUp()->homeButton());
  stepSeconds(1.2);  // 1.65 s after the arrival
  EXPECT_NE(dressUp(), nullptr) << "still here";
  EXPECT_FALSE(dressUp()->areEndButtonsEnabled()) << "not before 1.8 s";
  // The panel is in view but its buttons are not enabled yet, so this tap must start no
  // transition.
  tapAt(named("gameDone/home1"));
  EXPECT_FALSE(director().isInTransition());
  // 1.65 s have passed since the arrival, so the wait may run to 1.9 s, which leaves a small
  // margin over the 1.8 s.
  ASSERT_TRUE(until([&] { return dressUp()->areEndButtonsEnabled(); }, 0.25));
  EXPECT_EQ(dressUp()->mainTimeline()->currentAnimation(), "done");
  EXPECT_TRUE(sparkles->isActive()) << "restarted with the buttons";
  // The system was empty while stopped and needs some time to emit before there is anything to
  // count.
  stepSeconds(0.5);
  EXPECT_GT(sparkles->particleCount(), 0u) << "and sparkling on the panel";
}

// The parameter is an index into the list of end buttons in the test, and also picks the branch
// that checks where that button leads.
class DressUpEndRoute : public DressUpEndTest, public testing::WithParamInterface<int> {};

TEST_P(DressUpEndRoute, EachEndButtonLeadsOnAndTheScreenReachedAnswers) {
  dressCompletely();
  ASSERT_TRUE(until([&] { return dressUp()->areEndButtonsEnabled(); }, 2.5));
  const char* buttons[] = {"gameDone/home1", "gameDone/raplay", "gameDone/back"};
  // Kept only to compare addresses later; it is not followed once the screen may have been
  // replaced.
  const DressUp* before = dressUp();
  tapAt(named(buttons[GetParam()]));
  switch (GetParam()) {
    case 0:
      ASSERT_TRUE(stepUntilScreen<MainMenu>());
      stepSeconds(2.5);
      EXPECT_TRUE(tapNode(onStage("play")));
      EXPECT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>());
      break;
    case 1:
      ASSERT_TRUE(stepUntilScreen<GamePlaySceneCleaning>());
      stepSeconds(4.5);  // its opening
      tapNode(onStage("home"));
      EXPECT_TRUE(stepUntilScreen<MainMenu>()) << "the room answers";
      break;
    case 2: {
      // The last button opens a dress-up again, so the type of the screen cannot tell the new one
      // from the old. A different address can, and the transition has to be over before the new
      // screen is touched.
      ASSERT_TRUE(until([&] { return dressUp() && dressUp() != before && !director().isInTransition(); }, 2.0));
      wardrobeIn();
      pickCategory(0);
      EXPECT_TRUE(dressUp()->isItemChoiceArmed()) << "the new dress-up answers";
      break;
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Buttons, DressUpEndRoute, testing::Values(0, 1, 2));

TEST_F(DressUpTest, HomeLeadsToTheLevelSelectionRememberingTheHandPointer) {
  tapAt(dressUp()->homeButton());
  // Read right after the tap, so the value is stored when home is pressed, before the selection
  // opens.
  EXPECT_EQ(keys::read(keys::HandPointerPosition), 1);
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>());
  stepSeconds(2.0);
  EXPECT_TRUE(tapNode(onStage("btn5")));
  EXPECT_TRUE(stepUntilScreen<DressUp>()) << "and the selection answers";
}

class DressUpPhotoTest : public DressUpTest {
 protected:
  void SetUp() override {
    DressUpTest::SetUp();
    // A photo is read from a rendered frame, so these tests need a renderer that really draws;
    // headless means it does so without a window. Its width is what the saved photo is checked
    // against.
    engine().setRenderer(eng::Renderer::createHeadless(1280, 720));
  }
  // The nodes a photo must leave out and then bring back. The sound button is checked separately,
  // since it is its parent that gets hidden.
  std::vector<eng::Node*> wardrobe() {
    std::vector<eng::Node*> nodes{named("mainGrid"), named("grid"), dressUp()->homeButton(), dressUp()->cameraButton()};
    for (int i = 1; i <= 5; ++i) nodes.push_back(named("btn" + std::to_string(i)));
    return nodes;
  }
};

TEST_F(DressUpPhotoTest, APhotoHidesTheWardrobeThenRestoresItAndAsksTheHostToSaveIt) {
  // Both passes run on the same open screen, so the second also shows that the first left the
  // camera button working.
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "capture succeeds" : "capture fails");
    const auto folder = testing_support::scratchDirectory(std::string("DressUpPhoto.") + (writable ? "ok" : "bad"));
    if (writable) {
      engine().files().setWritablePath(folder);
    } else {
      // A plain file stands where the path needs a folder, so nothing can be created below it and
      // the saving fails.
      std::ofstream(folder / "a-file") << "x";
      engine().files().setWritablePath(folder / "a-file" / "below");
    }
    // A picture left by an earlier run would otherwise pass for the one taken now.
    std::filesystem::remove(folder / "GalleryImageName.png");
    sent.clear();
    const std::size_t mark = heard.size();
    tapAt(dressUp()->cameraButton());
    EXPECT_EQ(heardCount("sounds/Camera.mp3", mark), 1);
    // Checked before any frame is rendered: the wardrobe has to be gone by the time the capture
    // draws.
    for (eng::Node* n : wardrobe()) EXPECT_FALSE(n->isVisible()) << n->name();
    EXPECT_FALSE(dressUp()->soundButton()->parent()->isVisible()) << "the sound button";
    EXPECT_FALSE(keys::read(keys::touchState)) << "the gate is closed while the photo is taken";
    EXPECT_EQ(dressUp()->scaleY(), 1.0f);
    // The order matters: the tap only prepares the photo, the rendered frame takes it, and the
    // game time stepped afterwards lets its result reach the screen.
    engine().renderFrame();  // the capture
    stepSeconds(0.1);        // its report
    // This holds in both passes: a failed capture must also bring the wardrobe back and open the
    // touch gate, or the player would be stuck.
    for (eng::Node* n : wardrobe()) EXPECT_TRUE(n->isVisible()) << n->name();
    EXPECT_TRUE(dressUp()->soundButton()->parent()->isVisible()) << "the sound button";
    EXPECT_TRUE(keys::read(keys::touchState));
    if (writable) {
      const auto names = sentNames();
      EXPECT_EQ(std::count(names.begin(), names.end(), std::string("savePhoto")), 1);
      const auto photo = testing_support::Pixels::fromPng((folder / "GalleryImageName.png").string());
      ASSERT_TRUE(photo.valid());
      EXPECT_EQ(photo.width(), 1280);
    } else {
      const auto names = sentNames();
      EXPECT_EQ(std::count(names.begin(), names.end(), std::string("savePhoto")), 0) << "nothing to save";
    }
  }
}

TEST_F(DressUpPhotoTest, APhotoDuringAFlightLetsItLandAndLeavesNothingHidden) {
  engine().files().setWritablePath(testing_support::scratchDirectory("DressUpPhoto.flight"));
  wardrobeIn();
  pickCategory(1);
  tapAt(dressUp()->icon(1, 0, 2));
  // The cap is still on its way when the camera is tapped; 0.2 s and 0.7 s together outlast the
  // flight.
  stepSeconds(0.2);
  tapAt(dressUp()->cameraButton());
  engine().renderFrame();
  stepSeconds(0.7);
  EXPECT_EQ(pictureOf(Display::Headwear), "DressUp/2/3.png") << "the flight landed";
  for (eng::Node* n : wardrobe()) EXPECT_TRUE(n->isVisible()) << n->name();
  EXPECT_TRUE(keys::read(keys::touchState));
  // A lock or a closed gate left behind by the photo would make the next category press fail.
  EXPECT_FALSE(dressUp()->isCategoryLocked());
  pickCategory(2);
  EXPECT_TRUE(dressUp()->isItemChoiceArmed()) << "the wardrobe answers after it";
}

TEST_F(DressUpPhotoTest, ThePhotoShowsHerWithoutTheWardrobe) {
  const auto folder = testing_support::scratchDirectory("DressUpPhoto.look");
  engine().files().setWritablePath(folder);
  wardrobeIn();
  pickCategory(0);
  wear(1);
  stepSeconds(1.0);
  tapAt(dressUp()->cameraButton());
  // Where her face and the first category button are drawn in the photo (the layer unsquashed).
  auto pixelOf = [&](eng::Node* n) {
    // centreOf() gives points while the photo is addressed in pixels, so the view converts them.
    const eng::Vec2 px = engine().view().pointsToPixels(centreOf(n));
    return std::pair<int, int>{static_cast<int>(px.x), static_cast<int>(px.y)};
  };
  // Measured after the camera tap and before the frame, while the layer has the scale the photo is
  // taken at; measured earlier, the points would not match the picture.
  const auto face = pixelOf(dressUp()->display(Display::Dress));
  const auto button = pixelOf(named("btn1"));
  engine().renderFrame();
  stepSeconds(0.1);
  const auto photo = testing_support::Pixels::fromPng((folder / "GalleryImageName.png").string());
  ASSERT_TRUE(photo.valid());
  // The same frame with the wardrobe in it, for comparison.
  dressUp()->eng::Node::setScale(1.0f);
  // Called on the spot: it draws one more frame, now that the wardrobe is back, and keeps its
  // pixels. The layer's scale was set to 1 just before, so the same coordinates mean the same
  // place in both pictures.
  const auto withWardrobe = [&] {
    engine().renderFrame();
    return testing_support::Pixels(engine().renderer()->readPixels());
  }();
  // Equal pixels at the centre of the dress show that she is drawn the same in both; at the button
  // the two must differ, as only the second frame has it.
  EXPECT_EQ(photo.at(face.first, face.second), withWardrobe.at(face.first, face.second)) << "her dress is in it";
  EXPECT_FALSE(photo.at(button.first, button.second) == withWardrobe.at(button.first, button.second))
      << "the category button is not";
}

}  // namespace
