/*
 * Settles a run's photo folder at construction or, for a headless run given none, leaves it to the
 * first save, whose temporary folder later photos share.
 */
#include "host/desktop/run_gallery.hpp"

#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>

#include "engine/base/log.hpp"
#include "host/desktop/photo_gallery.hpp"

namespace fs = std::filesystem;

namespace desktop {

RunGallery::RunGallery(bool window, fs::path gallery, fs::path shots) {
  if (!gallery.empty())
    chosen_ = std::move(gallery);
  else if (window)
    chosen_ = galleryFolder();
  else
    chosen_ = std::move(shots);
}

RunGallery::~RunGallery() {
  if (!temporary_) return;
  // With an error_code, a failed removal is dropped rather than thrown out of the destructor.
  std::error_code ec;
  fs::remove_all(*temporary_, ec);
}

fs::path RunGallery::folder() const {
  if (!chosen_.empty()) return chosen_;
  return temporary_ ? *temporary_ : fs::path();
}

fs::path RunGallery::save(const fs::path& photo) {
  if (chosen_.empty() && !temporary_) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "bellhop-photos-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (ec || !mkdtemp(pattern.data())) {
      eng::log("savePhoto: cannot make a temporary folder for the photo; nothing saved");
      return {};
    }
    temporary_ = pattern;
  }
  return saveToGallery(photo, std::time(nullptr), folder());
}

}  // namespace desktop
