/*
 * Turns input callbacks into script lines, each through write(), which first fills the clock gap
 * since the last line with waits. A press is parked in press_ and the other callbacks flush it
 * before their own line, so lines keep the order of the input. fingerDown_ and background_ decide
 * whether a touch or key can be replayed or becomes a comment line. endFrame() belongs after each
 * frame and finish() at the very end.
 */
#include "host/desktop/session_recorder.hpp"

#include "host/desktop/script_text.hpp"
#include "host/desktop/touch_naming.hpp"

namespace desktop {
namespace {

// The longest wait the format takes; longer pauses become several.
constexpr double kLongestWait = 86400.0;
// The clock reads the same within a frame; frames are 1/30 s apart.
constexpr double kSameMoment = 1e-9;

std::string pathText(const std::vector<std::string>& path) {
  std::string text = "@";
  for (const std::string& name : path) text += (text.size() > 1 ? "/" : "") + name;
  return text;
}

const char* phaseName(eng::TouchPhase phase) {
  switch (phase) {
    case eng::TouchPhase::Began:
      return "a press";
    case eng::TouchPhase::Moved:
      return "a move";
    case eng::TouchPhase::Ended:
      return "a release";
    case eng::TouchPhase::Cancelled:
      return "a cancel";
  }
  return "a touch";
}

}  // namespace

SessionRecorder::SessionRecorder(Sink sink, Clock clock, SceneSource scene)
    : sink_(std::move(sink)), clock_(std::move(clock)), scene_(std::move(scene)) {}

void SessionRecorder::write(double at, const std::string& command) {
  if (finished_) return;
  // A gap of 200000 s gives waits of 86400, 86400 and 27200. A remainder whose text is "0" gives
  // no line.
  for (double gap = at - writtenUpTo_; gap > kSameMoment;) {
    const double wait = gap > kLongestWait ? kLongestWait : gap;
    if (const std::string text = secondsText(wait); text != "0") sink_("wait " + text);
    gap -= wait;
  }
  // An earlier time never pulls the mark back, so no span is waited for twice.
  if (at > writtenUpTo_) writtenUpTo_ = at;
  if (!command.empty()) sink_(command);
}

void SessionRecorder::writePress() {
  if (!press_) return;
  // The line carries the time of the press, not of the call that flushes it.
  const Press press = std::move(*press_);
  press_.reset();
  write(press.at, "down " + press.written);
}

void SessionRecorder::unrecordable(const std::string& what) {
  writePress();
  write(clock_(), "# not recorded (one finger, on screen, cannot give it): " + what);
}

void SessionRecorder::touched(eng::TouchPhase phase, eng::Vec2 point) {
  using eng::TouchPhase;
  const double now = clock_();
  // A press needs the finger up and the game in front; the other phases need the finger down. A
  // refused touch leaves fingerDown_ as it was.
  const bool expected = phase == TouchPhase::Began ? !fingerDown_ && !background_ : fingerDown_;
  if (!expected) {
    unrecordable(std::string(phaseName(phase)) + " at " + pointText(point));
    return;
  }
  switch (phase) {
    case TouchPhase::Began: {
      writePress();
      Press press{now, point, pointText(point)};
      // The node is looked up at the press, since the scene may have changed by the time the line
      // is written.
      if (eng::Node* scene = scene_ ? scene_() : nullptr)
        if (auto path = touchedNodePath(*scene, point)) press.written = pathText(*path);
      press_ = std::move(press);
      fingerDown_ = true;
      return;
    }
    case TouchPhase::Moved:
      writePress();
      write(now, "move " + pointText(point));
      return;
    case TouchPhase::Ended:
      fingerDown_ = false;
      // Pressed and released at 2.5 s on the same point, this writes one tap. A move in between
      // would have flushed press_, so the release would be written as "up".
      if (press_ && now - press_->at <= kSameMoment && point == press_->point) {
        const Press press = std::move(*press_);
        press_.reset();
        write(press.at, "tap " + press.written);
        return;
      }
      writePress();
      write(now, "up");
      return;
    case TouchPhase::Cancelled:
      fingerDown_ = false;
      writePress();
      write(now, "cancel");
      return;
  }
}

void SessionRecorder::keyReleased(eng::KeyCode key) {
  const char* name = key == eng::KeyCode::Back ? "back" : "backspace";
  if (background_) {
    unrecordable(std::string("the key ") + name + " in the background");
    return;
  }
  writePress();
  write(clock_(), std::string("key ") + name);
}

void SessionRecorder::hostMessage(const std::string& json) {
  // One line of the script: a message that spans lines cannot be one.
  if (json.find_first_of("\r\n") != std::string::npos) {
    unrecordable("a host message over several lines");
    return;
  }
  writePress();
  write(clock_(), "host " + json);
}

void SessionRecorder::wentToBackground() {
  // The finger counts as lifted from here on, so its later release is noted as not recorded.
  if (fingerDown_) {
    unrecordable("the background with the finger down");
    fingerDown_ = false;
  }
  writePress();
  write(clock_(), "background");
  background_ = true;
}

void SessionRecorder::cameToForeground() {
  writePress();
  write(clock_(), "foreground");
  background_ = false;
}

void SessionRecorder::shotTaken(const std::string& file) {
  writePress();
  write(clock_(), "shot " + file);
}

void SessionRecorder::endFrame() {
  writePress();
}

void SessionRecorder::finish() {
  writePress();
  write(clock_(), "");
  finished_ = true;
}

}  // namespace desktop
