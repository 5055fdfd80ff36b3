// An input script read from its file and parsed, ready to play: what --script plays, and each
// segment of the autoplay.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/script.hpp"

namespace desktop {

struct ScriptFile {
  std::filesystem::path file;  // as given; starts the player's messages
  CommandList commands;
};

// Far beyond any recording; a script takes about twice its size in memory.
inline constexpr std::uintmax_t kMostScriptBytes = 8 * 1024 * 1024;

// Nothing, with `error` the whole message to print, when the file cannot be read ("bellhop:
// cannot read the script FILE: no such file", or a folder, a FIFO, a device, more than
// kMostScriptBytes …) or does not parse ("FILE:LINE: what").
std::optional<ScriptFile> loadScriptFile(const std::filesystem::path& file, std::string& error);

}  // namespace desktop
