#include "engine/store/settings_store.hpp"

#include <fcntl.h>
#include <jansson.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/platform/file_utils.hpp"

namespace eng {
namespace fs = std::filesystem;

namespace {

struct JsonDeleter {
  void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

std::string errnoText(int error) {
  return std::strerror(error);
}

// Jansson's own check, so everything accepted here can be written and read back by it.
bool isStorableText(std::string_view text) {
  if (text.empty()) return true;
  if (text.find('\0') != std::string_view::npos) return false;
  return JsonPtr(json_stringn(text.data(), text.size())) != nullptr;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Returns close()'s result: a delayed write error can show up only here.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// A real settings file is a few hundred bytes; anything this big was not written by us, and
// reading it whole at every start would cost more than it could be worth.
constexpr off_t kMaxFileBytes = 1 << 20;

// Returns 0, EFBIG when the file holds more than `limit` bytes, or the errno of the failure.
int readWholeFile(int fd, std::string& out, size_t limit) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    out.append(buffer, static_cast<size_t>(n));
    // The size was checked before reading; this catches a file that grows meanwhile.
    if (out.size() > limit) return EFBIG;
  }
}

int writeWholeBuffer(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

fs::path directoryOf(const fs::path& file) {
  fs::path dir = file.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// The file a chain of symbolic links ends at (which may not exist yet), or `file` itself. Writes
// replace that file, so a link the player made stays a link.
fs::path linkTarget(const fs::path& file) {
  fs::path current = file;
  // The kernel's own limit; a longer chain (or a loop) fails to open and is never written.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::error_code error;
    const fs::path next = fs::read_symlink(current, error);
    if (error) break;
    current = next.is_absolute() ? next : directoryOf(current) / next;
  }
  return current;
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

int fsyncPath(const fs::path& path, int flags) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags));
  if (fd.get() < 0) return errno;
  if (::fsync(fd.get()) != 0) return errno;
  return 0;
}

// Never replaces an existing file, so an older aside copy survives.
int renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // Filesystems without RENAME_NOREPLACE: check first (only this process writes here).
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Moves an unusable settings file out of the way to <name>.corrupt-<local time>[-n], keeping
// its bytes for a later look, and logs the one warning about it.
void setAside(const fs::path& file, const std::string& reason) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = file.string() + ".corrupt-" + stamp;

  std::string aside = base;
  int error = EEXIST;
  for (int attempt = 1; attempt <= 1000 && error == EEXIST; ++attempt) {
    aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    error = renameNoReplace(file, aside);
  }
  if (error == 0) {
    log("settings: warning: %s is unusable (%s); moved it to %s, starting empty", file.c_str(),
        reason.c_str(), aside.c_str());
  } else {
    log("settings: warning: %s is unusable (%s) and could not be moved to %s (%s); starting empty",
        file.c_str(), reason.c_str(), aside.c_str(), errnoText(error).c_str());
  }
}

int appendToString(const char* buffer, size_t size, void* text) {
  static_cast<std::string*>(text)->append(buffer, size);
  return 0;
}

json_t* toJson(const SettingValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return json_boolean(*flag);
  if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) return json_integer(*number);
  const std::string& text = std::get<std::string>(value);
  // Checked when it was set or loaded.
  return json_stringn_nocheck(text.data(), text.size());
}

// A temporary file of ours is the settings file's name, ".tmp-" and the writer's pid.
std::optional<pid_t> writerOf(const std::string& name, const std::string& settingsName) {
  const std::string prefix = settingsName + ".tmp-";
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size();
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(first, last, pid);
  if (error != std::errc() || end != last || pid <= 0) return std::nullopt;
  return pid;
}

// A writer killed between creating its temporary file and renaming it leaves the file behind
// for good. Only the settings file's own kind, beside it, of a process that no longer exists,
// is removed: a live writer (another instance, or a pid taken again since) keeps its file.
void removeStaleTemporaries(const fs::path& settingsFile) {
  const fs::path target = linkTarget(settingsFile);
  const std::string settingsName = target.filename().string();
  std::error_code ec;
  std::vector<std::string> removed;
  for (const auto& entry : fs::directory_iterator(directoryOf(target), ec)) {
    const std::string name = entry.path().filename().string();
    const auto pid = writerOf(name, settingsName);
    if (!pid || *pid == ::getpid()) continue;
    if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code kind;
    if (!entry.is_regular_file(kind)) continue;
    if (::unlink(entry.path().c_str()) == 0) removed.push_back(name);
  }
  if (removed.empty()) return;
  std::string names;
  for (const std::string& name : removed) names += (names.empty() ? "" : ", ") + name;
  log("settings: removed %zu temporary file%s left by an ended run beside %s: %s", removed.size(),
      removed.size() == 1 ? "" : "s", target.c_str(), names.c_str());
}

}  // namespace

