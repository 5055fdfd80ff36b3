// A writer killed between writing its temporary file and renaming it leaves
// "settings.json.tmp-PID" behind. The next launch removes those of ended runs, and nothing else.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.hpp"
#include "engine/store/settings_store.hpp"
#include "support/engine_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// A pid that belonged to a process now gone: a child that has exited and been reaped.
pid_t endedPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(SettingsStaleFiles, AnEndedWritersTemporaryFilesGoAtLaunchWithOneLine) {
  const fs::path dir = testing_support::scratchDirectory("SettingsStaleFiles");
  const pid_t ended = endedPid();
  const std::string deadOne = "settings.json.tmp-" + std::to_string(ended);
  const std::string kept[] = {
      "settings.json.tmp-" + std::to_string(::getppid()),  // a live process's
      "settings.json.tmp-12ab",                            // not a pid
      "settings.json.tmp-",                                // no pid
      "other.json.tmp-" + std::to_string(ended),           // another file's
      "settings.json.bak",
  };
  std::ofstream(dir / deadOne) << "{\"half\": ";
  for (const std::string& name : kept) std::ofstream(dir / name) << "x";
  std::ofstream(dir / "settings.json") << R"({"soundState": false})";

  std::vector<std::string> logged;
  auto previous = eng::setLogHook([&](std::string_view line) { logged.emplace_back(line); });
  {
    eng::SettingsStore store(dir / "settings.json");
    EXPECT_FALSE(store.getBool("soundState", true)) << "the settings themselves are read";
  }
  eng::setLogHook(std::move(previous));

  EXPECT_FALSE(fs::exists(dir / deadOne));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "settings: removed 1 temporary file left by an ended run beside " +
                           (dir / "settings.json").string() + ": " + deadOne);
}

}  // namespace
