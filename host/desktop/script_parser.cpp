/*
 * Turns script text into commands line by line and stops at the first bad line, giving its number.
 * forEachCommand walks the lines and carries one ScriptState through them, so a line can be
 * refused for what earlier lines left behind. readLine cuts a line into name, arguments and
 * comment, and hands it to the reader that readers() holds for that name. parseScript collects the
 * commands themselves; readScript keeps the text and the line offsets, and CommandList::operator[]
 * later runs readLine again on a single line with the order checks off.
 */
#include "host/desktop/script_parser.hpp"

#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "host/desktop/text_numbers.hpp"

namespace desktop {
namespace {

// One day. badTime spells this limit out, so the two change together.
constexpr double kLongestTime = 86400.0;
constexpr double kFarthest = 100000.0;  // view points; far beyond any screen
// countInto writes this limit out in its message and relies on it fitting an int.
constexpr std::uint64_t kMostSteps = 10000;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// '\n' and '\r' are not among them: forEachCommand cuts at the first, and readLine drops one '\r'
// at a line's end.
bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

// The words are views into `text` and last no longer than it does. A run of blanks separates like
// a single one, so no word is empty.
std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isSpace(text[i])) ++i;
    // Trailing blanks bring the loop round once more with nothing left to take, which must not add
    // an empty word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A '#' inside a JSON string is text, not a comment.
std::string_view beforeJsonComment(std::string_view text) {
  // Only double quotes open a string. In {"a":"#1"} # note the first '#' is kept and the text is
  // cut before the second.
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped unseen, so an escaped quote does not end the
      // string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '#') {
      return text.substr(0, i);
    }
  }
  // Also reached when a string is never closed: a later '#' then stays in the text, and the JSON
  // parser gets to reject the whole.
  return text;
}

// What the lines before have left: where the finger is and whether the game is on screen.
struct ScriptState {
  bool fingerDown = false;
  bool background = false;
  // False when a line already accepted is read again on its own, without the lines before.
  bool checked = true;
};

// One line's words after the command name, with the name for messages.
struct Line {
  // The views point into the script's text, so a reader copies whatever it puts into a command.
  std::string_view name;
  // Left empty for host, which reads `rest` instead.
  std::vector<std::string_view> args;
  std::string_view rest;  // the raw text after the name (host)
};

using Problem = std::string;  // empty: fine

// Exactly 86400 is still accepted; a word that is no number and a time that is too long give the
// same empty answer.
std::optional<double> readTime(std::string_view word) {
  const auto s = readDecimal(word);
  if (!s || *s > kLongestTime) return std::nullopt;
  return s;
}

Problem badTime(std::string_view word) {
  return quoteText(word) + " is not a time in seconds (0 to 86400)";
}

// "@a/b" gives the path {a, b} and leaves `at` unused; "480,320" gives `at` and an empty path,
// which is how isNode() tells them apart.
std::optional<ScriptPoint> readPoint(std::string_view word) {
  ScriptPoint p;
  if (!word.empty() && word.front() == '@') {
    std::string_view path = word.substr(1);
    if (path.empty()) return std::nullopt;
    while (true) {
      const auto slash = path.find('/');
      const std::string_view name = path.substr(0, slash);
      // Refuses "@a//b", "@/a" and "@a/", which have an empty name, and a comma in a name, which
      // belongs to the x,y form.
      if (name.empty() || name.find(',') != std::string_view::npos) return std::nullopt;
      p.path.emplace_back(name);
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
    }
    return p;
  }
  const auto comma = word.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = readDecimal(word.substr(0, comma), true);
  const auto y = readDecimal(word.substr(comma + 1), true);
  // The limit is on the distance from zero, so it bounds both coordinates on either side before
  // they are narrowed to float.
  if (!x || !y || std::abs(*x) > kFarthest || std::abs(*y) > kFarthest) return std::nullopt;
  p.at = {static_cast<float>(*x), static_cast<float>(*y)};
  return p;
}

Problem badPoint(std::string_view word) {
  return quoteText(word) + " is not a point: x,y in view points, or @name or @a/b";
}

// Lets a line through unchecked when it is read again on its own, since the state then knows
// nothing of the lines before it.
Problem needsFinger(const Line& l, const ScriptState& s) {
  if (!s.checked) return {};
  // Asked before the finger: none can be down in the background, and "down first" would send the
  // writer to a command that is refused there too.
  if (s.background)
    return std::string(l.name) + ": the game is in the background (foreground first)";
  if (!s.fingerDown) return std::string(l.name) + ": no finger is down (down first)";
  return {};
}

