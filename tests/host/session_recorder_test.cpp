// The recorder on its own, against a small scene and the run's clock: what it writes for each
// kind of input, and that the script player, given what it wrote, does the same things on the
// same frames.
#include "host/desktop/session_recorder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/scene/layer.hpp"
#include "engine/scene/sprite.hpp"
#include "host/desktop/node_locator.hpp"
#include "host/desktop/script_parser.hpp"
#include "host/desktop/script_player.hpp"
#include "host/desktop/script_text.hpp"

using eng::TouchPhase;
using testing::ElementsAre;

namespace {

// Used for the recorder's clock and for the replay's, so equal frame numbers mean equal times.
constexpr double kFrame = 1.0 / 30.0;

// What happened, frame by frame, in the same words for the recording's source and its replay.
class Calls : public desktop::ScriptTarget {
 public:
  explicit Calls(eng::Node& scene) : scene_(scene) {}
  int frame = 0;
  std::vector<std::string> log;

  void touch(TouchPhase phase, eng::Vec2 p) override {
    static const char* names[] = {"began", "moved", "ended", "cancelled"};
    // Points go through pointText, which keeps the exact floats, so equal log lines mean equal
    // positions.
    add(std::string(names[static_cast<int>(phase)]) + " " + desktop::pointText(p));
  }
  void key(eng::KeyCode k) override { add(k == eng::KeyCode::Back ? "key back" : "key backspace"); }
  void hostMessage(const std::string& json) override { add("host " + json); }
  void background() override { add("background"); }
  void foreground() override { add("foreground"); }
  std::optional<eng::Vec2> locate(const std::vector<std::string>& path) override {
    // Looks the name up in the scene that was recorded from, so @door leads to the door's centre
    // at 200,200.
    const eng::Node* node = desktop::findNode(scene_, path);
    if (!node) return std::nullopt;
    return desktop::screenCentre(*node);
  }
  std::string shot(const std::string& file) override {
    add("shot " + file);
    return {};
  }

 private:
  void add(const std::string& what) { log.push_back(std::to_string(frame) + ": " + what); }
  eng::Node& scene_;
};

class SessionRecorderTest : public testing::Test {
 protected:
  // Builds everything afresh, since one test calls it again for each of its cases. The lines are
  // cleared and the recorder replaced, so no case sees another's output or state.
  void SetUp() override {
    lines.clear();
    scene = eng::Scene::create();
    auto layer = eng::Layer::create();
    scene->addChild(layer);
    auto door = eng::Sprite::create("none.png");
    door->setName("door");
    door->setContentSize({100, 100});
    door->setPosition(200, 200);  // 150..250 both ways
    layer->addChild(door);
    // The recorder is given three callbacks: where a finished line goes, what the clock reads and
    // which scene is running. The clock is worked out from the member frame on each call, so a
    // test moves time by changing that number.
    recorder = std::make_unique<desktop::SessionRecorder>(
        [this](std::string_view line) { lines.emplace_back(line); },
        [this] { return frame * kFrame; }, [this]() -> eng::Node* { return scene.get(); });
  }

