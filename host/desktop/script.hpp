// An input script as commands (docs/script-format.md). Times are seconds of game time; points
// are view points or named nodes, looked up when the command runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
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
  bool operator==(const ScriptPoint&) const = default;
};

namespace cmd {
struct Wait {
  double seconds = 0;
  bool operator==(const Wait&) const = default;
};
struct Down {
  ScriptPoint at;
  bool operator==(const Down&) const = default;
};
struct Move {
  ScriptPoint to;
  bool operator==(const Move&) const = default;
};
struct Up {
  bool operator==(const Up&) const = default;
};
struct Cancel {
  bool operator==(const Cancel&) const = default;
};
struct Tap {
  ScriptPoint at;
  bool operator==(const Tap&) const = default;
};
struct Drag {
  ScriptPoint from, to;
  int steps = 10;
  double seconds = 0.3;
  bool operator==(const Drag&) const = default;
};
struct Rub {
  ScriptPoint around;
  int count = 20;
  double radius = 10;
  double seconds = 0.5;
  bool operator==(const Rub&) const = default;
};
struct Key {
  eng::KeyCode key = eng::KeyCode::Back;
  bool operator==(const Key&) const = default;
};
struct Host {
  std::string json;  // exactly as written
  bool operator==(const Host&) const = default;
};
struct Shot {
  std::string file;  // relative, checked
  bool operator==(const Shot&) const = default;
};
struct Dump {
  std::string file;  // relative, checked
  bool operator==(const Dump&) const = default;
};
struct Background {
  bool operator==(const Background&) const = default;
};
struct Foreground {
  bool operator==(const Foreground&) const = default;
};
}  // namespace cmd

using CommandBody = std::variant<cmd::Wait, cmd::Down, cmd::Move, cmd::Up, cmd::Cancel, cmd::Tap,
                                 cmd::Drag, cmd::Rub, cmd::Key, cmd::Host, cmd::Shot, cmd::Dump,
                                 cmd::Background, cmd::Foreground>;

struct Command {
  int line = 0;  // 1-based, for messages
  CommandBody body;
  // The line as written, without its comment, spaces trimmed ("tap @play").
  std::string text;
  // The comment after the command ('#' and the spaces around it left out), or "".
  std::string comment;
  bool operator==(const Command&) const = default;
};

// A script's commands as a script file keeps them: the script's text, and for each command
// where its line starts and its number, 8 bytes a command however it is written (a command
// object is twenty times that). A command is read again from its line, by the reader that
// accepted it, each time it is asked for (script_parser.cpp), so what comes out is what the
// parse found. Copies share the text.
class CommandList {
 public:
  // Where a command's line starts in the text, and its number (1-based).
  struct Line {
    std::uint32_t offset = 0;
    std::uint32_t number = 0;
  };

  CommandList() = default;
  // `lines` are those of commands the parser accepted in `text` (readScript).
  CommandList(std::shared_ptr<const std::string> text, std::vector<Line> lines)
      : text_(std::move(text)), lines_(std::move(lines)) {}
  // Commands made elsewhere (a parse held in memory, a test's), kept as their text and comment.
  CommandList(const std::vector<Command>& commands);  // NOLINT: as good as the vector

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  // A command made afresh: keep it as long as it is needed.
  Command operator[](std::size_t i) const;
  Command back() const { return (*this)[size() - 1]; }

  // The commands in order, each made afresh.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Command;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Command;
    Iterator() = default;
    Iterator(const CommandList* list, std::size_t at) : list_(list), at_(at) {}
    Command operator*() const { return (*list_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const CommandList* list_ = nullptr;
    std::size_t at_ = 0;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  std::shared_ptr<const std::string> text_;
  std::vector<Line> lines_;
};

}  // namespace desktop
