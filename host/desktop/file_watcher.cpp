#include "host/desktop/file_watcher.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace desktop {
namespace {

// Written and closed, renamed in, or a folder made: what a save or a new file looks like.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

}  // namespace

FileWatcher::FileWatcher(fs::path root, Mode mode) : root_(std::move(root)), mode_(mode) {
  if (mode_ == Mode::Inotify) {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) mode_ = Mode::Polling;
  }
  if (mode_ == Mode::Inotify) watchTree({});
  if (mode_ == Mode::Polling) seen_ = scan();
}

FileWatcher::~FileWatcher() {
  if (inotify_ >= 0) ::close(inotify_);
}

void FileWatcher::watchTree(const fs::path& folder) {
  const int wd = inotify_add_watch(inotify_, (root_ / folder).c_str(), kEvents | IN_ONLYDIR);
  if (wd < 0) {
    // Out of watches (a huge tree, a low limit): the whole tree is compared instead.
    if (errno == ENOSPC || errno == ENOMEM) {
      ::close(inotify_);
      inotify_ = -1;
      folders_.clear();
      mode_ = Mode::Polling;
      seen_ = scan();
    }
    return;
  }
  folders_[wd] = folder;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_ / folder, ec)) {
    if (mode_ != Mode::Inotify) return;
    std::error_code kind;
    if (entry.is_directory(kind) && !entry.is_symlink(kind))
      watchTree(folder / entry.path().filename());
  }
}

std::map<fs::path, FileWatcher::Seen> FileWatcher::scan() const {
  std::map<fs::path, Seen> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    Seen seen;
    seen.time = it->last_write_time(kind);
    seen.size = it->file_size(kind);
    out[it->path().lexically_relative(root_)] = seen;
  }
  return out;
}

std::set<fs::path> FileWatcher::changes() {
  std::set<fs::path> changed;
  if (mode_ == Mode::Polling) {
    auto now = scan();
    for (const auto& [file, seen] : now) {
      const auto before = seen_.find(file);
      if (before == seen_.end() || before->second.time != seen.time ||
          before->second.size != seen.size)
        changed.insert(file);
    }
    seen_ = std::move(now);
    return changed;
  }
  alignas(inotify_event) char buffer[16384];
  while (true) {
    const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto folder = folders_.find(event->wd);
      if (folder == folders_.end() || event->len == 0) continue;
      const fs::path file = folder->second / event->name;
      if (event->mask & IN_ISDIR) {
        // A new folder: watched from now on, and what is already in it counts as new.
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
          watchTree(file);
          std::error_code ec;
          for (auto it = fs::recursive_directory_iterator(root_ / file, ec);
               !ec && it != fs::end(it); it.increment(ec))
            if (it->is_regular_file(ec)) changed.insert(it->path().lexically_relative(root_));
          if (mode_ == Mode::Polling) return changes();
        }
        continue;
      }
      // A file made is only worth a look once it is written and closed.
      if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) changed.insert(file);
    }
  }
  return changed;
}

}  // namespace desktop
