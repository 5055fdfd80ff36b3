// Where a run's photos go. A window is the player's game: its photos land in the desktop's
// gallery (photo_gallery.hpp) unless --gallery says otherwise. A headless run is a test, a demo
// or a QA script: it never writes into the player's picture folder, keeping its photos in
// --gallery, else beside its --shots, else in a temporary folder removed when the run ends.
#pragma once

#include <filesystem>
#include <optional>

namespace desktop {

class RunGallery {
 public:
  // `gallery` and `shots` as the options give them ("" when not given).
  RunGallery(bool window, std::filesystem::path gallery, std::filesystem::path shots);
  ~RunGallery();
  RunGallery(const RunGallery&) = delete;
  RunGallery& operator=(const RunGallery&) = delete;

  // Saves the photo as the gallery does, into this run's folder (a temporary one is made on
  // the first photo). Returns the new file, or empty after a log line.
  std::filesystem::path save(const std::filesystem::path& photo);

  // The folder the next photo goes to; empty while the temporary one is still to be made.
  std::filesystem::path folder() const;

 private:
  std::filesystem::path chosen_;
  std::optional<std::filesystem::path> temporary_;
};

}  // namespace desktop
