// A script file's commands kept as its text and 8 bytes a command: each made again from its
// line must be the command the parse made of it, for every script the project plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/desktop/script_file.hpp"
#include "host/desktop/script_parser.hpp"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void expectSameCommands(const desktop::CommandList& kept, const std::vector<desktop::Command>& parsed) {
  ASSERT_EQ(kept.size(), parsed.size());
  for (std::size_t i = 0; i < parsed.size(); ++i)
    EXPECT_TRUE(kept[i] == parsed[i]) << "line " << parsed[i].line << ": " << parsed[i].text;
  std::size_t at = 0;
  for (const desktop::Command& c : kept) EXPECT_TRUE(c == parsed[at++]);
  EXPECT_EQ(at, parsed.size());
}

TEST(CommandList, EveryScriptOfTheProjectReadsBackAsItsParse) {
  std::vector<fs::path> scripts;
  const fs::path tests = BELLHOP_TEST_SCRIPTS;
  for (const fs::path& folder : {tests, tests / "../../host/desktop/autoplay"})
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".script") scripts.push_back(entry.path());
  ASSERT_GE(scripts.size(), 12u);
  for (const fs::path& file : scripts) {
    SCOPED_TRACE(file.string());
    const desktop::ScriptParse parsed = desktop::parseScript(readText(file));
    std::string error;
    const auto loaded = desktop::loadScriptFile(file, error);
    ASSERT_EQ(loaded.has_value(), parsed.ok()) << error;
    if (!loaded) continue;
    expectSameCommands(loaded->commands, parsed.commands);
    expectSameCommands(desktop::CommandList(parsed.commands), parsed.commands);
  }
}

// Written out by hand: where the lines start, what is text and what is comment, the '#' inside a
// host line's JSON, a line ending in \r\n, blank and comment lines between, a byte-order mark.
TEST(CommandList, KeepsLineNumbersTextsAndCommentsAsWritten) {
  const desktop::ScriptRead read = desktop::readScript(
      "\xEF\xBB\xBFwait 1   # the start\n"
      "\n"
      "   # a note\n"
      "host {\"a\":\"#1\"}  # a '#' in a string\r\n"
      "drag 1,2 @a/b steps 5\n"
      "key back");
  ASSERT_TRUE(read.ok()) << read.error.message;
  const desktop::CommandList& list = read.commands;
  ASSERT_EQ(list.size(), 4u);
  const struct {
    int line;
    const char* text;
    const char* comment;
  } expected[] = {
      {1, "wait 1", "the start"},
      {4, "host {\"a\":\"#1\"}", "a '#' in a string"},
      {5, "drag 1,2 @a/b steps 5", ""},
      {6, "key back", ""},
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    const desktop::Command c = list[i];
    EXPECT_EQ(c.line, expected[i].line);
    EXPECT_EQ(c.text, expected[i].text);
    EXPECT_EQ(c.comment, expected[i].comment);
  }
  EXPECT_EQ(std::get<desktop::cmd::Wait>(list[0].body).seconds, 1.0);
  EXPECT_EQ(std::get<desktop::cmd::Host>(list[1].body).json, "{\"a\":\"#1\"}");
  const auto drag = std::get<desktop::cmd::Drag>(list[2].body);
  EXPECT_EQ(drag.from.at, (eng::Vec2{1, 2}));
  EXPECT_EQ(drag.to.path, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(drag.steps, 5);
  EXPECT_EQ(drag.seconds, 0.3);
  EXPECT_EQ(list.back().line, 6);
}

// A command whose finger or background check passed only because of the lines before still
// reads back on its own, and a copy outlives the list it was made from.
TEST(CommandList, ACommandReadsBackWithoutTheLinesBeforeItAndCopiesShareTheText) {
  std::optional<desktop::CommandList> copy;
  {
    const desktop::ScriptRead read =
        desktop::readScript("down 1,1\nmove 2,2\nrub 3,3 count 4\nup\nbackground\nwait 1\nforeground\n");
    ASSERT_TRUE(read.ok()) << read.error.message;
    copy = read.commands;
  }
  const desktop::ScriptParse parsed =
      desktop::parseScript("down 1,1\nmove 2,2\nrub 3,3 count 4\nup\nbackground\nwait 1\nforeground\n");
  ASSERT_TRUE(parsed.ok());
  expectSameCommands(*copy, parsed.commands);
}

TEST(CommandList, ABadLineKeepsNothing) {
  const desktop::ScriptRead read = desktop::readScript("wait 1\nup\nwait 2\n");
  EXPECT_EQ(read.error.line, 2);
  EXPECT_EQ(read.error.message, "up: no finger is down (down first)");
  EXPECT_TRUE(read.commands.empty());
}

}  // namespace
