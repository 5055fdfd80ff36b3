/*
 * Turns argument text into an Options value, or into one message about the first thing found
 * wrong. parseOptions splits names from values, handles the plain switches and --watch itself, and
 * looks the other options up in a table of readers. A reader checks a value before storing it and
 * answers with the tail of a sentence, which parseOptions puts after the option's name and the
 * value. Rules about combinations run after the loop, so the order of the options does not matter
 * to them. Paths are not looked up on disk here.
 */
#include "host/desktop/options.hpp"

#include <functional>
#include <map>

#include "host/desktop/host_settings.hpp"
#include "host/desktop/text_numbers.hpp"

namespace desktop {
namespace {

// These limits also keep the later casts to int in range, since the readers compare before they
// cast.
constexpr int kLargestFrame = 16384;
constexpr int kLargestBanner = 10000;
// A day of game time: enough for any soak run, small enough to stay exact in frames.
constexpr double kLongestRun = 86400.0;
// Three frames at 30 frames a second: a picture every frame would fill a disk, not show a run.
constexpr double kShortestShotInterval = 0.1;

// Reads one option's value into the options; returns "" or what was wrong with the value.
using ValueReader = std::function<std::string(const std::string& value, Options& o)>;

// One row of the option table. A new option that takes a value needs a row here and a paragraph in
// usage().
struct ValueOption {
  const char* hint;  // what the value looks like, for "needs a value"
  ValueReader read;
};

// Splits at the first x, so 1280x720 gives 1280 and 720. Both halves are checked before either is
// stored, so a bad size leaves the options as they were.
std::string readSize(const std::string& v, Options& o) {
  const auto x = v.find('x');
  const auto w = readUnsigned(std::string_view(v).substr(0, x));
  // Without an x the height must be refused explicitly: npos + 1 wraps round to 0, so the whole
  // text would be read again and "1280" would pass as 1280x1280.
  const auto h =
      x == std::string::npos ? std::nullopt : readUnsigned(std::string_view(v).substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > kLargestFrame || *h > kLargestFrame)
    return "is not WIDTHxHEIGHT in pixels (1 to 16384 each), e.g. 1280x720";
  o.width = static_cast<int>(*w);
  o.height = static_cast<int>(*h);
  return {};
}

// An empty path in Options stands for "not given", so an empty value is refused rather than
// quietly meaning the default.
std::string readPath(const std::string& v, std::filesystem::path& out) {
  if (v.empty()) return "is empty";
  out = v;
  return {};
}

// Only emptiness is checked; the address itself is stored as written.
std::string readUrl(const std::string& v, std::string& out) {
  if (v.empty()) return "is empty";
  out = v;
  return {};
}

// The table is built at the first call and shared by later parses. The readers capture nothing and
// write only to the Options they are handed, so one parse leaves nothing behind for the next.
const std::map<std::string, ValueOption>& valueOptions() {
  static const std::map<std::string, ValueOption> table = {
      {"--size", {"WIDTHxHEIGHT in pixels, e.g. 1280x720", readSize}},
      {"--settings",
       {"a settings file",
        [](const std::string& v, Options& o) { return readPath(v, o.settings); }}},
      {"--seed",
       {"a whole number",
        [](const std::string& v, Options& o) -> std::string {
          const auto n = readUnsigned(v);
          // This tests for a missing number, not for zero: a seed of 0 is stored and stays
          // distinct from no seed.
          if (!n) return "is not a whole number (0 or more)";
          o.seed = *n;
          return {};
        }}},
      {"--banner-height",
       {"a height in pixels",
        [](const std::string& v, Options& o) -> std::string {
          const auto n = readUnsigned(v);
          // Zero is let through on purpose of the range, since bannerHeight gives it a meaning of
          // its own.
          if (!n || *n > kLargestBanner) return "is not a height in pixels (0 to 10000)";
          o.bannerHeight = static_cast<int>(*n);
          return {};
        }}},
      {"--trace",
       {"a file, or - for standard output",
        [](const std::string& v, Options& o) -> std::string {
          if (v.empty()) return "is empty";
          // The value stays plain text, so "-" is kept as it is for the check against --record at
          // the end of parseOptions.
          o.trace = v;
          return {};
        }}},
      {"--script",
       {"a script file", [](const std::string& v, Options& o) { return readPath(v, o.script); }}},
      {"--record",
       {"a file the session is written to as an input script",
        [](const std::string& v, Options& o) -> std::string {
          if (v.empty()) return "is empty";
          o.record = v;
          return {};
        }}},
      {"--autoplay-dir",
       {"a folder of .script segments",
        [](const std::string& v, Options& o) { return readPath(v, o.autoplayDir); }}},
      {"--shots",
       {"a folder", [](const std::string& v, Options& o) { return readPath(v, o.shots); }}},
      {"--shots-every",
       {"a game time in seconds",
        [](const std::string& v, Options& o) -> std::string {
          const auto s = readDecimal(v);
          // The missing number is tested first, because reading *s without one would be undefined.
          // An interval of 0.05 is refused, one of 0.5 is stored.
          if (!s || *s < kShortestShotInterval || *s > kLongestRun)
            return "is not a game time in seconds (0.1 to 86400)";
          o.shotsEvery = *s;
          return {};
        }}},
      {"--gallery",
       {"a folder", [](const std::string& v, Options& o) { return readPath(v, o.gallery); }}},
      {"--log-level",
       {"quiet, normal or verbose",
        [](const std::string& v, Options& o) -> std::string {
          // The match is exact and in lower case: "Quiet" is refused.
          static const std::map<std::string, eng::LogVerbosity> levels = {
              {"quiet", eng::LogVerbosity::Quiet},
              {"normal", eng::LogVerbosity::Normal},
              {"verbose", eng::LogVerbosity::Verbose}};
          const auto level = levels.find(v);
          if (level == levels.end()) return "is not quiet, normal or verbose";
          o.logLevel = level->second;
          return {};
        }}},
      {"--until",
       {"a game time in seconds",
        [](const std::string& v, Options& o) -> std::string {
          const auto s = readDecimal(v);
          if (!s || *s > kLongestRun) return "is not a game time in seconds (0 to 86400)";
          o.until = *s;
          return {};
        }}},
      {"--assets",
       {"the runtime asset tree (build/assets)",
        [](const std::string& v, Options& o) { return readPath(v, o.assets); }}},
      {"--more-apps-url",
       {"an address", [](const std::string& v, Options& o) { return readUrl(v, o.moreAppsUrl); }}},
      {"--rate-url",
       {"an address", [](const std::string& v, Options& o) { return readUrl(v, o.rateUrl); }}},
  };
  return table;
}

}  // namespace

// Stops at the first problem. The options that come back with an error hold whatever was read
// before it, so callers must look at the error before using them.
OptionsParse parseOptions(const std::vector<std::string>& args) {
  OptionsParse out;
  Options& o = out.options;
  // The defaults go in before the loop so that --more-apps-url and --rate-url can replace them.
  o.moreAppsUrl = HostSettings::kDefaultMoreAppsUrl;
  o.rateUrl = HostSettings::kDefaultRateUrl;
  // Returns a copy of the result with the message set, which lets each check below end the parse
  // in one statement.
  auto fail = [&out](std::string message) {
    out.error = std::move(message);
    return out;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    // -h is the one short form. Other words that do not begin with two dashes fail the next check,
    // unless an option before them took them as its value.
    const std::string arg = args[i] == "-h" ? std::string("--help") : args[i];
    if (arg.rfind("--", 0) != 0)
      return fail("unexpected argument " + quoteText(arg) + " (try --help)");
    // Only the first equals sign splits, so a value may hold more of them: --rate-url=a?b=c gives
    // the name --rate-url and the value a?b=c. Without one, substr takes the whole argument as the
    // name.
    const auto equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (name == "--headless" || name == "--help" || name == "--autoplay") {
      // An equals sign is refused even with nothing after it: "--headless=" fails too.
      if (equals != std::string::npos) return fail(name + " takes no value");
      (name == "--headless" ? o.headless : name == "--help" ? o.help : o.autoplay) = true;
      // --help does not end the parse, so a bad option after it is still reported, and main()
      // looks at the error before it prints the help.
      continue;
    }
    // --watch takes a folder when one follows, and stands alone otherwise.
    if (name == "--watch") {
      o.watch = true;
      // The equals form takes any folder that is not empty, and is the way to give one whose name
      // begins with a dash. In the other form a following argument with a dash is left alone, so
      // in "--watch --headless" the second word is read as its own option.
      if (equals != std::string::npos) {
        if (std::string problem = readPath(arg.substr(equals + 1), o.watchSources);
            !problem.empty())
          return fail("--watch \"\" " + problem);
      } else if (i + 1 < args.size() && !args[i + 1].starts_with("-")) {
        // The increment uses the folder up; otherwise the loop would meet it next and call it an
        // unexpected argument.
        o.watchSources = args[++i];
      }
      continue;
    }
    // Names must match in full; abbreviations are unknown options.
    const auto option = valueOptions().find(name);
    if (option == valueOptions().end())
      return fail("unknown option " + quoteText(name) + " (try --help)");
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it begins with, which is what lets "--trace -" work.
      // --size 640x480 and --size=640x480 come to the same.
      value = args[++i];
    } else {
      return fail(name + " needs a value: " + option->second.hint);
    }
    // A repeated option is simply read again, so the last one wins: --seed 1 --seed 2 leaves 2.
    if (std::string problem = option->second.read(value, o); !problem.empty())
      return fail(name + " " + quoteText(value) + " " + problem);
  }
  // The checks from here on need the complete set of options, so they cannot move into the loop or
  // the readers.
  if (o.autoplay && !o.script.empty())
    return fail("--autoplay and --script cannot go together (the autoplay plays its own scripts)");
  // main() fills in the default folder only after parsing, so a folder found here was given on the
  // command line.
  if (!o.autoplay && !o.autoplayDir.empty()) return fail("--autoplay-dir needs --autoplay");
  // A window has live input to record, so only a headless run must name something that plays.
  if (!o.record.empty() && o.headless && o.script.empty() && !o.autoplay)
    return fail(
        "--record with --headless needs --script (or --autoplay): headless, nothing "
        "else plays");
  // The optional is tested for being set, not for its value.
  if (o.shotsEvery && o.shots.empty())
    return fail("--shots-every needs --shots: the folder the frames go to");
  // Each writes its own format, JSON lines and an input script, and mixed in one stream neither
  // could be read back.
  if (o.record == "-" && o.trace == "-")
    return fail("--record - and --trace - cannot both go to standard output");
  return out;
}

