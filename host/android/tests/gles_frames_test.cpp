// The phone's drawing on a real OpenGL ES: a surfaceless EGL pbuffer with the game's context
// attributes stands for GLSurfaceView's surface, and the game is driven through the JNI host's
// own surface and touch code (what nativeSurfaceCreated, nativeSurfaceChanged, nativeStep and
// nativeTouch call). Each frame read back from the pbuffer is compared with the headless
// rasteriser's frame of the same moment: at the main menu, in a job step, at the dress-up's
// photo; after a lost context (mid-job, twice in a row, during a fade, during the photo) and
// after a rotation.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "app/Application.hpp"
#include "egl_pbuffer.hpp"
#include "engine/render/renderer.hpp"
#include "frame_difference.hpp"
#include "levels/GamePlaySceneDressUp.hpp"
#include "phone_surface.hpp"
#include "screens/GamePlaySceneLevelSelection.hpp"
#include "screens/MainMenu.hpp"
#include "support/game_fixture.hpp"
#include "touch_input.hpp"

using bellhop::jni::deliverTouch;
using bellhop::jni::locateNode;
using bellhop::jni::PhoneSurface;
using bellhop::testing_egl::bytesOf;
using bellhop::testing_egl::differenceOf;
using bellhop::testing_egl::EglPbuffer;
using bellhop::testing_egl::FrameDifference;

namespace {

// A phone's landscape surface, small enough for llvmpipe to draw quickly.
constexpr int kWidth = 800, kHeight = 480;

// The GLES frame and the headless one of the same moment differ by the two rasterisers'
// rounding and their rules for pixels on a picture's edge: measured here 0.12-0.25 % (RMSE of
// the colour channels). Frames six apart differ by more than 1 % wherever something moves, so
// the bound lies between.
constexpr double kSameMoment = 0.6;

std::vector<std::uint8_t> bytesOfPng(const std::filesystem::path& file) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  SDL_FreeSurface(loaded);
  return bytesOf(rgba);
}

bellhop::testing_egl::ConfigSizes gameContext() {
  const ContextAttributes a = Application::contextAttributes();
  return {a.red, a.green, a.blue, a.alpha, a.depth, a.stencil};
}

class PhoneFramesTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    photos = testing_support::scratchDirectory(
        std::string("PhoneFrames.") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine().files().setWritablePath(photos);
    engine().view().open("host");  // as the JNI host: the view is the host's
    engine().view().setFrameSize({kWidth, kHeight});
    newContext(kWidth, kHeight);
    surface = std::make_unique<PhoneSurface>(engine());
    ASSERT_TRUE(surface->created());
    ASSERT_TRUE(surface->changed(kWidth, kHeight));
    Application().applicationDidFinishLaunching();
  }
  void TearDown() override {
    GameTest::TearDown();  // the renderer goes while its context is current
    pbuffer.reset();
  }

  // The old context (if any) is destroyed with all its names; a new one is made current.
  void newContext(int width, int height) {
    pbuffer.reset();
    std::string problem;
    pbuffer = EglPbuffer::create(gameContext(), width, height, problem);
    ASSERT_TRUE(pbuffer) << problem;
  }
  void seconds(double s) { surface->step(static_cast<int>(std::lround(s * 30))); }
  std::vector<std::uint8_t> shown() const { return pbuffer->readPixels(); }
  std::vector<std::uint8_t> headless() {
    const eng::Size f = engine().view().frameSize();
    auto r = eng::Renderer::createHeadless(static_cast<int>(f.width), static_cast<int>(f.height));
    r->drawFrame(director(), engine().view());
    return bytesOf(r->readPixels());
  }
  FrameDifference againstHeadless() { return differenceOf(shown(), headless()); }

  // A finger as the activity hands it over: MotionEvent actions in surface pixels.
  bool tap(const char* path) {
    const auto at = locateNode(engine(), path);
    EXPECT_TRUE(at) << path;
    if (!at) return false;
    deliverTouch(engine(), bellhop::jni::kActionDown, at->x, at->y);
    deliverTouch(engine(), bellhop::jni::kActionUp, at->x, at->y);
    return true;
  }
  void drag(const char* from, const char* to) {
    const auto a = locateNode(engine(), from), b = locateNode(engine(), to);
    ASSERT_TRUE(a && b) << from << " " << to;
    deliverTouch(engine(), bellhop::jni::kActionDown, a->x, a->y);
    for (int i = 1; i <= 10; ++i) {
      surface->step(1);
      const float f = i / 10.f;
      deliverTouch(engine(), bellhop::jni::kActionMove, a->x + (b->x - a->x) * f, a->y + (b->y - a->y) * f);
    }
    deliverTouch(engine(), bellhop::jni::kActionUp, b->x, b->y);
  }
  template <class Screen>
  bool onStage() {
    eng::Scene* scene = director().runningScene();
    return scene && !scene->children().empty() && dynamic_cast<Screen*>(scene->children()[0].get()) &&
           !director().isInTransition();
  }
  // From the launch to the room job's first step, the bin coming in, as the playthrough does it.
  void toTheRoomsFirstStep() {
    seconds(8);
    ASSERT_TRUE(onStage<MainMenu>());
    ASSERT_TRUE(tap("play"));
    seconds(3.5);
    ASSERT_TRUE(tap("btn1"));
    seconds(5.5);
    ASSERT_TRUE(tap("grid/btn1"));
    seconds(2.5);
  }
  void toTheDressUp() {
    seconds(8);
    ASSERT_TRUE(tap("play"));
    seconds(3.5);
    ASSERT_TRUE(tap("btn5"));
    seconds(3.6);
    ASSERT_TRUE(onStage<GamePlaySceneDressUp>());
    ASSERT_TRUE(tap("btn1"));  // the dresses
    seconds(0.55);
    ASSERT_TRUE(tap("dress2"));
    seconds(0.8);
  }

  std::filesystem::path photos;
  std::unique_ptr<EglPbuffer> pbuffer;
  std::unique_ptr<PhoneSurface> surface;
};

TEST_F(PhoneFramesTest, TheMenuAJobStepAndTheirFramesSixApartAgainstTheHeadlessOnes) {
  seconds(8);
  ASSERT_TRUE(onStage<MainMenu>());
  EXPECT_LT(againstHeadless().rmsePercent, kSameMoment) << "the main menu";

  ASSERT_TRUE(tap("play"));
  seconds(3.5);
  ASSERT_TRUE(onStage<GamePlaySceneLevelSelection>());
  EXPECT_LT(againstHeadless().rmsePercent, kSameMoment) << "the level selection";
  ASSERT_TRUE(tap("btn1"));
  seconds(5.5);
  ASSERT_TRUE(tap("grid/btn1"));
  seconds(2.5);
  drag("b1", "dummy");  // the first thing into the bin: it flies, the room answers
  surface->step(2);
  const auto step = shown();
  const auto d = differenceOf(step, headless());
  EXPECT_LT(d.rmsePercent, kSameMoment) << "a job step";
  surface->step(6);
  EXPECT_GT(differenceOf(step, headless()).rmsePercent, kSameMoment) << "six frames later is another frame";
}

