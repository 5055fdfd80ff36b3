// Particle files and particle systems: parsing a table of fixtures, emission and life, position
// types, picture lookup, off-stage behaviour, and what the renderer makes of them.
#include <SDL2/SDL.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/particles/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "support/engine_fixture.hpp"
#include "support/pictures.hpp"

using namespace eng;
using testing_support::EngineTest;
namespace fs = std::filesystem;

namespace {

// __FILE__ is the path the compiler was given, so two parent steps lead from
// tests/engine/particles_test.cpp to tests. If the build passes a relative path, the fixtures are
// found only when the test runs from the matching directory.
fs::path fixtureDir() {
  return fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "particles";
}

// The file is opened in binary mode so that the bytes reach the parser unchanged. EXPECT is used
// because an ASSERT cannot return from a function with a value: a missing fixture is recorded as a
// failure, an empty string comes back and the caller goes on.
std::string readFixture(const std::string& name) {
  std::ifstream in(fixtureDir() / name, std::ios::binary);
  EXPECT_TRUE(in) << "fixture " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<ParticleConfig> parseFixture(const std::string& name, std::string* error = nullptr) {
  return parseParticleConfig(readFixture(name), name, error);
}

// ---------------------------------------------------------------------------------------------
// Reading particle files

struct ParseCase {
  // Relative to fixtures/particles. The part before the first dot also becomes the test's name, so
  // two rows must not share it.
  const char* file;
  bool ok;
  const char* error;  // the whole line expected, when not ok
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesTheExpectedOutcome) {
  const ParseCase& c = GetParam();
  // Starts empty, so the success branch also checks that a good file leaves the error text alone.
  std::string error;
  const auto config = parseFixture(c.file, &error);
  EXPECT_EQ(config.has_value(), c.ok) << error;
  if (c.ok) {
    EXPECT_EQ(error, "");
  } else {
    EXPECT_EQ(error, c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ParseTable,
    ::testing::Values(
        ParseCase{"good_gravity.plist", true, ""}, ParseCase{"good_radial.plist", true, ""},
        ParseCase{"number_kinds.plist", true, ""}, ParseCase{"minimal.plist", true, ""},
        ParseCase{"malformed.plist", false,
                  "particles malformed.plist: not a property list (malformed XML or binary plist)"},
        ParseCase{"not_a_dict.plist", false,
                  "particles not_a_dict.plist: expected a dictionary at the top level"},
        ParseCase{"bad_type.plist", false,
                  "particles bad_type.plist: maxParticles: expected a number"},
        ParseCase{"bad_number_text.plist", false,
                  "particles bad_number_text.plist: speed: expected a number"},
        ParseCase{"negative_max.plist", false,
                  "particles negative_max.plist: maxParticles: must not be negative"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
      // extension has to go: "good_gravity.plist" becomes "good_gravity".
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      return name;
    });

TEST(ParticleConfigTest, ReadsAGravityFile) {
  const auto c = parseFixture("good_gravity.plist");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->mode, EmitterMode::Gravity);
  EXPECT_EQ(c->maxParticles, 200);
  EXPECT_FLOAT_EQ(c->duration, -1.f);
  EXPECT_FLOAT_EQ(c->lifespan, 1.5f);
  EXPECT_FLOAT_EQ(c->lifespanVariance, 0.25f);
  // The flag records that the file has no emissionRate key. The rate is filled in all the same,
  // here as 200 / 1.5, about 133.3 particles a second.
  EXPECT_FALSE(c->hasEmissionRate);
  EXPECT_FLOAT_EQ(c->emissionRate, 200.f / 1.5f) << "maxParticles / particleLifespan";
  EXPECT_FLOAT_EQ(c->angle, 90.f);
  EXPECT_FLOAT_EQ(c->angleVariance, 10.f);
  EXPECT_FLOAT_EQ(c->speed, 60.f);
  EXPECT_FLOAT_EQ(c->speedVariance, 15.f);
  EXPECT_EQ(c->gravity, (Vec2{0.f, -50.f}));
  EXPECT_FLOAT_EQ(c->radialAcceleration, 5.f);
  EXPECT_FLOAT_EQ(c->tangentialAcceleration, -3.f);
  EXPECT_FLOAT_EQ(c->startSize, 32.f);
  EXPECT_FLOAT_EQ(c->startSizeVariance, 6.f);
  EXPECT_FLOAT_EQ(c->finishSize, 8.f);
  EXPECT_FLOAT_EQ(c->finishSizeVariance, 2.f) << "the designer's capital-F spelling";
  EXPECT_FLOAT_EQ(c->rotationEnd, 180.f);
  EXPECT_EQ(c->startColor, (ParticleColor{1.f, 0.6f, 0.2f, 1.f}));
  EXPECT_EQ(c->startColorVariance, (ParticleColor{0.f, 0.1f, 0.1f, 0.f}));
  EXPECT_EQ(c->finishColor, (ParticleColor{0.9f, 0.2f, 0.1f, 0.f}));
  EXPECT_EQ(c->sourcePosition, (Vec2{160.f, 120.f}));
  EXPECT_EQ(c->sourcePositionVariance, (Vec2{20.f, 4.f}));
  EXPECT_EQ(c->blendFuncSource, 770);
  EXPECT_EQ(c->blendFuncDestination, 1);
  // The blend mode is worked out from the two factors above: 770 with 1 counts as additive. The
  // radial fixture and the minimal one both come out as Normal.
  EXPECT_EQ(c->blendMode(), BlendMode::Additive);
  EXPECT_EQ(c->textureFileName, "fire.png");
  EXPECT_EQ(c->positionType, ParticlePositionType::Free);
  EXPECT_FALSE(c->yCoordFlipped);
}

TEST(ParticleConfigTest, ReadsARadialFile) {
  const auto c = parseFixture("good_radial.plist");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->mode, EmitterMode::Radial);
  EXPECT_EQ(c->maxParticles, 60);
  EXPECT_FLOAT_EQ(c->duration, 2.5f);
  EXPECT_TRUE(c->hasEmissionRate);
  EXPECT_FLOAT_EQ(c->emissionRate, 30.f);
  EXPECT_FLOAT_EQ(c->maxRadius, 80.f);
  EXPECT_FLOAT_EQ(c->maxRadiusVariance, 5.f);
  EXPECT_FLOAT_EQ(c->minRadius, 10.f);
  EXPECT_FLOAT_EQ(c->minRadiusVariance, 2.f);
  EXPECT_FLOAT_EQ(c->rotatePerSecond, 90.f);
  EXPECT_FLOAT_EQ(c->rotatePerSecondVariance, 15.f);
  // The -1 is kept in the config as it stands and is not replaced by the start size here. The
  // particle system acts on it later, when it works out a particle's size.
  EXPECT_FLOAT_EQ(c->finishSize, -1.f);
  EXPECT_EQ(c->blendMode(), BlendMode::Normal);
  EXPECT_EQ(c->positionType, ParticlePositionType::Grouped);
  EXPECT_TRUE(c->yCoordFlipped);
  EXPECT_EQ(c->finishColor, (ParticleColor{1.f, 1.f, 1.f, 0.5f}));
}

// Hand-edited files and different exporters write the same number as <integer>, <real> or
// <string>. Text may have blanks around it and an exponent, so " 0.5 " reads as 0.5 and "1e1" as
// 10.
TEST(ParticleConfigTest, NumbersReadAlikeAsIntegerRealOrString) {
  const auto c = parseFixture("number_kinds.plist");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->maxParticles, 50) << "<string>50</string>";
  EXPECT_FLOAT_EQ(c->lifespan, 2.f) << "<integer>2</integer>";
  EXPECT_FLOAT_EQ(c->lifespanVariance, 0.5f) << "<string> 0.5 </string>";
  EXPECT_FLOAT_EQ(c->speed, 12.5f);
  EXPECT_FLOAT_EQ(c->speedVariance, 3.f);
  EXPECT_FLOAT_EQ(c->angle, -45.f);
  EXPECT_FLOAT_EQ(c->gravity.y, -10.f) << "a negative <integer>";
  EXPECT_FLOAT_EQ(c->duration, -1.f);
  EXPECT_FLOAT_EQ(c->startSize, 10.f) << "<string>1e1</string>";
  EXPECT_EQ(c->blendMode(), BlendMode::Additive);
  // This equals maxParticles over lifespan, 50 / 2, even though one of the two is written as a
  // string and the other as an integer.
  EXPECT_FLOAT_EQ(c->emissionRate, 25.f);
}

// maxParticles and particleLifespan have no default, as the next test shows, so even the smallest
// good file has to give them. From 10 particles and half a second comes a rate of 10 / 0.5 = 20.
TEST(ParticleConfigTest, MissingOptionalKeysTakeDefaults) {
  const auto c = parseFixture("minimal.plist");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->maxParticles, 10);
  EXPECT_FLOAT_EQ(c->lifespan, 0.5f);
  EXPECT_FLOAT_EQ(c->emissionRate, 20.f);
  EXPECT_FLOAT_EQ(c->duration, -1.f) << "endless";
  EXPECT_EQ(c->mode, EmitterMode::Gravity);
  EXPECT_EQ(c->gravity, (Vec2{}));
  EXPECT_FLOAT_EQ(c->speed, 0.f);
  EXPECT_EQ(c->startColor, (ParticleColor{1.f, 1.f, 1.f, 1.f}));
  EXPECT_EQ(c->finishColor, c->startColor) << "no change of colour";
  EXPECT_FLOAT_EQ(c->startSize, 16.f);
  EXPECT_FLOAT_EQ(c->finishSize, -1.f) << "keeps its size";
  EXPECT_FLOAT_EQ(c->minRadius, -1.f) << "keeps its radius";
  EXPECT_EQ(c->blendMode(), BlendMode::Normal);
  EXPECT_EQ(c->positionType, ParticlePositionType::Free);
  EXPECT_FALSE(c->yCoordFlipped);
}

// Wraps ready-made key and value elements in the XML around a property list. The entries go in as
// they are, with no escaping, so callers pass well-formed XML when they want the parser to get as
// far as the keys.
std::string dictWith(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
         "</dict>\n</plist>\n";
}

TEST(ParticleConfigTest, FaultsNameTheFileAndTheKey) {
  // The two required keys with good values. A row built on this can fail only because of the key
  // it adds, so the message expected for that row is about that key.
  const std::string base =
      "<key>maxParticles</key><integer>5</integer>"
      "<key>particleLifespan</key><real>1</real>";
  // Each row pairs the whole input with the message expected after the file name. Selector keys
  // take exact values only: a positionType of 1.5 is refused, not rounded to 1 or 2. The last two
  // rows are not property lists in either format, so no key is named.
  const std::pair<std::string, std::string> cases[] = {
      {dictWith("<key>particleLifespan</key><real>1</real>"), "maxParticles: missing"},
      {dictWith("<key>maxParticles</key><integer>5</integer>"), "particleLifespan: missing"},
      {dictWith(
           "<key>maxParticles</key><integer>5</integer><key>particleLifespan</key><real>-2</real>"),
       "particleLifespan: must not be negative"},
      {dictWith(base + "<key>emitterType</key><integer>3</integer>"),
       "emitterType: expected 0 (gravity) or 1 (radial)"},
      {dictWith(base + "<key>positionType</key><real>1.5</real>"),
       "positionType: expected 0 (free), 1 (relative) or 2 (grouped)"},
      {dictWith(base + "<key>textureFileName</key><integer>7</integer>"),
       "textureFileName: expected a string"},
      {dictWith(base + "<key>angle</key><true/>"), "angle: expected a number"},
      {dictWith(base + "<key>emissionRate</key><real>-3</real>"),
       "emissionRate: must not be negative"},
      {dictWith(base + "<key>gravityx</key><dict/>"), "gravityx: expected a number"},
      {"", "not a property list (malformed XML or binary plist)"},
      {"{ \"maxParticles\": 5 }", "not a property list (malformed XML or binary plist)"},
  };
  for (const auto& [bytes, why] : cases) {
    std::string error;
    EXPECT_FALSE(parseParticleConfig(bytes, "fire.plist", &error)) << why;
    EXPECT_EQ(error, "particles fire.plist: " + why);
  }
  EXPECT_FALSE(parseParticleConfig("", "fire.plist", nullptr)) << "no error out is fine";
  // <true/> is accepted here because rotationIsDir is a flag. The same element under angle is
  // refused in the table above, since a boolean does not count as a number there.
  EXPECT_TRUE(parseParticleConfig(dictWith(base + "<key>rotationIsDir</key><true/>"), "x", nullptr)
                  ->rotationIsDir);
}

// What exporters write around and inside real files: a byte-order mark before the XML, text
// after the end of the property list, and NaN in keys that only change the look.
TEST(ParticleConfigTest, ExportHabitsLoadAsTheEditorShowsThem) {
  const std::string base =
      "<key>maxParticles</key><integer>5</integer><key>particleLifespan</key><real>1</real>"
      "<key>speed</key><real>40</real>";
  std::string error, warning;
  // The length is passed explicitly because the text holds a NUL: built from the bare literal, the
  // string would stop after the line feed and the bytes behind the NUL would not be tested.
  const std::string marked = "\xEF\xBB\xBF" + dictWith(base) + std::string("\n\0 exported by some tool", 23);
  auto c = parseParticleConfig(marked, "fire.plist", &error, &warning);
  ASSERT_TRUE(c) << error;
  EXPECT_FLOAT_EQ(c->speed, 40.f);
  // A byte-order mark and trailing text cost nothing, so they are accepted silently. A warning is
  // kept for input whose values are changed, as in the next step.
  EXPECT_EQ(warning, "");

  c = parseParticleConfig(dictWith(base + "<key>rotationStart</key><real>nan</real>"
                                          "<key>angle</key><string>inf</string>"),
                          "fire.plist", &error, &warning);
  ASSERT_TRUE(c) << error;
  EXPECT_FLOAT_EQ(c->rotationStart, 0.f) << "the key's default";
  EXPECT_FLOAT_EQ(c->angle, 0.f);
  EXPECT_FLOAT_EQ(c->speed, 40.f);
  // Both keys share one line. They are named as angle, rotationStart although the file has
  // rotationStart first, so the order of the names does not follow the order in the file.
  EXPECT_EQ(warning, "particles fire.plist: not a finite number, the default is used: angle, rotationStart");

  // How many particles and how long they live are never guessed: such a file stays refused.
  EXPECT_FALSE(parseParticleConfig(dictWith("<key>maxParticles</key><real>nan</real>"
                                            "<key>particleLifespan</key><real>1</real>"),
                                   "fire.plist", &error, &warning));
  // The wording differs from the plain "expected a number" that a wrong type gets: nan was read as
  // a number, but one that cannot be used for a required key.
  EXPECT_EQ(error, "particles fire.plist: maxParticles: expected a finite number");
  EXPECT_FALSE(parseParticleConfig(dictWith("<key>maxParticles</key><integer>5</integer>"
                                            "<key>particleLifespan</key><string>nan</string>"),
                                   "fire.plist", &error, &warning));
}

TEST(ParticleConfigTest, MoreThanAPhoneCanDrawIsClampedWithOneWarning) {
  struct Row {
    const char* entries;
    // The values expected after clamping, not those in the file.
    int maxParticles;
    float emissionRate;
    const char* clamped;  // the end of the warning line; empty: no warning
  };
  // The limit itself is allowed: 10000 passes silently and 10001 is clamped. Without an
  // emissionRate the derived rate is checked too: 100 / 0.0078125 is 12800. It is derived after
  // maxParticles has been clamped, as the last row shows: 20000 with a lifespan of 0.5 reports
  // 10000 / 0.5 = 20000 per second, not 40000, and that is then clamped to 10000 as well.
  const Row rows[] = {
      {"<key>maxParticles</key><integer>10000</integer><key>particleLifespan</key><real>1</real>"
       "<key>emissionRate</key><real>10000</real>",
       10000, 10000.f, ""},
      {"<key>maxParticles</key><integer>10001</integer><key>particleLifespan</key><real>1</real>"
       "<key>emissionRate</key><real>5</real>",
       10000, 5.f, "maxParticles 10001"},
      {"<key>maxParticles</key><integer>5000000</integer><key>particleLifespan</key><real>1</real>"
       "<key>emissionRate</key><real>5</real>",
       10000, 5.f, "maxParticles 5000000"},
      {"<key>maxParticles</key><real>1e30</real><key>particleLifespan</key><real>1</real>"
       "<key>emissionRate</key><real>5</real>",
       10000, 5.f, "maxParticles 1e+30"},
      {"<key>maxParticles</key><integer>5</integer><key>particleLifespan</key><real>1</real>"
       "<key>emissionRate</key><real>10000.5</real>",
       5, 10000.f, "emissionRate 10000.5 per second"},
      {"<key>maxParticles</key><integer>5</integer><key>particleLifespan</key><real>1</real>"
       "<key>emissionRate</key><string>1e9</string>",
       5, 10000.f, "emissionRate 1000000000 per second"},
      {"<key>maxParticles</key><integer>100</integer>"
       "<key>particleLifespan</key><real>0.0078125</real>",
       100, 10000.f, "maxParticles / particleLifespan 12800 per second"},
      {"<key>maxParticles</key><integer>20000</integer><key>particleLifespan</key><real>1</real>"
       "<key>emissionRate</key><real>20000</real>",
       10000, 10000.f, "maxParticles 20000, emissionRate 20000 per second"},
      {"<key>maxParticles</key><integer>20000</integer><key>particleLifespan</key><real>0.5</real>",
       10000, 10000.f, "maxParticles 20000, maxParticles / particleLifespan 20000 per second"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.clamped);
    // The old text in warning must be gone after the call. In the row that clamps nothing, this
    // proves that the parser clears the string itself and does not merely leave it untouched.
    std::string error, warning = "left over";
    const auto c = parseParticleConfig(dictWith(row.entries), "fire.plist", &error, &warning);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->maxParticles, row.maxParticles);
    EXPECT_FLOAT_EQ(c->emissionRate, row.emissionRate);
    // Looks at the first character, which is the terminating NUL when the row expects no warning.
    if (*row.clamped) {
      EXPECT_EQ(warning,
                std::string("particles fire.plist: clamped to 10000, the most a phone can draw: ") +
                    row.clamped);
    } else {
      EXPECT_EQ(warning, "");
    }
    EXPECT_TRUE(parseParticleConfig(dictWith(row.entries), "fire.plist", nullptr, nullptr))
        << "no warning out is fine";
  }
}

