/*
 * Checks a folder a run will write to and makes it if only its last part is missing, answering
 * with a message instead of an error code.
 */
#include "host/desktop/output_folder.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace desktop {

std::string makeOutputFolder(const fs::path& folder, const std::string& option) {
  const std::string named = option + " " + folder.string();
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return {};
  if (fs::exists(folder, ec)) return named + " is not a folder";
  // Made absolute first, so that a bare "shots" has the current folder as its parent and not an
  // empty path.
  fs::path parent = fs::absolute(folder, ec).lexically_normal().parent_path();
  // "shots/" names the folder "shots": its path ends in an empty name.
  if (folder.filename().empty()) parent = parent.parent_path();
  if (!fs::is_directory(parent, ec))
    return named + ": the folder " + parent.string() +
           " does not exist (only the last folder of the path is made)";
  // create_directory also answers false when the folder already exists, so one that appeared since
  // the first check still counts as success.
  if (!fs::create_directory(folder, ec) && !fs::is_directory(folder))
    return named + ": cannot make the folder: " + ec.message();
  return {};
}

}  // namespace desktop
