// Which files under a folder have been written since the last look. Linux's inotify where it
// exists (every folder watched, new folders as they come); elsewhere, or when the watches run
// out, a comparison of every file's time and size. A file saved as editors do (written to a
// temporary name, then renamed over the old one) counts as written under its own name.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace desktop {

class FileWatcher {
 public:
  enum class Mode { Inotify, Polling };
  // Starts watching `root` (which must be a folder); `mode` Polling forces the fallback.
  explicit FileWatcher(std::filesystem::path root, Mode mode = Mode::Inotify);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // The files written since the last call, relative to the root; never blocks.
  std::set<std::filesystem::path> changes();
  Mode mode() const { return mode_; }

 private:
  struct Seen {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
  };
  void watchTree(const std::filesystem::path& folder);
  std::map<std::filesystem::path, Seen> scan() const;

  std::filesystem::path root_;
  Mode mode_;
  int inotify_ = -1;
  std::unordered_map<int, std::filesystem::path> folders_;  // watch descriptor -> relative folder
  std::map<std::filesystem::path, Seen> seen_;              // polling only
};

}  // namespace desktop