Problem needsNoFinger(const Line& l, const ScriptState& s) {
  if (!s.checked) return {};
  if (s.background)
    return std::string(l.name) + ": the game is in the background (foreground first)";
  if (s.fingerDown) return std::string(l.name) + ": a finger is already down (up or cancel first)";
  return {};
}

// One file name ending in `ending`, relative and inside the shots folder: outside text must not
// choose where files go beyond it.
Problem fileInShots(const Line& l, const std::string& command, std::string_view ending) {
  if (l.args.size() != 1) return command + " needs one file name ending in " + std::string(ending);
  const std::string_view file = l.args[0];
  // A bare ".png" is refused for having no name. The size test also has to come first, as the
  // subtraction would wrap round for a file name shorter than the ending.
  if (file.size() <= ending.size() || file.substr(file.size() - ending.size()) != ending)
    return command + ": " + quoteText(file) + " must end in " + std::string(ending);
  const Problem outside = command + ": " + quoteText(file) + " must stay inside the shots folder";
  // front() needs a name that is not empty, which the ending test above has ensured.
  if (file.front() == '/' || file.find('\\') != std::string_view::npos) return outside;
  for (std::string_view rest = file;;) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    // Each part between slashes is looked at by itself: "a/../b.png" and "a//b.png" are refused,
    // while "a..b.png" passes because no part is exactly "..".
    if (part.empty() || part == "..") return outside;
    if (slash == std::string_view::npos) return {};
    rest.remove_prefix(slash + 1);
  }
}

Problem noArguments(const Line& l) {
  if (l.args.empty()) return {};
  return std::string(l.name) + " takes nothing after it, found " + quoteText(l.args[0]);
}

// Reads "name value" pairs after the fixed arguments, each name at most once.
struct Extra {
  const char* name;
  // Stores the value and returns "", or returns what is wrong with it; readExtras puts the
  // command's and the option's names in front.
  std::function<Problem(std::string_view value)> read;
};

// For "drag 0,0 9,0 steps 5 over 1" `first` is 2, and the pairs start at arguments 2 and 4. Pairs
// may come in either order, and an option left out keeps the default its field already has.
Problem readExtras(const Line& l, std::size_t first, const std::vector<Extra>& extras,
                   const char* help) {
  std::vector<bool> seen(extras.size(), false);
  for (std::size_t i = first; i < l.args.size(); i += 2) {
    std::size_t k = 0;
    while (k < extras.size() && l.args[i] != extras[k].name) ++k;
    if (k == extras.size())
      return std::string(l.name) + ": unknown option " + quoteText(l.args[i]) + " (" + help + ")";
    // Tested before the value is looked for, so "steps 5 steps" is reported as a repeat and not as
    // a missing value.
    if (seen[k]) return std::string(l.name) + ": " + extras[k].name + " given twice";
    seen[k] = true;
    if (i + 1 >= l.args.size())
      return std::string(l.name) + ": " + extras[k].name + " needs a value (" + help + ")";
    if (Problem p = extras[k].read(l.args[i + 1]); !p.empty())
      return std::string(l.name) + ": " + extras[k].name + " " + p;
  }
  return {};
}

// The function returned writes through a reference to `out`, so it must not outlive that variable.
// The readers use it at once, on a field of a local command.
std::function<Problem(std::string_view)> countInto(int& out) {
  return [&out](std::string_view v) -> Problem {
    const auto n = readUnsigned(v);
    // The lower bound matters to the player, which divides by the number of steps or moves.
    if (!n || *n < 1 || *n > kMostSteps)
      return quoteText(v) + " is not a whole number from 1 to 10000";
    out = static_cast<int>(*n);
    return {};
  };
}

std::function<Problem(std::string_view)> timeInto(double& out) {
  return [&out](std::string_view v) -> Problem {
    const auto s = readTime(v);
    if (!s) return badTime(v);
    out = *s;
    return {};
  };
}

// Holds `out` by reference, as countInto does.
std::function<Problem(std::string_view)> distanceInto(double& out) {
  return [&out](std::string_view v) -> Problem {
    const auto d = readDecimal(v);
    if (!d || *d > kFarthest) return quoteText(v) + " is not a distance in view points";
    out = *d;
    return {};
  };
}

using Reader = std::function<Problem(const Line&, ScriptState&, CommandBody&)>;

