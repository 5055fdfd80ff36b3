/*
 * Exercises a settings store against real files: loading in the constructor, typed reads and
 * writes in memory, and writing out through flushIfDirty, sync or the destructor. Most tests
 * prepare a path in the fixture's directory, then judge the store by the values it returns, the
 * files found there afterwards and the lines caught by LogCapture. A capture that is to see load
 * messages has to exist before the store does, and must outlive it to see those of the destructor.
 * The last test forks real writers and kills them, because only that shows what an interrupted
 * write leaves on disk.
 */
#include "engine/store/settings_store.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <jansson.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/log.hpp"
#include "support/scoped_env.hpp"
#include "support/test_dirs.hpp"

namespace eng {
namespace {
namespace fs = std::filesystem;

using testing_support::freshTestDir;
using testing_support::ScopedEnv;

// Swaps itself in as the log hook and puts the earlier hook back at the end of its scope, so
// nested captures unwind in reverse order. The hook holds this object's address, so it must stay
// where it was constructed while installed.
class LogCapture {
 public:
  LogCapture() {
    previous_ = setLogHook([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { setLogHook(std::move(previous_)); }
  std::vector<std::string> lines;

 private:
  LogHook previous_;
};

// Drops one reference. Values obtained with json_object_get are borrowed from the root, so they
// are valid only while the JsonPtr that owns the root lives; with a temporary one, that means
// until the end of the full expression.
struct JsonDeleter {
  void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

// Gives null for a missing or malformed file and discards the reason. Jansson's getters and type
// checks accept null, so a bad file shows up as a failed expectation instead of a crash.
JsonPtr parseFile(const fs::path& file) {
  json_error_t error;
  return JsonPtr(json_load_file(file.c_str(), 0, &error));
}

// A file that can't be opened reads as an empty string, the same as an empty file, so callers that
// care must check existence separately.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes by length, so NULs and invalid UTF-8 reach the disk unchanged. The temporary stream
// closes at the end of the statement, which means a store constructed next sees all the bytes.
void writeFile(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sorts because directory iteration has no defined order and callers compare whole vectors. An
// empty prefix matches every entry, which is how tests show that no extra file was left.
// Subdirectories are listed but not entered.
std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Picks the setter from the type held by the variant, so one table can mix all three kinds.
void setValue(SettingsStore& store, const std::string& key, const SettingValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return store.setBool(key, *flag);
  if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) {
    return store.setInt(key, *number);
  }
  store.setString(key, std::get<std::string>(value));
}

// Reads `key` back as the type of `expected`, with a fallback that differs from it.
SettingValue readAs(const SettingsStore& store, const std::string& key,
                    const SettingValue& expected) {
  if (const bool* flag = std::get_if<bool>(&expected)) return store.getBool(key, !*flag);
  if (const std::int32_t* number = std::get_if<std::int32_t>(&expected)) {
    // Flipping the lowest bit always gives a different number and can't overflow: INT32_MAX
    // becomes 2147483646 and 0 becomes 1, where adding one would overflow at the top.
    return store.getInt(key, *number ^ 1);
  }
  return store.getString(key, std::get<std::string>(expected) + "?");
}

// Only the directory is prepared; each test decides what, if anything, stands at file_. Stores
// local to a test body are destroyed before TearDown, so their final write happens while the
// directory is still there.
class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = freshTestDir();
    file_ = dir_ / "settings.json";
  }
  // Removing the tree deletes symbolic links themselves and not what they point at, which matters
  // for the case that links to /dev/zero.
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  fs::path file_;
};

TEST_F(SettingsStoreTest, ValuesSurviveARestart) {
  const std::vector<std::pair<std::string, SettingValue>> cases = {
      {"sound", true},
      {"music", false},
      {"int.min", INT32_MIN},
      {"int.max", INT32_MAX},
      {"int.zero", 0},
      {"int.minus_one", -1},
      {"greeting", std::string("héllo ☃ 🎈")},
      {"empty", std::string()},
      {"escapes", std::string("quote\" backslash\\ newline\n tab\t control\x01 /")},
      {"clé 🎈", std::string("under a non-ASCII key")},
      {"", std::string("under the empty key")},
  };
  {
    // The scope is what saves the values: nothing here flushes, so the store has to be destroyed
    // before the second one opens the same file.
    SettingsStore store(file_);
    for (const auto& [key, value] : cases) setValue(store, key, value);
  }  // the destructor writes
  LogCapture log;
  SettingsStore reopened(file_);
  // A silent load means no entry was dropped and the file was not set aside, including the entry
  // whose control character has to be escaped in JSON.
  EXPECT_TRUE(log.lines.empty());
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE("key \"" + key + "\"");
    EXPECT_TRUE(reopened.contains(key));
    EXPECT_EQ(readAs(reopened, key, value), value);
  }
}

TEST_F(SettingsStoreTest, AbsentAndOtherTypedKeysReadAsFallback) {
  // An empty optional means that reading the key as that type must give the caller's fallback. The
  // row for "one" therefore expects 1 from getInt, but the fallback from getBool and getString.
  struct Row {
    std::string key;
    std::optional<bool> asBool;
    std::optional<std::int32_t> asInt;
    std::optional<std::string> asString;
  };
  const std::vector<Row> rows = {
      {"flag", true, {}, {}},   {"one", {}, 1, {}},  // 1 is not true
      {"text", {}, {}, "true"}, {"retyped", {}, {}, "now text"},
      {"absent", {}, {}, {}},
  };
  // Run twice, on the store that made the values and on one loaded from the file it wrote.
  const auto checkRows = [&](const SettingsStore& store) {
    for (const Row& row : rows) {
      SCOPED_TRACE("key " + row.key);
      EXPECT_EQ(store.contains(row.key), row.key != "absent");
      // Two fallbacks are needed to tell a stored value from a returned fallback. If
      // getBool("one", ...) wrongly gave true, the round with fallback true would still pass and
      // only the one with false would fail.
      for (bool fallback : {false, true}) {
        EXPECT_EQ(store.getBool(row.key, fallback), row.asBool.value_or(fallback));
      }
      for (std::int32_t fallback : {-5, 9}) {
        EXPECT_EQ(store.getInt(row.key, fallback), row.asInt.value_or(fallback));
      }
      for (std::string fallback : {"x", "y"}) {
        EXPECT_EQ(store.getString(row.key, fallback), row.asString.value_or(fallback));
      }
    }
  };
  {
    SettingsStore store(file_);
    store.setBool("flag", true);
    store.setInt("one", 1);
    store.setString("text", "true");
    store.setInt("retyped", 5);
    store.setString("retyped", "now text");
    checkRows(store);
  }
  // The file must keep the types apart too.
  checkRows(SettingsStore(file_));
}

TEST_F(SettingsStoreTest, WritesOnlyWhenFlushedAndOnlyWhenChanged) {
  LogCapture log;
  SettingsStore store(file_);
  EXPECT_TRUE(log.lines.empty()) << "a missing file is just an empty store";
  EXPECT_FALSE(store.dirty());

  store.setInt("level", 3);
  store.setString("name", "Zoë");
  EXPECT_TRUE(store.dirty());
  EXPECT_FALSE(fs::exists(file_));

  EXPECT_EQ(store.fileWrites(), 0u);
  ASSERT_TRUE(store.flushIfDirty());
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(store.fileWrites(), 1u);
  JsonPtr json = parseFile(file_);
  ASSERT_TRUE(json_is_object(json.get()));
  EXPECT_EQ(json_object_size(json.get()), 2u);
  EXPECT_EQ(json_integer_value(json_object_get(json.get(), "level")), 3);
  EXPECT_STREQ(json_string_value(json_object_get(json.get(), "name")), "Zoë");

  // Setting an equal value changes nothing, so the next flush must not write.
  fs::remove(file_);
  store.setInt("level", 3);
  EXPECT_FALSE(store.dirty());
  // True here means that nothing is left unsaved, not that a write took place. The file was
  // deleted just before, so its continued absence proves that the flush did not touch the disk.
  EXPECT_TRUE(store.flushIfDirty());
  EXPECT_FALSE(fs::exists(file_));

  store.setInt("level", 4);
  // The change to 4 has not been flushed, so this sync does the second and last counted write.
  ASSERT_TRUE(store.sync());
  json = parseFile(file_);
  EXPECT_EQ(json_integer_value(json_object_get(json.get(), "level")), 4);
  EXPECT_TRUE(store.sync()) << "nothing new to write";
  EXPECT_EQ(store.fileWrites(), 2u) << "the unchanged flush and the second sync wrote nothing";
  EXPECT_EQ(filesStartingWith(dir_, ""), std::vector<fs::path>{file_}) << "no temporary left";
  EXPECT_TRUE(log.lines.empty());
}

// One bad spot costs the whole file when the text can't be parsed or its root is not an object. An
// integer too large for 64 bits falls in this group, whereas one that is merely too large for
// int32 parses and is dropped alone, as a later test shows.
TEST_F(SettingsStoreTest, CorruptFileIsSetAsideAndStoreStartsEmpty) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"garbage", "\x01\x02 this is not JSON"},
      {"truncated", R"({"sound": true, "level": )"},
      {"array", R"([{"sound": true}])"},
      {"string", R"("sound")"},
      {"integer beyond 64 bits", R"({"sound": true, "level": 123456789012345678901234567890})"},
      {"empty file", ""},
      {"invalid UTF-8", "{\"sound\": true, \"name\": \"\xff\xfe\"}"},
      {"NUL in a string", R"({"sound": true, "name": "a\u0000b"})"},
      {"trailing garbage", R"({"sound": true} })"},
  };
  const std::regex asideName(R"(settings\.json\.corrupt-\d{8}-\d{6})");
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [name, bytes] = cases[i];
    SCOPED_TRACE(name);
    // A directory per case keeps the names apart. Cases loaded within the same second would
    // otherwise compete for one timestamped name, and a numbered suffix would fail the full match
    // against asideName.
    const fs::path dir = dir_ / std::to_string(i);
    fs::create_directory(dir);
    const fs::path file = dir / "settings.json";
    writeFile(file, bytes);

