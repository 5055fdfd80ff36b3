// The GLES backend on a real OpenGL ES 2 (Mesa's surfaceless EGL, llvmpipe): pictures of odd
// sizes with tint and opacity, rotated and scaled, in the four blend modes, over an opaque
// backdrop, and plain-colour fills, against the headless rasteriser's frame of the same scene;
// uploads released with their textures; a lost context and a new size.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/Application.hpp"
#include "egl_pbuffer.hpp"
#include "engine/render/gles_backend.hpp"
#include "engine/render/renderer.hpp"
#include "frame_difference.hpp"
#include "support/engine_fixture.hpp"

using namespace eng;
using bellhop::testing_egl::bytesOf;
using bellhop::testing_egl::differenceOf;
using bellhop::testing_egl::EglPbuffer;

namespace {

constexpr int kWidth = 480, kHeight = 320;

bellhop::testing_egl::ConfigSizes gameContext() {
  const ContextAttributes a = Application::contextAttributes();
  return {a.red, a.green, a.blue, a.alpha, a.depth, a.stencil};
}

Color4B pixelAt(const std::vector<std::uint8_t>& frame, int width, int x, int y) {
  const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// A picture made in memory, pixel by pixel.
Ref<Texture> picture(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& at) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color4B c = at(x, y);
      auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return Texture::fromSurface(name, s);
}

class GlesBackendTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string problem;
    pbuffer = EglPbuffer::create(gameContext(), kWidth, kHeight, problem);
    ASSERT_TRUE(pbuffer) << problem;
    engine().view().setFrameSize({kWidth, kHeight});
    auto gles = Renderer::createGles(kWidth, kHeight);
    ASSERT_TRUE(gles) << (logs.empty() ? "" : logs.back());
    engine().setRenderer(std::move(gles));
    layer = showLayer();
    // An opaque backdrop with a gradient in every channel, so every blending shows.
    backdrop = Sprite::create("");
    backdrop->setTexture(picture("backdrop", 97, 61, [](int x, int y) {
      return Color4B{static_cast<std::uint8_t>(x * 255 / 96), static_cast<std::uint8_t>(y * 255 / 60),
                     static_cast<std::uint8_t>(128 + (x + y) % 64), 255};
    }));
    backdrop->setAnchorPoint({0, 0});
    backdrop->setScaleX(960.f / 97.f);
    backdrop->setScaleY(640.f / 61.f);
    layer->addChild(backdrop);
  }
  void TearDown() override {
    EngineTest::TearDown();  // the renderer goes while its context is current
    pbuffer.reset();
  }
  Renderer& renderer() { return *engine().renderer(); }
  std::vector<std::uint8_t> glesFrame() {
    engine().renderFrame();
    return pbuffer->readPixels();
  }
  std::vector<std::uint8_t> headlessFrame(const std::function<void(Renderer&)>& overlay = {}) {
    const Size f = engine().view().frameSize();
    auto headless = Renderer::createHeadless(static_cast<int>(f.width), static_cast<int>(f.height));
    headless->drawFrame(director(), engine().view());
    if (overlay) overlay(*headless);
    return bytesOf(headless->readPixels());
  }
  std::unique_ptr<EglPbuffer> pbuffer;
  Layer* layer = nullptr;
  Ref<Sprite> backdrop;
};

// A straight picture with every alpha: colour bands across, alpha rising downwards.
Ref<Texture> glassPicture() {
  return picture("glass", 37, 23, [](int x, int y) {
    return Color4B{static_cast<std::uint8_t>(x < 12 ? 250 : 20), static_cast<std::uint8_t>(x < 25 ? 200 : 60),
                   static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 255 / 22)};
  });
}

// What two frames of the same scene may differ by: the GPU filters and blends in floating point
// and rounds, the rasteriser truncates at each of its 8-bit steps (filter, tint, blend); on
// llvmpipe no channel of these scenes is more than 5 apart and the whole frame about 0.36 %.
constexpr int kLargest = 6;
constexpr double kRmsePercent = 0.6;

