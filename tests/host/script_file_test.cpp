// Reading a script from its file: what is refused before anything is parsed, and what the
// file's text may start with.
#include "host/desktop/script_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/test_dirs.hpp"

namespace fs = std::filesystem;

namespace {

class ScriptFileTest : public testing::Test {
 protected:
  void SetUp() override { dir = testing_support::freshTestDir(); }
  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  fs::path dir;
};

// A FIFO would block the open until something writes to it: it must be refused unopened.
TEST_F(ScriptFileTest, RefusesWhatIsNotARegularFileSayingWhatItIs) {
  fs::create_directories(dir / "folder.script");
  ASSERT_EQ(mkfifo((dir / "fifo.script").c_str(), 0600), 0);
  const std::pair<fs::path, const char*> cases[] = {
      {dir / "none.script", "no such file"},
      {dir / "folder.script", "a folder, not a file"},
      {dir / "fifo.script", "a FIFO, not a regular file"},
      {"/dev/null", "a device, not a regular file"},
  };
  for (const auto& [file, why] : cases) {
    std::string error;
    EXPECT_FALSE(desktop::loadScriptFile(file, error)) << file;
    EXPECT_EQ(error, "bellhop: cannot read the script " + file.string() + ": " + why);
  }
}

// The limit is 8 MB (8388608 bytes): a byte more is refused by its size (the file is sparse, all
// zero bytes, which a parse would call an unknown command); a file of just the limit is read.
TEST_F(ScriptFileTest, AScriptOverEightMegabytesIsRefusedWithItsSize) {
  const fs::path over = dir / "over.script";
  std::ofstream(over).close();
  fs::resize_file(over, 8388609);
  std::string error;
  EXPECT_FALSE(desktop::loadScriptFile(over, error));
  ASSERT_EQ(error,
            "bellhop: cannot read the script " + over.string() +
                ": 8388609 bytes (8.0 MB) is more than a script may have (8 MB, 8388608 bytes)");

  // A command, then a comment that fills the file to the byte.
  const std::string first = "wait 1\n#";
  const fs::path full = write("full.script", first + std::string(8388608 - first.size(), 'x'));
  ASSERT_EQ(fs::file_size(full), 8388608u);
  const auto script = desktop::loadScriptFile(full, error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->commands.size(), 1u);
  EXPECT_EQ(script->commands[0].text, "wait 1");
}

TEST_F(ScriptFileTest, ReadsAScriptSavedWithAByteOrderMark) {
  std::string error;
  const auto script = desktop::loadScriptFile(write("bom.script", "\xEF\xBB\xBFwait 1\r\n"), error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->commands.size(), 1u);
  // Neither the three bytes of the mark nor the \r are left in the command's text.
  EXPECT_EQ(script->commands[0].text, "wait 1");
}

TEST_F(ScriptFileTest, ABadLineIsReportedWithTheFileNameAsWritten) {
  const fs::path file = write("übung.script", "wait 1\nhüpf\n");
  std::string error;
  EXPECT_FALSE(desktop::loadScriptFile(file, error));
  // The ü of the file name and the ü of the bad word both come out unescaped; 2 is the line within
  // the text.
  EXPECT_EQ(error, file.string() + ":2: unknown command \"hüpf\"");
}

}  // namespace
