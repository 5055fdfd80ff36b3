/*
 * Copies a finished photo into a gallery folder under a name made from the time. The shorter
 * saveToGallery picks the folder with galleryFolder and passes on to the longer one, which makes
 * the folder and looks for a free name. Failures are logged and come back as an empty path.
 */
#include "host/desktop/photo_gallery.hpp"

#include <cstdlib>
#include <string>

#include "engine/base/log.hpp"

namespace fs = std::filesystem;

namespace desktop {
namespace {
constexpr int kMostCopiesPerSecond = 1000;
}

fs::path galleryFolder() {
  // A variable that is set but empty counts as unset, here and for HOME; without either, the
  // gallery lies under the current folder.
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  if (pictures && *pictures) return fs::path(pictures) / "bellhop";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / "Pictures" / "bellhop";
}

// Local time to the second, so photos taken within one second share a stamp and saveToGallery has
// to number them.
std::string photoStamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "bellhop-%Y%m%d-%H%M%S", &local);
  return stamp;
}

fs::path saveToGallery(const fs::path& photo, std::time_t when) {
  return saveToGallery(photo, when, galleryFolder());
}

fs::path saveToGallery(const fs::path& photo, std::time_t when, const fs::path& folder) {
  std::error_code ec;
  // Checked before the folder is made, so a missing photo leaves no empty gallery behind.
  if (!fs::is_regular_file(photo, ec)) {
    eng::log("savePhoto: there is no photo at %s; nothing saved", photo.c_str());
    return {};
  }
  fs::create_directories(folder, ec);
  if (ec) {
    eng::log("savePhoto: cannot make the gallery folder %s: %s", folder.c_str(),
             ec.message().c_str());
    return {};
  }
  const std::string stamp = photoStamp(when);
  for (int n = 1; n <= kMostCopiesPerSecond; ++n) {
    // The first photo has the bare stamp, the second ends in "-2", the third in "-3".
    const fs::path target = folder / (stamp + (n == 1 ? "" : "-" + std::to_string(n)) + ".png");
    // Never overwrites: a name already taken moves on to the next.
    if (fs::copy_file(photo, target, fs::copy_options::none, ec)) {
      eng::log("savePhoto: saved %s", target.c_str());
      return target;
    }
    // Only a taken name is worth another try; a different failure ends the save at once.
    if (ec != std::errc::file_exists) {
      eng::log("savePhoto: cannot copy the photo to %s: %s", target.c_str(), ec.message().c_str());
      return {};
    }
  }
  eng::log("savePhoto: too many photos this second in %s; nothing saved", folder.c_str());
  return {};
}

}  // namespace desktop