    LogCapture log;
    SettingsStore store(file);
    EXPECT_FALSE(store.contains("sound"));
    EXPECT_FALSE(fs::exists(file));
    const std::vector<fs::path> asides = filesStartingWith(dir, "settings.json.corrupt-");
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_TRUE(std::regex_match(asides[0].filename().string(), asideName)) << asides[0];
    // The copy must hold the original bytes exactly, so that whatever was in the file can still be
    // recovered by hand.
    EXPECT_EQ(readFile(asides[0]), bytes);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(asides[0].string()), std::string::npos) << log.lines[0];
  }
}

TEST_F(SettingsStoreTest, SetAsideNeverReplacesAnEarlierCopy) {
  // Occupy the names for the coming seconds, with and without "-2", so the load must pick "-3".
  std::set<std::string> taken;
  const std::time_t start = std::time(nullptr);
  // The stamp depends on the second in which the load happens, which can't be known in advance, so
  // 30 consecutive seconds are covered. A load four seconds after the start finds both its stamp
  // and the stamp with "-2" taken, and has to go on to "-3".
  for (std::time_t t = start; t < start + 30; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = "settings.json.corrupt-" + std::string(stamp);
    for (const std::string& name : {base, base + "-2"}) {
      writeFile(dir_ / name, "older copy");
      taken.insert(name);
    }
  }
  writeFile(file_, "{ not json");

  LogCapture log;
  SettingsStore store(file_);
  EXPECT_EQ(log.lines.size(), 1u);
  std::vector<fs::path> added;
  for (const fs::path& aside : filesStartingWith(dir_, "settings.json.corrupt-")) {
    // Splits the copies into seeded ones, which must still hold their old text, and new ones, of
    // which there must be exactly one.
    if (taken.contains(aside.filename().string())) {
      EXPECT_EQ(readFile(aside), "older copy") << aside;
    } else {
      added.push_back(aside);
    }
  }
  ASSERT_EQ(added.size(), 1u);
  const std::string addedName = added[0].filename().string();
  ASSERT_TRUE(addedName.ends_with("-3")) << addedName;
  // Cutting off the two characters of "-3" must leave a seeded name, which shows that the load
  // fell inside the prepared 30 seconds.
  EXPECT_TRUE(taken.contains(addedName.substr(0, addedName.size() - 2))) << addedName;
  EXPECT_EQ(readFile(added[0]), "{ not json");
}

