// Sees the settings store's writes reach its file, so the page can copy the folder to the
// browser's storage right after each one. The store writes at the end of a frame in which a
// value changed, by replacing the file; the file's identity, size and time tell that it did.
#pragma once

#include <filesystem>
#include <optional>
#include <tuple>

namespace web {

class SettingsWatch {
 public:
  explicit SettingsWatch(std::filesystem::path file);
  // True when the file changed since the last call (or since the watch began).
  bool changed();

 private:
  using Signature = std::tuple<unsigned long long, long long, long long, long long>;
  std::optional<Signature> read() const;

  std::filesystem::path file_;
  std::optional<Signature> last_;
};

}  // namespace web
