// Whole runs of the host in this process (headless, the real game): when a run ends with and
// without --until, what a bad script does, and shots.
#include "host/desktop/run_loop.hpp"

#include <SDL2/SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jansson.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "host/desktop/contact_sheet.hpp"
#include "host/desktop/options.hpp"
#include "support/scoped_env.hpp"
#include "support/test_dirs.hpp"

namespace fs = std::filesystem;

namespace {

// One record of the trace file. Tests look events up by ev and t, and compare line when the exact
// text of the record matters, including field order and number format such as 2.0.
struct Event {
  double t;
  std::string ev;
  std::string line;
};

class RunLoopTest : public testing::Test {
 protected:
  // Many tests take the absence of settings.json or trace.jsonl in dir as proof that the game
  // never started, so dir must hold neither when a test begins. The stderr switch belongs to the
  // whole process, which is why TearDown turns it back on.
  void SetUp() override {
    dir = testing_support::freshTestDir();
    eng::setLogToStderr(false);
  }
  void TearDown() override { eng::setLogToStderr(true); }

  // Runs with `args` plus a headless frame, scratch settings and a trace file.
  int run(std::vector<std::string> args, const std::string& script = "") {
    // An empty script adds no --script option at all, so the run then depends on --until or on
    // other options in args.
    if (!script.empty()) {
      // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
      // and closed before the run opens it.
      std::ofstream(dir / "test.script") << script;
      args.insert(args.end(), {"--script", (dir / "test.script").string()});
    }
    args.insert(args.end(), {"--headless", "--settings", (dir / "settings.json").string(),
                             "--trace", (dir / "trace.jsonl").string()});
    const auto parsed = desktop::parseOptions(args);
    // An ASSERT cannot be used in a function that returns a value, so a parse error is recorded as
    // a failure and the run still goes ahead.
    EXPECT_EQ(parsed.error, "");
    return desktop::runDesktop(parsed.options, BELLHOP_ASSET_ROOT);
  }

  // Reads back the trace after run() has returned. A file that cannot be opened gives an empty
  // vector, so back() on the result needs a run that got as far as tracing.
  std::vector<Event> events() {
    std::vector<Event> out;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
      // A line that is not JSON gives null here. The check below then fails with the line as its
      // message, while the Jansson getters and json_decref accept null, so the loop goes on.
      json_t* e = json_loads(line.c_str(), 0, nullptr);
      EXPECT_TRUE(json_is_object(e)) << line;
      // json_number_value takes both integers and reals, so a t of 2 or 2.0 reads the same. A
      // missing ev gives a null pointer, which std::string must not be built from, hence the empty
      // string instead.
      out.push_back({json_number_value(json_object_get(e, "t")),
                     json_string_value(json_object_get(e, "ev")) ?: "", line});
      // The string behind ev belongs to e, so it may be released only now that the Event holds its
      // own copy.
      json_decref(e);
    }
    return out;
  }
  // The result points into all, or is null when there is no such event. The caller must keep the
  // vector alive and unchanged while using it, which is why tests hold events() in a local first.
  const Event* first(const std::vector<Event>& all, const std::string& ev) {
    for (const Event& e : all)
      if (e.ev == ev) return &e;
    return nullptr;
  }

  fs::path dir;
};

// The key falls at 0.5 s and so does the quit: once the last command is done, no further game time
// passes.
TEST_F(RunLoopTest, WithoutUntilTheRunEndsAfterTheLastCommand) {
  ASSERT_EQ(run({}, "wait 0.5\nkey back\n"), 0);
  const auto all = events();
  ASSERT_FALSE(all.empty());
  const Event* key = first(all, "key");
  ASSERT_NE(key, nullptr);
  EXPECT_DOUBLE_EQ(key->t, 0.5);
  EXPECT_EQ(all.back().ev, "quit");
  EXPECT_DOUBLE_EQ(all.back().t, 0.5);
  EXPECT_EQ(all.back().line, R"({"t":0.5,"ev":"quit","status":0})");
}