SettingsStore::SettingsStore(fs::path file) : path_(std::move(file)) {
  removeStaleTemporaries(path_);
  load();
}

SettingsStore::~SettingsStore() {
  if (dirty_) flushIfDirty();
}

fs::path SettingsStore::defaultPath() {
  return FileUtils::defaultDataDirectory() / "settings.json";
}

bool SettingsStore::getBool(std::string_view key, bool fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const bool* value = std::get_if<bool>(&it->second);
  return value ? *value : fallback;
}

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::int32_t* value = std::get_if<std::int32_t>(&it->second);
  return value ? *value : fallback;
}

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(fallback);
}

bool SettingsStore::contains(std::string_view key) const {
  return values_.contains(key);
}

void SettingsStore::setBool(std::string_view key, bool value) {
  set(key, SettingValue(std::in_place_type<bool>, value));
}

void SettingsStore::setInt(std::string_view key, std::int32_t value) {
  set(key, SettingValue(std::in_place_type<std::int32_t>, value));
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
  if (!isStorableText(value)) {
    // Checked before the key so the key is known to be printable in the message.
    if (isStorableText(key)) {
      log("settings: refused the value for \"%.*s\": not valid UTF-8 or holds NUL",
          static_cast<int>(key.size()), key.data());
    } else {
      log("settings: refused a key and value that are not valid UTF-8 or hold NUL");
    }
    return;
  }
  set(key, SettingValue(std::in_place_type<std::string>, value));
}

void SettingsStore::set(std::string_view key, SettingValue value) {
  if (!isStorableText(key)) {
    log("settings: refused a key (%zu bytes): not valid UTF-8 or holds NUL", key.size());
    return;
  }
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(value)).first;
    dirty_ = true;
  } else if (it->second != value) {
    it->second = std::move(value);
    dirty_ = true;
  }
  if (observer_) observer_(it->first, it->second);
}

bool SettingsStore::flushIfDirty() {
  return dirty_ ? write(/*durable=*/false) : true;
}

bool SettingsStore::sync() {
  if (dirty_) return write(/*durable=*/true);
  if (!unsynced_) return true;
  // Written by earlier flushes but maybe still only in the page cache.
  if (const int error = fsyncPath(path_, 0)) {
    return writeFailed("cannot fsync " + path_.string() + ": " + errnoText(error));
  }
  const fs::path dir = directoryOf(linkTarget(path_));
  if (const int error = fsyncPath(dir, O_DIRECTORY)) {
    return writeFailed("cannot fsync " + dir.string() + ": " + errnoText(error));
  }
  unsynced_ = false;
  lastFailure_.clear();
  return true;
}

