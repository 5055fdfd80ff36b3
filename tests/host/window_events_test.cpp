// The window's events as SDL delivers them (pushed onto SDL's queue, handled by the window's
// own code) into a live headless game with the recorder listening: what the game gets and the
// lines the recording gets for each.
#include "host/desktop/window_events.hpp"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jansson.h>

#include "engine/all.hpp"
#include "engine/render/renderer.hpp"
#include "host/desktop/frame_painter.hpp"
#include "host/desktop/game_controls.hpp"
#include "host/desktop/host_stand_in.hpp"
#include "host/desktop/script_text.hpp"
#include "host/desktop/session_recorder.hpp"
#include "host/desktop/trace_writer.hpp"
#include "support/sdl_events.hpp"
#include "support/test_dirs.hpp"

namespace fs = std::filesystem;

namespace {

// One touch as the trace reported it: the phase in the trace's own words, the place in design
// points rather than window pixels.
struct GameTouch {
  std::string phase;
  eng::Vec2 at;
};

// Each test queues SDL events through frame() and then compares two independent records. `lines`
// holds what the recorder wrote, and `touches` holds what the trace said the game received. The
// two can differ: a click on a named node is one "tap" line but a "began" and an "ended" touch.
class WindowEventsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::freshTestDir();
    fs::create_directories(dir / "shots");
    eng::setLogToStderr(false);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    engine = std::make_unique<eng::Engine>(eng::Engine::Options{dir / "settings.json"});
    engine->files().setWritablePath(dir);
    engine->director().setAnimationInterval(1.0 / 30.0);
    engine->view().setDesignResolution({960, 640}, eng::ResolutionPolicy::ExactFit);
    // The frame and the design area have different shapes: 1280/960 is 4/3 but 720/640 is 1.125.
    // Pixels and points therefore never stand in for each other, and expectations go through
    // pixelsOf() and pointsOf().
    engine->view().setFrameSize({1280, 720});
    engine->setRenderer(eng::Renderer::createHeadless(1280, 720));
    host = std::make_unique<desktop::HostStandIn>(*engine, 90);
    painter = std::make_unique<desktop::FramePainter>(*engine, *host);
    trace = std::make_unique<desktop::TraceWriter>([this](std::string_view line) { traced(line); },
                                                   [this] { return engine->director().time(); });
    controls = std::make_unique<desktop::GameControls>(*engine, *host, *painter, trace.get(),
                                                       dir / "shots");
    recorder = std::make_unique<desktop::SessionRecorder>(
        [this](std::string_view line) { lines.emplace_back(line); },
        [this] { return engine->director().time() + backgroundSeconds; },
        [this]() -> eng::Node* { return engine->director().runningScene(); });
    // The controls get a bare pointer and the fixture keeps ownership, which is why TearDown()
    // destroys the controls before the recorder.
    controls->setObserver(recorder.get());
    events = std::make_unique<desktop::WindowEvents>(*engine, *controls);