// Starts at 1 to leave out the program's name, and copies the arguments into strings.
OptionsParse parseOptions(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parseOptions(args);
}

// The two page addresses come from the same constants parseOptions starts with, so text and
// behaviour agree. The other defaults, such as 1280x720 and 90, are written out by hand and must
// be changed together with Options.
std::string usage() {
  return "usage: bellhop [options]\n"
         "Runs the game in a window (the mouse is the finger, Escape and Backspace the back key,\n"
         "minimising sends it to the background, F12 takes a picture into --shots), or without\n"
         "one.\n"
         "\n"
         "  --headless             no window: frames run as fast as the machine allows (at 30\n"
         "                         a second when there is nothing to play)\n"
         "  --size WxH             frame size in pixels (default 1280x720)\n"
         "  --settings PATH        settings file (default: the engine's)\n"
         "  --seed N               seeds the game's random numbers\n"
         "  --banner-height N      banner height in pixels the host reports (default 90; 0: the\n"
         "                         banner request is never answered)\n"
         "  --trace FILE           writes every event as JSON lines (- for standard output)\n"
         "  --script FILE          plays an input script (docs/script-format.md)\n"
         "  --record FILE          writes the session as an input script that --script\n"
         "                         replays: touches, keys, background and foreground, F12\n"
         "                         pictures (a window's, or headless a script's); - for\n"
         "                         standard output\n"
         "  --autoplay             plays the whole game as a demo (not with --script): the\n"
         "                         script segments of the autoplay folder in name order, a\n"
         "                         picture a step in --shots (step-001.png ...), progress on\n"
         "                         standard error, and at the end contact-sheet.png\n"
         "  --autoplay-dir DIR     the segments' folder (default: autoplay next to the program)\n"
         "  --shots DIR            folder for the pictures of a script, F12 and the autoplay\n"
         "                         (default: the current one); its parent must exist\n"
         "  --shots-every SECONDS  also a frame into --shots every SECONDS of game time (not\n"
         "                         written into a --record recording)\n"
         "  --gallery DIR          where the dress-up's photos are saved (default: in a window\n"
         "                         the desktop's picture folder, Pictures/bellhop; headless,\n"
         "                         --shots, or a temporary folder removed at the end)\n"
         "  --until SECONDS        stops at that game time\n"
         "  --log-level LEVEL      what reaches the terminal: quiet (only the run's result and\n"
         "                         what stops it), normal (default: no engine debug lines),\n"
         "                         verbose (every line); the trace always has every line\n"
         "  --assets DIR           the runtime asset tree (default: assets next to the program)\n"
         "  --watch [DIR]          live reload: edits of the asset sources (DIR, default the\n"
         "                         sources the tree was built from) are built and shown in\n"
         "                         the running game (docs/live-reload.md)\n"
         "  --more-apps-url URL    the maker's store page (default " +
         std::string(HostSettings::kDefaultMoreAppsUrl) +
         ")\n"
         "  --rate-url URL         this app's store page (default " +
         std::string(HostSettings::kDefaultRateUrl) +
         ")\n"
         "  -h, --help             this text\n"
         "\n"
         "Exit status: 0 when the run ended normally, 2 for a bad option or script, 1 when the\n"
         "host itself could not run.\n";
}

}  // namespace desktop