// A path that is not a regular file holds no settings of ours; it must never be read to the end
// (a FIFO blocks, a device never ends) nor replaced by a write.
struct NonRegularCase {
  const char* name;
  // Creates the object at the given path, where nothing exists yet.
  std::function<void(const fs::path&)> make;
  fs::file_type kind;  // what the path must still be afterwards, links followed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NonRegularCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const NonRegularCase& row, std::ostream* out) {
  *out << row.name;
}

// Adds only the parameter interface, because the fixture already derives from testing::Test and
// TestWithParam would bring in a second copy of that base.
class NonRegularSettingsPath : public SettingsStoreTest,
                               public testing::WithParamInterface<NonRegularCase> {};

TEST_P(NonRegularSettingsPath, IsRefusedAtOnceAndNeverWrittenOver) {
  const NonRegularCase& row = GetParam();
  row.make(file_);
  LogCapture log;
  {
    SettingsStore store(file_);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(file_.string()), std::string::npos) << log.lines[0];
    // Leaves the store dirty on purpose: flushIfDirty, sync and then the destructor each have a
    // change to write and must each refuse it.
    store.setBool("sound", true);
    EXPECT_FALSE(store.flushIfDirty());
    EXPECT_FALSE(store.sync());
    EXPECT_TRUE(store.getBool("sound", false)) << "kept in memory";
  }
  EXPECT_EQ(log.lines.size(), 1u) << "logged once, the refused writes included";
  // fs::status follows links, so the device case reports the character device behind the link,
  // while the listing below shows the link as the only entry.
  EXPECT_EQ(fs::status(file_).type(), row.kind);
  EXPECT_EQ(filesStartingWith(dir_, ""), std::vector<fs::path>{file_}) << "no temporary, no aside";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NonRegularSettingsPath,
    testing::Values(
        NonRegularCase{"Directory",
                       [](const fs::path& p) {
                         fs::create_directory(p);
                         writeFile(p / "inside", "kept");
                       },
                       fs::file_type::directory},
        // Through a link: replacing the real /dev/zero would break the machine running the test.
        NonRegularCase{"Device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                       fs::file_type::character},
        NonRegularCase{"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
                       fs::file_type::fifo}),
    [](const testing::TestParamInfo<NonRegularCase>& info) { return info.param.name; });

