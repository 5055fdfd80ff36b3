// The command line of the desktop host. Parsing is pure: argument text in, options or one
// message naming what was wrong out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.hpp"

namespace desktop {

struct Options {
  bool headless = false;
  int width = 1280, height = 720;
  // Empty: the engine's default settings file.
  std::filesystem::path settings;
  std::optional<unsigned long long> seed;
  // The banner the host pretends to load; 0 never answers the banner request.
  int bannerHeight = 90;
  // "-" is standard output; empty writes no trace.
  std::string trace;
  std::filesystem::path script;
  // Writes the session as an input script (the window's input, or the script's headless);
  // "-" is standard output, empty records nothing.
  std::string record;
  // Plays the whole game as a demo from the segments in `autoplayDir` (empty: the program's
  // `autoplay` folder, filled in by main()).
  bool autoplay = false;
  std::filesystem::path autoplayDir;
  std::filesystem::path shots;
  // A frame into --shots every so many seconds of game time; unset takes none.
  std::optional<double> shotsEvery;
  // Where "savePhoto" puts the photo. Empty: a window's gallery is the desktop's picture
  // folder; a headless run keeps its photos in --shots, or in a temporary folder it removes.
  std::filesystem::path gallery;
  // How much of the log reaches the terminal (unset: as the engine has it, normal); the trace
  // has every line.
  std::optional<eng::LogVerbosity> logLevel;
  // Game time in seconds after which the run stops.
  std::optional<double> until;
  // The runtime asset tree; empty: the one next to the program.
  std::filesystem::path assets;
  // Live reload: watches the tree's sources (or `watchSources`) and brings every edit into the
  // running game (docs/live-reload.md).
  bool watch = false;
  std::filesystem::path watchSources;
  std::string moreAppsUrl;
  std::string rateUrl;
  bool help = false;
};

struct OptionsParse {
  Options options;
  // Empty when the arguments were good.
  std::string error;
};

// `args` excludes the program name.
OptionsParse parseOptions(const std::vector<std::string>& args);
OptionsParse parseOptions(int argc, char** argv);

// The text --help prints.
std::string usage();

}  // namespace desktop
