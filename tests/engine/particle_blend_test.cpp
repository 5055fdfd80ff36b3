// How particles blend: the four pairs of GL factors files use, drawn by the headless frame as
// the formulas say and by a window's GPU renderer alike.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/particles/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "support/engine_fixture.hpp"
#include "support/pictures.hpp"
#include "support/scoped_env.hpp"

using namespace eng;
using testing_support::EngineTest;
using testing_support::Pixels;
namespace fs = std::filesystem;

namespace {

fs::path habitsDir() {
  return fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "particles" / "habits";
}

// Opaque, with a different value in each channel, so that a mix-up of channels changes the result.
constexpr Color4B kBehind{40, 80, 120, 255};
// A half-transparent white picture: straight and premultiplied drawing differ on it.
constexpr Color4B kPicture{255, 255, 255, 128};

class ParticleBlendTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A directory named after the running test keeps the pictures of one test away from those of
    // another.
    dir = testing_support::scratchDirectory(std::string("ParticleBlendTest.") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine().files().setResourceRoot(dir);
    testing_support::writeSolidPng(dir / "behind.png", 960, 640, kBehind);
    testing_support::writeSolidPng(dir / "glow.png", 16, 16, kPicture);
    // Half the design size of 960 by 640, so the design centre (480, 320) falls on the middle
    // pixel of the 480 by 320 frames.
    engine().view().setFrameSize({480, 320});
    layer = showLayer();
    auto behind = Sprite::create("behind.png");
    behind->setPosition(480, 320);
    layer->addChild(behind);
  }
  // One still particle of 64 points at the centre, in this colour and blending.
  Ref<ParticleSystem> particle(ParticleColor colour, int source, int destination) {
    // A rate of 1000 fills the budget of one particle in the first frame, and a life of 100
    // seconds keeps it there. Equal start and finish colours stop the tint from drifting with age.
    ParticleConfig c;
    c.maxParticles = 1;
    c.lifespan = 100;
    c.emissionRate = 1000;
    c.startSize = 64;
    c.startColor = c.finishColor = colour;
    c.blendFuncSource = source;
    c.blendFuncDestination = destination;
    auto p = ParticleSystem::createWithConfig(c, engine().textures().load("glow.png"));
    p->setPosition(480, 320);
    layer->addChild(p);
    return p;
  }
  // Draws the scene as it stands without moving the clock, so two renderers asked in turn show the
  // same moment. An unreadable frame fails the test and yields an empty colour.
  Color4B centre(Renderer& renderer) {
    renderer.drawFrame(director(), engine().view());
    Pixels frame(renderer.readPixels());
    EXPECT_TRUE(frame.valid());
    return frame.valid() ? frame.at(frame.width() / 2, frame.height() / 2) : Color4B{};
  }
  fs::path dir;
  Layer* layer = nullptr;
};

// What GL draws for a pair, per channel: the picture's colour times the tint, weighted by the
// source factor, over what is behind weighted by the destination factor.
Color4B expected(int source, int destination, ParticleColor tint) {
  // The tint's alpha multiplies the picture's: with a tint of 0.5 this is 128/255 * 0.5, about
  // 0.25.
  const double pictureAlpha = kPicture.a / 255.0, alpha = pictureAlpha * tint.a;
  auto channel = [&](double picture, double tintChannel, double behind) {
    const double colour = picture / 255.0 * tintChannel;
    // 770: times the alpha; 1: the premultiplied picture, whose colour already holds its alpha.
    const double src = source == 770 ? colour * alpha : colour * pictureAlpha;
    // With 771 what is behind is dimmed by the drawn alpha; the other destination used here, 1,
    // keeps it whole.
    const double dst = destination == 771 ? behind / 255.0 * (1 - alpha) : behind / 255.0;
    // Sums above 1 saturate as they do in a frame. For 770, 771 and a tint of red 1 and alpha 0.5,
    // red is 255 * 0.251 = 64 from the picture plus 40 * 0.749 = 30 from behind, 94 in all.
    return static_cast<std::uint8_t>(std::lround(std::min(1.0, src + dst) * 255));
  };
  return {channel(kPicture.r, tint.r, kBehind.r), channel(kPicture.g, tint.g, kBehind.g),
          channel(kPicture.b, tint.b, kBehind.b), 255};
}

::testing::AssertionResult near(Color4B got, Color4B want, int tolerance) {
  auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
  // Alpha is left out of the comparison; just the three colour channels count.
  if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
    return ::testing::AssertionFailure() << "(" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ") is not within " << tolerance << " of (" << int(want.r) << ", "
                                         << int(want.g) << ", " << int(want.b) << ")";
  return ::testing::AssertionSuccess();
}

struct Pair {
  int source, destination;
  ParticleColor tint;
};
// The rows with a tint alpha of 0 tell the source factors apart: under 1 the colour still adds
// light, where 770 would multiply it away.
const Pair kPairs[] = {
    {770, 771, {1.f, 0.5f, 0.25f, 0.5f}}, {1, 771, {1.f, 0.5f, 0.25f, 0.5f}}, {1, 771, {1.f, 0.5f, 0.25f, 0.f}},
    {770, 1, {1.f, 0.5f, 0.25f, 0.5f}},   {1, 1, {1.f, 0.5f, 0.25f, 0.5f}},   {1, 1, {0.6f, 0.9f, 0.3f, 0.f}},
};

