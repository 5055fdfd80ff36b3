// The player's scheduling, against a target that only records: which frame each step lands
// on, where the finger goes, and how a command that cannot run stops the script.
#include "host/desktop/script_player.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "host/desktop/script_parser.hpp"
#include "support/recording_target.hpp"

using desktop::ScriptPlayer;
using testing::ElementsAre;

namespace {

using testing_support::RecordingTarget;

// Each test gets a fresh fixture, but within a test the target outlives the single play: its
// recorded calls and points pile up until they are cleared.
class ScriptPlayerTest : public testing::Test {
 protected:
  // Plays `text` at 30 frames a second: before frame n the clock reads n/30 s. Returns the
  // number of frames stepped before the script finished (or failed).
  int play(const std::string& text, int mostFrames = 1000) {
    // ASSERT macros need a function returning void, so a parse error is just recorded here and
    // play goes on with the empty list a bad script yields.
    auto parsed = desktop::parseScript(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error.message;
    // A new player for each call, so no progress or error carries over. The name given here starts
    // the error texts, as in "test.script:4: ...".
    player = std::make_unique<ScriptPlayer>(std::move(parsed.commands), target, "test.script");
    // The target's own field is the loop counter, which lets each recorded call start with the
    // frame it fell on, as in "3:key back".
    for (target.frame = 0; target.frame < mostFrames; ++target.frame) {
      player->advance(target.frame / 30.0);
      // Asked after advance, so a script that is done within its first step returns 0.
      if (player->finished() || player->failed()) return target.frame;
    }
    // A script that never ends shows up as this count and does not hang the test.
    return mostFrames;
  }
  // Declared before the player, so it is destroyed after the player that works on it.
  RecordingTarget target;
  std::unique_ptr<ScriptPlayer> player;
};

TEST_F(ScriptPlayerTest, WaitsTakeTheirFramesAndInstantCommandsTakeNone) {
  // 0.5 s at 30 frames a second is 15 frames; with a further second, 45.
  EXPECT_EQ(play("wait 0.5"), 15);
  EXPECT_EQ(play("wait 0.5\nwait 1"), 45);
  EXPECT_EQ(play("tap 1,2\nkey back"), 0);
  EXPECT_EQ(play("wait 0.01"), 1) << "a wait shorter than a frame still lasts one";
  EXPECT_EQ(play("wait 0"), 0);
}

TEST_F(ScriptPlayerTest, RunsCommandsInOrderAtTheirTimes) {
  play(
      "tap 10,20\nwait 0.1\nkey back\nhost {\"a\":1}\nwait 0.2\nbackground\nwait 1\n"
      "foreground\nshot a.png\ndown 1,1\nmove 2,2\ncancel\ndown 3,3\nup");
  // The waits add up: 0.1 s ends at frame 3, 0.2 s more at frame 9, 1 s more at frame 39. Commands
  // between waits share a frame. "cancel" and "up" name no point, so they are recorded where the
  // finger last was.
  EXPECT_THAT(target.calls,
              ElementsAre("0:began 10,20", "0:ended 10,20", "3:key back", "3:host {\"a\":1}",
                          "9:background", "39:foreground", "39:shot a.png", "39:began 1,1",
                          "39:moved 2,2", "39:cancelled 2,2", "39:began 3,3", "39:ended 3,3"));
  EXPECT_TRUE(player->finished());
}

TEST_F(ScriptPlayerTest, DragSpreadsItsMovesOverItsTime) {
  EXPECT_EQ(play("wait 1\ndrag 0,0 100,50 steps 10 over 0.3\nkey back"), 39);
  // One begin, ten moves, one end and the key.
  ASSERT_EQ(target.calls.size(), 13u);
  EXPECT_EQ(target.calls.front(), "30:began 0,0");
  EXPECT_EQ(target.calls[1], "31:moved 10,5");
  EXPECT_EQ(target.calls[10], "39:moved 100,50");
  EXPECT_EQ(target.calls[11], "39:ended 100,50");
  EXPECT_EQ(target.calls[12], "39:key back");
  // Evenly spaced moves, each on the first frame at or after its time (i × 0.03 s).
  for (int i = 1; i <= 10; ++i) {
    // Moves are 0.03 s apart, which is 0.9 of a frame. Move 1 is due at 0.9 and lands on frame 31,
    // move 9 at 8.1 and move 10 at 9, so both land on frame 39. The small subtraction keeps a
    // rounding error from pushing an exact 9 up to 10.
    const int frame = static_cast<int>(std::ceil(i * 0.9 - 1e-9)) + 30;
    EXPECT_EQ(target.calls[i].substr(0, target.calls[i].find(':')), std::to_string(frame)) << i;
    // Point 0 is the begin, so move i has the same index in points as in calls.
    EXPECT_FLOAT_EQ(target.points[i].x, 10.f * i);
    EXPECT_FLOAT_EQ(target.points[i].y, 5.f * i);
  }
}

TEST_F(ScriptPlayerTest, DragUsesItsDefaultsAndCanBeInstant) {
  EXPECT_EQ(play("drag 0,0 10,0"), 9) << "10 moves over 0.3 s";
  EXPECT_EQ(target.calls.size(), 12u);
  // Without this the second drag's calls would follow the 12 of the first.
  target.calls.clear();
  // With no time to spread them over, the moves all fall into one step, but none is left out.
  EXPECT_EQ(play("drag 0,0 10,0 steps 2 over 0"), 0);
  EXPECT_THAT(target.calls,
              ElementsAre("0:began 0,0", "0:moved 5,0", "0:moved 10,0", "0:ended 10,0"));
}

TEST_F(ScriptPlayerTest, RubCirclesItsPointWithTheFingerStillDown) {
  EXPECT_EQ(play("down 100,100\nrub 200,200 count 16 radius 5 over 0.5\nup"), 15);
  // The down, 16 moves and the up.
  ASSERT_EQ(target.points.size(), 18u);
  for (int i = 1; i <= 16; ++i) {
    EXPECT_NEAR(target.points[i].distance({200, 200}), 5.f, 1e-3) << i;
    // For i = 1 this compares with the down at 100,100, so the first move must leave that point
    // too.
    EXPECT_NE(target.points[i], target.points[i - 1]) << "every move moves";
  }
  EXPECT_EQ(target.calls[16].substr(0, 9), "15:moved ") << "the last move ends the rub's time";
  EXPECT_EQ(target.calls[17].substr(0, 9), "15:ended ");
  EXPECT_EQ(target.points[17], target.points[16]) << "the finger lifts where the rub left it";
}

TEST_F(ScriptPlayerTest, FindsNamedNodesWhenTheCommandRuns) {
  target.nodes["menu/play"] = {300, 200};
  play("tap @menu/play\ndrag @menu/play 0,0 steps 1 over 0");
  EXPECT_THAT(target.calls, ElementsAre("0:began 300,200", "0:ended 300,200", "0:began 300,200",
                                        "0:moved 0,0", "0:ended 0,0"));
}

TEST_F(ScriptPlayerTest, AMissingNodeStopsTheScriptNamingTheLine) {
  target.nodes["play"] = {1, 1};
  play("tap @play\nwait 0.1\n\ntap @gone/button\ntap @play");
  EXPECT_TRUE(player->failed());
  EXPECT_FALSE(player->finished());
  EXPECT_EQ(player->error(), "test.script:4: no node \"gone/button\" in the running scene");
  // A missing node gives 2, while a shot that cannot be written gives 1.
  EXPECT_EQ(player->failureStatus(), 2);
  EXPECT_THAT(target.calls, ElementsAre("0:began 1,1", "0:ended 1,1")) << "nothing after it runs";
}

TEST_F(ScriptPlayerTest, AMissingNodeIsNamedAsWritten) {
  // Letters beyond ASCII stay as written and a control character becomes '?'. The last literal is
  // split because "\x01b" would be read as one hex escape.
  const std::pair<const char*, const char*> cases[] = {
      {"tap @Knöpfchen", "no node \"Knöpfchen\""},
      {"tap @メニュー/再生", "no node \"メニュー/再生\""},
      {"tap @a\x01" "b", "no node \"a?b\""},
  };
  for (const auto& [line, named] : cases) {
    play(line);
    EXPECT_EQ(player->error(), std::string("test.script:1: ") + named + " in the running scene");
  }
}

TEST_F(ScriptPlayerTest, AShotThatCannotBeWrittenStopsTheScript) {
  target.shotProblem = "disk full";
  play("shot a.png\nkey back");
  EXPECT_EQ(player->error(), "test.script:1: shot a.png: disk full");
  EXPECT_EQ(player->failureStatus(), 1);
  // The failed shot is recorded since it was tried; the key after it is not.
  EXPECT_THAT(target.calls, ElementsAre("0:shot a.png"));
}

}  // namespace

namespace {

TEST_F(ScriptPlayerTest, TheListenerHearsEachCommandJustBeforeItRuns) {
  auto parsed = desktop::parseScript("wait 0.1\ntap 1,1  # first\nwait 0.1\nkey back");
  // Built by hand because play creates the player and starts it at once, leaving no moment to set
  // the listener.
  player = std::make_unique<ScriptPlayer>(std::move(parsed.commands), target, "test.script");
  player->setListener([this](const desktop::Command& c) {
    // Writing into the target's own list puts both in one sequence, which shows that the listener
    // came first.
    target.calls.push_back(std::to_string(target.frame) + ":before " + c.text);
    // An empty string lets the command run.
    return std::string();
  });
  for (target.frame = 0; !player->finished(); ++target.frame) player->advance(target.frame / 30.0);
  // A wait is announced once, at its start, though it spans several steps. The text comes without
  // its comment: "tap 1,1", not "# first".
  EXPECT_THAT(target.calls,
              ElementsAre("0:before wait 0.1", "3:before tap 1,1", "3:began 1,1", "3:ended 1,1",
                          "3:before wait 0.1", "6:before key back", "6:key back"));
}

TEST_F(ScriptPlayerTest, WhatTheListenerReturnsStopsTheScriptBeforeTheCommand) {
  auto parsed = desktop::parseScript("tap 1,1\nkey back\ntap 2,2");
  player = std::make_unique<ScriptPlayer>(std::move(parsed.commands), target, "test.script");
  player->setListener([](const desktop::Command& c) {
    return c.line == 2 ? std::string("shot step-002.png: disk full") : std::string();
  });
  player->advance(0);
  EXPECT_TRUE(player->failed());
  // The listener's text follows the script name and the line of the command it stopped.
  EXPECT_EQ(player->error(), "test.script:2: shot step-002.png: disk full");
  EXPECT_EQ(player->failureStatus(), 1);
  EXPECT_THAT(target.calls, ElementsAre("0:began 1,1", "0:ended 1,1"));
}

}  // namespace
