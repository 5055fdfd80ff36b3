#include "engine/platform/file_utils.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/base/log.hpp"

namespace eng {
namespace fs = std::filesystem;

namespace {

// XDG asks to ignore relative values; an unset and an empty variable mean the same.
std::optional<fs::path> absoluteEnvPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

bool isRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

FileUtils::FileUtils() : searchPaths_{""} {
  std::error_code error;
  root_ = fs::current_path(error);
  if (error) root_ = ".";
}

void FileUtils::setResourceRoot(fs::path root) {
  root_ = std::move(root);
}

void FileUtils::addSearchPath(std::string path) {
  searchPaths_.push_back(std::move(path));
}

std::string FileUtils::fullPathFor(std::string_view name) const {
  if (name.empty()) return {};
  const fs::path relative(name);
  if (relative.is_absolute()) return isRegularFile(relative) ? relative.string() : std::string();
  for (const std::string& searchPath : searchPaths_) {
    // operator/ keeps an absolute search path as it is and hangs a relative one from the root.
    const fs::path candidate = (root_ / searchPath / relative).lexically_normal();
    if (isRegularFile(candidate)) return candidate.string();
  }
  return {};
}

std::optional<std::string> FileUtils::readBytes(std::string_view name) const {
  const std::string path = fullPathFor(name);
  if (path.empty()) return std::nullopt;
  return readFile(path);
}

std::optional<std::string> FileUtils::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

void FileUtils::setWritablePath(fs::path dir) {
  writable_ = std::move(dir);
}

fs::path FileUtils::writablePath() const {
  fs::path dir = writable_.empty() ? defaultDataDirectory() : writable_;
  // Checked on every call (a stat when it exists) so a directory removed meanwhile comes back.
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) log("files: cannot create %s: %s", dir.c_str(), error.message().c_str());
  return dir;
}

fs::path FileUtils::defaultDataDirectory() {
  if (auto dataHome = absoluteEnvPath("XDG_DATA_HOME")) return *dataHome / "bellhop";
  if (auto home = absoluteEnvPath("HOME")) return *home / ".local" / "share" / "bellhop";
  return fs::path("bellhop-data");
}

}  // namespace eng
