/*
 * Checks how FileUtils finds and reads files by name, and where it puts the folder for writable
 * data. The first test builds a small tree on disk, sets the root and search paths on one
 * FileUtils, then asks it for the same names in three ways that must agree. The second changes
 * environment variables before it constructs a FileUtils, and checks the folder both before and
 * after asking for it. Both work inside a directory made for the test.
 */
#include "engine/platform/file_utils.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/test_dirs.hpp"

namespace eng {
namespace {
namespace fs = std::filesystem;

using testing_support::freshTestDir;
using testing_support::ScopedEnv;

// Creates the parent folders first, because an ofstream does not. The stream is a temporary, so it
// is flushed and closed at the end of the statement, before a lookup can read the file. Binary
// mode and the explicit size keep a NUL byte intact.
void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class FileUtilsTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = freshTestDir(); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FileUtilsTest, FindsNamesThroughSearchPathsInOrder) {
  const fs::path root = dir_ / "res";
  const fs::path extra = dir_ / "extra";  // an absolute search path outside the root
  writeFile(root / "a.png", "root a");
  writeFile(root / "first" / "a.png", "first a");
  writeFile(root / "first" / "b.png", "first b");
  writeFile(root / "second" / "b.png", "second b");
  writeFile(root / "second" / "c.png", "second c");
  fs::create_directories(root / "first" / "d.png");  // a directory is not a match
  writeFile(root / "second" / "d.png", "second d");
  // The length is given because the constructor without it stops at the NUL and would keep 3 of
  // the 7 bytes.
  writeFile(root / "second" / "sub" / "e.png", std::string("bin\0ary", 7));
  writeFile(extra / "f.png", "extra f");
  writeFile(dir_ / "outside.png", "outside");

  FileUtils files;
  files.setResourceRoot(root);
  files.addSearchPath("first");
  files.addSearchPath("second/");
  files.addSearchPath(extra.string());
  // Paths come back in the order and spelling they were added with, so "second/" keeps its slash.
  EXPECT_EQ(files.searchPaths(),
            (std::vector<std::string>{"", "first", "second/", extra.string()}));

  struct Row {
    std::string name;
    std::optional<fs::path> found;
    std::string bytes;
  };
  // An absolute name is taken as it stands: outside.png is found although no search path covers
  // dir_ itself.
  const std::vector<Row> rows = {
      {"a.png", root / "a.png", "root a"},  // the root comes first
      {"b.png", root / "first" / "b.png", "first b"},
      {"c.png", root / "second" / "c.png", "second c"},
      {"d.png", root / "second" / "d.png", "second d"},
      {"sub/e.png", root / "second" / "sub" / "e.png", std::string("bin\0ary", 7)},
      {"f.png", extra / "f.png", "extra f"},
      {(dir_ / "outside.png").string(), dir_ / "outside.png", "outside"},
      {"missing.png", std::nullopt, ""},
      {(dir_ / "missing.png").string(), std::nullopt, ""},
      {(root / "first").string(), std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(files.fullPathFor(row.name), row.found ? row.found->string() : "");
    EXPECT_EQ(files.exists(row.name), row.found.has_value());
    const std::optional<std::string> bytes = files.readBytes(row.name);
    EXPECT_EQ(bytes.has_value(), row.found.has_value());
    // A failed EXPECT does not end the test, so the optional is tested again before it is
    // dereferenced.
    if (bytes) {
      EXPECT_EQ(*bytes, row.bytes);
    }
  }
}

TEST_F(FileUtilsTest, WritablePathDefaultsToTheDataHomeAndIsCreated) {
  struct Row {
    const char* name;
    const char* xdgDataHome;
    const char* home;
    std::optional<fs::path> hostChoice;
    fs::path expected;
  };
  // The rows hold c_str() pointers into these two strings, so both must outlive the loop.
  const std::string xdg = (dir_ / "xdg").string();
  const std::string home = (dir_ / "home").string();
  const std::vector<Row> rows = {
      {"XDG_DATA_HOME", xdg.c_str(), home.c_str(), {}, dir_ / "xdg" / "bellhop"},
      {"HOME", nullptr, home.c_str(), {}, dir_ / "home" / ".local" / "share" / "bellhop"},
      {"host", xdg.c_str(), home.c_str(), dir_ / "host" / "nested", dir_ / "host" / "nested"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedEnv xdgEnv("XDG_DATA_HOME", row.xdgDataHome);
    ScopedEnv homeEnv("HOME", row.home);
    FileUtils files;
    if (row.hostChoice) files.setWritablePath(*row.hostChoice);
    // Must come before writablePath(): it shows that neither the constructor nor setWritablePath
    // has created the folder. Rows need distinct folders for the same reason.
    ASSERT_FALSE(fs::exists(row.expected));
    EXPECT_EQ(files.writablePath(), row.expected);
    EXPECT_TRUE(fs::is_directory(row.expected));
  }
  ScopedEnv xdgEnv("XDG_DATA_HOME", nullptr);
  ScopedEnv homeEnv("HOME", nullptr);
  // The fallback is a relative path, so where it leads depends on the working directory.
  EXPECT_EQ(FileUtils::defaultDataDirectory(), fs::path("bellhop-data"));
}

}  // namespace
}  // namespace eng
