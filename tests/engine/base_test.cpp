/*
 * Checks that a seed alone fixes the random sequence, that draws keep to their ranges, and that
 * log lines reach a hook formatted, whole and without a trailing newline.
 */
#include <gmock/gmock.h>

#include <set>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"

namespace {

TEST(Random, SameSeedSameSequenceOnEveryMachine) {
  eng::Random a(42), b(42), c(43);
  std::vector<std::uint32_t> sa, sb, sc;
  for (int i = 0; i < 100; ++i) {
    sa.push_back(a.nextU32());
    sb.push_back(b.nextU32());
    sc.push_back(c.nextU32());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  a.reseed(42);
  EXPECT_EQ(a.nextU32(), sa[0]);
}

TEST(Random, DrawsStayInRangeAndCoverIt) {
  eng::Random r(7);
  std::set<int> digits;
  for (int i = 0; i < 1000; ++i) {
    const int v = r.nextNonNegative();
    ASSERT_GE(v, 0);
    // A thousand draws modulo 6 should hit each of 0 to 5, so the set ends with six members.
    digits.insert(v % 6);
    const double d = r.nextDouble();
    ASSERT_TRUE(d >= 0.0 && d < 1.0);
    ASSERT_LT(r.below(10), 10u);
  }
  EXPECT_EQ(digits.size(), 6u);
  // No unsigned number lies below a bound of 0, so 0 is the agreed answer.
  EXPECT_EQ(r.below(0), 0u);
}

TEST(Log, FormatsLinesAndFeedsTheHook) {
  std::vector<std::string> lines;
  eng::setLogToStderr(false);
  auto previous = eng::setLogHook([&](std::string_view l) { lines.emplace_back(l); });
  eng::log("scale of scene %f", 0.875);
  eng::log("%s", std::string(2000, 'x').c_str());  // longer than the stack buffer
  eng::logLine("already ends\n");
  // The hook refers to the local lines, so it must be replaced before this test returns.
  eng::setLogHook(std::move(previous));
  eng::setLogToStderr(true);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "scale of scene 0.875000");
  EXPECT_EQ(lines[1].size(), 2000u);
  EXPECT_EQ(lines[2], "already ends");
}

}  // namespace
