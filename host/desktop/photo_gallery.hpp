// The desktop's stand-in for the phone's photo gallery: $XDG_PICTURES_DIR/bellhop, else
// ~/Pictures/bellhop.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace desktop {

std::filesystem::path galleryFolder();

// "bellhop-YYYYMMDD-HHMMSS": what a photo taken at local time `when` is called.
std::string photoStamp(std::time_t when);

// Copies `photo` into `folder` (by default the gallery) as bellhop-YYYYMMDD-HHMMSS.png (local
// time `when`, with -2, -3... when taken). Returns the new file, or an empty path after a log
// line saying why not.
std::filesystem::path saveToGallery(const std::filesystem::path& photo, std::time_t when);
std::filesystem::path saveToGallery(const std::filesystem::path& photo, std::time_t when,
                                    const std::filesystem::path& folder);

}  // namespace desktop
