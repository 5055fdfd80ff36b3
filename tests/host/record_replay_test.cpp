// Whole runs of the host with --record, then the recording played with --script: the replay
// gives the game the same session, so the trace tells the same story. The sessions are played
// the way a child plays: a script's touches, or mouse and keys as a window's SDL events.
#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jansson.h>

#include <fstream>
#include <functional>
#include <optional>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/platform/engine.hpp"
#include "host/desktop/game_version.hpp"
#include "host/desktop/node_locator.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/recording_header.hpp"
#include "host/desktop/run_loop.hpp"
#include "support/sdl_events.hpp"
#include "support/test_dirs.hpp"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

struct TraceLine {
  double t = 0;
  std::string ev, phase, line;
};

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What the player and the host see, in order: every event but the log (its lines name each
// run's own files); touches by moment and phase, since a named point replays at the node's
// centre rather than where the finger was on the node.
std::vector<std::string> story(const std::vector<TraceLine>& trace) {
  std::vector<std::string> out;
  for (const TraceLine& e : trace) {
    if (e.ev == "log") continue;
    out.push_back(e.ev == "touch" ? std::to_string(e.t) + " touch " + e.phase : e.line);
  }
  return out;
}

// The index of the first line holding every one of `texts`, from `from` on; npos when none.
std::size_t find(const std::vector<TraceLine>& trace, std::initializer_list<const char*> texts,
                 std::size_t from = 0) {
  for (std::size_t i = from; i < trace.size(); ++i) {
    bool all = true;
    for (const char* text : texts) all = all && trace[i].line.find(text) != std::string::npos;
    if (all) return i;
  }
  return std::string::npos;
}

class RecordReplayTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::freshTestDir();
    eng::setLogToStderr(false);
  }
  void TearDown() override { eng::setLogToStderr(true); }

  // A headless run with the settings file and the trace of `name` (each run its own, fresh).
  int run(const std::string& name, std::vector<std::string> args,
          const desktop::WindowEventFeed& feed = {}) {
    args.insert(args.end(), {"--headless", "--settings", (dir / (name + ".json")).string(),
                             "--trace", (dir / (name + ".jsonl")).string()});
    const auto parsed = desktop::parseOptions(args);
    EXPECT_EQ(parsed.error, "");
    testing::internal::CaptureStderr();
    const int status = desktop::runDesktop(parsed.options, BELLHOP_ASSET_ROOT, feed);
    err = testing::internal::GetCapturedStderr();
    return status;
  }
  std::vector<TraceLine> trace(const std::string& name) {
    std::vector<TraceLine> out;
    for (const std::string& line : linesOf(readAll(dir / (name + ".jsonl")))) {
      json_t* e = json_loads(line.c_str(), 0, nullptr);
      EXPECT_TRUE(json_is_object(e)) << line;
      out.push_back({json_number_value(json_object_get(e, "t")),
                     json_string_value(json_object_get(e, "ev")) ?: "",
                     json_string_value(json_object_get(e, "phase")) ?: "", line});
      json_decref(e);
    }
    return out;
  }
  std::string script(const std::string& text) {
    std::ofstream(dir / "input.script") << text;
    return (dir / "input.script").string();
  }
  std::string session() const { return (dir / "session.script").string(); }

  fs::path dir;
  std::string err;
};

TEST_F(RecordReplayTest, TheRoomPlayedByAScriptReplaysFromItsRecording) {
  ASSERT_EQ(
      run("recorded", {"--seed", "7", "--script", BELLHOP_TEST_SCRIPTS "/room-playthrough.script",
                       "--record", session()}),
      0)
      << err;
  ASSERT_EQ(run("replayed", {"--seed", "7", "--script", session()}), 0) << err;
  const auto recorded = trace("recorded");
  const std::size_t room = find(recorded, {R"("scene.enter")", R"("GamePlaySceneCleaning")"});
  ASSERT_NE(room, std::string::npos) << "the room was reached";
  EXPECT_NE(find(recorded, {R"("sounds/congratulation2.mp3")"}, room), std::string::npos)
      << "and played to its applause";
  EXPECT_EQ(story(trace("replayed")), story(recorded));
}

