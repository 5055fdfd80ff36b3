// Folders of a test's own, under the build tree's scratch folder: CTest gives every test
// BELLHOP_TEST_TMP (the build's test-tmp), so nothing a test writes lands outside the build.
// A test binary run by hand without it writes under the system's temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

inline std::filesystem::path testTmpRoot() {
  const char* base = std::getenv("BELLHOP_TEST_TMP");
  return base && *base ? std::filesystem::path(base)
                       : std::filesystem::temp_directory_path() / "bellhop-test";
}

// `name` under the scratch folder, emptied: what an earlier run left there is gone.
inline std::filesystem::path freshTestDir(const std::string& name) {
  const std::filesystem::path dir = testTmpRoot() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The running test's own folder, "Suite.Test-PID": the process id keeps two runs of the same
// binary at once (a sanitizer build beside a normal one) from emptying each other's.
inline std::filesystem::path freshTestDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name =
      std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(::getpid());
  std::replace(name.begin(), name.end(), '/', '_');
  return freshTestDir(name);
}

}  // namespace testing_support