TEST_F(SettingsStoreTest, FileOverOneMegabyteIsSetAsideUnread) {
  constexpr size_t kLimit = 1 << 20;
  // Valid JSON of exactly `size` bytes: only the size can make the store refuse it.
  const auto jsonOfSize = [](size_t size) {
    const std::string head = R"({"sound": true, "pad": ")", tail = "\"}";
    // The head is 24 bytes and the tail 2, so for the limit of 1048576 the padding is 1048550
    // characters. A size below 26 would wrap around in this unsigned subtraction.
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
  };
  // The limit is inclusive: 1048576 bytes load normally and one byte more is refused.
  for (const size_t size : {kLimit, kLimit + 1}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    const fs::path dir = dir_ / std::to_string(size);
    fs::create_directory(dir);
    const fs::path file = dir / "settings.json";
    const std::string bytes = jsonOfSize(size);
    writeFile(file, bytes);

    LogCapture log;
    SettingsStore store(file);
    const std::vector<fs::path> asides = filesStartingWith(dir, "settings.json.corrupt-");
    if (size <= kLimit) {
      EXPECT_TRUE(store.getBool("sound", false));
      EXPECT_TRUE(asides.empty());
      EXPECT_TRUE(log.lines.empty());
      continue;
    }
    EXPECT_FALSE(store.contains("sound"));
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_EQ(readFile(asides[0]), bytes);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(std::to_string(size) + " bytes"), std::string::npos)
        << log.lines[0];
  }
}