// A child at the window: each gesture is due at a moment of the run's clock, and pushes its
// SDL events (window pixels, found on the scene as it is then) onto SDL's queue, which the run
// handles with the window's own code.
class WindowSession {
 public:
  using Events = std::function<std::vector<SDL_Event>()>;
  void at(double seconds, Events events) { gestures_.push_back({seconds, std::move(events)}); }
  desktop::WindowEventFeed feed() {
    next_ = 0;
    return [this](double clock) {
      for (; next_ < gestures_.size() && clock + 1e-9 >= gestures_[next_].at; ++next_)
        for (SDL_Event e : gestures_[next_].events()) EXPECT_EQ(SDL_PushEvent(&e), 1);
    };
  }

  // The window pixel at the centre of a node of the running scene, moved by `by` pixels.
  static eng::Vec2 pixelOn(const std::vector<std::string>& path, eng::Vec2 by = {}) {
    eng::Engine& engine = eng::Engine::current();
    eng::Node* scene = engine.director().runningScene();
    eng::Node* node = scene ? desktop::findNode(*scene, path) : nullptr;
    if (!node) {
      ADD_FAILURE() << "no node " << path.back() << " on screen";
      return {};
    }
    return engine.view().pointsToPixels(desktop::screenCentre(*node)) + by;
  }
  static SDL_Event button(Uint32 type, eng::Vec2 pixel) { return testing_support::mouseButton(type, pixel); }
  static SDL_Event motion(eng::Vec2 pixel) { return testing_support::mouseMotion(pixel); }
  static SDL_Event keyUp(SDL_Keycode key) { return testing_support::keyUp(key); }
  static SDL_Event window(Uint8 event) { return testing_support::windowEvent(event); }

  // A click: press and release in one frame.
  void click(double seconds, std::vector<std::string> path, eng::Vec2 by = {}) {
    at(seconds, [=] {
      const eng::Vec2 p = pixelOn(path, by);
      return std::vector{button(SDL_MOUSEBUTTONDOWN, p), button(SDL_MOUSEBUTTONUP, p)};
    });
  }
  // A drag from one node to another over ten frames, three mouse moves a frame, released with
  // the last ones.
  void drag(double seconds, std::string from, std::string to) {
    auto path = std::make_shared<std::pair<eng::Vec2, eng::Vec2>>();
    at(seconds, [=] {
      *path = {pixelOn({from}), pixelOn({to})};
      return std::vector{button(SDL_MOUSEBUTTONDOWN, path->first)};
    });
    for (int frame = 1; frame <= 10; ++frame) {
      at(seconds + frame / 30.0, [=] {
        std::vector<SDL_Event> events;
        for (int step = 1; step <= 3; ++step) {
          const float f = static_cast<float>((frame - 1) * 3 + step) / 30.f;
          events.push_back(motion(path->first + (path->second - path->first) * f));
        }
        if (frame == 10) events.push_back(button(SDL_MOUSEBUTTONUP, path->second));
        return events;
      });
    }
  }

 private:
  struct Gesture {
    double at;
    Events events;
  };
  std::vector<Gesture> gestures_;
  std::size_t next_ = 0;
};

