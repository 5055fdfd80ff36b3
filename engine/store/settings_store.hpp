// The persistent key-value settings store: booleans, 32-bit integers and strings, kept as one
// JSON object in a file. Values set during a frame are written by the end of that frame
// (flushIfDirty, called by the director) through an atomic replace; sync() also forces the data
// to disk (background, exit). Used from the main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

using SettingValue = std::variant<bool, std::int32_t, std::string>;

class SettingsStore {
 public:
  // Reads the file at `file`. A missing file is an empty store. A file that cannot be parsed or
  // is over 1 MB is renamed aside (see docs) with one warning line, and the store starts empty.
  // A path that cannot be opened or read (no permission) or is no regular file (a directory, a
  // FIFO, a device) is left as it is, with one warning line: the store starts empty and keeps
  // its values in memory only, never writing there. A symbolic link is written through.
  explicit SettingsStore(std::filesystem::path file);
  ~SettingsStore();  // writes pending changes
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // $XDG_DATA_HOME/bellhop/settings.json, else ~/.local/share/bellhop/settings.json.
  static std::filesystem::path defaultPath();

  // A key holding a value of another type reads as absent.
  bool getBool(std::string_view key, bool fallback) const;
  std::int32_t getInt(std::string_view key, std::int32_t fallback) const;
  std::string getString(std::string_view key, std::string_view fallback) const;
  bool contains(std::string_view key) const;

  // Keys and strings must be valid UTF-8 without NUL; anything else is refused with a log line.
  void setBool(std::string_view key, bool value);
  void setInt(std::string_view key, std::int32_t value);
  void setString(std::string_view key, std::string_view value);

  bool dirty() const { return dirty_; }
  // Writes the file if a value changed since the last write. Returns false if writing failed
  // (logged; the data stays pending and is tried again at the next flush) or the file is left
  // alone (logged when loading).
  bool flushIfDirty();
  // Writes if needed and forces file and directory to disk.
  bool sync();

  const std::filesystem::path& path() const { return path_; }
  // How many times the file has been written whole (what a host that copies the file elsewhere
  // after each write, as the web page does, watches for).
  std::uint64_t fileWrites() const { return fileWrites_; }

  // Told of every set (the trace's "set" event), whether or not the value changed.
  using WriteObserver = std::function<void(const std::string& key, const SettingValue& value)>;
  void setWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }

 private:
  void load();
  void leaveFileAlone(const std::string& reason);
  void set(std::string_view key, SettingValue value);
  bool write(bool durable);
  bool writeFailed(std::string message);

  std::filesystem::path path_;
  std::map<std::string, SettingValue, std::less<>> values_;
  bool dirty_ = false;
  bool unsynced_ = false;  // written since the last fsync
  std::uint64_t fileWrites_ = 0;
  bool leaveFileAlone_ = false;  // the path was unusable but not ours to replace: memory only
  std::string lastFailure_;      // a repeating write failure is logged once
  WriteObserver observer_;
};

}  // namespace eng
