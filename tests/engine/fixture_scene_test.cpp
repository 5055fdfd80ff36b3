// One fixture scene exercising everything a frame can hold: a picture background, a skeletal
// character whose timeline moves a bone, an additive particle system, and a fade to the next
// scene, captured to PNG and checked pixel by pixel.
#include <gmock/gmock.h>

#include <fstream>

#include "engine/render/renderer.hpp"
#include "support/engine_fixture.hpp"
#include "support/pictures.hpp"

using namespace eng;
using testing_support::EngineTest;

namespace {

// The hand hangs 100 to the right of the arm bone, and the girl stands at (300, 300), so it starts
// at (400, 300). A rotation of -90 turns it counter-clockwise to (300, 400). The animation covers
// 30 frames at 30 fps, one second. The track finds its bone by the path of node names below the
// root, so renaming a node on that path breaks it.
constexpr const char* kScene = R"({
  "format": "bellhop-scene", "version": 1, "fps": 30,
  "root": {"kind": "node", "name": "stage", "size": [960, 640], "children": [
    {"kind": "sprite", "name": "floor", "picture": "grey.png", "anchor": [0, 0], "z": -1},
    {"kind": "node", "name": "girl", "position": [300, 300], "children": [
      {"kind": "node", "name": "centerBone", "children": [
        {"kind": "node", "name": "armBone", "children": [
          {"kind": "sprite", "name": "hand", "picture": "red.png", "position": [100, 0]}]}]}]},
    {"kind": "particles", "name": "sparkles", "file": "glow.plist", "position": [700, 300]}]},
  "animations": [{"name": "wave", "start": 0, "end": 30}],
  "tracks": [{"node": "girl/centerBone/armBone", "property": "rotation",
              "keys": [{"frame": 0, "value": 0}, {"frame": 30, "value": -90, "ease": "sineInOut"}]}]
})";

// Many still, long-lived particles on one spot: a steady additive glow.
constexpr const char* kGlow = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>40</integer>
  <key>duration</key><real>-1</real>
  <key>emissionRate</key><real>400</real>
  <key>particleLifespan</key><real>100</real>
  <key>startParticleSize</key><real>40</real>
  <key>finishParticleSize</key><real>40</real>
  <key>startColorRed</key><real>0.1</real>
  <key>startColorGreen</key><real>0.1</real>
  <key>startColorBlue</key><real>0.1</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>0.1</real>
  <key>finishColorGreen</key><real>0.1</real>
  <key>finishColorBlue</key><real>0.1</real>
  <key>finishColorAlpha</key><real>1</real>
  <key>blendFuncSource</key><integer>770</integer>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>textureFileName</key><string>dot.png</string>
</dict></plist>)";

// The pixel showing a design point (the frame is the design size).
eng::Color4B at(const testing_support::Pixels& frame, float x, float y) {
  // Design points count y upwards and picture rows count downwards, so (400, 300) is read at
  // column 400, row 340. A y of 0 would give row 640, one past the last, so y has to be above 0.
  return frame.at(static_cast<int>(x), static_cast<int>(640 - y));
}

class FixtureSceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir = testing_support::scratchDirectory("FixtureSceneTest");
    // The floor is as large as the frame, so wherever nothing else is drawn the pixel is exactly
    // this grey.
    testing_support::writeSolidPng(dir / "grey.png", 960, 640, {100, 100, 100, 255});
    testing_support::writeSolidPng(dir / "red.png", 40, 40, {230, 20, 20, 255});
    testing_support::writeSolidPng(dir / "particles" / "dot.png", 8, 8, {255, 255, 255, 255});
    std::ofstream(dir / "Fixture.csb") << kScene;
    std::ofstream(dir / "particles" / "glow.plist") << kGlow;
    engine().files().setResourceRoot(dir);
    // The scene asks for glow.plist by its bare name, and it is found only because its folder is a
    // search path.
    engine().files().addSearchPath("particles");
    engine().files().setWritablePath(dir / "out");
    // One pixel for each design point, which at() relies on.
    engine().setRenderer(Renderer::createHeadless(960, 640));
  }
  // Captures the next frame and returns the PNG's path.
  std::string capture(const std::string& name) {
    std::string written;
    // The callback writes to a local variable, so it has to run during the two calls below. If it
    // did not, the returned path would stay empty and the picture could not be loaded.
    engine().captureScreen(name, [&](bool ok, const std::string& path) {
      EXPECT_TRUE(ok);
      written = path;
    });
    engine().renderFrame();
    // Each capture also moves the clock on by one frame, which the frame counts in the test have
    // to allow for.
    stepFrames(1);
    return written;
  }
  std::filesystem::path dir;
};

TEST_F(FixtureSceneTest, TimelineSkeletonParticlesAndFadeRenderAsExpected) {
  auto scene = Scene::create();
  auto tree = engine().scenes().loadTree("Fixture.csb");
  ASSERT_TRUE(tree);
  scene->addChild(tree);
  director().runWithScene(scene);
  auto timeline = engine().scenes().loadTimeline("Fixture.csb");
  tree->runAction(timeline);
  // Holding frame 0 keeps the arm straight through the next steps and the first capture, so the
  // wave starts from a known pose.
  timeline->gotoFrameAndPause(0);
  stepFrames(2);

  {
    const auto before = testing_support::Pixels::fromPng(capture("before.png"));
    ASSERT_TRUE(before.valid());
    EXPECT_EQ(at(before, 400, 300), (Color4B{230, 20, 20, 255})) << "the hand, arm straight out";
    // This is where the hand will arrive, so it has to show bare floor first.
    EXPECT_EQ(at(before, 300, 400), (Color4B{100, 100, 100, 255}));
    const Color4B glow = at(before, 700, 300);
    // A single particle adds about 25 to red, 0.1 of 255, so even one is enough to pass the margin
    // of 20.
    EXPECT_GT(glow.r, 100 + 20) << "additive particles brighten the floor";
    // The particles are 40 wide, and this point is 80 above their centre, so the glow must not
    // reach it.
    EXPECT_EQ(at(before, 700, 380), (Color4B{100, 100, 100, 255}));
  }

  // Played without repeating, so the arm rests in its last pose during the extra frame of the
  // capture.
  timeline->play("wave", false);
  stepFrames(30);  // the whole animation: the arm bone turns a quarter, counter-clockwise
  {
    const auto waved = testing_support::Pixels::fromPng(capture("waved.png"));
    EXPECT_EQ(at(waved, 300, 400), (Color4B{230, 20, 20, 255})) << "the hand went up with its bone";
    // The floor shows again at the old place, so the hand has moved and was not drawn twice.
    EXPECT_EQ(at(waved, 400, 300), (Color4B{100, 100, 100, 255}));
  }

  auto next = Scene::create();
  next->addChild(Layer::create());
  director().replaceScene(next, 0.5);
  stepFrames(7);  // just before the fade's midpoint
  {
    const auto fading = testing_support::Pixels::fromPng(
        capture("fade.png"));  // captured at frame 8 of 15: the midpoint
    // Frame 8 of 15 is 0.533 of the fade, just past the middle, so the limit of 20 leaves room for
    // a picture that is nearly but not fully black. The hand's red was 230 before.
    EXPECT_LT(at(fading, 300, 400).r, 20);
    EXPECT_LT(at(fading, 700, 300).r, 20);
  }
}

}  // namespace
