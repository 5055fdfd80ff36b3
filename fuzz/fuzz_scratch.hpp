// A folder of the fuzz target's own for the files it must write, made on first use and removed
// when the process ends: under $BELLHOP_FUZZ_TMP (the build tree, where the tests run it), else
// under the system's temporary folder; named by the process, so runs side by side never meet.
// A run that crashes leaves it behind for the crash to be looked at.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

class Scratch {
 public:
  explicit Scratch(const std::string& name) {
    const char* base = std::getenv("BELLHOP_FUZZ_TMP");
    const std::filesystem::path root =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    path_ = root / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The process's scratch folder `name`, removed at exit (libFuzzer ends a timed run with exit()).
inline const std::filesystem::path& scratch(const std::string& name) {
  static const Scratch folder(name);
  return folder.path();
}

}  // namespace fuzz