// Commands that take one point and move the finger.
Reader pointCommand(bool needsDown, bool leavesDown, std::function<CommandBody(ScriptPoint)> make) {
  // The captures are copies because the function lives on in the static table of readers(). The
  // two flags give each command its rule: down goes from no finger to one, move keeps the one
  // there is, and tap starts and ends with none.
  return [=](const Line& l, ScriptState& s, CommandBody& out) -> Problem {
    if (l.args.size() != 1)
      return std::string(l.name) + " needs one point, e.g. " + std::string(l.name) +
             " 480,320 or " + std::string(l.name) + " @play";
    if (Problem p = needsDown ? needsFinger(l, s) : needsNoFinger(l, s); !p.empty()) return p;
    const auto point = readPoint(l.args[0]);
    if (!point) return badPoint(l.args[0]);
    out = make(*point);
    // Changed only once the point has been read. All readers keep to this: one that returns a
    // problem leaves both the state and `out` as they were.
    s.fingerDown = leavesDown;
    return {};
  };
}

// Built on the first call and kept. The keys are views of string literals, so they stay valid. A
// new command needs an entry here, a type in CommandBody and a branch in ScriptPlayer::start,
// which does not compile without it.
const std::map<std::string_view, Reader>& readers() {
  static const std::map<std::string_view, Reader> table = {
      {"wait",
       [](const Line& l, ScriptState&, CommandBody& out) -> Problem {
         if (l.args.size() != 1) return "wait needs one time in seconds, e.g. wait 0.5";
         // The state is not consulted: a wait may come with a finger down, to hold it ("down",
         // "wait 0.5", "up"), or in the background.
         const auto s = readTime(l.args[0]);
         if (!s) return badTime(l.args[0]);
         out = cmd::Wait{*s};
         return {};
       }},
      {"down", pointCommand(false, true, [](ScriptPoint p) { return cmd::Down{std::move(p)}; })},
      {"move", pointCommand(true, true, [](ScriptPoint p) { return cmd::Move{std::move(p)}; })},
      {"tap", pointCommand(false, false, [](ScriptPoint p) { return cmd::Tap{std::move(p)}; })},
      {"up",
       [](const Line& l, ScriptState& s, CommandBody& out) -> Problem {
         if (Problem p = noArguments(l); !p.empty()) return p;
         if (Problem p = needsFinger(l, s); !p.empty()) return p;
         s.fingerDown = false;
         out = cmd::Up{};
         return {};
       }},
      {"cancel",
       [](const Line& l, ScriptState& s, CommandBody& out) -> Problem {
         if (Problem p = noArguments(l); !p.empty()) return p;
         if (Problem p = needsFinger(l, s); !p.empty()) return p;
         s.fingerDown = false;
         out = cmd::Cancel{};
         return {};
       }},
      {"drag",
       [](const Line& l, ScriptState& s, CommandBody& out) -> Problem {
         if (l.args.size() < 2) return "drag needs two points, then optionally steps N and over S";
         // A drag puts its own finger down and lifts it at the end, so the state is the same after
         // it and is not touched here.
         if (Problem p = needsNoFinger(l, s); !p.empty()) return p;
         cmd::Drag d;
         const auto from = readPoint(l.args[0]);
         if (!from) return badPoint(l.args[0]);
         const auto to = readPoint(l.args[1]);
         if (!to) return badPoint(l.args[1]);
         d.from = *from;
         d.to = *to;
         if (Problem p =
                 readExtras(l, 2, {{"steps", countInto(d.steps)}, {"over", timeInto(d.seconds)}},
                            "steps N, over S");
             !p.empty())
           return p;
         out = std::move(d);
         return {};
       }},
      {"rub",
       [](const Line& l, ScriptState& s, CommandBody& out) -> Problem {
         if (l.args.empty())
           return "rub needs a point, then optionally count N, radius R and over S";
         // A rub moves the finger an earlier down has placed and leaves it there, so it too
         // changes no state.
         if (Problem p = needsFinger(l, s); !p.empty()) return p;
         cmd::Rub r;
         const auto around = readPoint(l.args[0]);
         if (!around) return badPoint(l.args[0]);
         r.around = *around;
         if (Problem p = readExtras(l, 1,
                                    {{"count", countInto(r.count)},
                                     {"radius", distanceInto(r.radius)},
                                     {"over", timeInto(r.seconds)}},
                                    "count N, radius R, over S");
             !p.empty())
           return p;
         out = std::move(r);
         return {};
       }},
      {"key",
       [](const Line& l, ScriptState& s, CommandBody& out) -> Problem {
         if (l.args.size() != 1) return "key needs one key: back or backspace";
         // Whether a finger is down makes no difference to a key.
         if (s.checked && s.background)
           return "key: the game is in the background (foreground first)";
         if (l.args[0] == "back")
           out = cmd::Key{eng::KeyCode::Back};
         else if (l.args[0] == "backspace")
           out = cmd::Key{eng::KeyCode::Backspace};
         else
           return "unknown key " + quoteText(l.args[0]) + " (back or backspace)";
         return {};
       }},
      {"host",
       [](const Line& l, ScriptState&, CommandBody& out) -> Problem {
         // Taken from the raw text and not from words, so that blanks and '#' inside strings reach
         // the game as written.
         const std::string_view json = trim(beforeJsonComment(l.rest));
         if (json.empty())
           return R"(host needs a JSON object, e.g. host {"calling_method_name":"returnFromBanner"})";
         json_error_t error;
         // The view is not null-terminated, hence the call that takes a length. With no flags
         // Jansson accepts only an array or an object at the top, so a bare number is reported as
         // not JSON, and an array gets as far as the object test.
         json_t* root = json_loadb(json.data(), json.size(), 0, &error);
         // json_is_object and json_decref both accept null, so a failed parse needs no branch of
         // its own here. The tree serves only for this check; the command keeps the text.
         const bool object = json_is_object(root);
         json_decref(root);
         if (!root)
           return std::string("host: not JSON: ") + error.text + " (column " +
                  std::to_string(error.column) + ")";
         if (!object) return "host: the message must be a JSON object";
         out = cmd::Host{std::string(json)};
         return {};
       }},
      {"shot",
       [](const Line& l, ScriptState&, CommandBody& out) -> Problem {
         // Neither shot nor dump looks at the state: both are accepted with a finger down and in
         // the background.
         if (Problem p = fileInShots(l, "shot", ".png"); !p.empty()) return p;
         out = cmd::Shot{std::string(l.args[0])};
         return {};
       }},
      {"dump",
       [](const Line& l, ScriptState&, CommandBody& out) -> Problem {
         if (Problem p = fileInShots(l, "dump", ".json"); !p.empty()) return p;
         out = cmd::Dump{std::string(l.args[0])};
         return {};
       }},
      {"background",
       [](const Line& l, ScriptState& s, CommandBody& out) -> Problem {
         if (Problem p = noArguments(l); !p.empty()) return p;
         if (s.checked && s.background) return "background: already in the background";
         // Because of this rule a script never has a finger down while in the background, and the
         // other checks count on it.
         if (s.checked && s.fingerDown) return "background: a finger is down (up or cancel first)";
         s.background = true;
         out = cmd::Background{};
         return {};
       }},
      {"foreground",
       [](const Line& l, ScriptState& s, CommandBody& out) -> Problem {
         if (Problem p = noArguments(l); !p.empty()) return p;
         if (s.checked && !s.background) return "foreground: not in the background";
         s.background = false;
         out = cmd::Foreground{};
         return {};
       }},
  };
  return table;
}

}  // namespace

