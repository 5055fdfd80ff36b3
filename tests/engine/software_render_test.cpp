// The headless frame's own rasteriser: bilinear filtering, the three blendings, and the still
// quads it keeps between frames, which must give the very pixels a fresh drawing gives.
#include <SDL2/SDL.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/random.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/software_quads.hpp"
#include "support/engine_fixture.hpp"
#include "support/pictures.hpp"

using namespace eng;
using testing_support::EngineTest;
using testing_support::Pixels;

namespace {

class SoftwareRenderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir = testing_support::scratchDirectory(
        std::string("SoftwareRenderTest.") +
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine().files().setResourceRoot(dir);
    testing_support::writeHalvesPng(dir / "halves.png", 80, 40, {255, 0, 0, 255}, {0, 0, 255, 255});
    testing_support::writeSolidPng(dir / "backdrop.png", 960, 320, {30, 120, 60, 255});
    testing_support::writeSolidPng(dir / "glass.png", 60, 60, {255, 255, 255, 128});
    testing_support::writeSolidPng(dir / "red.png", 60, 60, {255, 0, 0, 255});
    engine().view().setFrameSize({480, 320});
    engine().setRenderer(Renderer::createHeadless(480, 320));
    layer = showLayer();
  }
  Pixels frame() {
    engine().renderFrame();
    return Pixels(engine().renderer()->readPixels());
  }
  // The same frame drawn by a renderer that keeps nothing: every quad filtered afresh.
  Pixels freshFrame() {
    auto fresh = Renderer::createHeadless(480, 320);
    fresh->drawFrame(director(), engine().view());
    return Pixels(fresh->readPixels());
  }
  Ref<Sprite> sprite(const char* picture, Vec2 at) {
    auto s = Sprite::create(picture);
    s->setPosition(at);
    layer->addChild(s);
    return s;
  }
  static int differingPixels(const Pixels& a, const Pixels& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) differing += !(a.at(x, y) == b.at(x, y));
    return differing;
  }
  std::filesystem::path dir;
  Layer* layer = nullptr;
};

TEST_F(SoftwareRenderTest, StillQuadsAreKeptAndGiveTheSamePixelsAsAFreshDrawing) {
  sprite("backdrop.png", {480, 480});
  auto turned = sprite("halves.png", {300, 250});
  turned->setRotation(33);
  turned->setScale(2.7f);
  auto fading = sprite("halves.png", {700, 250});
  fading->setScale(3.1f);
  auto glow = sprite("halves.png", {500, 420});
  glow->setBlendMode(BlendMode::Additive);
  glow->setScale(2.2f);
  auto moving = sprite("glass.png", {100, 100});
  moving->setScale(1.7f);

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    fading->setOpacity(static_cast<std::uint8_t>(250 - 40 * i));
    glow->setColor({255, static_cast<std::uint8_t>(200 - 30 * i), 255});
    moving->setPosition(100.f + 13.3f * i, 100.f + 7.1f * i);
    const Pixels kept = frame();
    EXPECT_EQ(differingPixels(kept, freshFrame()), 0);
  }
  // The three still pictures, tint and opacity changing or not; never the one that moves, nor
  // the backdrop, a plain colour drawn as a fill.
  EXPECT_EQ(engine().renderer()->keptQuads(), 3u);
  layer->removeChild(turned);
  frame();
  EXPECT_EQ(engine().renderer()->keptQuads(), 2u) << "a picture gone is forgotten at once";
}

TEST_F(SoftwareRenderTest, MagnifiedPicturesAreFilteredBetweenTexelsAndExactAtTheirCentres) {
  auto halves = sprite("halves.png", {480, 320});
  halves->setScale(8);  // 80 x 40 texels over 320 x 160 pixels
  const Pixels p = frame();
  // A row through the middle: pure red, a ramp across the seam, pure blue.
  EXPECT_EQ(p.at(170, 160), (Color4B{255, 0, 0, 255}));
  EXPECT_EQ(p.at(310, 160), (Color4B{0, 0, 255, 255}));
  int previousRed = 256, inBetween = 0;
  for (int x = 230; x <= 250; ++x) {
    const Color4B c = p.at(x, 160);
    EXPECT_LE(c.r, previousRed) << x;
    EXPECT_NEAR(c.r + c.b, 255, 2) << x;
    inBetween += c.r > 10 && c.b > 10;
    previousRed = c.r;
  }
  EXPECT_GE(inBetween, 2) << "a seam four pixels wide, not a hard edge";
}

