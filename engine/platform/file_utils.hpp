// Where the engine finds assets and where it may write. Names are resolved through ordered search
// paths; the first path is the resource root itself, further paths are appended after it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class FileUtils {
 public:
  FileUtils();

  // The folder relative search paths hang from (the runtime asset tree). Default: the current
  // directory.
  void setResourceRoot(std::filesystem::path root);
  const std::filesystem::path& resourceRoot() const { return root_; }

  // Appends a search path (relative to the resource root, or absolute). The list starts with
  // the resource root itself ("").
  void addSearchPath(std::string path);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }

  // The first existing regular file for `name`: an absolute name as it is, otherwise each search
  // path in order. Empty when nothing matches.
  std::string fullPathFor(std::string_view name) const;
  bool exists(std::string_view name) const { return !fullPathFor(name).empty(); }
  // The whole file found for `name`, or nothing.
  std::optional<std::string> readBytes(std::string_view name) const;
  // The whole file at a path as it is (one fullPathFor already found), or nothing.
  static std::optional<std::string> readFile(const std::string& path);

  // The directory for the photo and the settings: set by the host, else the user's data
  // directory ($XDG_DATA_HOME, else ~/.local/share, then bellhop/). Created on first use.
  void setWritablePath(std::filesystem::path dir);
  std::filesystem::path writablePath() const;

  // $XDG_DATA_HOME/bellhop, else $HOME/.local/share/bellhop (else ./bellhop-data).
  static std::filesystem::path defaultDataDirectory();

 private:
  std::filesystem::path root_;
  std::vector<std::string> searchPaths_;
  std::filesystem::path writable_;
};

}  // namespace eng
