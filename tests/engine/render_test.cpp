/*
 * Draws small scenes with a headless renderer and checks the colours of single pixels read back
 * from the frame. Each test starts from a fresh scratch folder of one-colour pictures and a shown
 * layer, adds nodes to that layer, then draws and samples by design point, so expectations are
 * written in scene coordinates. Where timing matters, stepFrames moves the engine's clock between
 * draws. Unlit background reads as opaque black, which is how the tests tell outside from inside.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "engine/render/renderer.hpp"
#include "support/engine_fixture.hpp"
#include "support/pictures.hpp"

using namespace eng;
using testing_support::EngineTest;

namespace {

using testing_support::Pixels;

class RenderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The running test's name is part of the folder name, so two tests of this fixture never write
    // their pictures to the same place.
    dir = testing_support::scratchDirectory(
        std::string("RenderTest.") +
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine().files().setResourceRoot(dir);
    testing_support::writeSolidPng(dir / "red.png", 100, 40, {255, 0, 0, 255});
    testing_support::writeSolidPng(dir / "white.png", 60, 60, {255, 255, 255, 255});
    testing_support::writeSolidPng(dir / "blue.png", 60, 60, {0, 0, 255, 255});
    engine().view().setFrameSize({480, 320});  // half the design size: 1 pixel = 2 points
    engine().setRenderer(Renderer::createHeadless(480, 320));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use a
    // null renderer.
    ASSERT_NE(engine().renderer(), nullptr);
    layer = showLayer();
  }
  // The result is a snapshot: a change made to the scene afterwards shows only in a further call.
  Pixels frame() {
    engine().renderFrame();
    return Pixels(engine().renderer()->readPixels());
  }
  // The pixel where a design point is drawn.
  Color4B atPoint(const Pixels& p, Vec2 design) {
    // A design point is twice as fine as a pixel, so (480, 320) reads pixel (240, 160), and the
    // casts drop the half pixel an odd coordinate leaves.
    const Vec2 px = engine().view().pointsToPixels(design);
    return p.at(static_cast<int>(px.x), static_cast<int>(px.y));
  }
  // Adds to the shown layer directly; a test that needs another parent creates its sprite by hand.
  // The z is the local order among the layer's children.
  Ref<Sprite> sprite(const char* picture, Vec2 at, int z = 0) {
    auto s = Sprite::create(picture);
    s->setPosition(at);
    layer->addChild(s, z);
    return s;
  }
  std::filesystem::path dir;
  Layer* layer = nullptr;
};

TEST_F(RenderTest, RotatedSpriteUnderSquashedParentLandsWhereTheTransformSays) {
  testing_support::writeHalvesPng(dir / "halves100.png", 100, 40, {255, 0, 0, 255},
                                  {0, 0, 255, 255});
  // With the anchor at the origin the squash is about y = 0, so a height of 400 in the layer is
  // simply 200 in the world. Another anchor would shift every expected point below.
  layer->setAnchorPoint({0, 0});
  layer->setScaleY(0.5f);
  auto picture = sprite("halves100.png", {480, 400});
  picture->setRotation(90);  // 100 x 40, red left and blue right, a quarter turn clockwise
  const Pixels p = frame();
  // Worked out by hand: a point (x, y) of the picture is (x - 50, y - 20) from its centre; a
  // quarter turn clockwise takes (dx, dy) to (dy, -dx); the layer then halves y, its centre
  // (480, 400) included. So the left (red) end points up and the right (blue) end down:
  // world (480 + dy, 200 - dx / 2). Checked just inside each corner and at the centre.
  const struct {
    // For (3, 3), dx is -47 and dy is -17, which gives world (480 - 17, 200 + 23.5) = (463,
    // 223.5), in the red half.
    Vec2 inPicture, inWorld;
    Color4B color;
  } corners[] = {
      {{3, 3}, {463, 223.5f}, {255, 0, 0, 255}},   {{97, 3}, {463, 176.5f}, {0, 0, 255, 255}},
      {{97, 37}, {497, 176.5f}, {0, 0, 255, 255}}, {{3, 37}, {497, 223.5f}, {255, 0, 0, 255}},
      {{30, 20}, {480, 210}, {255, 0, 0, 255}},    {{70, 20}, {480, 190}, {0, 0, 255, 255}},
  };
  for (const auto& c : corners) {
    SCOPED_TRACE(testing::Message() << c.inPicture.x << "," << c.inPicture.y);
    EXPECT_EQ(atPoint(p, c.inWorld), c.color);
  }
  // Outside: just beyond the long side, which the squash halved to 50 points.
  EXPECT_EQ(atPoint(p, {480, 200 + 30}), (Color4B{0, 0, 0, 255}));
  // The squash leaves x alone, so the short side still reaches 20 points each way and 26 is
  // outside. Along y the reach is 25, so the 22 checked next is still inside.
  EXPECT_EQ(atPoint(p, {480 + 26, 200}), (Color4B{0, 0, 0, 255}));
  EXPECT_EQ(atPoint(p, {480, 200 + 22}), (Color4B{255, 0, 0, 255}));
}

// White at opacity 128 over black gives about 128 in each channel; the tolerance of 2 leaves room
// for rounding. The tinted sprite hangs on the layer, not under the half-opaque parent, so it must
// come out as full green.
TEST_F(RenderTest, OpacityCascadesAndTintMultiplies) {
  auto parent = Node::create();
  layer->addChild(parent);
  parent->setOpacity(128);
  auto white = Sprite::create("white.png");
  white->setPosition(200, 200);
  parent->addChild(white);
  auto tinted = sprite("white.png", {600, 200});
  tinted->setColor({0, 255, 0});
  const Pixels p = frame();
  const Color4B half = atPoint(p, {200, 200});
  EXPECT_NEAR(half.r, 128, 2);
  EXPECT_NEAR(half.g, 128, 2);
  EXPECT_EQ(atPoint(p, {600, 200}), (Color4B{0, 255, 0, 255}));
}

// The same sprite is drawn upright and after a half turn, which keeps its edges on the same lines
// but takes the triangle path. A half turn and a flip each swap left and right, so together they
// cancel and red is on the left again.
TEST_F(RenderTest, BlittedAndTriangleDrawnPicturesAgreeAndFlipsMirror) {
  testing_support::writeHalvesPng(dir / "halves.png", 80, 40, {255, 0, 0, 255}, {0, 0, 255, 255});
  struct Case {
    const char* what;
    float rotation;
    bool flip;
    eng::Color4B left, right;
  };
  const Case cases[] = {
      {"blitted", 0, false, {255, 0, 0, 255}, {0, 0, 255, 255}},
      {"blitted, flipped", 0, true, {0, 0, 255, 255}, {255, 0, 0, 255}},
      {"triangles (a half turn)", 180, false, {0, 0, 255, 255}, {255, 0, 0, 255}},
      {"triangles, flipped", 180, true, {255, 0, 0, 255}, {0, 0, 255, 255}},
  };
  auto picture = sprite("halves.png", {480, 320});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    picture->setRotation(c.rotation);
    picture->setFlippedX(c.flip);
    const Pixels p = frame();
    // The picture is 80 points wide, so 20 points either side of the centre is the middle of each
    // half, well away from the seam.
    EXPECT_EQ(atPoint(p, {480 - 20, 320}), c.left);
    EXPECT_EQ(atPoint(p, {480 + 20, 320}), c.right);
  }
  // Rotation and flip are put back first, because the last case left both set and the opacity
  // check is meant for the upright, blitted picture with red on the left.
  picture->setOpacity(128);
  picture->setRotation(0);
  picture->setFlippedX(false);
  EXPECT_NEAR(atPoint(frame(), {480 - 20, 320}).r, 128, 2) << "a blit carries the opacity";
}

// Both pictures are the same size at the same point, so the sampled pixel shows which one was
// drawn last. Blue wins with local order 10 against the holder's 0, until the holder's global
// order outranks it.
TEST_F(RenderTest, GlobalOrderBeatsLocalOrder) {
  auto blue = sprite("blue.png", {300, 300}, 10);
  auto holder = Node::create();
  layer->addChild(holder, 0);
  auto white = Sprite::create("white.png");
  white->setPosition(300, 300);
  holder->addChild(white);
  EXPECT_EQ(atPoint(frame(), {300, 300}), (Color4B{0, 0, 255, 255})) << "local order alone";
  holder->setGlobalZOrder(1);  // raises the holder's whole subtree
  EXPECT_EQ(atPoint(frame(), {300, 300}), (Color4B{255, 255, 255, 255}));
}

TEST_F(RenderTest, FadeIsBlackAtItsMidpoint) {
  sprite("white.png", {480, 320});
  auto next = Scene::create();
  auto nextLayer = Layer::create();
  next->addChild(nextLayer);
  auto blue = Sprite::create("blue.png");
  blue->setPosition(480, 320);
  nextLayer->addChild(blue);
  director().replaceScene(next, 0.5);
  // The 0.5 s fade takes 15 frames of 1/30 s. After 3 of the 7.5 dimming frames, a linear fade
  // leaves white at 255 · 0.6 = 153.
  stepFrames(3);  // a fifth of the way: the old scene dims
  const Color4B dimming = atPoint(frame(), {480, 320});
  EXPECT_GT(dimming.r, 100);
  EXPECT_LT(dimming.r, 255);
  stepFrames(4);  // 7.5 frames is the midpoint; at 7 frames the old scene is all but gone
  EXPECT_LT(atPoint(frame(), {480, 320}).r, 20);
  // Frame 8 is half a frame past the midpoint, so blue has risen to only about 255 / 15 = 17.
  stepFrames(1);
  const Color4B rising = atPoint(frame(), {480, 320});
  EXPECT_EQ(rising.r, 0) << "the old scene is gone after the midpoint";
  EXPECT_LT(rising.b, 20);
  stepFrames(7);
  EXPECT_EQ(atPoint(frame(), {480, 320}), (Color4B{0, 0, 255, 255}));
}

TEST_F(RenderTest, MissingPictureDrawsAVisiblePlaceholderOfTheNodesSize) {
  auto ghost = sprite("nowhere.png", {480, 320});
  ghost->setContentSize({200, 100});
  // Set again after the size, so the 200 x 100 box has to survive a picture that cannot be found.
  ghost->setPicture("nowhere.png");
  const Pixels p = frame();
  int coloured = 0;
  // The box spans x 380 to 580 and y 270 to 370. The grid keeps 10 points inside it and takes 19 x
  // 9 = 171 samples, of which only those with some red count.
  for (float x = 390; x <= 570; x += 10)
    for (float y = 280; y <= 360; y += 10) coloured += atPoint(p, {x, y}).r > 0;
  EXPECT_GT(coloured, 40) << "a checkerboard across the node's whole box";
  EXPECT_EQ(atPoint(p, {480, 400}), (Color4B{0, 0, 0, 255}));
}

TEST_F(RenderTest, CaptureWritesTheDrawnFrameAndReportsAtTheNextFrame) {
  engine().files().setWritablePath(dir / "writable");
  sprite("red.png", {480, 320});
  std::vector<std::pair<bool, std::string>> reports;
  engine().captureScreen("photo.png",
                         [&](bool ok, const std::string& path) { reports.emplace_back(ok, path); });
  // Asking for a capture must itself call for a draw, or a still scene might never produce the
  // picture.
  EXPECT_TRUE(engine().needsRender());
  engine().renderFrame();
  EXPECT_TRUE(reports.empty()) << "reported at the next frame, not during the draw";
  stepFrames(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].first);
  EXPECT_EQ(reports[0].second, (dir / "writable" / "photo.png").string());
  const Pixels decoded = Pixels::fromPng(reports[0].second);
  ASSERT_TRUE(decoded.valid());
  EXPECT_EQ(decoded.width(), 480);
  EXPECT_EQ(decoded.at(240, 160), (Color4B{255, 0, 0, 255}));
  EXPECT_EQ(decoded.at(10, 10), (Color4B{0, 0, 0, 255}));

  // A file that cannot be written reports false.
  std::ofstream(dir / "blocked") << "a file, not a folder";
  // A plain file stands where the folder should be, so no file can be created beneath it. The
  // report must still arrive, with false.
  engine().files().setWritablePath(dir / "blocked");
  engine().captureScreen("photo.png",
                         [&](bool ok, const std::string& path) { reports.emplace_back(ok, path); });
  engine().renderFrame();
  stepFrames(1);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[1].first);
}

}  // namespace