TEST_F(GlesBackendTest, PicturesInEveryBlendWithTintAndOpacityMatchTheHeadlessFrame) {
  const auto behind = headlessFrame();
  struct Case {
    const char* what;
    BlendMode blend;
    std::uint8_t opacity;
    Color3B tint;
    float rotation, scale;
  } cases[] = {
      {"normal, as it is", BlendMode::Normal, 255, Color3B::white(), 0, 1},
      {"normal, rotated and scaled (filtered)", BlendMode::Normal, 255, Color3B::white(), 30, 2.7f},
      {"normal, tinted and half opaque", BlendMode::Normal, 128, {255, 120, 40}, 12, 1.5f},
      {"additive, tinted", BlendMode::Additive, 200, {90, 255, 160}, -20, 2.2f},
      {"premultiplied", BlendMode::Premultiplied, 255, Color3B::white(), 45, 3.1f},
      {"premultiplied, faded", BlendMode::Premultiplied, 60, {255, 200, 100}, 0, 2.f},
      {"premultiplied additive, tinted", BlendMode::PremultipliedAdditive, 170, {120, 160, 255}, 70, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto sprite = Sprite::create("");
    sprite->setTexture(glassPicture());
    sprite->setPosition({480, 320});
    sprite->setBlendMode(c.blend);
    sprite->setOpacity(c.opacity);
    sprite->setColor(c.tint);
    sprite->setRotation(c.rotation);
    sprite->setScale(c.scale * 960.f / kWidth);
    layer->addChild(sprite);
    const auto gles = glesFrame();
    const auto expected = headlessFrame();
    const auto d = differenceOf(gles, expected);
    EXPECT_LE(d.largest, kLargest);
    EXPECT_LT(d.rmsePercent, kRmsePercent);
    EXPECT_GT(differenceOf(expected, behind).rmsePercent, 1.0) << "the picture shows";
    sprite->removeFromParent();
  }
}

// A particle's colour with alpha 0 in the premultiplied modes: its light is added all the same.
TEST_F(GlesBackendTest, ATintWithAlphaZeroStillAddsLightInThePremultipliedModes) {
  auto glass = glassPicture();
  for (const BlendMode blend : {BlendMode::Premultiplied, BlendMode::PremultipliedAdditive}) {
    SCOPED_TRACE(blend == BlendMode::Premultiplied ? "premultiplied" : "premultiplied additive");
    RenderQueue queue;
    Vertex quad[4];
    // Rotated and scaled, off the pixel grid: no pixel centre lies on an edge, where GL's rule
    // for ties and the rasteriser's (each takes the edges on its own side) would differ.
    const AffineTransform at{3, 1.1f, -1, 3, 200.3f, 100.2f};
    makeQuad(quad, at, {0, 0, 37, 23}, 0, 0, 1, 1, 255, 220, 180, 0);
    queue.addQuad(glass.get(), blend, quad);
    auto draw = [&](Renderer& r) {
      r.drawFrame(director(), engine().view());
      r.drawPrepared(queue);
    };
    draw(renderer());
    const auto gles = pbuffer->readPixels();
    const auto behind = headlessFrame();
    const auto expected = headlessFrame([&](Renderer& r) { r.drawPrepared(queue); });
    EXPECT_LE(differenceOf(gles, expected).largest, kLargest);
    EXPECT_GT(differenceOf(expected, behind).rmsePercent, 0.5) << "the light shows";
  }
}

TEST_F(GlesBackendTest, PlainFillsAndTheFadeMatchTheHeadlessFrame) {
  // The host's banner strip (opaque) and a half-dark veil (blended), as the overlay draws them.
  auto strip = [](Renderer& r) {
    r.fillRect({0, 0, kWidth, 45}, {20, 20, 20, 255});
    r.fillRect({3, 3, kWidth - 6.f, 39}, {230, 210, 90, 255});
    r.fillRect({0, 100, kWidth, 120}, {0, 0, 40, 140});
  };
  engine().setOverlay(strip);
  const auto gles = glesFrame();
  engine().setOverlay(nullptr);
  const auto expected = headlessFrame(strip);
  EXPECT_LE(differenceOf(gles, expected).largest, kLargest);
  EXPECT_EQ(pixelAt(gles, kWidth, 10, 20), (Color4B{230, 210, 90, 255})) << "the strip, top row first";

  // A replace mid-fade: the old scene dims under the fade's black.
  auto next = Scene::create();
  director().replaceScene(next, 0.5);
  stepFrames(5);
  ASSERT_TRUE(director().isInTransition());
  const auto fading = glesFrame();
  const auto d = differenceOf(fading, headlessFrame());
  EXPECT_LE(d.largest, kLargest);
  EXPECT_GT(differenceOf(fading, gles).rmsePercent, 5.0) << "the fade darkens the frame";
}

TEST_F(GlesBackendTest, ReadsTheFrameTopRowFirstForTheCapture) {
  // Red over the top half of the frame, blue over the bottom: frame pixels, origin top-left.
  backdrop->setTexture(picture("halves", 3, 2, [](int, int y) {
    return y == 0 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};
  }));
  backdrop->setScaleX(960.f / 3);
  backdrop->setScaleY(640.f / 2);
  engine().renderFrame();
  SDL_Surface* read = renderer().readPixels();
  ASSERT_NE(read, nullptr);
  const auto frame = bytesOf(read);
  EXPECT_EQ(pixelAt(frame, kWidth, 5, 5), (Color4B{255, 0, 0, 255}));
  EXPECT_EQ(pixelAt(frame, kWidth, 5, kHeight - 5), (Color4B{0, 0, 255, 255}));
  EXPECT_EQ(frame, pbuffer->readPixels()) << "what the capture reads is what the surface shows";
}