// The script is over at 0.2 s, yet the quit comes at 2.0 s, so --until sets the end even when it
// is later than the last command.
TEST_F(RunLoopTest, UntilKeepsTheGameRunningAfterAShortScript) {
  ASSERT_EQ(run({"--until", "2"}, "wait 0.2\nkey back\n"), 0);
  const auto all = events();
  EXPECT_DOUBLE_EQ(first(all, "key")->t, 0.2);
  EXPECT_EQ(all.back().line, R"({"t":2.0,"ev":"quit","status":0})");
  EXPECT_NE(first(all, "scene.enter"), nullptr);
}

// The cut falls inside the five second wait. Being cut this way is a normal end, so the status
// stays 0.
TEST_F(RunLoopTest, UntilCutsALongScript) {
  ASSERT_EQ(run({"--until", "1"}, "wait 5\nkey back\n"), 0);
  const auto all = events();
  EXPECT_EQ(first(all, "key"), nullptr) << "the script was cut before its key";
  EXPECT_EQ(all.back().line, R"({"t":1.0,"ev":"quit","status":0})");
}

TEST_F(RunLoopTest, UntilWithoutAScriptRunsThatLong) {
  ASSERT_EQ(run({"--until", "0.5"}), 0);
  EXPECT_EQ(events().back().line, R"({"t":0.5,"ev":"quit","status":0})");
}

// The script's own waits cannot be counted on the game clock: it stands still after background, so
// the wait of 1 would never finish and foreground would never be reached.
TEST_F(RunLoopTest, TheGameClockStandsStillInTheBackgroundWhileTheScriptGoesOn) {
  ASSERT_EQ(run({}, "wait 0.2\nbackground\nwait 1\nforeground\nwait 0.2\n"), 0);
  const auto all = events();
  EXPECT_DOUBLE_EQ(all.back().t, 0.4)
      << "0.2 s before and after; the second in between is not game time";
}

// A run that dies loses nothing its frames traced: by the time the next frame's commands run,
// the file holds every line so far. Read from the log, in the middle of the run.
TEST_F(RunLoopTest, EachFramesTraceIsOnDiskBeforeTheNextFrame) {
  // Stays unset if the hook never sees the host line, which tells that case apart from a trace
  // file that was read and found empty.
  std::optional<std::string> onDisk;
  // The hook is shared by the whole process and this lambda refers to locals of the test. The
  // previous hook therefore goes back right after the run, before any ASSERT can leave the
  // function early.
  auto previous = eng::setLogHook([&](std::string_view line) {
    if (line == R"(host: to the game: {"mark":1})") {
      // A second, independent reader of the file sees just what has already left the writer's
      // buffer, which is the point of the test.
      std::ifstream in(dir / "trace.jsonl");
      onDisk.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  });
  // The key falls at 0.5 s, the host line at 0.6 and the end at 0.7. The wait between key and host
  // puts them in different frames; in the same frame the key's record would not have to be on disk
  // yet.
  const int status = run({}, "wait 0.5\nkey back\nwait 0.1\nhost {\"mark\":1}\nwait 0.1\n");
  eng::setLogHook(std::move(previous));
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(onDisk) << "the host line was logged";
  // The newlines on both sides show that the record is there whole, not half written.
  EXPECT_THAT(*onDisk, testing::HasSubstr("\n"
                                          R"({"t":0.5,"ev":"key","key":"back"})"
                                          "\n"));
  EXPECT_THAT(*onDisk, testing::Not(testing::HasSubstr("mark"))) << "read before its own line";
  EXPECT_EQ(events().back().line, R"({"t":0.7,"ev":"quit","status":0})");
}

// The first line is valid and the second is not, so a run that parsed as it went would start the
// game and wait a second before failing.
TEST_F(RunLoopTest, ABadScriptStopsBeforeAnythingRuns) {
  EXPECT_EQ(run({}, "wait 1\ntap here\n"), 2);
  EXPECT_FALSE(fs::exists(dir / "settings.json")) << "the game never started";
  EXPECT_FALSE(fs::exists(dir / "trace.jsonl"));
}

TEST_F(RunLoopTest, AMissingScriptFileIsABadOption) {
  const auto parsed = desktop::parseOptions(
      std::vector<std::string>{"--headless", "--script", (dir / "none.script").string()});
  EXPECT_EQ(desktop::runDesktop(parsed.options, BELLHOP_ASSET_ROOT), 2);
}

TEST_F(RunLoopTest, AScriptOverTheSizeLimitIsABadOptionNamingItsSize) {
  const fs::path script = dir / "big.script";
  // resize_file needs a file that exists, so an empty one is made first and then stretched to 9 *
  // 1024 * 1024 = 9437184 bytes, one megabyte over the limit.
  std::ofstream(script).close();
  fs::resize_file(script, 9 * 1024 * 1024);
  const auto parsed = desktop::parseOptions(std::vector<std::string>{
      "--headless", "--settings", (dir / "settings.json").string(), "--script", script.string()});
  testing::internal::CaptureStderr();
  EXPECT_EQ(desktop::runDesktop(parsed.options, BELLHOP_ASSET_ROOT), 2);
  // The whole of stderr is compared, so any other line written there would fail the test. SetUp
  // has turned logging to stderr off.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "bellhop: cannot read the script " + script.string() +
                ": 9437184 bytes (9.0 MB) is more than a script may have (8 MB, 8388608 bytes)\n");
  EXPECT_FALSE(fs::exists(dir / "settings.json")) << "refused before the game started";
}