void SettingsStore::load() {
  const fs::path file = linkTarget(path_);
  // O_NONBLOCK: a FIFO must not wait for a writer; O_NOCTTY: a terminal must not become ours.
  // What the path is gets checked on the opened descriptor, so it cannot change in between.
  FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    const int error = errno;
    // ENOTDIR: a parent is a file, so there is no settings file either.
    if (error == ENOENT || error == ENOTDIR) return;
    // No permission, a socket, a loop of links: the player's settings may well be in there.
    leaveFileAlone("cannot open " + path_.string() + " (" + errnoText(error) + ")");
    return;
  }
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) {
    leaveFileAlone("cannot inspect " + path_.string() + " (" + errnoText(errno) + ")");
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    leaveFileAlone(path_.string() + " is " + kindOf(info.st_mode) + ", not a regular file");
    return;
  }
  if (info.st_size > kMaxFileBytes) {
    fd.close();
    setAside(file, "larger than 1 MB: " + std::to_string(info.st_size) + " bytes");
    return;
  }
  std::string bytes;
  const int readError = readWholeFile(fd.get(), bytes, static_cast<size_t>(kMaxFileBytes));
  fd.close();
  if (readError == EFBIG) {
    setAside(file, "larger than 1 MB: it grew while being read");
    return;
  }
  if (readError != 0) {
    leaveFileAlone("cannot read " + path_.string() + " (" + errnoText(readError) + ")");
    return;
  }

  json_error_t parseError;
  // No JSON_ALLOW_NUL: a NUL inside a string marks a file we did not write.
  const JsonPtr root(json_loadb(bytes.data(), bytes.size(), 0, &parseError));
  if (!root) {
    setAside(file, "line " + std::to_string(parseError.line) + ": " + parseError.text);
    return;
  }
  if (!json_is_object(root.get())) {
    setAside(file, "the top level is not an object");
    return;
  }

  const char* key;
  json_t* item;
  json_object_foreach(root.get(), key, item) {
    if (json_is_boolean(item)) {
      values_.emplace(key, SettingValue(std::in_place_type<bool>, json_is_true(item)));
    } else if (json_is_integer(item)) {
      const json_int_t number = json_integer_value(item);
      if (number < std::numeric_limits<std::int32_t>::min() ||
          number > std::numeric_limits<std::int32_t>::max()) {
        log("settings: dropped \"%s\" from %s: %" JSON_INTEGER_FORMAT " is out of range", key,
            path_.c_str(), number);
        continue;
      }
      values_.emplace(
          key, SettingValue(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(number)));
    } else if (json_is_string(item)) {
      values_.emplace(key, SettingValue(std::in_place_type<std::string>, json_string_value(item),
                                        json_string_length(item)));
    } else {
      log("settings: dropped \"%s\" from %s: not a boolean, integer or string", key, path_.c_str());
    }
  }
}

void SettingsStore::leaveFileAlone(const std::string& reason) {
  log("settings: warning: %s; left as it is, settings are kept in memory only", reason.c_str());
  leaveFileAlone_ = true;
}

bool SettingsStore::write(bool durable) {
  if (leaveFileAlone_) return false;  // said once when loading
  const JsonPtr root(json_object());
  if (!root) return writeFailed("out of memory");
  for (const auto& [key, value] : values_) {
    // Keys were checked when set or loaded.
    if (json_object_setn_new_nocheck(root.get(), key.data(), key.size(), toJson(value)) != 0) {
      return writeFailed("out of memory");
    }
  }
  std::string text;
  if (json_dump_callback(root.get(), appendToString, &text, JSON_INDENT(2)) != 0) {
    return writeFailed("out of memory");
  }
  text.push_back('\n');

  const fs::path target = linkTarget(path_);
  struct stat existing;
  if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    // Appeared since loading: never replace a device or someone's directory.
    return writeFailed(target.string() + " is " + kindOf(existing.st_mode) + "; not replaced");
  }
  // Same directory as the target so the rename stays on one filesystem; the pid keeps a second
  // process (or a forked child) from sharing it.
  const fs::path temp = target.string() + ".tmp-" + std::to_string(::getpid());
  const int openFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  FileDescriptor fd(::open(temp.c_str(), openFlags, 0644));
  if (fd.get() < 0 && errno == ENOENT) {
    // First write: create the directories only now, not on every frame.
    std::error_code ignored;
    fs::create_directories(directoryOf(target), ignored);
    fd.reset(::open(temp.c_str(), openFlags, 0644));
  }
  if (fd.get() < 0) return writeFailed("cannot create " + temp.string() + ": " + errnoText(errno));

  int error = writeWholeBuffer(fd.get(), text.data(), text.size());
  if (error == 0 && durable && ::fsync(fd.get()) != 0) error = errno;
  if (fd.close() != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return writeFailed("cannot write " + target.string() + ": " + errnoText(error));
  }
  dirty_ = false;
  unsynced_ = true;
  ++fileWrites_;

  if (durable) {
    // Makes the rename itself survive a power cut.
    const fs::path dir = directoryOf(target);
    if (const int dirError = fsyncPath(dir, O_DIRECTORY)) {
      return writeFailed("cannot fsync " + dir.string() + ": " + errnoText(dirError));
    }
    unsynced_ = false;
  }
  lastFailure_.clear();
  return true;
}

bool SettingsStore::writeFailed(std::string message) {
  // The director retries every frame; a persistent failure would flood the log and the trace.
  if (message != lastFailure_) log("settings: %s", message.c_str());
  lastFailure_ = std::move(message);
  return false;
}

}  // namespace eng