// Drops, for the calling thread only, the capabilities that let root read past permission bits.
bool dropFileReadOverride() {
  // The pid 0 in the header selects the calling thread, and version 3 of the interface uses two
  // data elements because capabilities span 64 bits. The raw system call changes this one thread
  // and leaves the rest of the process as it was.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    // Only the effective set is lowered, which needs no privilege, so the call works for an
    // ordinary user as well. The other sets are passed back as they were read.
    data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

TEST_F(SettingsStoreTest, FileItMayNotReadIsLeftAloneAndNeverOverwritten) {
  const std::string saved = "{\"sound\": false, \"level\": 7}\n";
  writeFile(file_, saved);
  fs::permissions(file_, fs::perms::none);
  LogCapture log;
  // A thread of its own: as root, only that thread loses the right to read anything.
  std::optional<int> openError;
  // Both start at the value that would fail the test, so they can pass only if the thread really
  // got as far as using the store.
  bool kept = false, flushed = true;
  std::thread([&] {
    if (!dropFileReadOverride()) return;
    const int fd = ::open(file_.c_str(), O_RDONLY);
    // Probes whether permission bits are enforced before trusting the result of the store. The
    // optional stays empty when the capabilities could not be dropped and becomes 0 when the open
    // succeeds; both differ from EACCES and lead to a skip.
    openError = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    if (*openError != EACCES) return;
    // Lives and dies inside the thread, so the destructor's write attempt also runs without the
    // read override.
    SettingsStore store(file_);
    store.setBool("sound", true);
    flushed = store.flushIfDirty();
    // The file says sound is false and has a level, so true with no level can only come from the
    // value set in memory.
    kept = store.getBool("sound", false) && !store.contains("level");
  }).join();
  // Reading the file back below needs the owner's permission again. The join above has already
  // finished, so the results can be read without a lock.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  if (openError != EACCES) GTEST_SKIP() << "permission bits do not stop reading here";

  EXPECT_FALSE(flushed);
  EXPECT_TRUE(kept) << "starts empty, keeps its values in memory";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(file_.string()), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find(std::strerror(EACCES)), std::string::npos) << log.lines[0];
  EXPECT_EQ(readFile(file_), saved) << "the player's settings are not lost";
  EXPECT_EQ(filesStartingWith(dir_, ""), std::vector<fs::path>{file_}) << "not set aside";
}

TEST_F(SettingsStoreTest, SymbolicLinkIsWrittenThroughToItsTarget) {
  struct Row {
    const char* name;
    std::string linkText;  // what links/settings.json points at; empty: the target's full path
    bool targetExists;
  };
  const std::vector<Row> rows = {
      {"absolute", "", true},
      {"relative", "../real/settings.json", true},
      {"chain of two links", "../real/second-link", true},
      {"dangling", "", false},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    const fs::path real = dir_ / std::to_string(i) / "real";
    const fs::path links = dir_ / std::to_string(i) / "links";
    fs::create_directories(real);
    fs::create_directories(links);
    const fs::path target = real / "settings.json", link = links / "settings.json";
    if (row.targetExists) writeFile(target, R"({"level": 1})");
    // Present in every row but used only by the chain, where links/settings.json leads to
    // real/second-link and that leads to settings.json beside it. Relative link text is resolved
    // from the directory holding the link.
    fs::create_symlink("settings.json", real / "second-link");
    const fs::path linkText = row.linkText.empty() ? target : fs::path(row.linkText);
    fs::create_symlink(linkText, link);

    LogCapture log;
    SettingsStore store(link);
    EXPECT_EQ(store.getInt("level", 0), row.targetExists ? 1 : 0);
    store.setInt("level", 2);
    ASSERT_TRUE(store.flushIfDirty());
    ASSERT_TRUE(store.sync());
    // The message is evaluated only when the expectation fails, and then there is at least one
    // line to index.
    EXPECT_TRUE(log.lines.empty()) << log.lines[0];

    // With an error code, read_symlink returns an empty path if the link was replaced by a plain
    // file, so the comparison fails cleanly where the other overload would throw.
    std::error_code notALink;
    EXPECT_EQ(fs::read_symlink(link, notALink), linkText) << "the link stays";
    EXPECT_EQ(fs::read_symlink(real / "second-link", notALink), "settings.json");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(json_integer_value(json_object_get(parseFile(target).get(), "level")), 2);
    EXPECT_EQ(filesStartingWith(links, ""), std::vector<fs::path>{link});
    // The prefix skips second-link but would catch a temporary or a set-aside copy, both of which
    // begin with the target's name.
    EXPECT_EQ(filesStartingWith(real, "settings.json"), std::vector<fs::path>{target})
        << "no temporary left";
  }
}