TEST_F(ParticleBlendTest, EachPairFilesUseDrawsAsGlWould) {
  auto renderer = Renderer::createHeadless(480, 320);
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(testing::Message() << pair.source << ", " << pair.destination << " alpha " << pair.tint.a);
    auto p = particle(pair.tint, pair.source, pair.destination);
    // Particles are emitted as the clock moves, so one frame has to pass before there is anything
    // to draw.
    stepFrames(1);
    ASSERT_EQ(p->particleCount(), 1u);
    EXPECT_TRUE(near(centre(*renderer), expected(pair.source, pair.destination, pair.tint), 2));
    // Takes the particle away so that the next pair blends with the bare backdrop.
    p->removeFromParent();
  }
}

// A premultiplied file with alpha 0 is a glow: the picture's light adds to what is behind.
TEST_F(ParticleBlendTest, APremultipliedGlowWithAlphaZeroAddsLight) {
  fs::copy_file(habitsDir() / "premultiplied_glow.plist", dir / "glow.plist");
  auto glow = ParticleSystem::create("glow.plist");
  ASSERT_TRUE(glow->isLoaded());
  EXPECT_EQ(glow->blendMode(), BlendMode::Premultiplied);
  glow->setPosition(480, 320);
  layer->addChild(glow);
  stepFrames(1);
  auto renderer = Renderer::createHeadless(480, 320);
  const Color4B lit = centre(*renderer);
  EXPECT_TRUE(near(lit, expected(1, 771, {1.f, 0.5f, 0.25f, 0.f}), 2));
  // The glow adds about 128 to the red of 40 behind it, 168 in all, comfortably over the 140 asked
  // for.
  EXPECT_GT(lit.r, kBehind.r + 100) << "not what is behind, unchanged";

  // A fading node fades the glow with it.
  glow->setOpacity(0);
  EXPECT_TRUE(near(centre(*renderer), kBehind, 0));
  glow->setOpacity(255);
  // The layer's opacity reaches the glow through the cascade and halves its 128 of light, a drop
  // larger than the 40 asked for.
  layer->setOpacity(128);
  EXPECT_LT(centre(*renderer).r, lit.r - 40);
}

TEST_F(ParticleBlendTest, AnyOtherPairIsDrawnAsTheNearestWithOneLine) {
  const struct {
    int source, destination;
    // The first two rows keep their destination and get 770 as source; the last keeps its source
    // of 1 and gets 771 as destination.
    BlendMode drawnAs;
    const char* line;
  } rows[] = {
      {774, 771, BlendMode::Normal, "blend 774, 771 is drawn as 770, 771 (normal)"},
      {775, 1, BlendMode::Additive, "blend 775, 1 is drawn as 770, 1 (additive)"},
      {1, 0, BlendMode::Premultiplied, "blend 1, 0 is drawn as 1, 771 (premultiplied)"},
  };
  for (const auto& row : rows) {
    const std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                             "<key>maxParticles</key><integer>1</integer><key>particleLifespan</key><real>1</real>"
                             "<key>blendFuncSource</key><integer>" + std::to_string(row.source) +
                             "</integer><key>blendFuncDestination</key><integer>" + std::to_string(row.destination) +
                             "</integer></dict></plist>";
    std::string error, warning;
    auto c = parseParticleConfig(text, "odd.plist", &error, &warning);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->blendMode(), row.drawnAs);
    EXPECT_EQ(warning, std::string("particles odd.plist: ") + row.line);
  }
  // Starts out non-empty, so finding it empty afterwards shows that the parser clears the warning
  // itself.
  std::string warning = "x";
  parseParticleConfig("<plist><dict><key>maxParticles</key><integer>1</integer><key>particleLifespan</key>"
                      "<real>1</real><key>blendFuncSource</key><integer>1</integer></dict></plist>",
                      "fine.plist", nullptr, &warning);
  EXPECT_EQ(warning, "") << "the four pairs files use need no line";
}

// The window draws with the GPU (OpenGL through SDL); the headless frame must show the same.
TEST_F(ParticleBlendTest, TheWindowAndTheHeadlessFrameAgree) {
  // For this test only: a window without a display, and the GL driver's shader cache kept in
  // the test's folder rather than the user's ~/.cache.
  const testing_support::ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
  const testing_support::ScopedEnv shaderCache("MESA_SHADER_CACHE_DIR",
                                               (dir / "shader-cache").string());
  auto window = Renderer::createWindow("blend", 480, 320);
  if (window && window->driverName() == "software") window.reset();
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << "no OpenGL renderer for an offscreen window on this machine";
  }
  auto headless = Renderer::createHeadless(480, 320);
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(testing::Message() << pair.source << ", " << pair.destination << " alpha " << pair.tint.a);
    auto p = particle(pair.tint, pair.source, pair.destination);
    p->setRotation(30);  // not on the pixel grid: both filter
    stepFrames(1);
    ASSERT_EQ(p->particleCount(), 1u);
    const Color4B drawn = centre(*headless);
    EXPECT_FALSE(near(drawn, kBehind, 10)) << "the particle shows";
    EXPECT_TRUE(near(centre(*window), drawn, 2));
    p->removeFromParent();
  }
  window.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