    auto scene = eng::Scene::create();
    auto door = eng::Sprite::create("none.png");
    door->setName("door");
    // The size is set by hand because the fixture writes no picture called none.png; the door
    // needs an area for a click to land on.
    door->setContentSize({100, 100});
    door->setPosition(480, 320);
    scene->addChild(door);
    engine->director().runWithScene(scene);
  }
  void TearDown() override {
    // Teardown runs from user to used: the events were built on the controls, and the controls on
    // the painter, host and engine. The director shuts down while the engine still exists.
    events.reset();
    controls.reset();
    recorder.reset();
    engine->director().shutdown();
    painter.reset();
    host.reset();
    engine.reset();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    eng::setLogToStderr(true);
  }

  // Picks the touches out of the trace and ignores its other lines. A line without "ev", or one
  // that does not parse, gives a null string that ?: turns into "", since jansson's getters accept
  // null. The strings belong to the parsed object, so they are copied into `touches` before it is
  // released.
  void traced(std::string_view line) {
    json_t* e = json_loadb(line.data(), line.size(), 0, nullptr);
    if (std::string(json_string_value(json_object_get(e, "ev")) ?: "") == "touch")
      touches.push_back({json_string_value(json_object_get(e, "phase")),
                         {static_cast<float>(json_number_value(json_object_get(e, "x"))),
                          static_cast<float>(json_number_value(json_object_get(e, "y")))}});
    json_decref(e);
  }

  // One frame of the run loop: the window's events, then the frame, then the recording's end
  // of frame.
  void frame(std::vector<SDL_Event> queued) {
    // A failed ASSERT here leaves only frame(), not the test that called it; the test body carries
    // on with its own checks.
    for (SDL_Event& e : queued) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    ASSERT_TRUE(events->pump());
    // stepFrame() returning false means this frame did not run, so one interval is added to the
    // recorder's clock instead.
    if (!engine->director().stepFrame())
      backgroundSeconds += engine->director().animationInterval();
    recorder->endFrame();
  }

  eng::Vec2 pixelsOf(eng::Vec2 points) const { return engine->view().pointsToPixels(points); }
  eng::Vec2 pointsOf(eng::Vec2 pixels) const { return engine->view().pixelsToPoints(pixels); }

  static SDL_Event button(Uint32 type, eng::Vec2 pixel) { return testing_support::mouseButton(type, pixel); }
  static SDL_Event motion(eng::Vec2 pixel) { return testing_support::mouseMotion(pixel); }
  static SDL_Event keyUp(SDL_Keycode key) { return testing_support::keyUp(key); }
  static SDL_Event window(Uint8 event) { return testing_support::windowEvent(event); }

  void expectGameTouches(const std::vector<GameTouch>& expected) {
    // The sizes must match before the loop, which indexes both lists by the expected count.
    ASSERT_EQ(touches.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(touches[i].phase, expected[i].phase) << i;
      EXPECT_NEAR(touches[i].at.x, expected[i].at.x, 1e-3) << i;
      EXPECT_NEAR(touches[i].at.y, expected[i].at.y, 1e-3) << i;
    }
  }

  fs::path dir;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<desktop::HostStandIn> host;
  std::unique_ptr<desktop::FramePainter> painter;
  std::unique_ptr<desktop::TraceWriter> trace;
  std::unique_ptr<desktop::SessionRecorder> recorder;
  std::unique_ptr<desktop::GameControls> controls;
  std::unique_ptr<desktop::WindowEvents> events;
  // Time passed in frames the director did not step, in seconds.
  double backgroundSeconds = 0;
  std::vector<std::string> lines;
  std::vector<GameTouch> touches;
};

TEST_F(WindowEventsTest, AClickOnANodeIsATapOnItsName) {
  // The design centre is pixel 640,360, so the click is at 660,345: whole numbers, which the
  // integer fields of an SDL mouse event keep exactly. That is 15 points across and about 13
  // points up or down from the door's position.
  const eng::Vec2 click = pixelsOf({480, 320}) + eng::Vec2{20, -15};
  frame({button(SDL_MOUSEBUTTONDOWN, click), button(SDL_MOUSEBUTTONUP, click)});
  EXPECT_THAT(lines, testing::ElementsAre("tap @door"));
  expectGameTouches({{"began", pointsOf(click)}, {"ended", pointsOf(click)}});
}

TEST_F(WindowEventsTest, MovesReachTheGameOnceAFrameAndTheLastOneBeforeTheRelease) {
  const eng::Vec2 p[] = {{100, 100}, {110, 104}, {120, 108}, {130, 112}, {140, 116}, {150, 120}};
  frame({button(SDL_MOUSEBUTTONDOWN, p[0])});
  // Three motions in one frame give the game a single "moved", at p[3]; p[1] and p[2] appear in
  // neither record.
  frame({motion(p[1]), motion(p[2]), motion(p[3])});
  // The release does not wait for the end of the frame, so the pending move to p[5] has to go out
  // ahead of it. Both fall in the same frame, hence no wait between "move" and "up".
  frame({motion(p[4]), motion(p[5]), button(SDL_MOUSEBUTTONUP, p[5])});
  const std::string at[] = {desktop::pointText(pointsOf(p[0])), desktop::pointText(pointsOf(p[3])),
                            desktop::pointText(pointsOf(p[5]))};
  EXPECT_THAT(lines, testing::ElementsAre("down " + at[0], "wait 0.033333", "move " + at[1],
                                          "wait 0.033333", "move " + at[2], "up"));
  expectGameTouches({{"began", pointsOf(p[0])},
                     {"moved", pointsOf(p[3])},
                     {"moved", pointsOf(p[5])},
                     {"ended", pointsOf(p[5])}});
}