TEST_F(SettingsStoreTest, CorruptTargetOfALinkIsSetAsideBesideTheTarget) {
  const fs::path real = dir_ / "real";
  fs::create_directory(real);
  const fs::path target = real / "settings.json";
  writeFile(target, "{ not json");
  fs::create_symlink(target, file_);

  LogCapture log;
  SettingsStore store(file_);
  EXPECT_EQ(log.lines.size(), 1u);
  const std::vector<fs::path> asides = filesStartingWith(real, "settings.json.corrupt-");
  ASSERT_EQ(asides.size(), 1u);
  EXPECT_EQ(readFile(asides[0]), "{ not json");
  EXPECT_TRUE(fs::is_symlink(file_)) << "the link stays";

  // Setting the target aside leaves the link dangling, so this write has to create the target anew
  // without replacing the link.
  store.setBool("sound", true);
  ASSERT_TRUE(store.flushIfDirty());
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_TRUE(json_is_true(json_object_get(parseFile(target).get(), "sound")));
}

TEST_F(SettingsStoreTest, OutOfRangeAndUnsupportedValuesAreDroppedOthersKept) {
  const std::vector<std::pair<std::string, std::string>> dropped = {
      {"above int32", "2147483648"},
      {"below int32", "-2147483649"},
      {"real", "1.5"},
      {"null", "null"},
      {"list", "[1]"},
      {"object", R"({"a": 1})"},
  };
  const std::vector<std::pair<std::string, SettingValue>> kept = {
      {"max", INT32_MAX},
      {"min", INT32_MIN},
      {"flag", true},
      {"name", std::string("kept")},
  };
  // Built by hand so that bad entries sit beside good ones in text that is still valid JSON:
  // 2147483648 is one above INT32_MAX but fits the parser's 64-bit integer.
  std::string text = R"({"max": 2147483647, "min": -2147483648, "flag": true, "name": "kept")";
  for (const auto& [key, json] : dropped) text += ", \"" + key + "\": " + json;
  writeFile(file_, text + "}");

  LogCapture log;
  SettingsStore store(file_);
  EXPECT_TRUE(filesStartingWith(dir_, "settings.json.corrupt-").empty());
  ASSERT_EQ(log.lines.size(), dropped.size());
  for (size_t i = 0; i < dropped.size(); ++i) {
    const std::string& key = dropped[i].first;
    EXPECT_FALSE(store.contains(key)) << key;
    // Searching for the key in its quotes avoids matching the same word elsewhere in a line. The
    // order of the lines is left open.
    const bool named = std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& l) {
      return l.find("\"" + key + "\"") != std::string::npos;
    });
    EXPECT_TRUE(named) << key;
  }
  for (const auto& [key, value] : kept) EXPECT_EQ(readAs(store, key, value), value) << key;
}

