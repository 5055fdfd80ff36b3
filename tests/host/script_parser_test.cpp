/*
 * Feeds script text to parseScript and compares what comes back: the commands, the line number,
 * text and comment kept with each, or the message and line of the error that stopped the parse.
 * Good lines pass through describe, which turns a parsed command into one string and uses point
 * for the places inside it, so a table row needs just a string to compare with. Bad scripts are
 * compared with the error itself and must also yield an empty command list. The tests share no
 * state, and each row is parsed by its own call.
 */
#include "host/desktop/script_parser.hpp"

#include <gtest/gtest.h>

#include <sstream>

using desktop::parseScript;

namespace {

// Joins several lambdas into one callable: it inherits from each, and the using-declaration puts
// their call operators into one overload set, so std::visit picks the lambda by the type held.
// describe has no catch-all lambda, so a command type that none of them accepts is a compile error
// there.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// The struct is an aggregate without constructors, so C++17 needs this guide to deduce the base
// types from the lambdas in the braces.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string point(const desktop::ScriptPoint& p) {
  // The number in brackets is the count of path parts. It shows that the path was really split and
  // not kept as one string: @menu/buttons/play must come out as @menu/buttons/play(3).
  if (p.isNode()) return "@" + p.pathText() + "(" + std::to_string(p.path.size()) + ")";
  // A stream prints numbers without trailing zeros, so -5.5 gives "-5.5" and 10 gives "10";
  // std::to_string would give "10.000000" and match no row.
  std::ostringstream s;
  s << p.at.x << "," << p.at.y;
  return s.str();
}

// A command in one canonical form, defaults written out.
std::string describe(const desktop::Command& c) {
  namespace cmd = desktop::cmd;
  std::ostringstream s;
  // The visit writes fields in a fixed order and number format, whatever the script's own order or
  // spelling: "wait .25" comes out as "wait 0.25".
  std::visit(Overloaded{
                 [&](const cmd::Wait& w) { s << "wait " << w.seconds; },
                 [&](const cmd::Down& d) { s << "down " << point(d.at); },
                 [&](const cmd::Move& m) { s << "move " << point(m.to); },
                 [&](const cmd::Up&) { s << "up"; },
                 [&](const cmd::Cancel&) { s << "cancel"; },
                 [&](const cmd::Tap& t) { s << "tap " << point(t.at); },
                 [&](const cmd::Drag& d) {
                   // Steps come before the time even if the script gave them the other way round:
                   // "drag 1,2 @b over 1 steps 3" is described as "... steps 3 over 1".
                   s << "drag " << point(d.from) << " " << point(d.to) << " steps " << d.steps
                     << " over " << d.seconds;
                 },
                 [&](const cmd::Rub& r) {
                   // Count, radius, time is the fixed order here, so "radius 3 count 4 over 2"
                   // reads back as "count 4 radius 3 over 2".
                   s << "rub " << point(r.around) << " count " << r.count << " radius " << r.radius
                     << " over " << r.seconds;
                 },
                 [&](const cmd::Key& k) {
                   // A two-way choice: whatever is not Back prints as "backspace", so a third key
                   // would need its own branch to be told apart.
                   s << "key " << (k.key == eng::KeyCode::Back ? "back" : "backspace");
                 },
                 [&](const cmd::Host& h) { s << "host " << h.json; },
                 [&](const cmd::Shot& sh) { s << "shot " << sh.file; },
                 [&](const cmd::Background&) { s << "background"; },
                 [&](const cmd::Dump& d) { s << "dump " << d.file; },
                 [&](const cmd::Foreground&) { s << "foreground"; },
             },
             c.body);
  return s.str();
}

// Each good line follows `before` (which sets the finger or background state it needs).
struct GoodLine {
  // Joined directly to the line under test, so it must be empty or end with its own newline.
  const char* before;
  const char* line;
  // What describe returns for the line, which is often not the line itself: defaults are filled in
  // and node paths carry their part count.
  const char* expected;
};

