// The autoplay's parts: reading the segments' folder, playing the segments one after the other,
// and counting steps with a picture each. Against a target that only records.
#include "host/desktop/autoplay.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "host/desktop/script_parser.hpp"
#include "host/desktop/script_sequence.hpp"
#include "support/recording_target.hpp"
#include "support/test_dirs.hpp"

namespace fs = std::filesystem;
using testing::ElementsAre;

namespace {

using testing_support::RecordingTarget;

// The fixture has two halves. Loading tests write files into `dir` and call `loadAutoplay`;
// playing tests build segments in memory and run them through `play`, then compare what `target`
// and `progress` recorded. Entries in `target.calls` start with the frame they happened on, so
// order and timing are checked together.
class AutoplayTest : public testing::Test {
 protected:
  void SetUp() override {
    // Tests here reuse file names, and one expects an error for a folder with no segments, so each
    // must start with an empty folder.
    dir = testing_support::freshTestDir();
  }
  // `name` may hold a subfolder, whose folders are made first. The stream is a temporary, so the
  // file is closed, and its text written out, before a test loads the folder.
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << text;
  }
  // Nothing goes to disk: `name` only serves as the path that error messages and segment names are
  // made from. The check is an `EXPECT` because gtest's `ASSERT` macros need a function returning
  // void.
  desktop::ScriptFile segment(const std::string& name, const std::string& text) {
    auto parsed = desktop::parseScript(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error.message;
    return {name, std::move(parsed.commands)};
  }
  // Plays the segments with steps at 30 frames a second, as the run does, then ends the steps.
  int play(std::vector<desktop::ScriptFile> segments, int mostFrames = 1000) {
    // The steps are counted here, before `segments` is moved into the sequence below; after the
    // move there would be nothing left to count.
    steps = std::make_unique<desktop::AutoplaySteps>(
        desktop::countSteps(segments), target,
        [this](const std::string& line) { progress.push_back(line); });
    sequence = std::make_unique<desktop::ScriptSequence>(std::move(segments), target);
    // The listener runs before a command acts, which is how a picture comes to show the screen
    // just before the next step. A problem it returns stops the sequence.
    sequence->setListener([this](const desktop::Command& c) { return steps->before(c); });
    steps->begin();
    // The loop counts in `target.frame` itself, so the calls recorded during a pass carry its
    // number. Frame 15 is 15 / 30.0 = 0.5 seconds.
    for (target.frame = 0; target.frame < mostFrames; ++target.frame) {
      sequence->advance(target.frame / 30.0);
      // Breaking out skips the increment, so the last picture, taken by `end` below, carries the
      // frame on which the sequence finished or failed.
      if (sequence->finished() || sequence->failed()) break;
    }
    const std::string problem = steps->end();
    if (!problem.empty()) progress.push_back("end: " + problem);
    return target.frame;
  }

  fs::path dir;
  // Declared before `steps` and `sequence`, which both work on it, so it is destroyed after them.
  RecordingTarget target;
  std::vector<std::string> progress;
  // Kept as members, not locals of `play`, so that a test can ask for pictures, segments and
  // errors once the run is over.
  std::unique_ptr<desktop::AutoplaySteps> steps;
  std::unique_ptr<desktop::ScriptSequence> sequence;
};

// Written out of order on purpose. The `.bak` file ends in another extension, and the folder named
// like a segment is neither read as one nor searched; either `jump` would give an error if it were
// parsed.
TEST_F(AutoplayTest, ReadsTheSegmentsInFileNameOrder) {
  write("10-later.script", "key back\n");
  write("02-first.script", "wait 1\ntap 1,1\n");
  write("README.md", "not a segment\n");
  write("03-old.script.bak", "jump\n");
  write("04-folder.script/inside.script", "jump\n");
  const auto loaded = desktop::loadAutoplay(dir);
  ASSERT_EQ(loaded.error, "");
  ASSERT_EQ(loaded.segments.size(), 2u);
  EXPECT_EQ(loaded.segments[0].file, dir / "02-first.script");
  EXPECT_EQ(loaded.segments[0].commands.size(), 2u);
  EXPECT_EQ(loaded.segments[1].file, dir / "10-later.script");
  EXPECT_EQ(loaded.segments[1].commands.size(), 1u);
}

TEST_F(AutoplayTest, ASegmentWithOnlyCommentsIsFine) {
  write("01-notes.script", "# to come\n\n");
  write("02-tap.script", "tap 1,1\n");
  const auto loaded = desktop::loadAutoplay(dir);
  ASSERT_EQ(loaded.error, "");
  ASSERT_EQ(loaded.segments.size(), 2u);
  EXPECT_TRUE(loaded.segments[0].commands.empty());
}

TEST_F(AutoplayTest, AFolderWithoutSegmentsIsAnError) {
  EXPECT_EQ(desktop::loadAutoplay(dir / "nowhere").error,
            "bellhop: no autoplay folder " + (dir / "nowhere").string() +
                " (the build puts one next to the program; --autoplay-dir names another)");
  EXPECT_EQ(desktop::loadAutoplay(dir).error, "bellhop: the autoplay folder " + dir.string() +
                                                  " has no segments (files ending in .script)");
  write("notes.txt", "tap 1,1\n");
  EXPECT_EQ(desktop::loadAutoplay(dir).error, "bellhop: the autoplay folder " + dir.string() +
                                                  " has no segments (files ending in .script)");
  EXPECT_EQ(desktop::loadAutoplay(dir / "notes.txt").error,
            "bellhop: the autoplay folder " + (dir / "notes.txt").string() + " is not a folder");
  EXPECT_EQ(desktop::loadAutoplay("").error, "bellhop: no autoplay folder given (--autoplay-dir)");
}

TEST_F(AutoplayTest, ABadLineNamesItsSegmentAndLine) {
  write("01-good.script", "wait 1\n");
  write("02-bad.script", "wait 1\n\njump 3\n");
  write("03-worse.script", "jump\n");
  const auto loaded = desktop::loadAutoplay(dir);
  EXPECT_EQ(loaded.error, (dir / "02-bad.script").string() + ":3: unknown command \"jump\"");
  EXPECT_TRUE(loaded.segments.empty());
}

TEST_F(AutoplayTest, ASegmentMustLeaveTheFingerUpAndTheGameOnScreen) {
  write("01-down.script", "wait 1\ndown 1,1\nwait 1\n");
  EXPECT_EQ(desktop::loadAutoplay(dir).error,
            (dir / "01-down.script").string() +
                ":3: the segment ends with the finger down (up or cancel before its end: the next "
                "segment starts with the finger up)");
  write("01-down.script", "down 1,1\nrub 1,1\nup\nbackground\nwait 1 # away\n");
  EXPECT_EQ(desktop::loadAutoplay(dir).error,
            (dir / "01-down.script").string() +
                ":5: the segment ends in the background (foreground before its end: the next "
                "segment starts in the foreground)");
  write("01-down.script", "down 1,1\nrub 1,1\ncancel\nbackground\nforeground\n");
  EXPECT_EQ(desktop::loadAutoplay(dir).error, "");
}

TEST_F(AutoplayTest, InputCommandsAreSteps) {
  const auto parsed = desktop::parseScript(
      "wait 1\ntap 1,1\ndrag 1,1 2,2\ndown 1,1\nmove 2,2\nrub 2,2\nup\ndown 1,1\ncancel\n"
      "key back\nhost {}\nshot a.png\nbackground\nforeground\n");
  ASSERT_TRUE(parsed.ok());
  std::string kinds;
  for (const auto& c : parsed.commands) kinds += desktop::isStep(c) ? 'S' : '-';
  EXPECT_EQ(kinds, "-SSSSSSSSS----");
  // Nine steps in each of the two segments and one for the start: 2 × 9 + 1 = 19.
  EXPECT_EQ(desktop::countSteps({{"a", parsed.commands}, {"b", parsed.commands}}).total(), 19);
  EXPECT_EQ(desktop::countSteps({}).total(), 1) << "the start is a step";
}

TEST_F(AutoplayTest, EveryStepKnowsItsSegment) {
  const auto count = desktop::countSteps({segment("dir/01-front-end.script", "wait 1\ntap 1,1\n"),
                                          segment("dir/02-none.script", "wait 1\nhost {}\n"),
                                          segment("dir/03-room.script", "key back\ntap 2,2\n")});
  EXPECT_THAT(count.segments, ElementsAre("01-front-end", "01-front-end", "03-room", "03-room"))
      << "the start is the first segment's; a segment without input has no step";
  EXPECT_THAT(desktop::countSteps({}).segments, ElementsAre(""));
}

TEST_F(AutoplayTest, AStepSaysItsCommentElseItsText) {
  const auto parsed = desktop::parseScript("tap @play   # play: to the levels\nkey  back\n");
  ASSERT_EQ(parsed.commands.size(), 2u);
  EXPECT_EQ(desktop::stepWhat(parsed.commands[0]), "play: to the levels");
  EXPECT_EQ(desktop::stepWhat(parsed.commands[1]), "key  back");
  // Numbers are padded to three digits but never cut, so step 1234 keeps all four.
  EXPECT_EQ(desktop::AutoplaySteps::pictureName(7), "step-007.png");
  EXPECT_EQ(desktop::AutoplaySteps::pictureName(1234), "step-1234.png");
}

// Waits add up on one clock: 1 s is frame 30, 1.5 s is 45, 1.7 s is 51 and 1.8 s is 54. Commands
// with no wait between them run in the same frame, hence the many calls at 51. The script's own
// `shot` is no step, so no step picture is taken before it; the last step has no successor, so
// `end` takes its picture.
TEST_F(AutoplayTest, EachStepsPictureIsTakenJustBeforeTheNextStep) {
  play({segment("01-a.script", "wait 1   # the launch\ntap 1,1  # first\nwait 0.5\n"),
        segment("02-b.script",
                "key back\nwait 0.2\nshot mine.png\ndown 2,2\nmove 3,3\nup\n"
                "wait 0.1\n")});
  EXPECT_THAT(progress,
              ElementsAre("step 1 of 6: the start", "step 2 of 6: first", "step 3 of 6: key back",
                          "step 4 of 6: down 2,2", "step 5 of 6: move 3,3", "step 6 of 6: up"));
  EXPECT_THAT(
      target.calls,
      ElementsAre("30:shot step-001.png", "30:began 1,1", "30:ended 1,1", "45:shot step-002.png",
                  "45:key back", "51:shot mine.png", "51:shot step-003.png", "51:began 2,2",
                  "51:shot step-004.png", "51:moved 3,3", "51:shot step-005.png", "51:ended 3,3",
                  "54:shot step-006.png"));
  EXPECT_THAT(steps->pictures(), ElementsAre("step-001.png", "step-002.png", "step-003.png",
                                             "step-004.png", "step-005.png", "step-006.png"));
  EXPECT_EQ(steps->segmentOf(1), "01-a");
  EXPECT_EQ(steps->segmentOf(2), "01-a");
  EXPECT_EQ(steps->segmentOf(3), "02-b");
  EXPECT_EQ(steps->segmentOf(6), "02-b");
  // Steps count from 1; a number past the last gives an empty name, not an error.
  EXPECT_EQ(steps->segmentOf(7), "");
}

TEST_F(AutoplayTest, TheSheetLabelsEveryStepAndStartsEachSegmentOnARow) {
  // The sheet is composed from picture files, so the target gets the same folder that
  // `finishAutoplay` is given below.
  target.pictureFolder = dir;
  play({segment("01-a.script", "tap 1,1\n"), segment("02-b.script", "tap 1,1\ntap 2,2\ntap 3,3\n")});
  ASSERT_EQ(desktop::finishAutoplay(*steps, dir, 0,
                                    [this](const std::string& line) { progress.push_back(line); }),
            0);
  const fs::path sheetFile = dir / "contact-sheet.png";
  EXPECT_EQ(progress.back(), "contact sheet: " + sheetFile.string() + " (5 of 5 steps)");
  SDL_Surface* read = IMG_Load(sheetFile.c_str());
  ASSERT_NE(read, nullptr) << IMG_GetError();
  // After the conversion each pixel is four bytes in the order red, green, blue, alpha, whatever
  // format the loader chose; `labelPixels` relies on that.
  SDL_Surface* sheet = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(read);
  // Steps 1 and 2 are 01-a's, 3 to 5 02-b's: two rows of three 40 × 20 cells (the pictures are
  // smaller than a thumbnail), each with a label strip of (8 + 2) × 2 pixels, 8 pixels apart.
  EXPECT_EQ(sheet->w, 3 * 40 + 4 * 8);
  EXPECT_EQ(sheet->h, 2 * (20 + 20) + 3 * 8);
  // Counts label-coloured pixels in one 40 × 20 strip. Rows are found through `pitch`, as a
  // surface's rows may be padded. PNG is lossless, so an exact colour match works.
  const auto labelPixels = [&](int x0, int y0) {
    int n = 0;
    for (int y = y0; y < y0 + 20; ++y)
      for (int x = x0; x < x0 + 40; ++x) {
        const auto* p = static_cast<const std::uint8_t*>(sheet->pixels) + y * sheet->pitch + x * 4;
        n += p[0] == 236 && p[1] == 236 && p[2] == 228;
      }
    return n;
  };
  // Cells repeat every 48 pixels both ways: 40 + 8 across, 20 + 20 + 8 down. A strip begins 20
  // below its cell's top, so step 3's is at x 8, y 8 + 48 + 20 = 76.
  EXPECT_GT(labelPixels(8, 8 + 20), 0) << "step 1's label";
  EXPECT_GT(labelPixels(8 + 48, 8 + 20), 0) << "step 2's label";
  EXPECT_EQ(labelPixels(8 + 96, 8 + 20), 0) << "01-a has no third step: its row stays empty";
  EXPECT_GT(labelPixels(8, 8 + 48 + 20), 0) << "step 3 starts 02-b's row";
  EXPECT_GT(labelPixels(8 + 96, 8 + 48 + 20), 0) << "step 5";
  SDL_FreeSurface(sheet);
}

TEST_F(AutoplayTest, WithoutInputTheStartIsTheOnlyStep) {
  play({segment("01-a.script", "wait 0.5\nshot a.png\n")});
  EXPECT_THAT(progress, ElementsAre("step 1 of 1: the start"));
  EXPECT_THAT(target.calls, ElementsAre("15:shot a.png", "15:shot step-001.png"));
}

// Only `play` is a known node. Step 3 is announced and step 2's picture taken before `@btn1` is
// looked up, so the failed tap leaves no `began`. `end` still takes picture 3, and step 4 is
// counted but never reached.
TEST_F(AutoplayTest, ThePlayerMessagesNameTheSegmentAndTheLastPictureShowsWhereItStopped) {
  target.nodes["play"] = {5, 5};
  play({segment("01-a.script", "tap @play\nwait 0.1\n"),
        segment("02-b.script", "wait 0.1\n\ntap @btn1\ntap @play\n")});
  ASSERT_TRUE(sequence->failed());
  EXPECT_EQ(sequence->error(), "02-b.script:3: no node \"btn1\" in the running scene");
  EXPECT_EQ(sequence->failureStatus(), 2);
  EXPECT_THAT(progress, ElementsAre("step 1 of 4: the start", "step 2 of 4: tap @play",
                                    "step 3 of 4: tap @btn1"));
  EXPECT_THAT(target.calls, ElementsAre("0:shot step-001.png", "0:began 5,5", "0:ended 5,5",
                                        "6:shot step-002.png", "6:shot step-003.png"));
}

TEST_F(AutoplayTest, APictureThatCannotBeWrittenStopsTheRunAtTheNextStep) {
  target.shotProblem = "disk full";
  play({segment("01-a.script", "wait 0.1\ntap 1,1\nwait 0.1\n")});
  ASSERT_TRUE(sequence->failed());
  EXPECT_EQ(sequence->error(), "01-a.script:2: shot step-001.png: disk full");
  EXPECT_EQ(sequence->failureStatus(), 1);
  EXPECT_THAT(target.calls, ElementsAre("3:shot step-001.png"))
      << "tried once, not again at the end";
  EXPECT_TRUE(steps->pictures().empty());
}

// The second wait starts where the first ended: 0.5 + 0.5 s puts the tap at frame 30, not 15. The
// empty segment between them takes no time.
TEST_F(AutoplayTest, SegmentsFollowEachOtherOnOneClock) {
  play({segment("01-a.script", "wait 0.5\n"), segment("02-b.script", ""),
        segment("03-c.script", "wait 0.5\ntap 1,1\n")});
  EXPECT_TRUE(sequence->finished());
  EXPECT_THAT(target.calls, ElementsAre("30:shot step-001.png", "30:began 1,1", "30:ended 1,1",
                                        "30:shot step-002.png"));
}

}  // namespace
