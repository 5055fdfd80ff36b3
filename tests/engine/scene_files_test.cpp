/*
 * Writes scene files as JSON text into a scratch folder, loads them through the engine's scene
 * loader and checks the node trees and timelines that come back. A tree and its timeline are
 * loaded separately from the same file and meet when a node runs the timeline, whose tracks then
 * find their nodes by path below that node. The tests either step the engine, where one step is
 * 1/30 s and so two timeline frames at 60 a second, or jump straight to a frame. Faulty files are
 * judged by the single log line they leave.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "support/engine_fixture.hpp"
#include "support/pictures.hpp"

using namespace eng;
using testing_support::EngineTest;

namespace {

// A character file: a skeleton of bones with pictures at the leaves and a waving animation.
constexpr const char* kGirl = R"({
  "format": "bellhop-scene", "version": 1, "fps": 60,
  "root": {"kind": "node", "name": "GirlRoot", "children": [
    {"kind": "node", "name": "centerBone", "position": [0, 50], "children": [
      {"kind": "node", "name": "armBone", "position": [10, 20], "children": [
        {"kind": "sprite", "name": "hand", "picture": "hand.png", "position": [30, 0]}]},
      {"kind": "sprite", "name": "face", "picture": "face.png", "z": -1}]}]},
  "animations": [{"name": "wave", "start": 0, "end": 60}, {"name": "hide", "start": 100, "end": 110}],
  "tracks": [
    {"node": "centerBone/armBone", "property": "rotation",
     "keys": [{"frame": 0, "value": 0}, {"frame": 60, "value": 90}]},
    {"node": "centerBone/armBone/hand", "property": "picture",
     "keys": [{"frame": 0, "value": "hand.png"}, {"frame": 30, "value": "fist.png"}]},
    {"node": "centerBone/face", "property": "opacity",
     "keys": [{"frame": 100, "value": 255, "ease": "step"}, {"frame": 110, "value": 0}]},
    {"node": "centerBone/tail", "property": "visible", "keys": [{"frame": 0, "value": false}]}
  ]})";

// A scene that includes the character twice under other names.
constexpr const char* kMain = R"({
  "format": "bellhop-scene", "version": 1,
  "root": {"kind": "node", "name": "Main", "size": [960, 640], "children": [
    {"kind": "include", "file": "Girl.csb", "name": "Girl1", "position": [100, 0]},
    {"kind": "include", "file": "Girl.csb", "name": "Girl2", "position": [700, 0], "scale": [-1, 1]},
    {"kind": "sprite", "name": "sun", "picture": "sun.png", "blend": "additive", "opacity": 128,
     "color": [255, 200, 0], "globalZ": 5, "anchor": [0, 1], "visible": false, "tag": 9}]},
  "animations": [{"name": "bird", "start": 0, "end": 10}],
  "tracks": [{"node": "sun", "property": "position",
              "keys": [{"frame": 0, "value": [0, 0], "ease": "quadIn"}, {"frame": 10, "value": [100, 0]}]}]
})";

class SceneFilesTest : public EngineTest {
 protected:
  // The pictures are real files of 20 x 10 because a sprite takes its size from its picture.
  // Main.csb includes Girl.csb, so both texts are written before any test loads either.
  void SetUp() override {
    EngineTest::SetUp();
    dir = testing_support::scratchDirectory(
        std::string("SceneFilesTest.") +
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine().files().setResourceRoot(dir);
    for (const char* name : {"hand.png", "fist.png", "face.png", "sun.png"})
      testing_support::writeSolidPng(dir / name, 20, 10, {255, 255, 255, 255});
    write("Girl.csb", kGirl);
    write("Main.csb", kMain);
    layer = showLayer();
  }
  void write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is fully on disk before
    // a test loads it. Writing a name again replaces the old text.
    std::ofstream(dir / name) << text;
  }
  std::filesystem::path dir;
  Layer* layer = nullptr;
};

TEST_F(SceneFilesTest, TreeCarriesEveryKindAndProperty) {
  auto main = engine().scenes().loadTree("Main.csb");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->contentSize(), (Size{960, 640}));
  // The cast gives null both when no child has the name and when the child is not a Sprite, so the
  // one assertion covers both.
  auto* sun = dynamic_cast<Sprite*>(main->getChildByName("sun"));
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->blendMode(), BlendMode::Additive);
  EXPECT_EQ(sun->opacity(), 128);
  EXPECT_EQ(sun->color(), (Color3B{255, 200, 0}));
  EXPECT_EQ(sun->globalZOrder(), 5);
  EXPECT_EQ(sun->anchorPoint(), (Vec2{0, 1}));
  EXPECT_FALSE(sun->isVisible());
  EXPECT_EQ(sun->tag(), 9);
  EXPECT_EQ(sun->contentSize(), (Size{20, 10})) << "a sprite takes its picture's size";

  // Included files: the include's own members override the included root's.
  Node* girl2 = main->getChildByName("Girl2");
  ASSERT_NE(girl2, nullptr);
  EXPECT_EQ(girl2->position(), (Vec2{700, 0}));
  EXPECT_EQ(girl2->scaleX(), -1);
  Node* hand = girl2->getChildByPath("centerBone/armBone/hand");
  ASSERT_NE(hand, nullptr) << "pictures are reached through the bone names";
  // Positions are relative to the parent, so the mirrored include leaves the hand's own position
  // as the character file gives it.
  EXPECT_EQ(hand->position(), (Vec2{30, 0}));
  // Drawing order: the face has z -1 and draws before its bone.
  EXPECT_EQ(girl2->getChildByName("centerBone")->children().front()->name(), "face");
}

// Running a timeline only attaches it; play or a goto is what first poses the nodes. The character
// file also has a track for centerBone/tail, a node its tree lacks, and the other tracks must play
// regardless.
TEST_F(SceneFilesTest, TimelineStaysStillUntilToldThenPlaysOnItsTree) {
  auto girl = engine().scenes().loadTree("Girl.csb");
  layer->addChild(girl);
  auto timeline = engine().scenes().loadTimeline("Girl.csb");
  girl->runAction(timeline);
  Node* arm = girl->getChildByPath("centerBone/armBone");
  arm->setRotation(5);
  stepFrames(5);
  EXPECT_EQ(arm->rotation(), 5) << "nothing moves before play or goto";

  // Playing poses the first frame at once: the rotation set by hand gives way to 0 before any step
  // is taken.
  timeline->play("wave", false);
  EXPECT_EQ(arm->rotation(), 0);
  stepFrames(15);  // 0.5 s at 60 frames a second of timeline: frame 30
  EXPECT_NEAR(timeline->currentFrame(), 30, 1e-6);
  EXPECT_NEAR(arm->rotation(), 45, 1e-3);
  EXPECT_EQ(static_cast<Sprite*>(arm->getChildByName("hand"))->picture(), "fist.png");
  // Another 30 steps would be 60 timeline frames and reach frame 90, beyond the animation's end at
  // 60. The arm must rest at the end pose of 90 degrees, without running past it or going back to
  // the start.
  stepFrames(30);
  EXPECT_FALSE(timeline->isPlaying()) << "played once, it stops at its end";
  EXPECT_NEAR(arm->rotation(), 90, 1e-3);
}

TEST_F(SceneFilesTest, LoopingCarriesOverAndGotoFramePoses) {
  auto girl = engine().scenes().loadTree("Girl.csb");
  layer->addChild(girl);
  auto timeline = engine().scenes().loadTimeline("Girl.csb");
  girl->runAction(timeline);
  timeline->play("wave", true);
  // 40 steps are 80 timeline frames. The 20 beyond the end carry into the next round instead of
  // being dropped, so the arm is at 90 · 20 / 60 = 30 degrees.
  stepFrames(40);  // frame 80 → 20 of the next round
  EXPECT_TRUE(timeline->isPlaying());
  EXPECT_NEAR(timeline->currentFrame(), 20, 1e-6);
  EXPECT_NEAR(girl->getChildByPath("centerBone/armBone")->rotation(), 30, 1e-3);

  // A goto takes a frame of the whole timeline, so 105 can be reached although the animation
  // playing until now covers only 0 to 60.
  timeline->gotoFrameAndPause(105);  // a step key holds its value until the next key
  Node* face = girl->getChildByPath("centerBone/face");
  EXPECT_EQ(face->opacity(), 255);
  timeline->gotoFrameAndPause(110);
  EXPECT_EQ(face->opacity(), 0);
  // A paused timeline ignores the passing steps, so the frame is compared exactly.
  stepFrames(10);
  EXPECT_EQ(timeline->currentFrame(), 110);

  // An unknown name stops the timeline and leaves the pose as it was, here the face still at
  // opacity 0.
  timeline->play("no such animation", true);
  EXPECT_FALSE(timeline->isPlaying());
  EXPECT_EQ(face->opacity(), 0);
}

TEST_F(SceneFilesTest, TimelineFileRunsOnAChildOfAnotherTree) {
  auto main = engine().scenes().loadTree("Main.csb");
  layer->addChild(main);
  auto first = engine().scenes().loadTimeline("Girl.csb");
  auto second = engine().scenes().loadTimeline("Girl.csb");
  // Each load must give a timeline of its own. A shared one could not play on Girl1 while it
  // stands paused on Girl2.
  ASSERT_NE(first.get(), second.get());
  // Both includes hold the same bone names. The tracks' paths start at the node that runs the
  // timeline, which is why the same file works under Girl1 and Girl2.
  main->getChildByName("Girl1")->runAction(first);
  main->getChildByName("Girl2")->runAction(second);
  first->play("wave", false);
  second->gotoFrameAndPause(60);
  // Ten steps bring the first timeline to frame 20, so 30 degrees; the second stays at frame 60
  // with its full 90.
  stepFrames(10);
  EXPECT_NEAR(main->getChildByPath("Girl1/centerBone/armBone")->rotation(), 30, 1e-3);
  EXPECT_NEAR(main->getChildByPath("Girl2/centerBone/armBone")->rotation(), 90, 1e-3)
      << "each timeline plays on its own";

  auto own = engine().scenes().loadTimeline("Main.csb");
  main->runAction(own);
  // Frame 5 is half way between the keys at 0 and 10, and quadIn squares that: 0.5 · 0.5 · 100 =
  // 25.
  own->gotoFrameAndPause(5);
  EXPECT_NEAR(main->getChildByName("sun")->position().x, 25, 1e-3) << "quadIn at half way";
}

// Every easing a key may name, in both forms a file may give its keys, shapes the way between two
// keys as the published curve does. A rotation from 0 to 1000 over frames 0 to 100 shows the
// curve at frame f as 1000 · ease(f / 100). The values are Robert Penner's equations evaluated
// by tests/engine/oracles/easings.py, not the engine's own easing functions.
TEST_F(SceneFilesTest, EachKeyEasingShapesTheWayToTheNextKeyAsPublished) {
  // The frames mirror each other about 50 except for 25 and 40, whose partners are 75 and 60, so
  // both halves of every curve are sampled, with extra points close to the ends where bounce and
  // back change quickly.
  constexpr int kFrames[10] = {2, 5, 10, 25, 40, 60, 75, 90, 95, 98};
  const struct {
    const char* ease;
    // One value for each entry of kFrames, in the same order, as a fraction of the way. Values
    // below 0 or above 1 are meant: backInOut at frame 25 expects a rotation of about -99.7, so
    // the way between keys must not be clamped.
    double values[10];
  } curves[] = {
      {"linear",
       {0.020000000, 0.050000000, 0.100000000, 0.250000000, 0.400000000, 0.600000000, 0.750000000,
        0.900000000, 0.950000000, 0.980000000}},
      {"step", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"quadIn",
       {0.000400000, 0.002500000, 0.010000000, 0.062500000, 0.160000000, 0.360000000, 0.562500000,
        0.810000000, 0.902500000, 0.960400000}},
      {"quadOut",
       {0.039600000, 0.097500000, 0.190000000, 0.437500000, 0.640000000, 0.840000000, 0.937500000,
        0.990000000, 0.997500000, 0.999600000}},
      {"quadInOut",
       {0.000800000, 0.005000000, 0.020000000, 0.125000000, 0.320000000, 0.680000000, 0.875000000,
        0.980000000, 0.995000000, 0.999200000}},
      {"cubicInOut",
       {0.000032000, 0.000500000, 0.004000000, 0.062500000, 0.256000000, 0.744000000, 0.937500000,
        0.996000000, 0.999500000, 0.999968000}},
      {"sineInOut",
       {0.000986636, 0.006155830, 0.024471742, 0.146446609, 0.345491503, 0.654508497, 0.853553391,
        0.975528258, 0.993844170, 0.999013364}},
      {"backInOut",
       {-0.001960890, -0.011177093, -0.037518552, -0.099681844, 0.089925792, 0.910074208,
        1.099681844, 1.037518552, 1.011177093, 1.001960890}},
      {"bounceInOut",
       {0.007700000, 0.005937500, 0.030000000, 0.117187500, 0.348750000, 0.651250000, 0.882812500,
        0.970000000, 0.994062500, 0.992300000}},
      {"exponentialInOut",
       {0.000644291, 0.000976562, 0.001953125, 0.015625000, 0.125000000, 0.875000000, 0.984375000,
        0.998046875, 0.999023438, 0.999355709}},
  };
  // One node a curve in the form written by hand ("keys"), one in the compact form ("frames").
  std::string children, tracks;
  // The curve's name serves both as the easing and as the end of the node names, which is how the
  // checks below find each node again. The comma goes in front of every entry but the first, since
  // JSON allows none after the last.
  for (const auto& c : curves) {
    const std::string name = c.ease;
    children += std::string(children.empty() ? "" : ", ") + R"({"kind": "node", "name": "keys_)" +
                name + R"("}, {"kind": "node", "name": "compact_)" + name + R"("})";
    // In the hand-written form the easing sits on the key it leads away from, so the key at 100
    // needs none. The compact form gives one easing for the whole track, with frames and values as
    // parallel lists.
    tracks += std::string(tracks.empty() ? "" : ", ") + R"({"node": "keys_)" + name +
              R"(", "property": "rotation", "keys": [{"frame": 0, "value": 0, "ease": ")" + name +
              R"("}, {"frame": 100, "value": 1000}]}, {"node": "compact_)" + name +
              R"(", "property": "rotation", "eases": ")" + name +
              R"(", "frames": [0, 100], "values": [0, 1000]})";
  }
  write("Eases.csb",
        R"({"format": "bellhop-scene", "version": 1, "root": {"kind": "node", "children": [)" +
            children + R"(]}, "tracks": [)" + tracks + "]}");
  auto tree = engine().scenes().loadTree("Eases.csb");
  // If the built text does not load, the loader's last log line becomes the failure message and
  // names the place in it.
  ASSERT_TRUE(tree) << (logs.empty() ? "" : logs.back());
  layer->addChild(tree);
  auto timeline = engine().scenes().loadTimeline("Eases.csb");
  ASSERT_TRUE(timeline);
  tree->runAction(timeline);
  for (int i = 0; i < 10; ++i) {
    // Every node has a track of its own in the one timeline, so a single jump poses all twenty
    // nodes for this column of the table.
    timeline->gotoFrameAndPause(kFrames[i]);
    for (const auto& c : curves)
      for (const char* form : {"keys_", "compact_"}) {
        Node* node = tree->getChildByName(form + std::string(c.ease));
        ASSERT_NE(node, nullptr);
        // For quadIn at frame 25 this expects 1000 · 0.0625 = 62.5. The tolerance is two
        // millionths of the whole way.
        EXPECT_NEAR(node->rotation(), 1000 * c.values[i], 2e-3)
            << form << c.ease << " at frame " << kFrames[i];
      }
  }
  // On the last key every curve must give exactly the key's value, step included, which was still
  // at 0 at frame 98.
  timeline->gotoFrameAndPause(100);
  for (const auto& c : curves)
    EXPECT_NEAR(tree->getChildByName("keys_" + std::string(c.ease))->rotation(), 1000, 1e-3)
        << c.ease << " arrives";
}

// The timeline is set playing while its tree hangs under no shown layer, and the steps taken then
// must not count. Once the tree is added, ten steps lead to frame 20; time that was caught up
// would give 40.
TEST_F(SceneFilesTest, TimelineWaitsWhileItsNodeIsOffStage) {
  auto girl = engine().scenes().loadTree("Girl.csb");
  auto timeline = engine().scenes().loadTimeline("Girl.csb");
  girl->runAction(timeline);
  timeline->play("wave", false);
  stepFrames(10);
  EXPECT_EQ(timeline->currentFrame(), 0);
  layer->addChild(girl);
  stepFrames(10);
  EXPECT_NEAR(timeline->currentFrame(), 20, 1e-6);
}

// Each text has one fault, and the log must point to it by a path from the root "$", with list
// positions counted from 0. Faults in tracks and animations make loadTree fail too, although it
// returns only nodes, so the whole file is checked before a tree is handed out.
TEST_F(SceneFilesTest, FaultsNameTheFileAndThePlace) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  };
  // Ends in a comma, so a case adds only the members it is about. The first two cases write their
  // own start because the start is what is wrong with them.
  const std::string head = R"({"format": "bellhop-scene", "version": 1, )";
  const Case cases[] = {
      {"not JSON", "{\"format\": ", "scene Bad.csb: line 1"},
      {"wrong format", R"({"format": "other", "version": 1, "root": {"kind": "node"}})",
       "$.format: expected \"bellhop-scene\""},
      {"no root", head + R"("fps": 30})", "$.root: missing"},
      {"unknown kind", head + R"("root": {"kind": "node", "children": [{"kind": "button"}]}})",
       "$.root.children[0].kind: unknown node kind \"button\""},
      {"bad position", head + R"("root": {"kind": "node", "position": [1]}})",
       "$.root.position: expected [x, y] of numbers"},
      {"misspelt member", head + R"("root": {"kind": "node", "postion": [1, 2]}})",
       "$.root.postion: unknown member"},
      {"sprite without picture", head + R"("root": {"kind": "sprite"}})",
       "$.root.picture: missing"},
      {"opacity out of range", head + R"("root": {"kind": "node", "opacity": 300}})",
       "$.root.opacity: expected an integer from 0 to 255"},
      {"keys out of order",
       head +
           R"("root": {"kind": "node"}, "tracks": [{"node": "", "property": "rotation", "keys": [{"frame": 5, "value": 1}, {"frame": 5, "value": 2}]}]})",
       "$.tracks[0].keys[1].frame: expected frames in increasing order"},
      {"unknown easing",
       head +
           R"("root": {"kind": "node"}, "tracks": [{"node": "", "property": "rotation", "keys": [{"frame": 0, "value": 1, "ease": "wobbly"}]}]})",
       "$.tracks[0].keys[0].ease: unknown easing \"wobbly\""},
      {"wrong value type",
       head +
           R"("root": {"kind": "node"}, "tracks": [{"node": "", "property": "visible", "keys": [{"frame": 0, "value": 1}]}]})",
       "$.tracks[0].keys[0].value: expected true or false"},
      {"duplicate animation",
       head +
           R"("root": {"kind": "node"}, "animations": [{"name": "a", "start": 0, "end": 1}, {"name": "a", "start": 0, "end": 1}]})",
       "$.animations[1].name: a second animation named \"a\""},
      {"end before start",
       head + R"("root": {"kind": "node"}, "animations": [{"name": "a", "start": 5, "end": 1}]})",
       "$.animations[0].end: expected an end not before the start"},
      {"includes itself",
       head + R"("root": {"kind": "node", "children": [{"kind": "include", "file": "Bad.csb"}]}})",
       "$.root.children[0].file: \"Bad.csb\" includes itself"},
      {"includes a missing file", head + R"("root": {"kind": "include", "file": "Nowhere.csb"}})",
       "$.root.file: cannot include \"Nowhere.csb\""},
  };
  // Two equal frames, 5 and 5, count as out of order, so keys must strictly increase. For a
  // missing include the single line belongs to the including file and names the place of the
  // include.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("Bad.csb", c.text);
    // Every case reuses the name Bad.csb, so whatever the loader remembers of the previous text
    // has to go before the new one is loaded. The log is emptied just before the load so that the
    // count of one covers this case alone.
    engine().scenes().forgetAll();
    logs.clear();
    EXPECT_FALSE(engine().scenes().loadTree("Bad.csb"));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_THAT(logs[0], testing::HasSubstr(c.expected));
  }
  logs.clear();
  EXPECT_FALSE(engine().scenes().loadTimeline("Missing.csb"));
  // Compares the whole log, not a part of a line: a file that does not exist has no place inside
  // it to name.
  EXPECT_THAT(logs, testing::ElementsAre("scene Missing.csb: not found"));
}

}  // namespace