// Rows that leave options out pin the defaults: 10 steps over 0.3 s for a drag, count 20, radius
// 10 and 0.5 s for a rub. Other rows pin where a comment starts: a '#' needs no space before it,
// but inside a JSON string it is text, even after an escaped quote.
TEST(ScriptParser, ReadsEveryCommand) {
  const GoodLine cases[] = {
      {"", "wait 0.5", "wait 0.5"},
      {"", "wait 2", "wait 2"},
      {"", "wait .25", "wait 0.25"},
      {"", "  wait\t1   # a comment", "wait 1"},
      {"", "down 10,20", "down 10,20"},
      {"", "down -5.5,0", "down -5.5,0"},
      {"down 1,1\n", "move @play", "move @play(1)"},
      {"down 1,1\n", "up", "up"},
      {"down 1,1\n", "cancel", "cancel"},
      {"", "tap @menu/buttons/play", "tap @menu/buttons/play(3)"},
      {"", "tap 480,320#comment", "tap 480,320"},
      {"", "drag 1,2 3,4", "drag 1,2 3,4 steps 10 over 0.3"},
      {"", "drag @a 3,4 steps 5", "drag @a(1) 3,4 steps 5 over 0.3"},
      {"", "drag 1,2 @b over 1 steps 3", "drag 1,2 @b(1) steps 3 over 1"},
      {"", "drag 1,2 3,4 over 0", "drag 1,2 3,4 steps 10 over 0"},
      {"down 1,1\n", "rub @sponge", "rub @sponge(1) count 20 radius 10 over 0.5"},
      {"down 1,1\n", "rub 5,5 radius 3 count 4 over 2", "rub 5,5 count 4 radius 3 over 2"},
      {"", "key back", "key back"},
      {"", "key backspace", "key backspace"},
      {"", R"(host {"calling_method_name":"returnFromBanner"})",
       R"(host {"calling_method_name":"returnFromBanner"})"},
      {"", R"(host  { "calling_method_name" : "a#b" }   # a '#' in a string is text)",
       R"(host { "calling_method_name" : "a#b" })"},
      {"", R"(host {"x":"\"#"} # escaped quotes)", R"(host {"x":"\"#"})"},
      {"", "shot menu.png", "shot menu.png"},
      {"", "shot level/one.png", "shot level/one.png"},
      {"", "dump menu/tree.json", "dump menu/tree.json"},
      {"", "background", "background"},
      {"background\n", "foreground", "foreground"},
      {"background\n", "wait 1", "wait 1"},
      {"background\n", R"(host {"a":1})", R"(host {"a":1})"},
  };
  for (const GoodLine& c : cases) {
    const std::string text = std::string(c.before) + c.line + "\n";
    const auto parsed = parseScript(text);
    // A fatal check returns from the whole test, so the rows after the first one that fails to
    // parse are not tried.
    ASSERT_TRUE(parsed.ok()) << c.line << ": line " << parsed.error.line << ": "
                             << parsed.error.message;
    // back() on an empty vector is undefined, so the test has to stop before the next line.
    ASSERT_FALSE(parsed.commands.empty()) << c.line;
    // The commands from `before` come first in the list, so the last one belongs to the line under
    // test.
    EXPECT_EQ(describe(parsed.commands.back()), c.expected) << c.line;
  }
}

TEST(ScriptParser, NumbersLinesAndSkipsBlanksAndComments) {
  const auto parsed = parseScript("# intro\n\n   \nwait 1\r\n\t# note\ntap 1,2\nkey back");
  ASSERT_TRUE(parsed.ok()) << parsed.error.message;
  ASSERT_EQ(parsed.commands.size(), 3u);
  EXPECT_EQ(parsed.commands[0].line, 4);
  EXPECT_EQ(parsed.commands[1].line, 6);
  EXPECT_EQ(parsed.commands[2].line, 7);
  // An empty script is valid and has nothing to run, so no commands does not by itself mean an
  // error.
  EXPECT_TRUE(parseScript("").ok());
  EXPECT_TRUE(parseScript("").commands.empty());
}

TEST(ScriptParser, KeepsEachLinesTextAndComment) {
  // Each row is a line, then the text and the comment expected from it. Space around both parts is
  // trimmed, including a final \r, while a tab inside the text stays. The first '#' outside a JSON
  // string starts the comment and later ones belong to it. A bare '#' gives the same empty comment
  // as none.
  const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
      {"tap @play", {"tap @play", ""}},
      {"  tap\t@play   ", {"tap\t@play", ""}},
      {"tap @play   # play: off to the level selection  ",
       {"tap @play", "play: off to the level selection"}},
      {"tap 480,320#close", {"tap 480,320", "close"}},
      {"key back #", {"key back", ""}},
      {"wait 1 # a # in a comment", {"wait 1", "a # in a comment"}},
      {"drag 1,2 3,4 steps 5 over 1\t#\tslowly\r", {"drag 1,2 3,4 steps 5 over 1", "slowly"}},
      {R"(host {"a":"#1"}   # a '#' in a string is text)",
       {R"(host {"a":"#1"})", "a '#' in a string is text"}},
      {R"(host {"a":1})", {R"(host {"a":1})", ""}},
  };
  for (const auto& [line, expected] : cases) {
    const auto parsed = parseScript(line);
    ASSERT_TRUE(parsed.ok()) << line << ": " << parsed.error.message;
    ASSERT_EQ(parsed.commands.size(), 1u) << line;
    EXPECT_EQ(parsed.commands[0].text, expected.first) << line;
    EXPECT_EQ(parsed.commands[0].comment, expected.second) << line;
  }
}

TEST(ScriptParser, TakesAByteOrderMarkAtTheStartOnly) {
  struct Case {
    const char* text;
    // Zero for the bad scripts too, even where a good line came before the bad one.
    std::size_t commands;  // with the first one "wait 1"
    // Zero, together with an empty message, stands for no error; real lines count from 1.
    int errorLine;
    const char* message;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBFwait 1\ntap 1,2", 2, 0, ""},
      {"\xEF\xBB\xBFwait 1 # a comment\r\n", 1, 0, ""},
      {"\xEF\xBB\xBF", 0, 0, ""},
      {"wait 1\n\xEF\xBB\xBFwait 2", 0, 2, "unknown command \"?wait\""},
      {"\xEF\xBB\xBF\xEF\xBB\xBFwait 1", 0, 1, "unknown command \"?wait\""},
  };
  for (const Case& c : cases) {
    const auto parsed = parseScript(c.text);
    // Checked for good rows as well, where the line must be 0 and the message empty.
    EXPECT_EQ(parsed.error.line, c.errorLine) << c.text;
    EXPECT_EQ(parsed.error.message, c.message) << c.text;
    ASSERT_EQ(parsed.commands.size(), c.commands) << c.text;
    // Rows without commands have no first element to look at. In the others the text must be
    // exactly "wait 1", which proves that the mark did not stay in front of it.
    if (c.commands) {
      EXPECT_EQ(parsed.commands[0].line, 1);
      EXPECT_EQ(parsed.commands[0].text, "wait 1");
    }
  }
}

struct BadScript {
  const char* text;
  int line;
  const char* message;
};

TEST(ScriptParser, StopsAtTheFirstBadLineWithItsNumber) {
  const BadScript cases[] = {
      {"jump 1", 1, "unknown command \"jump\""},
      {"WAIT 1", 1, "unknown command \"WAIT\""},
      {"wait 1\n\nwiat 2", 3, "unknown command \"wiat\""},
      {"wait", 1, "wait needs one time in seconds, e.g. wait 0.5"},
      {"wait 1 2", 1, "wait needs one time in seconds, e.g. wait 0.5"},
      {"wait -1", 1, "\"-1\" is not a time in seconds (0 to 86400)"},
      {"wait 1e3", 1, "\"1e3\" is not a time in seconds (0 to 86400)"},
      {"wait inf", 1, "\"inf\" is not a time in seconds (0 to 86400)"},
      {"wait 0x10", 1, "\"0x10\" is not a time in seconds (0 to 86400)"},
      {"wait 90000", 1, "\"90000\" is not a time in seconds (0 to 86400)"},
      {"wait 1s", 1, "\"1s\" is not a time in seconds (0 to 86400)"},
      {"tap", 1, "tap needs one point, e.g. tap 480,320 or tap @play"},
      {"tap 1, 2", 1, "tap needs one point, e.g. tap 480,320 or tap @play"},
      {"tap 1;2", 1, "\"1;2\" is not a point: x,y in view points, or @name or @a/b"},
      {"tap 1,2,3", 1, "\"1,2,3\" is not a point: x,y in view points, or @name or @a/b"},
      {"tap @", 1, "\"@\" is not a point: x,y in view points, or @name or @a/b"},
      {"tap @a//b", 1, "\"@a//b\" is not a point: x,y in view points, or @name or @a/b"},
      {"tap @a/", 1, "\"@a/\" is not a point: x,y in view points, or @name or @a/b"},
      {"tap 1e9,0", 1, "\"1e9,0\" is not a point: x,y in view points, or @name or @a/b"},
      {"tap 200000,0", 1, "\"200000,0\" is not a point: x,y in view points, or @name or @a/b"},
      {"move 1,1", 1, "move: no finger is down (down first)"},
      {"up", 1, "up: no finger is down (down first)"},
      {"down 1,1\nup\ncancel", 3, "cancel: no finger is down (down first)"},
      {"down 1,1\ndown 2,2", 2, "down: a finger is already down (up or cancel first)"},
      {"down 1,1\ntap 2,2", 2, "tap: a finger is already down (up or cancel first)"},
      {"down 1,1\ndrag 1,1 2,2", 2, "drag: a finger is already down (up or cancel first)"},
      {"down 1,1\nup now", 2, "up takes nothing after it, found \"now\""},
      {"drag 1,1", 1, "drag needs two points, then optionally steps N and over S"},
      {"drag 1,1 2,2 step 3", 1, "drag: unknown option \"step\" (steps N, over S)"},
      {"drag 1,1 2,2 steps", 1, "drag: steps needs a value (steps N, over S)"},
      {"drag 1,1 2,2 steps 0", 1, "drag: steps \"0\" is not a whole number from 1 to 10000"},
      {"drag 1,1 2,2 steps 2.5", 1, "drag: steps \"2.5\" is not a whole number from 1 to 10000"},
      {"drag 1,1 2,2 steps 10001", 1,
       "drag: steps \"10001\" is not a whole number from 1 to 10000"},
      {"drag 1,1 2,2 steps 2 steps 3", 1, "drag: steps given twice"},
      {"drag 1,1 2,2 over x", 1, "drag: over \"x\" is not a time in seconds (0 to 86400)"},
      {"drag 1,1 nowhere", 1, "\"nowhere\" is not a point: x,y in view points, or @name or @a/b"},
      {"rub 1,1", 1, "rub: no finger is down (down first)"},
      {"down 1,1\nrub", 2, "rub needs a point, then optionally count N, radius R and over S"},
      {"down 1,1\nrub 1,1 radius -2", 2, "rub: radius \"-2\" is not a distance in view points"},
      {"down 1,1\nrub 1,1 count 0", 2, "rub: count \"0\" is not a whole number from 1 to 10000"},
      {"down 1,1\nrub 1,1 turns 3", 2, "rub: unknown option \"turns\" (count N, radius R, over S)"},
      {"key", 1, "key needs one key: back or backspace"},
      {"key home", 1, "unknown key \"home\" (back or backspace)"},
      {"host", 1,
       R"(host needs a JSON object, e.g. host {"calling_method_name":"returnFromBanner"})"},
      {"host # just a comment", 1,
       R"(host needs a JSON object, e.g. host {"calling_method_name":"returnFromBanner"})"},
      {"host [1,2]", 1, "host: the message must be a JSON object"},
      {"host {\"a\":", 1, "host: not JSON: unexpected token near end of file (column 5)"},
      {"host {} {}", 1, "host: not JSON: end of file expected near '{' (column 4)"},
      {"shot", 1, "shot needs one file name ending in .png"},
      {"shot a.jpg", 1, "shot: \"a.jpg\" must end in .png"},
      {"shot /tmp/a.png", 1, "shot: \"/tmp/a.png\" must stay inside the shots folder"},
      {"shot ../a.png", 1, "shot: \"../a.png\" must stay inside the shots folder"},
      {"shot a/../../b.png", 1, "shot: \"a/../../b.png\" must stay inside the shots folder"},
      {"shot a//b.png", 1, "shot: \"a//b.png\" must stay inside the shots folder"},
      {"dump", 1, "dump needs one file name ending in .json"},
      {"dump a.txt", 1, "dump: \"a.txt\" must end in .json"},
      {"dump ../a.json", 1, "dump: \"../a.json\" must stay inside the shots folder"},
      {"background now", 1, "background takes nothing after it, found \"now\""},
      {"background\nbackground", 2, "background: already in the background"},
      {"foreground", 1, "foreground: not in the background"},
      {"down 1,1\nbackground", 2, "background: a finger is down (up or cancel first)"},
      {"background\ntap 1,1", 2, "tap: the game is in the background (foreground first)"},
      {"background\nkey back", 2, "key: the game is in the background (foreground first)"},
      {"tap \x01\x02", 1, "\"\x3f\x3f\" is not a point: x,y in view points, or @name or @a/b"},
      {"hüpf 1", 1, "unknown command \"hüpf\""},
      {"tap 1;2€", 1, "\"1;2€\" is not a point: x,y in view points, or @name or @a/b"},
      {"key ホーム", 1, "unknown key \"ホーム\" (back or backspace)"},
      {"tap a\xC2\x85\xC3", 1, "\"a??\" is not a point: x,y in view points, or @name or @a/b"},
      {"ääääääääääääääääääääääääääääääääääääääääää 1", 1,
       "unknown command \"ääääääääääääääääääääääääääääääääääääääää...\""},
      {"frobnicate-the-whole-thing-with-a-very-long-name-indeed 1", 1,
       "unknown command \"frobnicate-the-whole-thing-with-a-very-l...\""},
  };
  // The checks are non-fatal and none indexes the command list, so one run can report every
  // failing row.
  for (const BadScript& c : cases) {
    const auto parsed = parseScript(c.text);
    EXPECT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.error.line, c.line) << c.text;
    EXPECT_EQ(parsed.error.message, c.message) << c.text;
    EXPECT_TRUE(parsed.commands.empty()) << "a bad script yields no commands: " << c.text;
  }
}

}  // namespace