TEST_F(RecordReplayTest, AWindowSessionOfMouseAndKeysReplaysFromItsRecording) {
  using S = WindowSession;
  WindowSession child;
  child.at(8.0, [] { return std::vector{S::keyUp(SDLK_ESCAPE)}; });  // the exit confirmation
  child.click(9.0, {"no"}, {6, -4});
  // Play, held for three frames, a little off its centre.
  child.at(10.0, [] {
    return std::vector{S::button(SDL_MOUSEBUTTONDOWN, S::pixelOn({"play"}, {14, 10}))};
  });
  child.at(10.1, [] {
    return std::vector{S::button(SDL_MOUSEBUTTONUP, S::pixelOn({"play"}, {14, 10}))};
  });
  child.click(13.6, {"btn1"});          // the room
  child.click(19.1, {"grid", "btn1"});  // the bin comes in
  child.drag(21.6, "b1", "dummy");      // the first thing into it
  // Pressed on the next one, the window is minimised; it comes back, then a picture.
  child.at(24.0, [] { return std::vector{S::button(SDL_MOUSEBUTTONDOWN, S::pixelOn({"b2"}))}; });
  child.at(24.1, [] { return std::vector{S::window(SDL_WINDOWEVENT_MINIMIZED)}; });
  child.at(25.0, [] { return std::vector{S::window(SDL_WINDOWEVENT_RESTORED)}; });
  child.at(25.5, [] { return std::vector{S::keyUp(SDLK_F12)}; });
  child.drag(26.0, "b2", "dummy");
  const std::string length = script("wait 29   # how long the window stays open\n");

  ASSERT_EQ(run("recorded",
                {"--seed", "3", "--script", length, "--record", session(), "--shots",
                 (dir / "shots-recorded").string()},
                child.feed()),
            0)
      << err;
  ASSERT_EQ(run("replayed", {"--seed", "3", "--script", session(), "--shots",
                             (dir / "shots-replayed").string()}),
            0)
      << err;
  const auto recorded = trace("recorded");
  const std::size_t room = find(recorded, {R"("scene.enter")", R"("GamePlaySceneCleaning")"});
  ASSERT_NE(room, std::string::npos) << "the clicks took the child to the room";
  EXPECT_NE(find(recorded, {R"("sounds/bin.mp3")"}, room), std::string::npos) << "the bin came";
  EXPECT_NE(find(recorded, {R"("key":"back")"}), std::string::npos);
  EXPECT_EQ(story(trace("replayed")), story(recorded));

  const auto lines = linesOf(readAll(session()));
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines[0], HasSubstr(desktop::gameVersion()));
  EXPECT_THAT(lines, testing::Contains("key back"));
  EXPECT_THAT(lines, testing::IsSupersetOf({"cancel", "background", "foreground"}));
  // The mouse's thirty moves of a drag reach the game, and the recording, once a frame.
  int moves = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("move ")) continue;
    ++moves;
    ASSERT_GT(i, 0u);
    EXPECT_TRUE(lines[i - 1].starts_with("wait ") || lines[i - 1].starts_with("down "))
        << "two moves in one frame at line " << i + 1;
  }
  EXPECT_EQ(moves, 20) << "ten frames of moves for each of the two drags";
  const auto shot = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.starts_with("shot "); });
  ASSERT_NE(shot, lines.end());
  EXPECT_TRUE(fs::is_regular_file(dir / "shots-recorded" / shot->substr(5)));
  EXPECT_TRUE(fs::is_regular_file(dir / "shots-replayed" / shot->substr(5)));
}

TEST_F(RecordReplayTest, TheRecordingStartsWithWhatAReplayNeeds) {
  const std::string input = script("wait 0.5\nkey back\n");
  ASSERT_EQ(run("first", {"--size", "800x600", "--banner-height", "60", "--seed", "12", "--script",
                          input, "--record", session()}),
            0)
      << err;
  auto lines = linesOf(readAll(session()));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("# bellhop " + std::string(desktop::gameVersion()) + ":", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1], "# frame 800x600, banner height 60, seed 12");
  EXPECT_EQ(lines[2], "# settings at the start: none (a first launch)");
  EXPECT_THAT(lines[3], HasSubstr("--size 800x600 --banner-height 60 --seed 12"));
  EXPECT_THAT(lines, testing::Contains("key back"));

  // The second launch on the same settings file names what the first one left there.
  fs::copy_file(dir / "first.json", dir / "second.json");
  json_t* left = json_load_file((dir / "first.json").c_str(), 0, nullptr);
  ASSERT_TRUE(json_is_object(left));
  ASSERT_EQ(run("second", {"--script", input, "--record", session()}), 0) << err;
  lines = linesOf(readAll(session()));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1],
            "# frame 1280x720, banner height 90, seed " + std::to_string(desktop::kEngineSeed));
  const std::string prefix = "# settings at the start: ";
  ASSERT_EQ(lines[2].rfind(prefix, 0), 0u) << lines[2];
  json_t* named = json_loads(lines[2].c_str() + prefix.size(), 0, nullptr);
  EXPECT_TRUE(json_equal(named, left)) << lines[2];
  json_decref(named);
  json_decref(left);
}