std::string ScriptPoint::pathText() const {
  std::string text;
  // {"a", "b"} gives "a/b", without the '@' of the script. For a fixed point the result is "".
  for (const std::string& name : path) text += (text.empty() ? "" : "/") + name;
  return text;
}

namespace {

// Reads one line (without its '\n') into `out`: false for a blank or comment line, which has no
// command. `problem` is set when the line is bad.
bool readLine(std::string_view raw, int number, ScriptState& state, Command& out,
              Problem& problem) {
  // For files with "\r\n" line ends; the '\r' would otherwise stick to the last word.
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  const std::string_view body = trim(raw);
  // A '#' ends the name even without a blank before it, so "up#x" is the command up with the
  // comment "x". min() turns "not found" into the whole line.
  const std::size_t nameEnd = std::min(body.find_first_of(" \t#"), body.size());
  Line line;
  line.name = body.substr(0, nameEnd);
  line.rest = body.substr(nameEnd);
  // A line that starts with '#' has an empty name as well. `out` and `problem` are left alone
  // here.
  if (line.name.empty()) return false;
  // Where the command ends and its comment (if any) begins.
  const std::string_view commandText =
      line.name == "host" ? body.substr(0, nameEnd + beforeJsonComment(line.rest).size())
                          : body.substr(0, std::min(body.find('#'), body.size()));
  // Outside host a '#' starts the comment wherever it stands, even inside a word: "tap @a#b" taps
  // @a.
  if (line.name != "host") line.args = splitWords(line.rest.substr(0, line.rest.find('#')));

  out.line = number;
  out.text = std::string(trim(commandText));
  // forEachCommand passes the same Command for one line after another, so the comment of an
  // earlier one has to go.
  out.comment.clear();
  // The cut is shorter than the line only if a '#' was found; the 1 steps over it. "tap @play  #
  // go" gives the text "tap @play" and the comment "go".
  if (commandText.size() < body.size())
    out.comment = std::string(trim(body.substr(commandText.size() + 1)));
  const auto reader = readers().find(line.name);
  // Names must match exactly: "Tap" is unknown.
  problem = reader == readers().end() ? "unknown command " + quoteText(line.name)
                                      : reader->second(line, state, out.body);
  return true;
}

// Calls `take(command, where its line starts)` for each command of `text` in order, until a
// line is bad: then returns its error (line 0: none).
template <class Take>
ScriptError forEachCommand(std::string_view text, Take take) {
  ScriptState state;
  std::size_t start = 0;
  // Some editors start a UTF-8 file with a byte-order mark.
  if (text.starts_with(kByteOrderMark)) start = kByteOrderMark.size();
  int number = 0;
  Command command;
  Problem problem;
  while (start < text.size()) {
    // Blank and comment lines count too, so the numbers agree with an editor's.
    ++number;
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Counted from the start of `text`, byte-order mark included: after a mark the first line is
    // at 3, and reading it again from there does not meet the mark.
    const std::size_t lineStart = start;
    // For a last line without '\n' this is one past the size, which ends the loop. A final '\n'
    // does not produce one more, empty line.
    start = end + 1;
    if (!readLine(text.substr(lineStart, end - lineStart), number, state, command, problem))
      continue;
    if (!problem.empty()) return {number, std::move(problem)};
    // `command` is used again for the next line, so `take` must copy what it wants to keep.
    take(command, lineStart);
  }
  return {};
}

// At most the number of commands `text` holds: its lines that are neither blank nor comments.
std::size_t commandLines(std::string_view text) {
  std::size_t count = 0;
  bool lineStart = true, counted = false;
  for (const char c : text) {
    if (c == '\n') {
      lineStart = true;
      counted = false;
    } else if (lineStart && !counted && !isSpace(c)) {
      if (c != '#' && c != '\r') ++count;
      counted = true;
    }
  }
  return count;
}

}  // namespace