TEST_F(SettingsStoreTest, RefusesTextThatIsNotUtf8OrHoldsNul) {
  struct Row {
    const char* name;
    std::string key;
    std::string value;
    bool keyIsBad;
  };
  const std::vector<Row> rows = {
      {"stray byte in key", "\xff", "v", true},
      {"overlong key", "\xc0\xaf", "v", true},
      {"NUL in key", std::string("a\0b", 3), "v", true},
      {"stray byte in value", "k", "\xff", false},
      {"truncated sequence in value", "k", "\xe2\x98", false},
      {"surrogate in value", "k", "\xed\xa0\x80", false},
      {"beyond U+10FFFF in value", "k", "\xf4\x90\x80\x80", false},
      {"NUL in value", "k", std::string("x\0y", 3), false},
      {"both bad", "\xff", "\xfe", true},
  };
  SettingsStore store(file_);
  int observed = 0;
  store.setWriteObserver([&](const std::string&, const SettingValue&) { ++observed; });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A bad value can only come through setString, while a bad key must be refused by all three
    // setters. The row where both are bad still expects a single line per call.
    std::vector<std::function<void()>> calls = {[&] { store.setString(row.key, row.value); }};
    if (row.keyIsBad) {
      calls.push_back([&] { store.setBool(row.key, true); });
      calls.push_back([&] { store.setInt(row.key, 1); });
    }
    for (const auto& call : calls) {
      // A new capture for each call, so the count of one applies to that call alone.
      LogCapture log;
      call();
      EXPECT_EQ(log.lines.size(), 1u);
    }
    EXPECT_FALSE(store.contains(row.key));
  }
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(observed, 0);
}

TEST_F(SettingsStoreTest, FailedWriteIsLoggedOnceAndStaysPending) {
  const fs::path sub = dir_ / "sub";
  const fs::path file = sub / "settings.json";
  LogCapture log;
  {
    SettingsStore store(file);
    store.setInt("level", 1);
    ASSERT_TRUE(store.flushIfDirty()) << "creates the missing directory";

    // The directory replaced by a regular file: root ignores permissions, not this.
    fs::remove_all(sub);
    // A regular file named sub makes every path below it impossible to open or create, even for
    // root.
    writeFile(sub, "in the way");
    store.setInt("level", 2);
    EXPECT_FALSE(store.flushIfDirty());
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_FALSE(store.flushIfDirty());
    EXPECT_FALSE(store.sync());
    EXPECT_EQ(log.lines.size(), 1u) << "the same failure again is not logged again";
    EXPECT_EQ(store.fileWrites(), 1u) << "failed writes are not writes";

    fs::remove(sub);
    // The value 2 was never lost: the failed attempts left the store dirty, so once the obstacle
    // is gone this flush recreates the directory and writes it.
    EXPECT_TRUE(store.flushIfDirty());
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(store.fileWrites(), 2u);
    EXPECT_EQ(json_integer_value(json_object_get(parseFile(file).get(), "level")), 2);
  }
  log.lines.clear();
  {
    // The destructor's write fails too: logged, not fatal.
    SettingsStore doomed(dir_ / "settings.json" / "blocked.json");
    // Placed after construction, so loading met only a missing file and the single line expected
    // below belongs to the destructor's failed write.
    writeFile(dir_ / "settings.json", "a file, not a directory");
    doomed.setBool("sound", true);
  }
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SettingsStoreTest, ObserverSeesEveryAcceptedSet) {
  SettingsStore store(file_);
  std::vector<std::pair<std::string, SettingValue>> seen;
  store.setWriteObserver(
      [&](const std::string& key, const SettingValue& value) { seen.emplace_back(key, value); });
  // Keeps the lines from the two refused calls out of the test output; their number is checked
  // elsewhere.
  LogCapture quiet;
  store.setBool("sound", false);
  store.setInt("level", 3);
  store.setString("name", "Ada");
  store.setInt("level", 3);         // unchanged, still told
  store.setString("\xff", "x");     // refused, not told
  store.setString("name", "\xff");  // refused, not told
  const std::vector<std::pair<std::string, SettingValue>> expected = {
      {"sound", false}, {"level", 3}, {"name", std::string("Ada")}, {"level", 3}};
  EXPECT_EQ(seen, expected);
}

TEST_F(SettingsStoreTest, DefaultPathFollowsXdgDataHome) {
  struct Row {
    const char* xdgDataHome;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"/data/xdg", "/data/xdg/bellhop/settings.json"},
      {nullptr, "/home/kid/.local/share/bellhop/settings.json"},
      {"", "/home/kid/.local/share/bellhop/settings.json"},
      {"relative/dir", "/home/kid/.local/share/bellhop/settings.json"},  // ignored, per XDG
  };
  ScopedEnv home("HOME", "/home/kid");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xdgDataHome ? row.xdgDataHome : "(unset)");
    // Scoped to one pass of the loop, so each row starts from the original environment.
    ScopedEnv xdg("XDG_DATA_HOME", row.xdgDataHome);
    EXPECT_EQ(SettingsStore::defaultPath(), fs::path(row.expected));
  }
}