  // One input, as the game's controls pass it on: to the recorder, and into the source's log.
  using Input = std::function<void(desktop::ScriptTarget&)>;
  // Plays `frames` (inputs per frame) into the recorder, ending each frame as the run does.
  // Returns what the inputs did, frame by frame.
  std::vector<std::string> record(const std::vector<std::vector<Input>>& frames) {
    Calls source(*scene);
    Forward forward{*recorder, source};
    // Counts with the member, not a local variable, because the recorder's clock reads it. After
    // the loop it equals the number of frames, so finish() adds a wait for the last frame too: a
    // single frame gives "wait 0.033333".
    for (frame = 0; frame < static_cast<int>(frames.size()); ++frame) {
      source.frame = frame;
      for (const Input& input : frames[frame]) input(forward);
      // Comes after the frame's inputs: a press that has not been released by now can no longer be
      // a tap and is written as down.
      recorder->endFrame();
    }
    recorder->finish();
    return source.log;
  }
  // What the script player does with the recording, frame by frame.
  std::vector<std::string> replay() {
    std::string text;
    // The recorder hands over lines without their newline.
    for (const std::string& line : lines) text += line + "\n";
    auto parsed = desktop::parseScript(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error.line << ": " << parsed.error.message << "\n" << text;
    Calls target(*scene);
    desktop::ScriptPlayer player(std::move(parsed.commands), target, "recording");
    // The limit keeps a recording that does not finish from hanging the test; the check below then
    // reports it.
    for (target.frame = 0; target.frame < 10000 && !player.finished(); ++target.frame)
      player.advance(target.frame * kFrame);
    EXPECT_TRUE(player.finished());
    return target.log;
  }

  // Passes each input to the recorder (as GameControls does) and to the source's log.
  struct Forward : desktop::ScriptTarget {
    Forward(desktop::SessionRecorder& r, Calls& c) : recorder(r), calls(c) {}
    desktop::SessionRecorder& recorder;
    Calls& calls;
    void touch(TouchPhase phase, eng::Vec2 p) override {
      recorder.touched(phase, p);
      calls.touch(phase, p);
    }
    void key(eng::KeyCode k) override {
      recorder.keyReleased(k);
      calls.key(k);
    }
    void hostMessage(const std::string& json) override {
      recorder.hostMessage(json);
      calls.hostMessage(json);
    }
    void background() override {
      recorder.wentToBackground();
      calls.background();
    }
    void foreground() override {
      recorder.cameToForeground();
      calls.foreground();
    }
    // No input asks for a node, so this has nothing to answer.
    std::optional<eng::Vec2> locate(const std::vector<std::string>&) override { return {}; }
    std::string shot(const std::string& file) override {
      recorder.shotTaken(file);
      return calls.shot(file);
    }
  };

  static Input touch(TouchPhase phase, eng::Vec2 p) {
    // Captures by value because the input is run later, when the arguments of this call are gone.
    return [=](desktop::ScriptTarget& t) { t.touch(phase, p); };
  }
  static Input key(eng::KeyCode k) {
    return [=](desktop::ScriptTarget& t) { t.key(k); };
  }

  eng::Ref<eng::Scene> scene;
  std::unique_ptr<desktop::SessionRecorder> recorder;
  std::vector<std::string> lines;
  int frame = 0;
};

TEST_F(SessionRecorderTest, EachKindOfInputBecomesItsLine) {
  // offDoor lies inside the door's 150 to 250 but away from its centre, so a press there must
  // still be recorded by name. empty is outside it and must be recorded as coordinates.
  const eng::Vec2 door{200, 200}, offDoor{160, 240}, empty{600.5f, 30.25f};
  const struct {
    const char* what;
    std::vector<std::vector<Input>> frames;
    std::vector<std::string> lines;
  } cases[] = {
      {"a press and release in one frame on a node",
       {{touch(TouchPhase::Began, offDoor), touch(TouchPhase::Ended, offDoor)}},
       {"tap @door", "wait 0.033333"}},
      {"a press held over frames, where nothing is named",
       {{touch(TouchPhase::Began, empty)}, {}, {}, {touch(TouchPhase::Ended, empty)}},
       {"down 600.5,30.25", "wait 0.1", "up", "wait 0.033333"}},
      {"a press that moves in its own frame is no tap",
       {{touch(TouchPhase::Began, door), touch(TouchPhase::Moved, empty),
         touch(TouchPhase::Ended, empty)}},
       {"down @door", "move 600.5,30.25", "up", "wait 0.033333"}},
      {"the keys",
       {{}, {key(eng::KeyCode::Back)}, {key(eng::KeyCode::Backspace)}},
       {"wait 0.033333", "key back", "wait 0.033333", "key backspace", "wait 0.033333"}},
      {"away and back, a host message and a picture",
       {{[](desktop::ScriptTarget& t) { t.background(); }},
        {[](desktop::ScriptTarget& t) { t.hostMessage(R"({"a":"#1"})"); }},
        {[](desktop::ScriptTarget& t) { t.foreground(); },
         [](desktop::ScriptTarget& t) { t.shot("dir/after.png"); }}},
       {"background", "wait 0.033333", R"(host {"a":"#1"})", "wait 0.033333", "foreground",
        "shot dir/after.png", "wait 0.033333"}},
      {"a cancelled press",
       {{touch(TouchPhase::Began, door)}, {touch(TouchPhase::Cancelled, door)}},
       {"down @door", "wait 0.033333", "cancel", "wait 0.033333"}},
  };
  for (const auto& c : cases) {
    // The fixture has run this once already; running it again gives each case a new recorder and
    // clock callbacks that start over.
    SetUp();
    record(c.frames);
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

// The finger's story from the source and from the replay of its recording agree frame for
// frame; only a named press lands on the node's centre instead of the finger's point.
TEST_F(SessionRecorderTest, TheReplayDoesTheSameOnTheSameFrames) {
  const eng::Vec2 onDoor{230, 170}, centre{200, 200};
  // Inputs go up to frame 31 and the rest are empty, which leaves a quiet stretch at the end to be
  // recorded.
  std::vector<std::vector<Input>> frames(40);
  frames[3] = {touch(TouchPhase::Began, {500.25f, 400})};
  // Two moves within one frame must both survive, in this order.
  frames[5] = {touch(TouchPhase::Moved, {510, 401.5f}), touch(TouchPhase::Moved, {520, 403})};
  frames[6] = {touch(TouchPhase::Moved, {530, 404}), touch(TouchPhase::Ended, {530, 404})};
  frames[9] = {touch(TouchPhase::Began, onDoor), touch(TouchPhase::Ended, onDoor)};
  // This press stays down past its frame, so it becomes a down on @door and not a tap. Its later
  // moves and release are at plain coordinates.
  frames[12] = {key(eng::KeyCode::Back), touch(TouchPhase::Began, onDoor)};
  frames[20] = {touch(TouchPhase::Moved, {700, 100})};
  frames[21] = {touch(TouchPhase::Ended, {700, 100})};
  frames[25] = {[](desktop::ScriptTarget& t) { t.background(); }};
  frames[31] = {[](desktop::ScriptTarget& t) { t.foreground(); }};
  std::vector<std::string> source = record(frames);
  const std::vector<std::string> replayed = replay();

  // The presses on the door replay at its centre, and so does the tap's release.
  const std::string onDoorText = desktop::pointText(onDoor);
  // Rewrites the source's log to what the replay is expected to do: calls that end in 230,170 get
  // 200,200 instead. Points elsewhere are left alone and must match exactly.
  for (std::string& call : source)
    if (call.ends_with(" " + onDoorText))
      call.replace(call.size() - onDoorText.size(), onDoorText.size(), desktop::pointText(centre));
  EXPECT_EQ(replayed, source);
  // The last input is on frame 31 and the recording ends at frame 40, so 9 frames remain, or 0.3
  // s.
  EXPECT_EQ(lines.back(), "wait 0.3") << "the replay lasts until the session's end";
}

TEST_F(SessionRecorderTest, APressIsOnRecordByTheEndOfItsFrame) {
  frame = 4;
  // The recorder holds the press back, since a release in the same frame would make it a tap.
  recorder->touched(TouchPhase::Began, {600, 30});
  EXPECT_TRUE(lines.empty()) << "it may still become a tap";
  recorder->endFrame();
  // Frame 4 is at 4/30 s. The wait before the press comes out together with it.
  EXPECT_THAT(lines, ElementsAre("wait 0.133333", "down 600,30"));
}

TEST_F(SessionRecorderTest, WhatOneFingerCannotGiveIsACommentAndTheRestStillReplays) {
  // A script with a second down, a move without a finger or a key in the background is refused as
  // a whole, so the recorder writes such inputs as comments. The time still passes around them,
  // and the release on the third frame still ends the first press.
  record({{touch(TouchPhase::Began, {600, 30})},
          {touch(TouchPhase::Began, {610, 30})},  // a second finger: the window and a script
          {touch(TouchPhase::Ended, {600, 30})},
          {touch(TouchPhase::Moved, {1, 1})},  // no finger down
          {[](desktop::ScriptTarget& t) { t.background(); }},
          {key(eng::KeyCode::Back)}});
  EXPECT_THAT(lines, ElementsAre("down 600,30", "wait 0.033333",
                                 "# not recorded (one finger, on screen, cannot give it): a "
                                 "press at 610,30",
                                 "wait 0.033333", "up", "wait 0.033333",
                                 "# not recorded (one finger, on screen, cannot give it): a move "
                                 "at 1,1",
                                 "wait 0.033333", "background", "wait 0.033333",
                                 "# not recorded (one finger, on screen, cannot give it): the key "
                                 "back in the background",
                                 "wait 0.033333"));
  // Its own checks are the point here: the recording must parse in spite of the inputs left out,
  // and must play to its end.
  replay();
}

TEST_F(SessionRecorderTest, NothingIsWrittenAfterTheEnd) {
  frame = 2;
  recorder->finish();
  recorder->keyReleased(eng::KeyCode::Back);
  recorder->endFrame();
  // The time up to the end is written once: 2/30 s is cut to 0.066666 and not rounded up to
  // 0.066667, so that the wait does not overshoot its frame. The key and the end of the frame
  // after finish() add nothing.
  EXPECT_THAT(lines, ElementsAre("wait 0.066666"));
}

}  // namespace