TEST_F(RunLoopTest, AMissingNodeEndsTheRunWithStatusTwo) {
  EXPECT_EQ(run({"--until", "3"}, "wait 0.1\ntap @nowhere\n"), 2);
  const auto all = events();
  EXPECT_EQ(all.back().line, R"({"t":0.1,"ev":"quit","status":2})");
  // The message must be the last thing traced before the quit. The line is compared as raw JSON
  // text, so the quotes around the node's name keep their backslashes.
  EXPECT_EQ(all[all.size() - 2].ev, "log");
  EXPECT_THAT(all[all.size() - 2].line,
              testing::HasSubstr(R"(test.script:2: no node \"nowhere\" in the running scene)"));
}

TEST_F(RunLoopTest, ShotsAreWrittenUnderTheShotsFolder) {
  ASSERT_EQ(run({"--shots", (dir / "shots").string()}, "wait 0.1\nshot menu/first.png\n"), 0);
  std::ifstream png(dir / "shots" / "menu" / "first.png", std::ios::binary);
  // A PNG file starts with one non-text byte followed by the letters PNG, so the comparison skips
  // the first. The zeros make it fail when the file is missing or too short.
  char magic[4] = {};
  png.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// `dump` writes the running scene as JSON under the shots folder: at 8 s, the main menu with its
// play button.
TEST_F(RunLoopTest, DumpWritesTheRunningScenesTreeUnderTheShotsFolder) {
  ASSERT_EQ(run({"--shots", (dir / "shots").string()}, "wait 8\ndump menu/tree.json\n"), 0);
  std::ifstream in(dir / "shots" / "menu" / "tree.json");
  // Braces are needed: with parentheses this would declare a function instead of a string.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_THAT(text, testing::HasSubstr(R"("screen": "MainMenu")"));
  EXPECT_THAT(text, testing::HasSubstr(R"("path": "@play")"));
}

TEST_F(RunLoopTest, TheSeedStartsTheGamesRandomNumbers) {
  // The generator is the process's own, so without the seed a second run would go on from
  // where the first one left it.
  auto nextAfterRun = [&](const char* seed) {
    EXPECT_EQ(run({"--seed", seed, "--until", "0.5"}), 0);
    // The number drawn depends on the seed and on how many numbers the run used up, so equal
    // results also show that both runs drew equally often.
    return eng::random().nextU32();
  };
  const std::uint32_t first = nextAfterRun("7");
  EXPECT_EQ(nextAfterRun("7"), first);
  // A different seed must give a different number; otherwise a reset to some fixed state, ignoring
  // the value, would pass the check above.
  EXPECT_NE(nextAfterRun("8"), first);
}

// The autoplay, with segments of its own in the test's folder.
class RunLoopAutoplayTest : public RunLoopTest {
 protected:
  // Writes one segment file. The numbered names give the playing order, and the files must be in
  // place before autoplay() is called.
  void segment(const std::string& name, const std::string& text) {
    fs::create_directories(dir / "autoplay");
    std::ofstream(dir / "autoplay" / name) << text;
  }
  // The run's status; its standard error in `err`.
  int autoplay(std::vector<std::string> args = {}) {
    args.insert(args.end(), {"--autoplay", "--autoplay-dir", (dir / "autoplay").string(), "--shots",
                             (dir / "shots").string()});
    // Capturing must be ended before returning, and it is on the normal path because run() reports
    // its own failures without leaving early. No script is passed, so run() adds no --script
    // beside --autoplay.
    testing::internal::CaptureStderr();
    const int status = run(args);
    err = testing::internal::GetCapturedStderr();
    return status;
  }
  // The picture's size, or 0 × 0 when it cannot be read.
  std::pair<int, int> sizeOf(const fs::path& png) {
    // The loaded surface belongs to the caller, so its size is copied out before it is freed.
    SDL_Surface* s = IMG_Load(png.c_str());
    if (!s) return {0, 0};
    const std::pair<int, int> size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
  }
  std::string err;
};

// The start counts as a step and so does each key, but the waits do not: 1 + 1 + 1 = 3. The first
// segment ends at 0.4 s, so the second one's key falls at 0.4 + 0.1 = 0.5 and the run ends at 0.6.
TEST_F(RunLoopAutoplayTest, PlaysItsSegmentsInOrderWithAPictureAStep) {
  // The comment after a command becomes its step's label; the key in the second segment has none
  // and is labelled with its own text, key back.
  segment("01-a.script", "wait 0.2\nkey back   # the back key\nwait 0.2\n");
  segment("02-b.script", "wait 0.1\nkey back\nwait 0.1\n");
  ASSERT_EQ(autoplay(), 0) << err;
  const auto all = events();
  std::vector<double> keys;
  for (const Event& e : all)
    if (e.ev == "key") keys.push_back(e.t);
  EXPECT_THAT(keys, testing::ElementsAre(0.2, 0.5)) << "one clock for the segments";
  EXPECT_EQ(all.back().line, R"({"t":0.6,"ev":"quit","status":0})");
  EXPECT_THAT(err, testing::HasSubstr("step 1 of 3: the start\n"));
  EXPECT_THAT(err, testing::HasSubstr("step 2 of 3: the back key\n"));
  EXPECT_THAT(err, testing::HasSubstr("step 3 of 3: key back\n"));
  const fs::path sheet = dir / "shots" / "contact-sheet.png";
  EXPECT_THAT(err, testing::HasSubstr("contact sheet: " + sheet.string() + " (3 of 3 steps)\n"));
  for (const char* name : {"step-001.png", "step-002.png", "step-003.png"})
    EXPECT_EQ(sizeOf(dir / "shots" / name), std::make_pair(1280, 720)) << name;
  EXPECT_FALSE(fs::exists(dir / "shots" / "step-004.png"));
  // 01-a's two steps on a row, 02-b's one on the next: 256 × 144 thumbnails, each with a label
  // strip of 20 pixels, 8 pixels apart.
  EXPECT_EQ(sizeOf(sheet), std::make_pair(2 * 256 + 3 * 8, 2 * (144 + 20) + 3 * 8));
}

// The second key would come at 5.2 s, after the cut at 1.0, so two of the three steps have run:
// the start and the first key.
TEST_F(RunLoopAutoplayTest, UntilCutsItAndTheSheetHasTheStepsThatRan) {
  segment("01-a.script", "wait 0.2\nkey back\nwait 5\nkey back\n");
  ASSERT_EQ(autoplay({"--until", "1"}), 0) << err;
  EXPECT_EQ(events().back().line, R"({"t":1.0,"ev":"quit","status":0})");
  EXPECT_TRUE(fs::exists(dir / "shots" / "step-002.png")) << "taken when the run was cut";
  EXPECT_FALSE(fs::exists(dir / "shots" / "step-003.png"));
  EXPECT_THAT(err, testing::HasSubstr("(2 of 3 steps)"));
}

TEST_F(RunLoopAutoplayTest, AMissingNodeStopsItWithStatusTwoAndStillMakesTheSheet) {
  segment("01-a.script", "wait 0.1\ntap @nowhere\n");
  EXPECT_EQ(autoplay(), 2);
  const auto all = events();
  EXPECT_EQ(all.back().line, R"({"t":0.1,"ev":"quit","status":2})");
  // All log records are joined because the message need not be the one right before the quit.
  std::string logged;
  for (const Event& e : all)
    if (e.ev == "log") logged += e.line + "\n";
  EXPECT_THAT(logged,
              testing::HasSubstr(R"(01-a.script:2: no node \"nowhere\" in the running scene)"));
  EXPECT_THAT(err, testing::HasSubstr("(2 of 2 steps)"));
  EXPECT_TRUE(fs::exists(dir / "shots" / "step-002.png")) << "what was on screen instead";
  EXPECT_TRUE(fs::exists(dir / "shots" / "contact-sheet.png"));
}

// The good first segment must not play either: every segment is parsed before the first one
// starts. The message gives the line within its own segment file.
TEST_F(RunLoopAutoplayTest, ABadSegmentStopsBeforeAnythingRuns) {
  segment("01-a.script", "wait 0.1\n");
  segment("02-b.script", "wait 0.1\ntap here\n");
  EXPECT_EQ(autoplay(), 2);
  EXPECT_THAT(err, testing::HasSubstr((dir / "autoplay" / "02-b.script").string() +
                                      ":2: \"here\" is not a point"));
  EXPECT_FALSE(fs::exists(dir / "settings.json")) << "the game never started";
  EXPECT_FALSE(fs::exists(dir / "trace.jsonl"));
  EXPECT_FALSE(fs::exists(dir / "shots" / "step-001.png"));
}

TEST_F(RunLoopAutoplayTest, AnEmptyFolderIsAnError) {
  // The folder exists but is empty, since segment() is never called here.
  fs::create_directories(dir / "autoplay");
  EXPECT_EQ(autoplay(), 2);
  EXPECT_THAT(err, testing::HasSubstr("has no segments"));
  EXPECT_FALSE(fs::exists(dir / "trace.jsonl"));
}

// A run writes only where its options point.
class RunLoopFoldersTest : public RunLoopTest {
 protected:
  // With an error code the iterator does not throw on a missing folder but is at its end at once,
  // so the result is simply empty. Directory order is unspecified, so callers sort when order
  // matters.
  std::vector<fs::path> filesIn(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
  }
};

// The dress-up's photo, taken by the playthrough, lands where the run's options say, and never
// in the player's picture folder (XDG_PICTURES_DIR/bellhop).
TEST_F(RunLoopFoldersTest, AHeadlessRunsPhotoStaysInItsOwnFolders) {
  // The test never creates this folder, so its mere existence after a run shows that something was
  // written there.
  const fs::path pictures = dir / "pictures";
  const testing_support::ScopedEnv playersPictures("XDG_PICTURES_DIR", pictures.string());
  const std::string script =
      (fs::path(BELLHOP_TEST_SCRIPTS) / "dressup-playthrough.script").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    fs::path folder;  // where the photo must be; empty: a temporary folder, gone at the end
  };
  const std::vector<Case> cases = {
      {"--gallery", {"--gallery", (dir / "gallery").string()}, dir / "gallery"},
      {"beside --shots", {"--shots", (dir / "shots").string()}, dir / "shots"},
      {"neither", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--script", script});
    // Declared inside the loop so that a case which saves nothing cannot pass with the path of the
    // case before it.
    std::string saved;
    auto previous = eng::setLogHook([&](std::string_view line) {
      // The prefix is 17 characters long, so the rest is the path. Assigning to a std::string
      // copies it, as the view need not outlast the call.
      if (line.starts_with("savePhoto: saved ")) saved = line.substr(17);
    });
    const int status = run(args);
    eng::setLogHook(std::move(previous));
    ASSERT_EQ(status, 0) << c.what;
    ASSERT_FALSE(saved.empty()) << c.what << ": the photo was saved somewhere";
    if (c.folder.empty()) {
      EXPECT_THAT(saved, testing::HasSubstr("bellhop-photos-")) << "a temporary folder";
      EXPECT_FALSE(fs::exists(fs::path(saved).parent_path())) << "removed at the end";
    } else {
      EXPECT_EQ(fs::path(saved).parent_path(), c.folder) << c.what;
      // The shots folder may hold other pictures as well, so just the names with the photo's
      // prefix are counted.
      EXPECT_EQ(filesIn(c.folder, "bellhop-").size(), 1u) << c.what;
    }
    EXPECT_FALSE(fs::exists(pictures)) << c.what << ": the player's pictures are not touched";
  }
}

// Frames every half second of game time, only when asked, and never into a recording: a
// replay of it must not write them again.
TEST_F(RunLoopFoldersTest, FramesEveryFewSecondsAreOptInAndNotRecorded) {
  const fs::path shots = dir / "shots";
  // Both runs share one shots folder, so the run without periodic frames has to come first, while
  // no frame file can be there yet.
  ASSERT_EQ(run({"--until", "2", "--shots", shots.string()}, "wait 0.3\nkey back\n"), 0);
  EXPECT_TRUE(filesIn(shots, "frame-").empty()) << "no periodic frames without --shots-every";

  const fs::path recording = dir / "session.script";
  ASSERT_EQ(run({"--until", "2", "--shots", shots.string(), "--shots-every", "0.5", "--record",
                 recording.string()},
                "wait 0.3\nkey back\n"),
            0);
  // At 0.5, 1.0, 1.5 and 2.0 s: frames 15, 30, 45 and 60 at 30 frames a second.
  std::vector<std::string> names;
  for (const fs::path& f : filesIn(shots, "frame-")) names.push_back(f.filename().string());
  // The numbers are padded with zeros to six digits, so sorting by name is sorting by frame.
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, testing::ElementsAre("frame-000015.png", "frame-000030.png",
                                          "frame-000045.png", "frame-000060.png"));
  std::ifstream in(recording);
  const std::string recorded{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Shows that the recording has content, without which the next check would pass on an empty
  // file.
  EXPECT_THAT(recorded, testing::HasSubstr("key back"));
  EXPECT_THAT(recorded, testing::Not(testing::HasSubstr("shot"))) << recorded;
}

// Only the last folder of --shots and --gallery is made; a missing parent stops the run before
// the game starts, and nothing is created.
TEST_F(RunLoopFoldersTest, AMissingParentFolderIsABadOption) {
  const fs::path missing = dir / "missing";
  for (const char* option : {"--shots", "--gallery", "--trace"}) {
    // run() is not used because it adds a --trace of its own, which would compete with the one
    // under test. The path is two levels below missing, so its parent is absent whether the option
    // takes its last part as a folder or as a file.
    std::vector<std::string> args = {"--headless",
                                     "--until",
                                     "1",
                                     "--settings",
                                     (dir / "settings.json").string(),
                                     option,
                                     (missing / "child" / "t.jsonl").string()};
    const auto parsed = desktop::parseOptions(args);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(desktop::runDesktop(parsed.options, BELLHOP_ASSET_ROOT), 2) << option;
    EXPECT_FALSE(fs::exists(missing)) << option;
    EXPECT_FALSE(fs::exists(dir / "settings.json")) << option << ": the game never started";
  }
  // The counterpart: here the parent, dir, exists and just the last folder is new.
  ASSERT_EQ(run({"--until", "0.1", "--shots", (dir / "made").string()}), 0);
  EXPECT_TRUE(fs::is_directory(dir / "made")) << "the last folder is made";
}

}  // namespace