TEST_F(PhoneFramesTest, ThePhotoIsTheFrameTheHeadlessRasteriserDraws) {
  toTheDressUp();
  const auto mark = sent.size();
  ASSERT_TRUE(tap("capture"));
  surface->step(1);  // the frame the capture waits for: drawn, read back, written
  const auto photo = bytesOfPng(photos / "GalleryImageName.png");
  ASSERT_EQ(photo.size(), std::size_t(kWidth) * kHeight * 4) << "the photo is the surface's size";
  const auto expected = headless();  // still the photo's moment: the wardrobe hidden
  EXPECT_LT(differenceOf(photo, expected).rmsePercent, kSameMoment);
  EXPECT_LT(differenceOf(shown(), expected).rmsePercent, kSameMoment) << "and so is what the surface shows";
  surface->step(1);  // the capture's report
  EXPECT_NE(std::find(sent.begin() + static_cast<long>(mark), sent.end(), R"({"calling_method_name":"savePhoto"})"),
            sent.end());
  EXPECT_GT(differenceOf(shown(), photo).rmsePercent, kSameMoment) << "the wardrobe is back after the photo";
}

TEST_F(PhoneFramesTest, ALostContextMidJobGivesBackTheFrameItLeftAndNothingOfTheGameChanges) {
  toTheRoomsFirstStep();
  drag("b1", "dummy");
  surface->step(1);
  for (int loss = 1; loss <= 2; ++loss) {
    SCOPED_TRACE(loss == 1 ? "a loss" : "a second loss in a row, with no frame between");
    newContext(kWidth, kHeight);
    ASSERT_TRUE(surface->created());
    ASSERT_TRUE(surface->changed(kWidth, kHeight));
  }
  const auto frames = director().frameCount();
  surface->step(0);  // no frame due yet (a display faster than the game): the moment left, drawn again
  EXPECT_EQ(director().frameCount(), frames);
  EXPECT_LT(againstHeadless().rmsePercent, kSameMoment) << "the first frame in the new context";
  surface->step(1);
  EXPECT_EQ(director().frameCount(), frames + 1) << "one step, one frame: the clock went on from where it was";
  EXPECT_LT(againstHeadless().rmsePercent, kSameMoment);
  seconds(2.2);
  drag("b2", "dummy");  // the job goes on answering
  surface->step(2);
  EXPECT_LT(againstHeadless().rmsePercent, kSameMoment);
}

TEST_F(PhoneFramesTest, ALossDuringAFadeAndOneDuringThePhoto) {
  toTheDressUp();
  ASSERT_TRUE(tap("capture"));
  newContext(kWidth, kHeight);  // before the frame the capture waits for
  ASSERT_TRUE(surface->created());
  surface->step(1);
  const auto photo = bytesOfPng(photos / "GalleryImageName.png");
  EXPECT_LT(differenceOf(photo, headless()).rmsePercent, kSameMoment) << "the photo, taken in the new context";

  seconds(1);
  ASSERT_TRUE(tap("home"));
  surface->step(4);
  ASSERT_TRUE(director().isInTransition());
  newContext(kWidth, kHeight);
  ASSERT_TRUE(surface->created());
  surface->step(1);
  ASSERT_TRUE(director().isInTransition());
  EXPECT_LT(againstHeadless().rmsePercent, kSameMoment) << "mid-fade";
  seconds(1);
  EXPECT_TRUE(onStage<GamePlaySceneLevelSelection>());
  EXPECT_LT(againstHeadless().rmsePercent, kSameMoment) << "after the fade";
}

TEST_F(PhoneFramesTest, ARotationIsFollowedByTheFramesAndTheTouches) {
  seconds(8);
  std::string problem;
  ASSERT_TRUE(pbuffer->resize(kHeight, kWidth, problem)) << problem;  // the same context, a portrait surface
  ASSERT_TRUE(surface->changed(kHeight, kWidth));
  surface->step(1);
  ASSERT_EQ(shown().size(), std::size_t(kWidth) * kHeight * 4);
  EXPECT_LT(againstHeadless().rmsePercent, kSameMoment) << "the menu, stretched to the portrait surface";
  ASSERT_TRUE(tap("play"));  // where the button is now drawn
  seconds(3.5);
  EXPECT_TRUE(onStage<GamePlaySceneLevelSelection>());
  EXPECT_LT(againstHeadless().rmsePercent, kSameMoment);
}

}  // namespace
