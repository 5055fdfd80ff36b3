/*
 * Feeds command lines to parseOptions and compares what comes back: the options it filled in, or
 * the exact line that says why it refused. An empty error stands for acceptance. Most tests are
 * tables of rows walked by one of two helpers, one for accepted lines and one for refused ones,
 * and each row is parsed afresh, so rows do not affect one another. Autoplay and recording have
 * tables of their own because they also depend on which other options are present. The last test
 * holds the usage text to the same option names.
 */
#include "host/desktop/options.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "host/desktop/host_settings.hpp"

using desktop::Options;
using desktop::parseOptions;

namespace {

TEST(Options, DefaultsAreAWindowOfTheUsualSize) {
  const auto parsed = parseOptions(std::vector<std::string>{});
  // An assertion rather than an expectation: the defaults below mean little if the empty command
  // line was refused.
  ASSERT_EQ(parsed.error, "");
  const Options& o = parsed.options;
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_EQ(o.bannerHeight, 90);
  // An empty string stands for an option that was not given. That stays unambiguous because an
  // empty value on the command line, as in "--trace=", is refused.
  EXPECT_TRUE(o.settings.empty());
  EXPECT_TRUE(o.trace.empty());
  // Optional rather than zero by default, since 0 is a value a user may ask for: "--until 0" is
  // accepted and differs from no limit at all.
  EXPECT_FALSE(o.seed.has_value());
  EXPECT_FALSE(o.until.has_value());
  EXPECT_FALSE(o.shotsEvery.has_value()) << "periodic frames are opt-in";
  EXPECT_TRUE(o.gallery.empty());
  EXPECT_FALSE(o.logLevel.has_value());
  EXPECT_FALSE(o.autoplay);
  EXPECT_TRUE(o.autoplayDir.empty());
  EXPECT_EQ(o.moreAppsUrl, desktop::HostSettings::kDefaultMoreAppsUrl);
  EXPECT_EQ(o.rateUrl, desktop::HostSettings::kDefaultRateUrl);
}

// A command line the parser takes, and what the options then hold.
struct Good {
  std::vector<std::string> args;
  // Looks only at the fields its row is about; the others are left to the test of the defaults.
  std::function<bool(const Options&)> holds;
  // Printed when the row fails, because a std::function cannot show what it was checking.
  const char* what;
};
// A command line the parser refuses, and the one line that says why.
using Bad = std::pair<std::vector<std::string>, std::string>;

// Expectations, not assertions, so that one failing row does not hide the rows after it. The
// predicate runs even if the line was refused, and then sees whatever options came back with the
// error.
void expectEachRead(std::span<const Good> cases) {
  for (const Good& c : cases) {
    const auto parsed = parseOptions(c.args);
    EXPECT_EQ(parsed.error, "") << c.what;
    EXPECT_TRUE(c.holds(parsed.options)) << c.what;
  }
}

// The whole message is compared, so a change of wording in the parser has to be made in these
// tables too. The arguments themselves label a failing row.
void expectEachRefused(std::span<const Bad> cases) {
  for (const auto& [args, message] : cases)
    EXPECT_EQ(parseOptions(args).error, message) << testing::PrintToString(args);
}

// Values come both as the next argument and after an equals sign. Several rows sit on a limit:
// 1x16384 has the smallest and the largest side, and 18446744073709551615 is 2^64 - 1, the largest
// seed 64 bits can hold.
TEST(Options, ReadsEveryOption) {
  // Comparing an optional with a plain value is false when it is empty, so a row such as "until 0"
  // also proves that the option was set.
  const Good cases[] = {
      {{"--headless"}, [](const Options& o) { return o.headless; }, "headless"},
      {{"--size", "800x600"},
       [](const Options& o) { return o.width == 800 && o.height == 600; },
       "size"},
      {{"--size=1x16384"},
       [](const Options& o) { return o.width == 1 && o.height == 16384; },
       "size="},
      {{"--settings", "a/s.json"},
       [](const Options& o) { return o.settings == "a/s.json"; },
       "settings"},
      {{"--seed", "18446744073709551615"},
       [](const Options& o) { return o.seed == 18446744073709551615ull; },
       "seed"},
      {{"--banner-height", "0"}, [](const Options& o) { return o.bannerHeight == 0; }, "banner 0"},
      {{"--trace", "-"}, [](const Options& o) { return o.trace == "-"; }, "trace"},
      {{"--script", "s.txt"}, [](const Options& o) { return o.script == "s.txt"; }, "script"},
      {{"--shots", "out"}, [](const Options& o) { return o.shots == "out"; }, "shots"},
      {{"--until", "2.5"}, [](const Options& o) { return o.until == 2.5; }, "until"},
      {{"--until", "0"}, [](const Options& o) { return o.until == 0.0; }, "until 0"},
      {{"--more-apps-url", "https://a.example/m"},
       [](const Options& o) { return o.moreAppsUrl == "https://a.example/m"; },
       "more apps"},
      {{"--rate-url=market://details?id=x"},
       [](const Options& o) { return o.rateUrl == "market://details?id=x"; },
       "rate"},
      {{"--help"}, [](const Options& o) { return o.help; }, "help"},
      {{"-h"}, [](const Options& o) { return o.help; }, "-h"},
      {{"--shots", "out", "--shots-every", "0.5"},
       [](const Options& o) { return o.shotsEvery == 0.5; },
       "shots every"},
      {{"--gallery", "photos"}, [](const Options& o) { return o.gallery == "photos"; }, "gallery"},
      {{"--log-level", "quiet"},
       [](const Options& o) { return o.logLevel == eng::LogVerbosity::Quiet; },
       "quiet"},
      {{"--log-level=verbose"},
       [](const Options& o) { return o.logLevel == eng::LogVerbosity::Verbose; },
       "verbose"},
      {{"--size", "10x10", "--size", "20x30"},
       [](const Options& o) { return o.width == 20 && o.height == 30; },
       "the last one wins"},
  };
  expectEachRead(cases);
}

// Numbers are tried just past their limits: 16385, 10001 and 86401 are each one too many. "1e3"
// would be 1000, well in range, and is refused for its spelling. The row with 0.05 also gives
// --shots, so that the range is the only thing wrong with it, while the row with 1 is in range and
// lacks the folder.
TEST(Options, NamesWhatIsWrong) {
  const Bad cases[] = {
      {{"--fullscreen"}, "unknown option \"--fullscreen\" (try --help)"},
      {{"-v"}, "unexpected argument \"-v\" (try --help)"},
      {{"--shots-every", "0.05", "--shots", "s"},
       "--shots-every \"0.05\" is not a game time in seconds (0.1 to 86400)"},
      {{"--shots-every", "1"}, "--shots-every needs --shots: the folder the frames go to"},
      {{"--gallery="}, "--gallery \"\" is empty"},
      {{"--log-level", "loud"}, "--log-level \"loud\" is not quiet, normal or verbose"},
      {{"game.json"}, "unexpected argument \"game.json\" (try --help)"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--size"}, "--size needs a value: WIDTHxHEIGHT in pixels, e.g. 1280x720"},
      {{"--size", "1280"},
       "--size \"1280\" is not WIDTHxHEIGHT in pixels (1 to 16384 each), e.g. 1280x720"},
      {{"--size", "0x720"},
       "--size \"0x720\" is not WIDTHxHEIGHT in pixels (1 to 16384 each), e.g. 1280x720"},
      {{"--size", "1280x-1"},
       "--size \"1280x-1\" is not WIDTHxHEIGHT in pixels (1 to 16384 each), e.g. 1280x720"},
      {{"--size", "16385x10"},
       "--size \"16385x10\" is not WIDTHxHEIGHT in pixels (1 to 16384 each), e.g. 1280x720"},
      {{"--size", "12x34x5"},
       "--size \"12x34x5\" is not WIDTHxHEIGHT in pixels (1 to 16384 each), e.g. 1280x720"},
      {{"--seed", "-1"}, "--seed \"-1\" is not a whole number (0 or more)"},
      {{"--seed", "99999999999999999999"},
       "--seed \"99999999999999999999\" is not a whole number (0 or more)"},
      {{"--banner-height", "tall"},
       "--banner-height \"tall\" is not a height in pixels (0 to 10000)"},
      {{"--banner-height", "10001"},
       "--banner-height \"10001\" is not a height in pixels (0 to 10000)"},
      {{"--until", "-1"}, "--until \"-1\" is not a game time in seconds (0 to 86400)"},
      {{"--until", "1e3"}, "--until \"1e3\" is not a game time in seconds (0 to 86400)"},
      {{"--until", "nan"}, "--until \"nan\" is not a game time in seconds (0 to 86400)"},
      {{"--until", "86401"}, "--until \"86401\" is not a game time in seconds (0 to 86400)"},
      {{"--trace="}, "--trace \"\" is empty"},
      {{"--script", ""}, "--script \"\" is empty"},
      {{"--rate-url"}, "--rate-url needs a value: an address"},
      {{"--headless", "--until"}, "--until needs a value: a game time in seconds"},
  };
  expectEachRefused(cases);
}

// The row with the folder first shows that the order is free: whether --autoplay-dir has its
// --autoplay can be judged only once the whole line has been read.
TEST(Options, ReadsTheAutoplay) {
  const Good cases[] = {
      {{"--autoplay"},
       [](const Options& o) { return o.autoplay && o.autoplayDir.empty() && o.script.empty(); },
       "alone: main() fills in the folder"},
      {{"--headless", "--autoplay", "--shots", "out"},
       [](const Options& o) { return o.headless && o.autoplay && o.shots == "out"; },
       "headless, with shots"},
      {{"--autoplay", "--autoplay-dir", "demo/segments"},
       [](const Options& o) { return o.autoplay && o.autoplayDir == "demo/segments"; },
       "another folder"},
      {{"--autoplay-dir=demo", "--autoplay"},
       [](const Options& o) { return o.autoplay && o.autoplayDir == "demo"; },
       "the folder first, with ="},
      {{"--autoplay", "--until", "12"},
       [](const Options& o) { return o.autoplay && o.until == 12.0; },
       "cut at a game time"},
      {{"--autoplay", "--autoplay"}, [](const Options& o) { return o.autoplay; }, "repeated"},
  };
  expectEachRead(cases);
}

// In the last row --shots takes the next argument as its value whatever it looks like, so
// "--until" becomes the folder's name and the 3 is left over as a stray argument.
TEST(Options, NamesWhatIsWrongWithTheAutoplay) {
  // Shared by two rows, since the clash must read the same whichever of the two options comes
  // first.
  const char* both =
      "--autoplay and --script cannot go together (the autoplay plays its own scripts)";
  const Bad cases[] = {
      {{"--autoplay", "--script", "s.script"}, both},
      {{"--script=s.script", "--headless", "--autoplay"}, both},
      {{"--autoplay=yes"}, "--autoplay takes no value"},
      {{"--autoplay-dir", "demo"}, "--autoplay-dir needs --autoplay"},
      {{"--autoplay", "--autoplay-dir"},
       "--autoplay-dir needs a value: a folder of .script segments"},
      {{"--autoplay", "--autoplay-dir="}, "--autoplay-dir \"\" is empty"},
      {{"--autoplay", "--shots", "--until", "3"}, "unexpected argument \"3\" (try --help)"},
  };
  expectEachRefused(cases);
}

// In a window a recording needs no other option, as the user plays; headless, a script or the
// autoplay has to supply the input. "-" sends the recording to standard output, which is free here
// because the trace goes to a file.
TEST(Options, ReadsTheRecording) {
  const Good cases[] = {
      {{"--record", "bug.script"},
       [](const Options& o) { return o.record == "bug.script" && !o.headless; },
       "in the window"},
      {{"--headless", "--script", "s.script", "--record=out.script"},
       [](const Options& o) { return o.headless && o.record == "out.script"; },
       "headless, recording a script's session"},
      {{"--headless", "--autoplay", "--record", "demo.script"},
       [](const Options& o) { return o.autoplay && o.record == "demo.script"; },
       "headless, recording the autoplay"},
      {{"--record", "-", "--trace", "t.jsonl"},
       [](const Options& o) { return o.record == "-" && o.trace == "t.jsonl"; },
       "to standard output"},
  };
  expectEachRead(cases);
  // The default is checked here, as the test of the defaults does not look at this field.
  EXPECT_TRUE(parseOptions(std::vector<std::string>{}).options.record.empty());
}

// The last two rows refuse combinations whose parts are each valid alone: a headless recording
// with nothing to play, and two outputs that would mix on one stream.
TEST(Options, NamesWhatIsWrongWithTheRecording) {
  const Bad cases[] = {
      {{"--record"}, "--record needs a value: a file the session is written to as an input script"},
      {{"--record="}, "--record \"\" is empty"},
      {{"--headless", "--record", "r.script"},
       "--record with --headless needs --script (or --autoplay): headless, nothing else plays"},
      {{"--record", "-", "--trace", "-"},
       "--record - and --trace - cannot both go to standard output"},
  };
  expectEachRefused(cases);
}

// "-h," keeps its comma because a bare "-h" would also be found inside "--help" and "--headless",
// and the short form could then vanish from the text unnoticed.
TEST(Options, UsageNamesEveryOption) {
  const std::string text = desktop::usage();
  for (const char* name :
       {"--headless", "--size", "--settings", "--seed", "--banner-height", "--trace", "--script",
        "--record", "--autoplay", "--autoplay-dir", "--shots", "--shots-every", "--gallery",
        "--log-level", "--until", "--more-apps-url", "--rate-url", "-h,", "--help"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

}  // namespace