ScriptParse parseScript(std::string_view text) {
  ScriptParse out;
  out.error =
      forEachCommand(text, [&](const Command& c, std::size_t) { out.commands.push_back(c); });
  // All or nothing: the commands before the bad line are not handed out.
  if (!out.ok()) out.commands.clear();
  return out;
}

ScriptRead readScript(std::string text) {
  ScriptRead out;
  // CommandList::Line keeps offsets in 32 bits, so a larger text could not be addressed.
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    out.error = {1, "the script is larger than 4 GiB"};
    return out;
  }
  // Moved to its final place before parsing, as the offsets are to be used with this very string.
  auto kept = std::make_shared<const std::string>(std::move(text));
  std::vector<CommandList::Line> lines;
  lines.reserve(commandLines(*kept));
  out.error = forEachCommand(*kept, [&](const Command& c, std::size_t lineStart) {
    // The command itself is dropped; having been accepted is all that counts here.
    lines.push_back({static_cast<std::uint32_t>(lineStart), static_cast<std::uint32_t>(c.line)});
  });
  // After an error `commands` stays empty.
  if (out.ok()) out.commands = CommandList(std::move(kept), std::move(lines));
  return out;
}

// `i` must be below size(); nothing checks it. The line is parsed anew on each call, and the
// result owns its strings, so it may outlive the list.
Command CommandList::operator[](std::size_t i) const {
  const Line& at = lines_[i];
  const std::string_view text(*text_);
  const std::size_t end = std::min(text.find('\n', at.offset), text.size());
  ScriptState unchecked;
  // Without this an "up" read alone would be refused, as no finger is down in a fresh state.
  unchecked.checked = false;
  Command command;
  Problem problem;
  // Neither the result nor `problem` is looked at: the list relies on its lines being ones the
  // parser accepts.
  readLine(text.substr(at.offset, end - at.offset), static_cast<int>(at.number), unchecked, command,
           problem);
  return command;
}

CommandList::CommandList(const std::vector<Command>& commands) {
  auto text = std::make_shared<std::string>();
  lines_.reserve(commands.size());
  for (const Command& c : commands) {
    // The offset is the text's size before the line is added. The number is the command's own, not
    // its place in the new text, so messages still name the original line.
    lines_.push_back(
        {static_cast<std::uint32_t>(text->size()), static_cast<std::uint32_t>(c.line)});
    *text += c.text;
    if (!c.comment.empty()) *text += " # " + c.comment;
    *text += '\n';
  }
  text_ = std::move(text);
}

}  // namespace desktop
