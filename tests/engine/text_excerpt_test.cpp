/*
 * Checks the cutting of long text for display and the UTF-8 length test, both through tables of
 * input and expected result. The cut must never split a character, and ill-formed bytes must count
 * as length 0.
 */
#include "engine/base/text_excerpt.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TextExcerpt, CutsLongTextAtACharacterBoundaryAndGivesItsLength) {
  const std::string euros = std::string(9, 'a') + "\xE2\x82\xAC\xE2\x82\xAC";  // 9 + 2 x 3 bytes
  struct Case {
    std::string text;
    // Counts bytes of kept text; the ellipsis and the length note come on top.
    std::size_t longest;
    std::string expected;
  };
  // In euros the first euro sign fills bytes 9 to 11, so limits 10 and 11 fall back to 9 and only
  // 12 keeps it.
  const Case cases[] = {
      {"", 10, ""},
      {"short", 10, "short"},
      {"ten bytes!", 10, "ten bytes!"},
      {"eleven byte", 10, "eleven byt\xE2\x80\xA6 (11 bytes)"},
      {euros, 10, "aaaaaaaaa\xE2\x80\xA6 (15 bytes)"},  // the euro sign would be split
      {euros, 11, "aaaaaaaaa\xE2\x80\xA6 (15 bytes)"},
      {euros, 12, "aaaaaaaaa\xE2\x82\xAC\xE2\x80\xA6 (15 bytes)"},
      {std::string(1 << 20, 'x'), 200, std::string(200, 'x') + "\xE2\x80\xA6 (1048576 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::excerpt(c.text, c.longest), c.expected) << c.text;
  EXPECT_EQ(eng::excerpt(std::string(201, 'y')), std::string(200, 'y') + "\xE2\x80\xA6 (201 bytes)")
      << "200 bytes unless told";
}

TEST(TextExcerpt, KnowsWellFormedUtf8Characters) {
  // The zeros cover empty text, a lone continuation byte, sequences cut short, overlong forms, a
  // surrogate, a value above U+10FFFF and a byte UTF-8 never uses.
  const std::pair<const char*, std::size_t> cases[] = {
      {"a", 1},
      {"\x7F", 1},
      {"\xC3\xA4x", 2},
      {"\xE2\x82\xAC", 3},
      {"\xF0\x9F\x8E\x88", 4},
      {"", 0},
      {"\x80", 0},
      {"\xC3", 0},
      {"\xC0\xAF", 0},
      {"\xE0\x80\xAF", 0},
      {"\xED\xA0\x80", 0},
      {"\xF4\x90\x80\x80", 0},
      {"\xE2\x82", 0},
      {"\xFF", 0},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(eng::utf8CharLength(text), length) << text;
}

}  // namespace