// The binary form is made from the XML fixture on the spot with libplist, so the two inputs hold
// the same data and cannot drift apart when the fixture is edited.
TEST(ParticleConfigTest, BinaryPlistReadsLikeXml) {
  const std::string xml = readFixture("good_gravity.plist");
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  ASSERT_NE(root, nullptr);
  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bin, &length);
  // The tree is released before the result is checked, so a failing assertion below does not leak
  // it.
  plist_free(root);
  ASSERT_NE(bin, nullptr);
  // Copied with its length, because a binary property list may hold NUL bytes. libplist allocated
  // the buffer, so it goes back through plist_to_bin_free as soon as the copy exists.
  const std::string binary(bin, length);
  plist_to_bin_free(bin);
  // Checks that the bytes really start with the binary header. Otherwise the comparison below
  // could pass by reading XML twice.
  ASSERT_EQ(binary.rfind("bplist", 0), 0u);

  const auto fromXml = parseParticleConfig(xml, "fire.plist", nullptr);
  std::string error;
  const auto fromBinary = parseParticleConfig(binary, "fire.plist", &error);
  ASSERT_TRUE(fromXml);
  ASSERT_TRUE(fromBinary) << error;
  EXPECT_EQ(fromBinary->maxParticles, fromXml->maxParticles);
  EXPECT_EQ(fromBinary->gravity, fromXml->gravity);
  EXPECT_EQ(fromBinary->startColor, fromXml->startColor);
  EXPECT_EQ(fromBinary->textureFileName, fromXml->textureFileName);
  EXPECT_EQ(fromBinary->blendMode(), BlendMode::Additive);
}

