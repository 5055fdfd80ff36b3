// The comment lines a recording starts with: what a replay needs to play the session the same
// way (the game's version, the frame size, the banner height, the seed, the settings the game
// started with) and the command line that replays it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

// eng::Random's own seed: what a run without --seed plays with (checked by a test).
inline constexpr std::uint64_t kEngineSeed = 1;

struct RecordingStart {
  int frameWidth = 0, frameHeight = 0;  // pixels
  int bannerHeight = 0;
  std::uint64_t seed = kEngineSeed;
  // Empty: the defaults, left out of the replay's command line.
  std::string moreAppsUrl, rateUrl;
  // settingsAtStart(): the settings file as the game found it.
  std::string settings;
};

// One line, without its newlines: the file's values as compact JSON, "none (a first launch)",
// or why they could not be copied.
std::string settingsAtStart(const std::filesystem::path& file);

// Every line starts with "# ".
std::vector<std::string> recordingHeader(const RecordingStart& start);

}  // namespace desktop
