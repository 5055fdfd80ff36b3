// Plays parsed script commands against a target on the run's clock. The run calls advance()
// before every frame; instant commands run at once, timed ones (wait, drag, rub) spread their
// steps over the frames their time covers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/script.hpp"
#include "host/desktop/script_target.hpp"

namespace desktop {

class ScriptPlayer {
 public:
  // `scriptName` starts every message ("name:line: what").
  ScriptPlayer(CommandList commands, ScriptTarget& target, std::string scriptName);

  // Called with each command just before it starts (at the moment it is due), e.g. to take a
  // picture of what the commands before it did. What it returns, unless "", stops the script
  // as a shot that could not be written does (status 1), with the command's line.
  using CommandListener = std::function<std::string(const Command&)>;
  void setListener(CommandListener listener) { listener_ = std::move(listener); }

  // Runs everything due at `now` (seconds on the run's clock, never going back).
  void advance(double now);
  bool finished() const { return !active_ && next_ == commands_.size(); }
  // Set when a command could not run; the player then does nothing more.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // 2 for a node that is not there, 1 for a shot that could not be written.
  int failureStatus() const { return failureStatus_; }

 private:
  // What current_ has done so far, while it takes its time.
  struct Active {
    double start = 0;
    int stepsDone = 0;
    eng::Vec2 from, to;
  };
  void start(const Command& command, double now);
  // True once the active command has done all its steps.
  bool proceed(double now);
  std::optional<eng::Vec2> resolve(const Command& command, const ScriptPoint& point);
  void fail(const Command& command, const std::string& what, int status);
  void touch(eng::TouchPhase phase, eng::Vec2 point);

  CommandList commands_;
  // The command running (or last run), made from its line when it became due.
  Command current_;
  ScriptTarget& target_;
  std::string name_;
  CommandListener listener_;
  std::size_t next_ = 0;
  std::optional<Active> active_;
  eng::Vec2 finger_;
  std::string error_;
  int failureStatus_ = 0;
};

}  // namespace desktop