TEST_F(SoftwareRenderTest, BlendingsOverAColour) {
  sprite("backdrop.png", {480, 480});
  struct Case {
    const char* what;
    const char* picture;
    BlendMode blend;
    std::uint8_t opacity;
    Color4B expected;
  };
  const Case cases[] = {
      {"opaque", "red.png", BlendMode::Normal, 255, {255, 0, 0, 255}},
      {"half opaque", "red.png", BlendMode::Normal, 128, {143, 60, 30, 255}},
      {"half transparent picture", "glass.png", BlendMode::Normal, 255, {143, 188, 158, 255}},
      {"additive", "red.png", BlendMode::Additive, 255, {255, 120, 60, 255}},
      {"additive, half opaque", "red.png", BlendMode::Additive, 128, {158, 120, 60, 255}},
  };
  auto top = sprite("red.png", {480, 480});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    top->setPicture(c.picture);
    top->setBlendMode(c.blend);
    top->setOpacity(c.opacity);
    const Color4B got = frame().at(240, 80);
    EXPECT_NEAR(got.r, c.expected.r, 2);
    EXPECT_NEAR(got.g, c.expected.g, 2);
    EXPECT_NEAR(got.b, c.expected.b, 2);
    EXPECT_EQ(got.a, 255);
  }
}

TEST_F(SoftwareRenderTest, RowsBesideTheBackdropAreClearedEveryFrame) {
  auto below = sprite("red.png", {480, 100});  // under where the backdrop will not reach
  below->setScale(4);
  EXPECT_EQ(frame().at(240, 270), (Color4B{255, 0, 0, 255}));
  layer->removeChild(below);
  auto backdrop = sprite("backdrop.png", {480, 480});  // the upper half only
  const Pixels p = frame();
  EXPECT_EQ(p.at(240, 80), (Color4B{30, 120, 60, 255}));
  EXPECT_EQ(p.at(240, 270), (Color4B{0, 0, 0, 255})) << "last frame's red is gone";
}

}  // namespace

// Quads of every shape over pictures of every small size, many clipped by the frame's edges:
// no sample may read outside its picture. Each picture (green) lies inside a magenta rim in the
// same memory, rows apart by the rim's pitch, so a read one texel past any edge or row end finds
// magenta: drawn only from green over black, the frame may never show red or blue. The buffer
// is exactly the rimmed picture on the heap, so the sanitizer build also catches reads beyond.
TEST(SoftwareQuads, NoSampleReadsOutsideThePicture) {
  eng::Random random(12345);
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 97, 61, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(frame, nullptr);
  constexpr std::uint32_t kGreen = 0xFF00FF00u, kMagenta = 0xFFFF00FFu;  // RGBA32: 0xAABBGGRR
  int drawnAny = 0;
  for (int round = 0; round < 3000; ++round) {
    const int w = 1 + random.nextNonNegative() % 9, h = 1 + random.nextNonNegative() % 9;
    const int rimmedW = w + 2;
    std::vector<std::uint32_t> rimmed(static_cast<std::size_t>(rimmedW * (h + 2)), kMagenta);
    for (int y = 1; y <= h; ++y)
      for (int x = 1; x <= w; ++x) rimmed[static_cast<std::size_t>(y * rimmedW + x)] = kGreen;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(rimmed.data() + rimmedW + 1, w, h, 32,
                                                              rimmedW * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(picture, nullptr);
    auto number = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(random.nextNonNegative() % 10000) / 10000.f; };
    const float cx = number(-20, 117), cy = number(-20, 81), angle = number(0, 6.2832f);
    const float sx = number(0.2f, 30), sy = number(0.2f, 30);
    const float c = std::cos(angle), s = std::sin(angle);
    const float corner[4][4] = {{-1, 1, 0, 1}, {1, 1, 1, 1}, {1, -1, 1, 0}, {-1, -1, 0, 0}};
    eng::Vertex q[4];
    for (int i = 0; i < 4; ++i) {
      const float x = corner[i][0] * sx, y = corner[i][1] * sy;
      q[i] = {cx + x * c - y * s, cy + x * s + y * c, 255, 255, 255, 200, corner[i][2], corner[i][3]};
    }
    const auto blend = static_cast<eng::QuadBlend>(round % 3);
    ASSERT_TRUE(eng::canDrawSoftwareQuad(q));
    eng::drawSoftwareQuad(frame, picture, q, blend);
    SDL_FreeSurface(picture);
    drawnAny += static_cast<const std::uint32_t*>(frame->pixels)[30 * (frame->pitch / 4) + 48] != 0;
  }
  int rimShown = 0;
  for (int y = 0; y < frame->h; ++y)
    for (int x = 0; x < frame->w; ++x) {
      const auto* p = static_cast<const std::uint8_t*>(frame->pixels) + y * frame->pitch + x * 4;
      rimShown += p[0] != 0 || p[2] != 0;
    }
  SDL_FreeSurface(frame);
  EXPECT_GT(drawnAny, 0) << "the quads reached the frame";
  EXPECT_EQ(rimShown, 0) << "pixels that took colour from outside their picture";
}