TEST_F(GlesBackendTest, UploadsGoWithTheirTexturesAndThePremultipliedTwinIsOneMore) {
  glesFrame();
  const GlesBackend* gles = renderer().gles();
  ASSERT_NE(gles, nullptr);
  EXPECT_EQ(gles->textures().count(), 1u) << "the backdrop";
  auto sprite = Sprite::create("");
  sprite->setTexture(glassPicture());
  sprite->setBlendMode(BlendMode::Premultiplied);
  sprite->setPosition({300, 300});
  layer->addChild(sprite);
  glesFrame();
  EXPECT_EQ(gles->textures().count(), 2u) << "a premultiplied sprite draws only its twin";
  EXPECT_EQ(gles->textures().uploadedBytes(), (97u * 61 + 37 * 23) * 4);
  sprite->removeFromParent();
  sprite = nullptr;  // the picture and its twin go
  EXPECT_EQ(gles->textures().count(), 1u);
  backdrop->removeFromParent();
  backdrop = nullptr;
  engine().textures().removeAllTextures();
  EXPECT_EQ(gles->textures().count(), 0u);
}

TEST_F(GlesBackendTest, ANewContextAfterALossDrawsTheSameFrameAndSoDoesASecondLoss) {
  auto sprite = Sprite::create("");
  sprite->setTexture(glassPicture());
  sprite->setPosition({400, 300});
  sprite->setRotation(20);
  sprite->setScale(3);
  layer->addChild(sprite);
  const auto before = glesFrame();
  for (int loss = 1; loss <= 2; ++loss) {
    SCOPED_TRACE(loss == 1 ? "the first loss" : "a second loss in a row");
    pbuffer.reset();  // the context and every name in it are gone
    std::string problem;
    pbuffer = EglPbuffer::create(gameContext(), kWidth, kHeight, problem);
    ASSERT_TRUE(pbuffer) << problem;
    ASSERT_TRUE(renderer().contextRecreated());
    EXPECT_EQ(renderer().gles()->textures().count(), 2u) << "both pictures uploaded again";
  }
  EXPECT_EQ(glesFrame(), before);
}

TEST_F(GlesBackendTest, ANewSurfaceSizeIsFollowed) {
  std::string problem;
  ASSERT_TRUE(pbuffer->resize(kHeight, kWidth, problem)) << problem;
  engine().view().setFrameSize({kHeight, kWidth});
  renderer().setSurfaceSize(kHeight, kWidth);
  EXPECT_EQ(renderer().frameSize(), (Size{kHeight, kWidth}));
  const auto gles = glesFrame();
  const auto expected = headlessFrame();
  ASSERT_EQ(gles.size(), expected.size());
  EXPECT_LE(differenceOf(gles, expected).largest, kLargest);
}

TEST_F(GlesBackendTest, WithoutACurrentContextNothingIsMadeAndNothingBreaks) {
  pbuffer.reset();
  EXPECT_EQ(Renderer::createGles(kWidth, kHeight), nullptr);
  EXPECT_EQ(logCount("no OpenGL ES context is current"), 1);
  EXPECT_FALSE(renderer().contextRecreated()) << "no new context yet";
  engine().renderFrame();  // draws nothing, and does not crash
  std::string problem;
  pbuffer = EglPbuffer::create(gameContext(), kWidth, kHeight, problem);
  ASSERT_TRUE(pbuffer) << problem;
  EXPECT_TRUE(renderer().contextRecreated());
  EXPECT_LE(differenceOf(glesFrame(), headlessFrame()).largest, kLargest);
}

}  // namespace
