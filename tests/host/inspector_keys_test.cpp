// The inspector's keys as the window delivers them, in a live headless game (events pushed onto
// SDL's queue and handled by the window's own code): F2 stops the run's clock and the trace's
// with it, F3 moves it one frame on, and none of F1 to F5 reaches the game.
#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/base/log.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/run_loop.hpp"
#include "support/sdl_events.hpp"
#include "support/test_dirs.hpp"

namespace fs = std::filesystem;
using testing_support::keyDown;
using testing_support::keyUp;

namespace {

constexpr double kFrame = 1.0 / 30.0;

class InspectorKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::freshTestDir();
    eng::setLogToStderr(false);
  }
  void TearDown() override { eng::setLogToStderr(true); }

  int run(double until, const desktop::WindowEventFeed& feed) {
    const auto parsed = desktop::parseOptions(std::vector<std::string>{
        "--headless", "--until", std::to_string(until), "--settings",
        (dir / "settings.json").string(), "--trace", (dir / "trace.jsonl").string()});
    EXPECT_EQ(parsed.error, "");
    fs::remove(dir / "settings.json");
    return desktop::runDesktop(parsed.options, BELLHOP_ASSET_ROOT, feed);
  }
  // The trace without its times: what the game did, in order.
  std::vector<std::string> traceWithoutTimes() {
    std::vector<std::string> lines;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
      const auto comma = line.find(',');
      lines.push_back(comma == std::string::npos ? line : line.substr(comma + 1));
    }
    return lines;
  }
  static void push(SDL_Event e) { SDL_PushEvent(&e); }
  static void press(SDL_Keycode key) {
    push(keyDown(key));
    push(keyUp(key));
  }

  fs::path dir;
};

TEST_F(InspectorKeysTest, F2StopsTheClockAndF3MovesItOneFrame) {
  // The clock as the run saw it before each frame, from the moment F2 went down.
  std::vector<double> seen;
  int calls = 0;
  bool stopped = false;
  ASSERT_EQ(run(2.0,
                [&](double clock) {
                  if (!stopped && clock + 1e-9 >= 1.0) {
                    stopped = true;
                    press(SDLK_F2);
                    return;
                  }
                  if (!stopped) return;
                  seen.push_back(clock);
                  ++calls;
                  if (calls == 5) press(SDLK_F3);
                  if (calls == 10) press(SDLK_F2);
                }),
            0);
  ASSERT_GE(seen.size(), 12u);
  // Calls 1 to 5 before F3: the clock stands at 1.0.
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(seen[i], 1.0) << "call " << i + 1;
  // F3 went in with call 5: one frame on, and there it stands until F2 (call 10).
  for (int i = 5; i < 10; ++i) EXPECT_DOUBLE_EQ(seen[i], 1.0 + kFrame) << "call " << i + 1;
  EXPECT_DOUBLE_EQ(seen[10], 1.0 + 2 * kFrame) << "running again";
  // The trace's clock stood too: the run still ends at 2.0 of game time.
  std::ifstream in(dir / "trace.jsonl");
  std::string last, line;
  while (std::getline(in, line)) last = line;
  EXPECT_EQ(last, R"({"t":2.0,"ev":"quit","status":0})");
}

// The same run with and without the inspector's other keys pressed (F1 over the menu, F4 twice,
// F5, F12 not among them): the game gets the same.
TEST_F(InspectorKeysTest, TheInspectorsKeysNeverReachTheGame) {
  auto playing = [&](bool inspect) {
    bool tapped = false, keysPressed = false;
    EXPECT_EQ(run(9.0,
                  [&](double clock) {
                    if (inspect && !keysPressed && clock + 1e-9 >= 7.0) {
                      keysPressed = true;
                      push(testing_support::mouseMotion({640, 360}));
                      for (SDL_Keycode key : {SDLK_F1, SDLK_F5, SDLK_F4, SDLK_F4, SDLK_F1})
                        press(key);
                    }
                    if (!tapped && clock + 1e-9 >= 8.0) {
                      tapped = true;
                      push(testing_support::mouseButton(SDL_MOUSEBUTTONDOWN, {640, 430}));
                      push(testing_support::mouseButton(SDL_MOUSEBUTTONUP, {640, 430}));
                    }
                  }),
              0);
    return traceWithoutTimes();
  };
  const auto plain = playing(false);
  const auto inspected = playing(true);
  EXPECT_EQ(inspected, plain);
  EXPECT_THAT(plain, testing::Contains(testing::HasSubstr(R"("ev":"touch")")))
      << "the tap itself reached the game";
}

}  // namespace