// A writer killed at any instant leaves either the previous or the next complete file.
TEST_F(SettingsStoreTest, KilledWriterNeverLeavesAHalfWrittenFile) {
  constexpr int kRounds = 60;
  constexpr int kKeys = 64;
  // 64 keys of 2048 bytes make about 128 KiB per file, enough work for a kill to land in the
  // middle of a write yet well below the 1 MiB load limit.
  constexpr size_t kValueBytes = 2048;
  const auto valueFor = [](int generation) {
    // Every key of a generation gets the same letter, so a file mixing two neighbouring
    // generations is noticed. Generation 27 gives 27 % 26 = 1, a string of 'b'.
    return std::string(kValueBytes, static_cast<char>('a' + generation % 26));
  };
  std::minstd_rand killDelays(20240611);  // fixed seed: the same spread of kill points each run

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      SettingsStore store(file_);
      // Continues from what the previous round's killed writer left, so each child also tests that
      // file by loading it. The fallback of -1 makes the first generation 0.
      for (int generation = store.getInt("generation", -1) + 1;; ++generation) {
        const std::string value = valueFor(generation);
        for (int k = 0; k < kKeys; ++k) store.setString("key" + std::to_string(k), value);
        store.setInt("generation", generation);
        // Leaves by _exit because the child is a copy of the test process and must not run its
        // exit handlers or test cleanup.
        if (!store.flushIfDirty()) ::_exit(1);
        if (ready[1] >= 0) {
          // One complete file exists: the parent may start its countdown.
          if (::write(ready[1], "r", 1) != 1) ::_exit(2);
          ::close(ready[1]);
          ready[1] = -1;
        }
      }
    }
    ::close(ready[1]);
    char byte;
    // The parent has closed its own write end, so a child that dies early gives end of file here
    // and not an endless wait.
    const bool childWrote = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // Waits between 0 and 2999 microseconds, which spreads the kills over different moments of the
    // write loop.
    if (childWrote) ::usleep(killDelays() % 3000);
    ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the child before any check on childWrote can end the test, so no writer is left
    // running on the directory about to be removed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(childWrote);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    JsonPtr json = parseFile(file_);
    ASSERT_TRUE(json_is_object(json.get())) << readFile(file_).substr(0, 200);
    ASSERT_EQ(json_object_size(json.get()), kKeys + 1u);
    const json_int_t generation = json_integer_value(json_object_get(json.get(), "generation"));
    const std::string expected = valueFor(static_cast<int>(generation));
    for (int k = 0; k < kKeys; ++k) {
      const char* value =
          json_string_value(json_object_get(json.get(), ("key" + std::to_string(k)).c_str()));
      ASSERT_TRUE(value && value == expected) << "key" << k << " of generation " << generation;
    }
  }
  // Each child loaded the file left by the one before it, so a damaged file in any earlier round
  // would have left a copy here.
  EXPECT_TRUE(filesStartingWith(dir_, "settings.json.corrupt-").empty());
  // A temporary of the last killed writer may remain: the next store reads only its own file,
  // and removes that one (its writer has ended) with its one line; nothing else is said.
  LogCapture log;
  SettingsStore store(file_);
  // Passes with no lines too, since the last kill may have fallen between writes and left no
  // temporary.
  for (const auto& line : log.lines)
    EXPECT_NE(line.find("temporary file left by an ended run"), std::string::npos) << line;
  EXPECT_TRUE(filesStartingWith(dir_, "settings.json.tmp-").empty());
  // A lost generation would not slip through: the fallback gives valueFor(-1), a string of the
  // character before 'a', which matches neither a real value nor the empty fallback.
  EXPECT_EQ(store.getString("key0", ""), valueFor(store.getInt("generation", -1)));
}

}  // namespace
}  // namespace eng