// Every cut of a good file, a garbled one and a binary header with nothing behind it: each cut
// into the dictionary is refused, and says so in the one line a broken file gets; a cut that
// leaves the dictionary whole (only the closing </plist> lost) loses nothing and reads as the
// whole file. Nothing crashes: the sanitizer build checks every read.
TEST(ParticleConfigTest, SurvivesTruncatedAndGarbledInput) {
  const std::string malformed = "not a property list (malformed XML or binary plist)";
  const std::string xml = readFixture("good_gravity.plist");
  const auto whole = parseParticleConfig(xml, "whole.plist", nullptr);
  ASSERT_TRUE(whole);
  // The offset just past the last </dict>. A cut at n keeps the bytes before n, so a cut exactly
  // here still has the whole tag, which is why the loop tests with < and not <=.
  const std::size_t dictionaryEnd = xml.rfind("</dict>") + std::strlen("</dict>");
  int refused = 0, kept = 0;
  // The first cut, at 0, is the empty file. The step of 37 keeps the run short while still landing
  // at varied places inside tags, keys and values.
  for (std::size_t n = 0; n < xml.size(); n += 37) {
    SCOPED_TRACE(testing::Message() << "cut at " << n << " of " << xml.size());
    std::string error;
    const auto cut = parseParticleConfig(xml.substr(0, n), "cut.plist", &error);
    if (n < dictionaryEnd) {
      ++refused;
      EXPECT_FALSE(cut);
      EXPECT_EQ(error, "particles cut.plist: " + malformed);
    } else {
      ++kept;
      ASSERT_TRUE(cut) << error;
      EXPECT_EQ(cut->maxParticles, whole->maxParticles);
      EXPECT_EQ(cut->gravity, whole->gravity);
      EXPECT_EQ(cut->textureFileName, whole->textureFileName);
    }
  }
  // These counts guard the loop itself, so that it cannot pass without reaching both branches.
  // They depend on the fixture's length: after an edit the multiples of 37 may no longer land
  // behind </dict>, and then the step has to be chosen anew.
  EXPECT_GT(refused, 60);
  EXPECT_EQ(kept, 1) << "one cut falls inside the closing tag";
  std::string garbled = xml;
  // Overwrites every 53rd byte with one of the seven characters from '<' to 'B'. Offset 0 gets
  // '<', offset 53 gets '@' (53 % 7 is 4) and offset 106 gets '=' (106 % 7 is 1). The damage is
  // the same in every run, so a failure can be repeated.
  for (std::size_t i = 0; i < garbled.size(); i += 53) garbled[i] = static_cast<char>('<' + i % 7);
  std::string error;
  EXPECT_FALSE(parseParticleConfig(garbled, "garbled.plist", &error));
  EXPECT_EQ(error, "particles garbled.plist: " + malformed);
  error.clear();
  EXPECT_FALSE(
      parseParticleConfig(std::string("bplist00\xff\xff\xff\xff", 12), "bin.plist", &error));
  EXPECT_EQ(error, "particles bin.plist: " + malformed);
}

// ---------------------------------------------------------------------------------------------
// Particle systems

using Settings = std::map<std::string, double>;

// Every setting is written as a <real>, also whole numbers such as maxParticles, which the parser
// accepts. An empty texture leaves the textureFileName key out altogether. Keys and texture are
// not escaped, so they must not hold XML special characters.
std::string plistOf(const Settings& settings, const std::string& texture) {
  std::string entries;
  char number[64];
  for (const auto& [key, value] : settings) {
    // Seventeen significant digits are enough for a double to survive the trip through text
    // unchanged; 0.1 is written as 0.10000000000000001.
    std::snprintf(number, sizeof number, "%.17g", value);
    entries += "\t<key>" + key + "</key>\n\t<real>" + number + "</real>\n";
  }
  if (!texture.empty())
    entries += "\t<key>textureFileName</key>\n\t<string>" + texture + "</string>\n";
  return dictWith(entries);
}

// Emits `rate` particles a second that live `life` seconds and stand still where emitted.
Settings still(double rate, double max, double life) {
  return {{"maxParticles", max},  {"particleLifespan", life}, {"emissionRate", rate},
          {"speed", 0},           {"startParticleSize", 10},  {"finishParticleSize", -1},
          {"sourcePositionx", 0}, {"sourcePositiony", 0}};
}

class ParticleSystemTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A directory named after the running test keeps one test from finding the files of another.
    root = testing_support::scratchDirectory(
        std::string("ParticleSystemTest.") +
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine().files().setResourceRoot(root);
    // The default picture of writeParticles. Without it each system would get a placeholder and a
    // log line about a missing picture. It is white, so the colours drawn are those of the
    // particles.
    testing_support::writeSolidPng(root / "dot.png", 8, 8, {255, 255, 255, 255});
    layer = showLayer();
  }

  void writeParticles(const std::string& name, const Settings& settings,
                      const std::string& texture = "dot.png") {
    fs::create_directories((root / name).parent_path());
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file. It is therefore complete before a ParticleSystem reads it. An existing file
    // of that name is replaced.
    std::ofstream(root / name) << plistOf(settings, texture);
  }

  // A system from these settings, on stage at `at`.
  Ref<ParticleSystem> onStage(const Settings& settings, Vec2 at = {100, 100}) {
    // Each call overwrites p.plist, and tests that call this in a loop rely on create() reading
    // the file afresh. A test that needs a second system alongside writes a file under another
    // name.
    writeParticles("p.plist", settings);
    auto p = ParticleSystem::create("p.plist");
    EXPECT_TRUE(p->isLoaded());
    // create() takes the position from the file, so it is replaced before the system goes on
    // stage. Moved afterwards, the change would count as a movement of the emitter, along which
    // new particles are spread.
    p->setPosition(at);
    layer->addChild(p);
    return p;
  }

  // Steps `seconds` more of the clock.
  void stepFor(double seconds) { stepUntil(director().time() + seconds); }

  fs::path root;
  Layer* layer = nullptr;
};

