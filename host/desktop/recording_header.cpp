/*
 * Builds the comment lines that open a recorded session, ending with a command line that replays
 * it. settingsAtStart boils the settings file down to one line: its JSON, the first-launch text,
 * or the reason it was not copied. The caller carries that line in RecordingStart to
 * recordingHeader, which prints it and also looks at its text to word the last line. The wording
 * of those results therefore ties the two functions together.
 */
#include "host/desktop/recording_header.hpp"

#include <jansson.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "host/desktop/game_version.hpp"

namespace fs = std::filesystem;

namespace desktop {
namespace {

// Settings are a few keys; anything larger is not what the game wrote and stays out of a
// one-line comment.
constexpr std::uintmax_t kLargestCopiedSettings = 64 * 1024;
// Returned by settingsAtStart and compared by content in recordingHeader, so both must go on using
// this one constant.
constexpr const char* kFirstLaunch = "none (a first launch)";

// A word a POSIX shell takes as it is, else single-quoted.
std::string shellWord(const std::string& word) {
  // An empty word is not plain: it comes out as '' and remains an argument instead of vanishing.
  bool plain = !word.empty();
  for (const char c : word) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("_-+./:=%,@").find(c) != std::string_view::npos;
    plain = plain && safe;
  }
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string settingsAtStart(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // Tested before ec, because a missing file may set ec as well and would then be reported as not
  // regular.
  if (status.type() == fs::file_type::not_found) return kFirstLaunch;
  // A folder, a FIFO or a device is the settings store's to complain about; reading a FIFO
  // here would wait for a writer.
  if (ec || status.type() != fs::file_type::regular)
    return file.string() + " is not a regular file; not copied here";
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kLargestCopiedSettings) return file.string() + " is too large to copy here";
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return file.string() + " could not be read; not copied here";
  json_error_t error;
  json_t* root = json_loadb(text.data(), text.size(), 0, &error);
  // Malformed text leaves root null, which fails this test just as an array does; json_decref
  // accepts null.
  if (!json_is_object(root)) {
    json_decref(root);
    return file.string() + " is not a JSON object (the game starts empty)";
  }
  // Sorted keys give equal settings the same line, and Jansson escapes newlines inside strings, so
  // the comment cannot spill onto a second line.
  char* compact = json_dumps(root, JSON_COMPACT | JSON_SORT_KEYS);
  json_decref(root);
  std::string line = compact ? compact : "{}";
  std::free(compact);
  return line;
}

std::vector<std::string> recordingHeader(const RecordingStart& s) {
  const std::string size = std::to_string(s.frameWidth) + "x" + std::to_string(s.frameHeight);
  std::string replay = "# replay: bellhop --headless --size " + size + " --banner-height " +
                       std::to_string(s.bannerHeight) + " --seed " + std::to_string(s.seed);
  if (!s.moreAppsUrl.empty()) replay += " --more-apps-url " + shellWord(s.moreAppsUrl);
  if (!s.rateUrl.empty()) replay += " --rate-url " + shellWord(s.rateUrl);
  replay += " --script THIS_FILE";
  // With {"a":1} the brace picks the second wording; a reason such as "... is too large to copy
  // here" falls through to the third.
  const char* settingsFile = s.settings == kFirstLaunch ? "a file that does not exist yet"
                             : s.settings.starts_with("{")
                                 ? "a file that holds the settings above"
                                 : "a file like the one this session started with";
  return {
      std::string("# bellhop ") + gameVersion() +
          ": a session recorded with --record, an input script (docs/script-format.md)",
      "# frame " + size + ", banner height " + std::to_string(s.bannerHeight) + ", seed " +
          std::to_string(s.seed),
      "# settings at the start: " + s.settings,
      replay,
      std::string("#   with --settings naming ") + settingsFile,
  };
}

}  // namespace desktop
