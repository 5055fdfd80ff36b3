/*
 * Compares a stat() signature of the file with the one from the last call, without opening the
 * file.
 */
#include "host/web/settings_watch.hpp"

#include <sys/stat.h>

namespace web {

SettingsWatch::SettingsWatch(std::filesystem::path file) : file_(std::move(file)), last_(read()) {}

std::optional<SettingsWatch::Signature> SettingsWatch::read() const {
  struct stat info {};
  if (::stat(file_.c_str(), &info) != 0) return std::nullopt;
  return Signature{static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size),
                   static_cast<long long>(info.st_mtim.tv_sec), static_cast<long long>(info.st_mtim.tv_nsec)};
}

bool SettingsWatch::changed() {
  std::optional<Signature> now = read();
  // A file that stays missing compares equal, as both are nullopt; appearing or vanishing counts
  // as a change.
  if (now == last_) return false;
  last_ = now;
  return true;
}

}  // namespace web
