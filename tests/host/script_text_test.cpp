// Values written into a recording come back exactly: a wait ends on the frame it was measured
// to, and a point is the same float the game got.
#include "host/desktop/script_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/random.hpp"
#include "host/desktop/script_parser.hpp"
#include "host/desktop/script_player.hpp"

namespace {

constexpr double kFrame = 1.0 / 30.0;  // the director's interval

// Counts the frames until a key that follows `wait TEXT`, started at `startFrame`, the way the
// run loop's clock (frame × interval) reads.
class KeyFrame : public desktop::ScriptTarget {
 public:
  // keyFrame stays -1 until the key arrives; the loop in frameOfKeyAfter ends on that.
  int frame = 0, keyFrame = -1;
  void touch(eng::TouchPhase, eng::Vec2) override {}
  void key(eng::KeyCode) override { keyFrame = frame; }
  void hostMessage(const std::string&) override {}
  void background() override {}
  void foreground() override {}
  std::optional<eng::Vec2> locate(const std::vector<std::string>&) override { return {}; }
  std::string shot(const std::string&) override { return {}; }
};

// The first advance happens at startFrame, so the wait is timed from there. If the key has not
// come after 100000 frames the result is -1, and the caller's check fails instead of hanging.
int frameOfKeyAfter(const std::string& wait, int startFrame) {
  auto parsed = desktop::parseScript("wait " + wait + "\nkey back\n");
  EXPECT_TRUE(parsed.ok()) << wait << ": " << parsed.error.message;
  KeyFrame target;
  desktop::ScriptPlayer player(std::move(parsed.commands), target, "t");
  for (target.frame = startFrame; target.frame < startFrame + 100000 && target.keyFrame < 0;
       ++target.frame)
    player.advance(target.frame * kFrame);
  return target.keyFrame;
}

TEST(ScriptText, AWaitMeasuredBetweenFramesEndsOnTheSecondFrame) {
  // Late starts matter because the times are differences of two growing clock readings, whose
  // rounding errors grow with them. A text slightly too long could move the key to the next frame.
  for (const int start : {0, 1, 29, 240, 2999, 100000}) {
    // Tries each gap below 40 frames, then strides of 17 to keep the run short.
    for (int gap = 1; gap <= 200; gap += (gap < 40 ? 1 : 17)) {
      const std::string text = desktop::secondsText((start + gap) * kFrame - start * kFrame);
      ASSERT_EQ(frameOfKeyAfter(text, start), start + gap)
          << "wait " << text << " from frame " << start;
    }
  }
}

TEST(ScriptText, SecondsArePlainDecimalsWithoutTrailingZeros) {
  // At most six decimals are written. A value a hair under a short decimal becomes that decimal,
  // as 0.09999999999 becomes 0.1, and a negative time becomes 0.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {3 * kFrame, "0.1"},
      {kFrame, "0.033333"},
      {2.5, "2.5"},
      {8, "8"},
      {0.09999999999, "0.1"},
      {0, "0"},
      {-1, "0"},
      {86400, "86400"},
      {240 * kFrame, "8"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::secondsText(c.seconds), c.text) << c.seconds;
}

TEST(ScriptText, APointReadsBackAsTheSameFloats) {
  // Picked to be awkward: fractions with no short decimal form, a value so small that default
  // formatting would use an exponent, one just inside the limit, and negative zero, which compares
  // equal to 0.
  std::vector<eng::Vec2> points = {
      {480, 320}, {0.1f, -0.5f}, {373.33334f, 1e-7f}, {-99999.99f, 2}, {960.f / 7.f, 640.f / 3.f},
      {-0.f, 0}};
  eng::Random random(11);
  for (int i = 0; i < 2000; ++i)
    points.push_back({random.between(-200.f, 1200.f), random.between(-200.f, 900.f)});
  for (const eng::Vec2 p : points) {
    const std::string text = desktop::pointText(p);
    // The parser refuses exponents in a point, so none may be written.
    EXPECT_EQ(text.find_first_of("eE+"), std::string::npos) << text;
    auto parsed = desktop::parseScript("tap " + text);
    ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error.message;
    const auto& tap = std::get<desktop::cmd::Tap>(parsed.commands[0].body);
    // Compared exactly, not within a tolerance: the decimals must be enough to give back the same
    // float.
    EXPECT_EQ(tap.at.at.x, p.x) << text;
    EXPECT_EQ(tap.at.at.y, p.y) << text;
  }
}

TEST(ScriptText, APointBeyondTheFormatsReachIsHeldToIt) {
  // Both values are beyond what the parser accepts, and a single refused line would make a whole
  // recording unplayable. They are therefore held to 100000 on either side.
  auto parsed = desktop::parseScript("tap " + desktop::pointText({250000.f, -1e9f}));
  ASSERT_TRUE(parsed.ok()) << parsed.error.message;
  const auto& tap = std::get<desktop::cmd::Tap>(parsed.commands[0].body);
  EXPECT_EQ(tap.at.at.x, 100000.f);
  EXPECT_EQ(tap.at.at.y, -100000.f);
}

}  // namespace
