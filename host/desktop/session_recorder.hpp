// Writes a session as an input script (docs/script-format.md), line by line as it happens, so
// that `bellhop --script` plays it again: every input the game's controls pass on (the window's
// mouse and keys, a script's commands), with `wait` lines of the run's clock between them.
//
// A press is held back until it is known to be a tap (released in the same frame, without a
// move): it is written at the latest at the end of its frame. Its point is @name when the
// touch began on a node a script can name (touch_naming.hpp), else x,y; moves are always x,y,
// where the finger really went. Input that one finger cannot give (a second press while one is
// down, a key while away) reached the game all the same but cannot be replayed: it is written
// as a comment saying so.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/node.hpp"
#include "host/desktop/controls_observer.hpp"

namespace desktop {

class SessionRecorder final : public ControlsObserver {
 public:
  // Receives each line, without its newline.
  using Sink = std::function<void(std::string_view line)>;
  // The run's clock: game time, and while the game is away the host's frames.
  using Clock = std::function<double()>;
  // Where @names are looked for (the running scene); may give null.
  using SceneSource = std::function<eng::Node*()>;

  SessionRecorder(Sink sink, Clock clock, SceneSource scene);

  void touched(eng::TouchPhase phase, eng::Vec2 point) override;
  void keyReleased(eng::KeyCode key) override;
  void hostMessage(const std::string& json) override;
  void wentToBackground() override;
  void cameToForeground() override;
  void shotTaken(const std::string& file) override;

  // After each frame: a press of that frame can no longer become a tap, so it is written now
  // and kept by a crash.
  void endFrame();
  // The end of the session: what is held back, then a wait up to now, so the replay ends at
  // the same moment. Nothing is written after it.
  void finish();

 private:
  struct Press {
    double at = 0;
    eng::Vec2 point;
    std::string written;  // "@name", "@a/b" or "x,y"
  };
  void write(double at, const std::string& command);
  void writePress();
  void unrecordable(const std::string& what);

  Sink sink_;
  Clock clock_;
  SceneSource scene_;
  double writtenUpTo_ = 0;  // the clock at the last line
  std::optional<Press> press_;
  bool fingerDown_ = false;
  bool background_ = false;
  bool finished_ = false;
};

}  // namespace desktop
