// An input script as commands (docs/script-format.md). Times are seconds of game time; points
// are view points or named nodes, looked up when the command runs.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/input/event_listener.hpp"

namespace desktop {

// Either a fixed view point or a path of node names ("a/b/c").
struct ScriptPoint {
  eng::Vec2 at;
  std::vector<std::string> path;  // empty: `at` is the point
  bool isNode() const { return !path.empty(); }
  std::string pathText() const;
};

namespace cmd {
struct Wait {
  double seconds = 0;
};
struct Down {
  ScriptPoint at;
};
struct Move {
  ScriptPoint to;
};
struct Up {};
struct Cancel {};
struct Tap {
  ScriptPoint at;
};
struct Drag {
  ScriptPoint from, to;
  int steps = 10;
  double seconds = 0.3;
};
struct Rub {
  ScriptPoint around;
  int count = 20;
  double radius = 10;
  double seconds = 0.5;
};
struct Key {
  eng::KeyCode key = eng::KeyCode::Back;
};
struct Host {
  std::string json;  // exactly as written
};
struct Shot {
  std::string file;  // relative, checked
};
struct Background {};
struct Foreground {};
}  // namespace cmd

using CommandBody =
    std::variant<cmd::Wait, cmd::Down, cmd::Move, cmd::Up, cmd::Cancel, cmd::Tap, cmd::Drag,
                 cmd::Rub, cmd::Key, cmd::Host, cmd::Shot, cmd::Background, cmd::Foreground>;

struct Command {
  int line = 0;  // 1-based, for messages
  CommandBody body;
  // The line as written, without its comment, spaces trimmed ("tap @play").
  std::string text;
  // The comment after the command ('#' and the spaces around it left out), or "".
  std::string comment;
};

}  // namespace desktop