TEST_F(RecordReplayTest, WithoutASeedTheRecordingNamesTheEnginesOwn) {
  eng::Random own, named(desktop::kEngineSeed);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(own.nextU32(), named.nextU32());
}

// A run that dies keeps its recording up to the frame before: by the time the next frame's
// commands run, the file holds every line so far. Read from the log, in the middle of the run.
TEST_F(RecordReplayTest, EachFramesLinesAreOnDiskBeforeTheNextFrame) {
  std::optional<std::string> onDisk;
  auto previous = eng::setLogHook([&](std::string_view line) {
    if (line == R"(host: to the game: {"mark":1})") onDisk = readAll(session());
  });
  const int status =
      run("run", {"--script", script("wait 0.5\nkey back\nwait 0.1\nhost {\"mark\":1}\nwait 0.1\n"),
                  "--record", session()});
  eng::setLogHook(std::move(previous));
  ASSERT_EQ(status, 0) << err;
  ASSERT_TRUE(onDisk) << "the host line was logged";
  EXPECT_THAT(*onDisk, HasSubstr("\nwait 0.5\nkey back\n"));
  EXPECT_THAT(*onDisk, testing::Not(HasSubstr("mark")))
      << "its own line comes with its frame's end";
  EXPECT_THAT(readAll(session()), HasSubstr("key back\nwait 0.1\nhost {\"mark\":1}\nwait 0.1\n"));
}

TEST_F(RecordReplayTest, ARecordingThatCannotBeMadeStopsTheRunBeforeTheGameStarts) {
  const std::string input = script("wait 0.1\n");
  fs::create_directories(dir / "folder");
  const struct {
    std::string record;
    std::string message;
  } cases[] = {
      {(dir / "missing" / "session.script").string(),
       "bellhop: cannot write the recording to " + (dir / "missing" / "session.script").string() +
           ": No such file or directory"},
      {(dir / "folder").string(),
       "bellhop: cannot write the recording to " + (dir / "folder").string() + ": Is a directory"},
      {input,
       "bellhop: --record " + input + " is the script being played; it would be overwritten"},
      {(dir / "run.jsonl").string(),
       "bellhop: --record " + (dir / "run.jsonl").string() + " is also the trace file"},
      {(dir / "run.json").string(), "bellhop: --record " + (dir / "run.json").string() +
                                        " is the settings file; it would be overwritten"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run("run", {"--script", input, "--record", c.record}), 2) << c.record;
    EXPECT_THAT(err, HasSubstr(c.message + "\n"));
    EXPECT_FALSE(fs::exists(dir / "run.json")) << "the game never started: " << c.record;
    EXPECT_EQ(readAll(input), "wait 0.1\n") << "the script is untouched";
  }
}

TEST_F(RecordReplayTest, AFullDiskEndsTheRunWithStatusOneAndSaysSo) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(run("run", {"--script", script("wait 1\nkey back\n"), "--record", "/dev/full"}), 1);
  // In this process the log does not reach standard error (the program's runs: CTest's
  // HostEndToEnd.RecordToAFullDisk...); it is in the trace all the same.
  const std::string message =
      "bellhop: cannot write the recording to /dev/full: No space left on device";
  const auto lines = trace("run");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back().line, R"({"t":0.033333,"ev":"quit","status":1})")
      << "at the end of the first frame";
  EXPECT_THAT(lines[lines.size() - 2].line, HasSubstr(message));
  EXPECT_EQ(find(lines, {R"("ev":"key")"}), std::string::npos) << "the run went no further";
}

}  // namespace