TEST_F(WindowEventsTest, AReleaseWhereNoMoveWasReportedMovesTheFingerThereFirst) {
  const eng::Vec2 from{100, 100}, to{300, 50};
  frame({button(SDL_MOUSEBUTTONDOWN, from)});
  // No motion event is queued, so the "moved" expected below comes from the release's own
  // position.
  frame({button(SDL_MOUSEBUTTONUP, to)});
  EXPECT_THAT(lines,
              testing::ElementsAre("down " + desktop::pointText(pointsOf(from)), "wait 0.033333",
                                   "move " + desktop::pointText(pointsOf(to)), "up"));
  expectGameTouches({{"began", pointsOf(from)}, {"moved", pointsOf(to)}, {"ended", pointsOf(to)}});
}

TEST_F(WindowEventsTest, EscapeBackspaceAndTheBackButtonAreKeys) {
  frame({keyUp(SDLK_ESCAPE)});
  // Both keys arrive in one frame, so no wait separates their lines, and SDLK_AC_BACK gives the
  // same "key back" as Escape.
  frame({keyUp(SDLK_BACKSPACE), keyUp(SDLK_AC_BACK)});
  EXPECT_THAT(lines,
              testing::ElementsAre("key back", "wait 0.033333", "key backspace", "key back"));
}

TEST_F(WindowEventsTest, MinimisingCancelsTheFingerAndRestoringComesBack) {
  const eng::Vec2 at{100, 100};
  frame({button(SDL_MOUSEBUTTONDOWN, at)});
  frame({window(SDL_WINDOWEVENT_MINIMIZED)});
  // Away: clicks and keys do not reach the game.
  frame({button(SDL_MOUSEBUTTONDOWN, at), button(SDL_MOUSEBUTTONUP, at), keyUp(SDLK_ESCAPE)});
  frame({window(SDL_WINDOWEVENT_RESTORED)});
  // The cancel comes before "background", so no finger stays down while away. Minimising and the
  // next frame each add 1/30 second to the hand-kept clock, which makes the wait before
  // "foreground" 2/30, written 0.066666.
  EXPECT_THAT(lines,
              testing::ElementsAre("down " + desktop::pointText(pointsOf(at)), "wait 0.033333",
                                   "cancel", "background", "wait 0.066666", "foreground"));
  expectGameTouches({{"began", pointsOf(at)}, {"cancelled", pointsOf(at)}});
  EXPECT_FALSE(controls->inBackground());
}

TEST_F(WindowEventsTest, F12TakesAPictureWithoutOverwritingOneAndWritesItsLine) {
  frame({});
  // Both presses fall in the same frame and ask for the same name, so the second picture gets "-2"
  // added.
  frame({keyUp(SDLK_F12), keyUp(SDLK_F12)});
  EXPECT_THAT(lines, testing::ElementsAre("wait 0.033333", "shot shot-000001.png",
                                          "shot shot-000001-2.png"));
  EXPECT_TRUE(fs::is_regular_file(dir / "shots" / "shot-000001.png"));
  EXPECT_TRUE(fs::is_regular_file(dir / "shots" / "shot-000001-2.png"));
}

TEST_F(WindowEventsTest, ClosingTheWindowEndsThePump) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  // The pump is called directly because frame() asserts that it returns true.
  EXPECT_FALSE(events->pump());
}

}  // namespace