::testing::AssertionResult near(Vec2 a, Vec2 b, float tolerance = 1e-3f) {
  if (a.distance(b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ") is not near (" << b.x << ", " << b.y << ")";
}

TEST_F(ParticleSystemTest, EmissionGrowsWithTheRateAndIsCappedAtMaxParticles) {
  auto slow = onStage(still(10, 25, 100));
  writeParticles("fast.plist", still(20, 25, 100));
  auto fast = ParticleSystem::create("fast.plist");
  layer->addChild(fast);
  EXPECT_TRUE(slow->isActive()) << "active from creation";
  // Going on stage emits nothing by itself; the first particles come with the first frames.
  EXPECT_EQ(slow->particleCount(), 0u);

  stepFor(1.0);
  EXPECT_EQ(slow->particleCount(), 10u);
  EXPECT_EQ(fast->particleCount(), 20u);
  // After two seconds the slow system has 2 * 10 = 20. The fast one would have 40 but stops at its
  // budget of 25. With a life of 100 seconds nothing dies, so the counts show the cap and nothing
  // else.
  stepFor(1.0);
  EXPECT_EQ(slow->particleCount(), 20u);
  EXPECT_EQ(fast->particleCount(), 25u) << "capped";
  stepFor(3.0);
  EXPECT_EQ(slow->particleCount(), 25u);
  EXPECT_EQ(fast->particleCount(), 25u);
  EXPECT_TRUE(slow->isActive()) << "endless";
}

TEST_F(ParticleSystemTest, WithoutEmissionRateTheRateIsMaxParticlesOverLifespan) {
  Settings s = still(0, 30, 3);
  // The key is taken out, not left at 0, because the fallback belongs to a file without the key.
  // The rate is then 30 / 3 = 10 a second.
  s.erase("emissionRate");
  auto p = onStage(s);
  EXPECT_FLOAT_EQ(p->emissionRate(), 10.f);
  stepFor(1.0);
  EXPECT_EQ(p->particleCount(), 10u);
}

// An explosion as exporters write it: no rate, a lifespan of 0 and a variance. Everything comes
// at once in the first frame, as the editor shows it, and a short burst ends with its duration.
TEST_F(ParticleSystemTest, AZeroLifespanWithAVarianceAndNoRateEmitsTheWholeBudgetAtOnce) {
  Settings s = still(0, 40, 0);
  // With no rate given, the usual maxParticles over lifespan would divide 40 by 0. This is the
  // case in which the whole budget is emitted at once instead.
  s.erase("emissionRate");
  s["particleLifespanVariance"] = 1.0;
  s["duration"] = 0.1;
  auto p = onStage(s);
  stepFor(1.0 / 30);
  // Those given a life of 0 by the variance go at once; about half of the forty live on.
  EXPECT_GT(p->particleCount(), 5u);
  EXPECT_LE(p->particleCount(), 40u);
  // The variance allows a life of one second at most, so two more seconds outlast every particle
  // as well as the duration of 0.1.
  stepFor(2.0);
  EXPECT_EQ(p->particleCount(), 0u) << "they all live out their life";
  EXPECT_FALSE(p->isActive()) << "the burst is over";
}

TEST_F(ParticleSystemTest, AFiniteDurationEndsActivityAndParticlesDieAfterTheirLife) {
  // A life of 0.45 lies between multiples of the 0.1 seconds from one emission to the next, so no
  // particle dies exactly at a moment when they are counted. The first one, emitted at 0.1, goes
  // at 0.55.
  Settings s = still(10, 100, 0.45);
  s["duration"] = 1.0;
  auto p = onStage(s);
  stepFor(0.5);
  EXPECT_TRUE(p->isActive());
  EXPECT_EQ(p->particleCount(), 5u) << "emitted at 0.1 .. 0.5";
  stepFor(0.5);
  EXPECT_FALSE(p->isActive()) << "one second is over";
  EXPECT_EQ(p->particleCount(), 5u) << "those of 0.6 .. 1.0 still live";
  // At 1.2 seconds the particles of 0.6 and 0.7 have died, at 1.05 and 1.15, and those of 0.8, 0.9
  // and 1.0 are left. The last one dies at 1.45, before the next count at 1.5.
  stepFor(0.2);
  EXPECT_EQ(p->particleCount(), 3u) << "no new ones";
  stepFor(0.3);
  EXPECT_EQ(p->particleCount(), 0u);
  EXPECT_FALSE(p->isActive());
}

TEST_F(ParticleSystemTest, StopSystemKeepsLiveParticlesUntilTheyDie) {
  auto p = onStage(still(10, 100, 1.0));
  stepFor(0.5);
  ASSERT_EQ(p->particleCount(), 5u);
  p->stopSystem();
  EXPECT_FALSE(p->isActive());
  // At 0.8 seconds the oldest particle, emitted at 0.1 with a life of 1.0, still has 0.3 to go, so
  // all five must be there. The count would be 8 if emission had gone on. The last dies at 1.5,
  // and the next look is at 1.7.
  stepFor(0.3);
  EXPECT_EQ(p->particleCount(), 5u) << "they live on, and no more come";
  stepFor(0.9);
  EXPECT_EQ(p->particleCount(), 0u);
  EXPECT_FALSE(p->isActive());
}

TEST_F(ParticleSystemTest, ResetSystemRestartsFromTheBeginning) {
  Settings s = still(10, 100, 0.45);
  s["duration"] = 1.0;
  auto p = onStage(s);
  stepFor(0.8);
  ASSERT_GT(p->particleCount(), 0u);
  // Reset while the duration is still running. The second reset below comes after the duration has
  // passed and the last particle has died, and it has to start the system again from there too.
  p->resetSystem();
  EXPECT_EQ(p->particleCount(), 0u) << "live particles removed";
  EXPECT_EQ(p->elapsed(), 0.0);
  EXPECT_TRUE(p->isActive());
  stepFor(0.3);
  EXPECT_EQ(p->particleCount(), 3u);
  stepFor(3.0);
  EXPECT_FALSE(p->isActive());
  EXPECT_EQ(p->particleCount(), 0u);
  p->resetSystem();
  EXPECT_TRUE(p->isActive()) << "active again after its duration was over";
  stepFor(0.2);
  EXPECT_EQ(p->particleCount(), 2u);
}

TEST_F(ParticleSystemTest, FreeParticlesStayWhereTheyWereEmittedWhenTheEmitterMoves) {
  auto p = onStage(still(10, 100, 100), {100, 100});
  EXPECT_EQ(p->positionType(), ParticleSystem::Free) << "the default";
  stepFor(0.5);
  ASSERT_EQ(p->particleCount(), 5u);
  // The move takes effect over the next frame only. The sixth particle is due at 0.6 seconds,
  // three frames later, so it and those after it appear exactly at the new place and none lies on
  // the way.
  p->setPosition(300, 200);
  stepFor(0.5);
  ASSERT_EQ(p->particleCount(), 10u) << "an emitter moved while it runs keeps working";
  // Nothing has died, so the particles are in the order of emission: the first five come from
  // before the move, the next five from after it.
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_TRUE(near(p->particleWorldPosition(i), {100, 100})) << i;
  for (std::size_t i = 5; i < 10; ++i)
    EXPECT_TRUE(near(p->particleWorldPosition(i), {300, 200})) << i;

  // Moving an ancestor leaves them in the world too, while new ones follow the emitter.
  layer->setPosition(50, 0);
  stepFor(0.1);
  EXPECT_TRUE(near(p->particleWorldPosition(0), {100, 100}));
  EXPECT_TRUE(near(p->particleWorldPosition(p->particleCount() - 1), {350, 200}));
}

TEST_F(ParticleSystemTest, GroupedParticlesMoveWithTheEmitter) {
  auto p = onStage(still(10, 100, 100), {100, 100});
  p->setPositionType(ParticleSystem::Grouped);
  stepFor(0.5);
  p->setPosition(300, 200);
  stepFor(0.1);
  ASSERT_EQ(p->particleCount(), 6u);
  for (std::size_t i = 0; i < p->particleCount(); ++i)
    EXPECT_TRUE(near(p->particleWorldPosition(i), {300, 200})) << i;
  // No frame is stepped between the move and the check: the world position of a grouped particle
  // is worked out from the current transforms when it is asked for.
  layer->setPosition(0, 40);
  for (std::size_t i = 0; i < p->particleCount(); ++i)
    EXPECT_TRUE(near(p->particleWorldPosition(i), {300, 240})) << i;
}

TEST_F(ParticleSystemTest, RelativeParticlesFollowTheParentNotTheEmitter) {
  // An extra node between layer and emitter lets the parent move on its own. The system is built
  // by hand here, because onStage would hang it directly on the layer before the position type is
  // set.
  auto holder = Node::create();
  layer->addChild(holder);
  writeParticles("p.plist", still(10, 100, 100));
  auto p = ParticleSystem::create("p.plist");
  p->setPositionType(ParticleSystem::Relative);
  p->setPosition(100, 100);
  holder->addChild(p);
  stepFor(0.5);
  ASSERT_EQ(p->particleCount(), 5u);
  // The emitter's own move must have no effect on the five particles. They were emitted at (100,
  // 100) in the holder, and the holder's shift of (10, 20) takes them to (110, 120).
  p->setPosition(300, 200);
  holder->setPosition(10, 20);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_TRUE(near(p->particleWorldPosition(i), {110, 120})) << i;
}

TEST_F(ParticleSystemTest, ChangingThePositionTypeKeepsLiveParticlesInPlace) {
  auto p = onStage(still(10, 100, 100), {100, 100});
  stepFor(0.3);
  p->setPosition(200, 100);
  // Switching the type has to convert the stored places. The particles are at (100, 100) and the
  // emitter at (200, 100), so each becomes an offset of (-100, 0). When the emitter then goes to
  // (250, 100), they follow to (150, 100).
  p->setPositionType(ParticleSystem::Grouped);
  for (std::size_t i = 0; i < p->particleCount(); ++i)
    EXPECT_TRUE(near(p->particleWorldPosition(i), {100, 100}));
  p->setPosition(250, 100);
  for (std::size_t i = 0; i < p->particleCount(); ++i)
    EXPECT_TRUE(near(p->particleWorldPosition(i), {150, 100}));
}

TEST_F(ParticleSystemTest, AnEmitterDraggedEveryFrameLeavesAnEvenTrail) {
  auto p = onStage(still(60, 1000, 100), {0, 100});  // two a frame at 30 frames a second
  director().stepFrame();  // its first frame: both at the emitter, (0, 100)
  // The position is set before each step, as touch input would do it. During frame n the emitter
  // counts as travelling from 10 * (n - 1) to 10 * n, and the two particles of that frame are
  // spread along this stretch.
  for (int frame = 1; frame < 30; ++frame) {
    p->setPosition(static_cast<float>(frame) * 10.f, 100);  // 10 points a frame, like a finger
    director().stepFrame();
  }
  ASSERT_EQ(p->particleCount(), 60u);
  EXPECT_TRUE(near(p->particleWorldPosition(0), {0, 100}));
  EXPECT_TRUE(near(p->particleWorldPosition(1), {0, 100}));
  // Particles 2 and 3 belong to the first moved frame and lie at 5 and 10, particles 4 and 5 at 15
  // and 20. The last, number 59, is at 290, where the emitter ended. If both were emitted at the
  // frame's end, the trail would show pairs 10 points apart.
  for (std::size_t i = 2; i < p->particleCount(); ++i) {
    // Of each frame's two, one halfway along the frame's move and one at its end.
    EXPECT_TRUE(near(p->particleWorldPosition(i), {5.f * static_cast<float>(i - 1), 100}, 1e-2f))
        << i;
  }
}

TEST_F(ParticleSystemTest, GravityModeMovesParticlesBySpeedAngleAndGravity) {
  Settings s = still(1, 10, 100);
  s["speed"] = 100;
  s["angle"] = 90;  // up
  s["gravityx"] = 30;
  auto p = onStage(s, {0, 0});
  // At one particle a second the first comes exactly at the end of this step, so it has not moved
  // yet and shows the place of emission.
  stepFor(1.0);
  ASSERT_EQ(p->particleCount(), 1u);
  const Vec2 emitted = p->particleWorldPosition(0);
  EXPECT_NEAR(emitted.x, 0.f, 1e-3f);
  EXPECT_NEAR(emitted.y, 0.f, 1e-3f);
  // The sideways tolerance is wider because motion goes frame by frame. With the speed updated
  // before the place, 30 frames at 30 points per second squared give 15.5, not the exact 15.
  stepFor(1.0);
  const Vec2 later = p->particleWorldPosition(0);
  EXPECT_NEAR(later.y, 100.f, 0.5f) << "a second at 100 points a second upwards";
  EXPECT_NEAR(later.x, 15.f, 1.0f) << "half of 30 t^2 sideways";
  EXPECT_EQ(p->particleCount(), 2u);
}

TEST_F(ParticleSystemTest, SizeRotationAndColourGoFromStartToFinish) {
  Settings s = still(10, 10, 1.0);
  s["startParticleSize"] = 10;
  s["finishParticleSize"] = 30;
  s["rotationStart"] = 0;
  s["rotationEnd"] = 90;
  s["startColorRed"] = 1;
  s["finishColorRed"] = 0;
  s["startColorAlpha"] = 1;
  s["finishColorAlpha"] = 0.5;
  auto p = onStage(s);
  stepFor(0.6);  // the first particle, emitted at 0.1, is half-way through its life
  ASSERT_FALSE(p->particles().empty());
  // The oldest particle, since none has died. Half of its one-second life is over, so its size is
  // 10 + (30 - 10) / 2 = 20, its alpha 1 - 0.5 / 2 = 0.75, and 0.5 seconds are left.
  const auto& first = p->particles()[0];
  EXPECT_NEAR(first.size, 20.f, 0.01f);
  EXPECT_NEAR(first.rotation, 45.f, 0.05f);
  EXPECT_NEAR(first.color.r, 0.5f, 0.001f);
  EXPECT_NEAR(first.color.a, 0.75f, 0.001f);
  EXPECT_NEAR(first.timeToLive, 0.5f, 0.001f);
}

TEST_F(ParticleSystemTest, RadialModeKeepsParticlesOnACircleOfTheConfiguredRadius) {
  for (const double minRadius : {50.0, -1.0}) {
    Settings s = still(20, 100, 100);
    s["emitterType"] = 1;
    s["maxRadius"] = 50;
    s["minRadius"] = minRadius;  // the same radius, or -1 for "keep it"
    s["rotatePerSecond"] = 90;
    s["angle"] = 0;
    // Spreads the starting angles over the full circle, so the radius is checked in many
    // directions.
    s["angleVariance"] = 180;
    auto p = onStage(s, {400, 300});
    stepFor(1.0);
    ASSERT_EQ(p->particleCount(), 20u);
    // Kept to measure the turn below. On a circle of radius 50, an arc of 45 degrees has a chord
    // of 2 * 50 * sin(22.5 degrees), about 38.3 points.
    const Vec2 firstBefore = p->particleWorldPosition(0);
    for (std::size_t i = 0; i < p->particleCount(); ++i)
      EXPECT_NEAR(p->particleWorldPosition(i).distance({400, 300}), 50.f, 1e-3f) << i;
    stepFor(0.5);
    for (std::size_t i = 0; i < p->particleCount(); ++i)
      EXPECT_NEAR(p->particleWorldPosition(i).distance({400, 300}), 50.f, 1e-3f) << i;
    // Half a second at 90 degrees a second: 45 degrees along the circle.
    EXPECT_NEAR(p->particleWorldPosition(0).distance(firstBefore),
                2.f * 50.f * std::sin(22.5f * 3.14159265f / 180.f), 1e-2f);
    // Takes this run's system off the layer, so that only the next one is simulated in the next
    // pass.
    p->removeFromParent();
  }
}

TEST_F(ParticleSystemTest, RadialModeShrinksFromMaxToMinRadius) {
  Settings s = still(1, 10, 2.0);
  s["emitterType"] = 1;
  s["maxRadius"] = 80;
  s["minRadius"] = 20;
  auto p = onStage(s, {400, 300});
  // The first particle has used one of its two seconds, so its radius is half-way between 80 and
  // 20. The second has only just been emitted.
  stepFor(2.0);  // emitted at 1.0, half-way at 2.0
  ASSERT_EQ(p->particleCount(), 2u);
  EXPECT_NEAR(p->particleWorldPosition(0).distance({400, 300}), 50.f, 1e-2f);
}

// One particle in each small system, stepped frame by frame in virtual time: where it is and how
// it is turned, against the format's motion rule integrated on its own, in doubles, by
// tests/engine/oracles/particle_motion.py (which printed these numbers; it shares no code with
// the engine). Each system emits its one particle at the end of the first frame, at the emitter.
struct MotionCase {
  const char* what;
  // Laid over the common settings that the test gets from still(), so a case lists only what
  // matters to its motion.
  Settings settings;
  // Offset from the emitter and spin (degrees clockwise), 0, 1, 15, 30 and 45 frames after that.
  float expected[5][3];
};

// In gravity mode the table rests on two details. The speed changes before the place does: after
// one frame, gravity of -50 has moved a particle by -50 / 900 = -0.0556. And a particle right at
// the emitter has no direction outwards, so radial and tangential acceleration add nothing in its
// first frame: "radial in only" moves the full 100 / 30 = 3.3333 there.
TEST_F(ParticleSystemTest, OneParticleMovesAndTurnsAsTheFormatsRuleSays) {
  // Spin is spread over the life of 10 seconds: 15 to 195 degrees is 0.6 a frame, so 24 after 15
  // frames. With rotationIsDir the flight direction replaces rotationStart, and the spin of (50 -
  // 10) / 10 = 4 degrees a second is added to it. In radial mode angle 0 starts on the left, at
  // (-80, 0); the radius loses 6 a second, and a quarter turn later the particle is at (0, -74).
  // Mirroring negates y and the direction of flight.
  const MotionCase cases[] = {
      {"gravity, radial out, tangential to the left",
       {{"speed", 100},
        {"angle", 0},
        {"gravityy", -50},
        {"radialAcceleration", 40},
        {"tangentialAcceleration", 60}},
       {{0, 0, 0},
        {3.3333f, -0.0556f, 0},
        {54.7341f, 0.2878f, 0},
        {119.3921f, 3.1251f, 0},
        {193.6566f, 8.7167f, 0}}},
      {"gravity, radial out, tangential to the right",
       {{"speed", 100},
        {"angle", 0},
        {"gravityy", -50},
        {"radialAcceleration", 40},
        {"tangentialAcceleration", -60}},
       {{0, 0, 0},
        {3.3333f, -0.0556f, 0},
        {53.9881f, -14.0577f, 0},
        {113.9082f, -57.5519f, 0},
        {176.0416f, -131.3815f, 0}}},
      {"radial in only",
       {{"speed", 100}, {"angle", 90}, {"radialAcceleration", -40}},
       {{0, 0, 0}, {0, 3.3333f, 0}, {0, 45.3333f, 0}, {0, 80.6667f, 0}, {0, 106.0f, 0}}},
      {"tangential with gravity to the side",
       {{"speed", 80}, {"angle", 45}, {"gravityx", 20}, {"tangentialAcceleration", 30}},
       {{0, 0, 0},
        {1.9078f, 1.8856f, 0},
        {28.4561f, 30.7387f, 0},
        {56.4110f, 66.5733f, 0},
        {83.6461f, 107.2573f, 0}}},
      {"a spiral inwards, turning right",
       {{"speed", 60},
        {"angle", 200},
        {"radialAcceleration", -30},
        {"tangentialAcceleration", -45}},
       {{0, 0, 0},
        {-1.8794f, -0.6840f, 0},
        {-26.3556f, -4.2304f, 0},
        {-47.0744f, 3.7691f, 0},
        {-59.4308f, 22.2975f, 0}}},
      {"turned the way it flies",
       {{"speed", 50}, {"angle", 30}, {"rotationIsDir", 1}},
       {{0, 0, -30},
        {1.4434f, 0.8333f, -30},
        {21.6506f, 12.5f, -30},
        {43.3013f, 25, -30},
        {64.9519f, 37.5f, -30}}},
      {"turned the way it flies, then spinning",
       {{"speed", 50},
        {"angle", 120},
        {"rotationIsDir", 1},
        {"rotationStart", 10},
        {"rotationEnd", 50}},
       {{0, 0, -120},
        {-0.8333f, 1.4434f, -119.8667f},
        {-12.5f, 21.6506f, -118},
        {-25, 43.3013f, -116},
        {-37.5f, 64.9519f, -114}}},
      {"spinning from its start to its end",
       {{"speed", 0}, {"rotationStart", 15}, {"rotationEnd", 195}},
       {{0, 0, 15}, {0, 0, 15.6f}, {0, 0, 24}, {0, 0, 33}, {0, 0, 42}}},
      {"mirrored top to bottom",
       {{"speed", 100},
        {"angle", 0},
        {"gravityy", -50},
        {"radialAcceleration", 40},
        {"tangentialAcceleration", 60},
        {"yCoordFlipped", -1}},
       {{0, 0, 0},
        {3.3333f, 0.0556f, 0},
        {54.7341f, -0.2878f, 0},
        {119.3921f, -3.1251f, 0},
        {193.6566f, -8.7167f, 0}}},
      {"mirrored, turned the way it flies",
       {{"speed", 50}, {"angle", 30}, {"rotationIsDir", 1}, {"yCoordFlipped", -1}},
       {{0, 0, 30},
        {1.4434f, -0.8333f, 30},
        {21.6506f, -12.5f, 30},
        {43.3013f, -25, 30},
        {64.9519f, -37.5f, 30}}},
      {"radial, shrinking",
       {{"emitterType", 1},
        {"angle", 0},
        {"maxRadius", 80},
        {"minRadius", 20},
        {"rotatePerSecond", 90}},
       {{-80, 0, 0},
        {-79.6906f, -4.1764f, 0},
        {-54.4472f, -54.4472f, 0},
        {0, -74, 0},
        {50.2046f, -50.2046f, 0}}},
      {"radial, backwards, keeping its radius",
       {{"emitterType", 1},
        {"angle", 30},
        {"maxRadius", 50},
        {"minRadius", -1},
        {"rotatePerSecond", -45}},
       {{-43.3013f, -25, 0},
        {-43.9409f, -23.8579f, 0},
        {-49.5722f, -6.5263f, 0},
        {-48.2963f, 12.9410f, 0},
        {-39.6677f, 30.4381f, 0}}},
      {"radial, mirrored",
       {{"emitterType", 1},
        {"angle", 30},
        {"maxRadius", 50},
        {"minRadius", -1},
        {"rotatePerSecond", 60},
        {"yCoordFlipped", -1}},
       {{-43.3013f, 25, 0},
        {-42.4024f, 26.4960f, 0},
        {-25, 43.3013f, 0},
        {0, 50, 0},
        {25, 43.3013f, 0}}},
  };
  const Vec2 emitter{300, 200};
  const int after[5] = {0, 1, 15, 30, 45};
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A rate of 30 gives one particle a frame, and the budget of 1 holds back any further one. The
    // life of 10 seconds is far longer than the 46 frames stepped here.
    Settings s = still(30, 1, 10);  // the first emission ends the first frame; one at a time
    for (const auto& [key, value] : c.settings) s[key] = value;
    auto p = onStage(s, emitter);
    stepFrames(1);
    ASSERT_EQ(p->particleCount(), 1u);
    int stepped = 0;
    for (int i = 0; i < 5; ++i) {
      // The numbers in after are counted from the emission, so only the difference is stepped: 0,
      // 1, 14, 15 and 15 frames.
      stepFrames(after[i] - stepped);
      stepped = after[i];
      SCOPED_TRACE(testing::Message() << after[i] << " frames on");
      ASSERT_EQ(p->particleCount(), 1u);
      const Vec2 offset{c.expected[i][0], c.expected[i][1]};
      // The tolerance leaves room for the engine's float arithmetic, summed over up to 45 frames,
      // against an oracle that works in doubles and was printed with four decimals.
      EXPECT_TRUE(near(p->particleWorldPosition(0), emitter + offset, 2e-2f));
      EXPECT_NEAR(p->particles()[0].rotation, c.expected[i][2], 2e-3f);
    }
    p->removeFromParent();
  }
}

TEST_F(ParticleSystemTest, OffStageSystemsDoNotSimulate) {
  writeParticles("p.plist", still(10, 100, 100));
  auto p = ParticleSystem::create("p.plist");
  stepFor(1.0);
  EXPECT_EQ(p->particleCount(), 0u) << "never on stage";
  // A system that has not been on stage is still active: time passing elsewhere neither uses up
  // its duration nor stops it.
  EXPECT_TRUE(p->isActive());

  layer->addChild(p);
  stepFor(0.5);
  EXPECT_EQ(p->particleCount(), 5u);
  // The test's own reference keeps the system alive while it has no parent. The argument chooses
  // whether the node is cleaned up on removal; both ways are tried, and both must let emission go
  // on after the return.
  p->removeFromParent(false);
  stepFor(2.0);
  EXPECT_EQ(p->particleCount(), 5u) << "frozen off stage";
  EXPECT_NEAR(p->elapsed(), 0.5, 1e-9) << "time off stage does not count";

  layer->addChild(p);
  stepFor(0.5);
  EXPECT_EQ(p->particleCount(), 10u);
  p->removeFromParent(true);  // cleaned up, and back again
  layer->addChild(p);
  stepFor(0.5);
  // The ten particles from before survived even the removal with cleanup, and five new ones joined
  // them.
  EXPECT_EQ(p->particleCount(), 15u);
  EXPECT_TRUE(engine().scheduler().isScheduled(p));
  p->removeFromParent();
  EXPECT_FALSE(engine().scheduler().isScheduled(p));
}

TEST_F(ParticleSystemTest, PictureIsResolvedNextToTheParticleFileFirst) {
  // The two pictures have the same name but different sizes, so the size shows which was found.
  // This one goes first because it also brings the Adloading directory into being: the ofstream
  // below does not create directories.
  testing_support::writeSolidPng(root / "Adloading" / "star.png", 8, 4, {0, 255, 0, 255});
  testing_support::writeSolidPng(root / "star.png", 16, 16, {255, 0, 0, 255});
  std::ofstream(root / "Adloading" / "title.plist")
      << readFixture("good_radial.plist");  // names star.png
  auto beside = ParticleSystem::create("Adloading/title.plist");
  ASSERT_TRUE(beside->isLoaded());
  ASSERT_NE(beside->texture(), nullptr);
  EXPECT_FALSE(beside->texture()->isPlaceholder());
  EXPECT_EQ(beside->texture()->name(), "Adloading/star.png");
  EXPECT_EQ(beside->texture()->size(), (Size{8, 4})) << "the one next to the file, not the root's";

  // Not next to the file: through the search paths.
  writeParticles("effects/spark.plist", still(1, 1, 1), "star.png");
  auto searched = ParticleSystem::create("effects/spark.plist");
  EXPECT_EQ(searched->texture()->size(), (Size{16, 16}));
  EXPECT_EQ(searched->texture()->name(), "star.png");

  // A designer's absolute path still finds the picture beside the file.
  writeParticles("Adloading/abs.plist", still(1, 1, 1), "/Users/someone/Desktop/star.png");
  auto absolute = ParticleSystem::create("Adloading/abs.plist");
  EXPECT_EQ(absolute->texture()->size(), (Size{8, 4}));
  EXPECT_EQ(logCount("picture"), 0) << "nothing missing";
}

TEST_F(ParticleSystemTest, AMissingPictureIsAPlaceholderWithOneLogLine) {
  writeParticles("p.plist", still(10, 10, 10), "nothere.png");
  auto p = ParticleSystem::create("p.plist");
  // A second system asks for the same missing picture, so the count of one below shows that the
  // line is logged once per picture and not once per system.
  auto again = ParticleSystem::create("p.plist");
  ASSERT_NE(p->texture(), nullptr);
  EXPECT_TRUE(p->texture()->isPlaceholder());
  EXPECT_EQ(logCount("missing picture: nothere.png"), 1);
  layer->addChild(p);
  stepFor(0.5);
  EXPECT_EQ(p->particleCount(), 5u) << "it still emits";
}

TEST_F(ParticleSystemTest, AMissingParticleFileLogsOneLineAndEmitsNothing) {
  const std::size_t before = logs.size();
  auto p = ParticleSystem::create("particles/x.plist");
  // Callers can use the result without a check: a failed load gives an inert system, and the calls
  // below must all do nothing on it.
  ASSERT_TRUE(p) << "never null";
  EXPECT_EQ(logs.size(), before + 1);
  EXPECT_EQ(logCount("missing particle file: particles/x.plist"), 1);
  EXPECT_FALSE(p->isLoaded());
  EXPECT_FALSE(p->isActive());
  layer->addChild(p);
  p->setPosition(10, 10);
  // Reset before and after a stop: neither may make a system active that has no configuration to
  // emit from.
  p->resetSystem();
  p->stopSystem();
  p->resetSystem();
  stepFor(1.0);
  EXPECT_EQ(p->particleCount(), 0u);
  EXPECT_FALSE(p->isActive());
  RenderQueue queue;
  p->draw(queue, {AffineTransform::identity(), 255});
  EXPECT_TRUE(queue.commands().empty());
  EXPECT_EQ(logs.size(), before + 1) << "nothing more was said";
}

TEST_F(ParticleSystemTest, AMalformedParticleFileLogsOneLineNamingIt) {
  std::ofstream(root / "broken.plist") << readFixture("malformed.plist");
  std::ofstream(root / "typo.plist") << readFixture("bad_type.plist");
  const std::size_t before = logs.size();
  auto broken = ParticleSystem::create("broken.plist");
  auto typo = ParticleSystem::create("typo.plist");
  // An ASSERT, because the next lines index into the log and must not run when there are fewer
  // entries.
  ASSERT_EQ(logs.size(), before + 2);
  EXPECT_EQ(logs[before],
            "particles broken.plist: not a property list (malformed XML or binary plist)");
  EXPECT_EQ(logs[before + 1], "particles typo.plist: maxParticles: expected a number");
  layer->addChild(broken);
  layer->addChild(typo);
  stepFor(1.0);
  EXPECT_EQ(broken->particleCount() + typo->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, AFileBeyondWhatAPhoneCanDrawIsClampedWithOneLogLine) {
  // Both the budget and the rate are over the limit, yet they share a single log line, which shows
  // the values from the file. The system itself then works with 10000 for each.
  writeParticles("storm.plist", still(50000, 50000, 1));
  const std::size_t before = logs.size();
  auto storm = ParticleSystem::create("storm.plist");
  ASSERT_EQ(logs.size(), before + 1);
  EXPECT_EQ(logs[before],
            "particles storm.plist: clamped to 10000, the most a phone can draw: maxParticles "
            "50000, emissionRate 50000 per second");
  EXPECT_TRUE(storm->isLoaded());
  EXPECT_EQ(storm->totalParticles(), 10000);
  EXPECT_FLOAT_EQ(storm->emissionRate(), 10000.f);
}

TEST_F(ParticleSystemTest, TakesItsPositionAndBlendingFromTheFile) {
  std::ofstream(root / "fire.plist") << readFixture("good_gravity.plist");
  testing_support::writeSolidPng(root / "fire.png", 8, 8, {255, 255, 255, 255});
  auto fire = ParticleSystem::create("fire.plist");
  // The file's sourcePosition becomes the node's own position, which setPosition can replace
  // later.
  EXPECT_EQ(fire->position(), (Vec2{160, 120}));
  EXPECT_TRUE(fire->isBlendAdditive());
  // The two setters work on the same state, so what one sets must be seen through the getters of
  // the other.
  fire->setBlendAdditive(false);
  EXPECT_EQ(fire->blendMode(), BlendMode::Normal);
  fire->setBlendMode(BlendMode::Additive);
  EXPECT_TRUE(fire->isBlendAdditive());
  layer->addChild(fire);
  // Three seconds cover the longest life, 1.5 + 0.25, so particles die and are replaced by now.
  // About 133 a second living 1.5 seconds keep the system near its budget of 200.
  stepFor(3.0);
  EXPECT_GT(fire->particleCount(), 150u);
  EXPECT_LE(fire->particleCount(), 200u);
  for (const auto& particle : fire->particles()) {
    EXPECT_TRUE(std::isfinite(particle.offset.x) && std::isfinite(particle.offset.y));
    EXPECT_GE(particle.color.g, 0.f);
  }
}

TEST_F(ParticleSystemTest, OwnRandomnessLeavesTheGameSequenceAlone) {
  // A copy of the game's generator in its present state. If emitting drew even one number from the
  // shared generator, the two would give different values at the end.
  Random expected = eng::random();
  Settings s = still(100, 500, 1);
  // The variances make emission draw random numbers. Without them the test would prove nothing.
  s["speed"] = 50;
  s["speedVariance"] = 20;
  s["angleVariance"] = 180;
  s["particleLifespanVariance"] = 0.5;
  auto p = onStage(s);
  stepFor(2.0);
  ASSERT_GT(p->particleCount(), 0u);
  EXPECT_EQ(eng::random().nextU32(), expected.nextU32());

  // The same seed gives the same particles.
  writeParticles("q.plist", s);
  auto a = ParticleSystem::create("q.plist");
  auto b = ParticleSystem::create("q.plist");
  // Seeded before the first frame, so that no particle has been drawn from another sequence. Both
  // systems are then stepped through the same frames, which allows an exact comparison of the
  // places.
  a->setRandomSeed(42);
  b->setRandomSeed(42);
  layer->addChild(a);
  layer->addChild(b);
  stepFor(0.5);
  ASSERT_EQ(a->particleCount(), b->particleCount());
  for (std::size_t i = 0; i < a->particleCount(); ++i)
    EXPECT_EQ(a->particleWorldPosition(i), b->particleWorldPosition(i));
}

TEST_F(ParticleSystemTest, DrawsAllParticlesInOneBatchWithOpacityAndRotation) {
  Settings s = still(10, 100, 100);
  // Equal start and finish values keep rotation and colour constant, so the age of a particle does
  // not matter to the numbers below.
  s["rotationStart"] = 90;
  s["rotationEnd"] = 90;
  s["startColorRed"] = 0.5;
  s["finishColorRed"] = 0.5;
  auto p = onStage(s, {0, 0});
  p->setPositionType(ParticleSystem::Grouped);
  p->setOpacity(128);
  stepFor(0.5);
  ASSERT_EQ(p->particleCount(), 5u);
  RenderQueue queue;
  // The state handed over carries the opacity to draw with. The vertex alpha below is 128 and not
  // about 64, so the system does not multiply in its own opacity once more.
  p->draw(queue, {AffineTransform::identity(), 128});
  ASSERT_EQ(queue.commands().size(), 1u);
  EXPECT_EQ(queue.commands()[0].quads, 5u);
  EXPECT_EQ(queue.commands()[0].texture, p->texture());
  EXPECT_EQ(queue.commands()[0].blend, BlendMode::Normal);
  // The first vertex of the first quad. Its texture coordinates (0, 1) mark it as the picture's
  // bottom-left corner. Its red is 0.5 * 255 = 127.5, rounded to 128; green was not set and stays
  // at full.
  const Vertex& bottomLeft = queue.vertices()[0];
  EXPECT_EQ(bottomLeft.a, 128);
  EXPECT_EQ(bottomLeft.r, 128);
  EXPECT_EQ(bottomLeft.g, 255);
  // A 10-point square turned 90 degrees clockwise: its bottom-left corner is at the top left.
  EXPECT_NEAR(bottomLeft.x, -5.f, 1e-4f);
  EXPECT_NEAR(bottomLeft.y, 5.f, 1e-4f);
  EXPECT_EQ(bottomLeft.u, 0.f);
  EXPECT_EQ(bottomLeft.v, 1.f);
}

// ---------------------------------------------------------------------------------------------
// What the renderer shows

class ParticleRenderTest : public ParticleSystemTest {
 protected:
  void SetUp() override {
    ParticleSystemTest::SetUp();
    renderer = Renderer::createHeadless(480, 320);  // half the design size: 1 pixel = 2 points
    ASSERT_NE(renderer, nullptr);
  }
  // Draws the present state without stepping the clock, so looking at a pixel changes neither the
  // particles nor a later count.
  Color4B pixelAt(Vec2 design) {
    renderer->drawFrame(director(), engine().view());
    testing_support::Pixels frame(renderer->readPixels());
    EXPECT_TRUE(frame.valid());
    if (!frame.valid()) return {};
    // Design points count upwards from the bottom and pixel rows downwards from the top, hence the
    // flip. The centre (480, 320) is column 240, row 160. A point with y = 0 would give row 320,
    // one past the last, so callers stay inside the edges.
    return frame.at(static_cast<int>(design.x * 0.5f), static_cast<int>(320.f - design.y * 0.5f));
  }
  std::unique_ptr<Renderer> renderer;
};

TEST_F(ParticleRenderTest, AdditiveParticlesBrightenWhatIsBehindThemNormalOnesDoNot) {
  testing_support::writeSolidPng(root / "grey.png", 100, 100, {128, 128, 128, 255});
  auto sprite = Sprite::create("grey.png");
  sprite->setPosition(480, 320);
  layer->addChild(sprite);
  // Makes sure the picture is on screen with its own colour before any particle is added. The
  // checks below compare with this 128.
  ASSERT_EQ(pixelAt({480, 320}).r, 128);

  Settings s = still(10, 3, 100);
  s["startParticleSize"] = 40;
  for (const char* channel : {"Red", "Green", "Blue"}) {
    s[std::string("startColor") + channel] = 0.4;
    s[std::string("finishColor") + channel] = 0.4;
  }
  s["blendFuncSource"] = 770;
  s["blendFuncDestination"] = 1;
  auto additive = onStage(s, {480, 320});
  ASSERT_TRUE(additive->isBlendAdditive());
  stepFor(0.5);
  ASSERT_EQ(additive->particleCount(), 3u);
  // One particle of 0.4 adds about 102 to the grey, which gives 230; three of them on the same
  // spot reach the limit of 255. The threshold of 218 is therefore passed even if only one counts.
  const Color4B brighter = pixelAt({480, 320});
  EXPECT_GT(brighter.r, 128 + 90) << "grey plus the particles' light";
  EXPECT_GT(brighter.g, 128 + 90);
  // The particles are 40 points wide and reach 20 points to each side. A point 40 to the right is
  // outside them but still on the grey picture.
  EXPECT_EQ(pixelAt({480 + 40, 320}).r, 128) << "outside the particles the sprite is as it was";

  // No frame is stepped after the change: the blend mode must apply to the particles already alive
  // from the next drawing on.
  additive->setBlendMode(BlendMode::Normal);
  const Color4B covered = pixelAt({480, 320});
  EXPECT_LE(covered.r, 103) << "an opaque particle of 0.4 shows its own colour, no brighter";
  EXPECT_GE(covered.r, 100);
  EXPECT_LE(covered.b, 103);
}

TEST_F(ParticleRenderTest, FreeParticlesAreDrawnWhereTheyWereEmitted) {
  Settings s = still(10, 100, 100);
  s["startParticleSize"] = 20;
  auto p = onStage(s, {200, 200});
  stepFor(0.5);
  p->setPosition(600, 400);
  layer->setPosition(20, 0);  // the parent moves too: world places still hold
  // The emitter is now at (600 + 20, 400) in the world, but the clock has not moved since, so its
  // new place is still empty.
  EXPECT_EQ(pixelAt({200, 200}).r, 255) << "the particles emitted at (200, 200) stay";
  EXPECT_EQ(pixelAt({620, 400}).r, 0) << "nothing emitted at the new place yet";
  stepFor(0.2);
  EXPECT_EQ(pixelAt({620, 400}).r, 255);
  EXPECT_EQ(pixelAt({200, 200}).r, 255);

  p->setPositionType(ParticleSystem::Grouped);
  // The switch turned the old particles into offsets of (-420, -200) from the emitter. With the
  // emitter now at (320, 100) in the world, they land at (-100, -100), outside the picture.
  p->setPosition(300, 100);
  EXPECT_EQ(pixelAt({200, 200}).r, 0) << "grouped: all went with the emitter";
}

}  // namespace

// Files the fuzzer found: binary property lists whose strings hold NUL characters. libplist's
// string copy aborts on them; the reader must refuse them instead.
TEST(ParticleConfigFuzzFinds, StringsWithNulAreRefusedNotFatal) {
  int files = 0;
  // Each file in the directory is a case of its own, so a new find is covered as soon as it is put
  // there.
  for (const auto& entry : fs::directory_iterator(fixtureDir() / "fuzz")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    EXPECT_FALSE(parseParticleConfig(bytes, "found.plist", &error));
    // The files may fail for different reasons, so only the start of the line is fixed: it must
    // name the file, as other refusals do.
    EXPECT_EQ(error.rfind("particles found.plist: ", 0), 0u) << error;
    ++files;
  }
  // An empty directory would let the loop pass without testing anything.
  EXPECT_GT(files, 0);
}
