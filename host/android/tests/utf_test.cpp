// The glue's own UTF-16 <-> UTF-8 conversion (what replaces JNI's modified UTF-8).
#include "utf.hpp"

#include <gtest/gtest.h>

#include <string>

using bellhop::jni::utf16ToUtf8;
using bellhop::jni::utf8ToUtf16;

TEST(JniUtf, TheTestTextBothWays) {
  // The text holds one character of each UTF-8 length from one to four bytes. The balloon U+1F388
  // is a surrogate pair in UTF-16.
  const std::u16string java = u"h\u00e9llo \u2603 \U0001F388";
  const std::string utf8 = "h\xC3\xA9llo \xE2\x98\x83 \xF0\x9F\x8E\x88";
  EXPECT_EQ(utf16ToUtf8(java), utf8);
  EXPECT_EQ(utf8ToUtf16(utf8), java);
}

TEST(JniUtf, EveryScalarValueRoundTrips) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not scalar values and have no valid UTF-8 form, so they cannot round-trip.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string one;
    if (c < 0x10000) {
      one.push_back(static_cast<char16_t>(c));
    } else {
      // Ten bits go into each half: U+1F388 less 0x10000 is 0xF388, giving 0xD83C and 0xDF88.
      one.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      one.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    const std::string utf8 = utf16ToUtf8(one);
    ASSERT_EQ(utf8.size(), c < 0x80      ? 1u
                           : c < 0x800   ? 2u
                           : c < 0x10000 ? 3u
                                         : 4u)
        << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(utf8ToUtf16(utf8), one) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(JniUtf, NulIsOneByteNotModifiedUtf8) {
  // The explicit length matters: a plain "\0" literal would convert to an empty string.
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, u'\0')), std::string(1, '\0'));
}

TEST(JniUtf, LoneSurrogatesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(utf16ToUtf8(u"a\xD800"), "a" + fffd);
  EXPECT_EQ(utf16ToUtf8(u"\xDC00z"), fffd + "z");
  EXPECT_EQ(utf16ToUtf8(u"\xDC00\xD800"), fffd + fffd);  // the wrong order is no pair
}

TEST(JniUtf, IllFormedUtf8BecomesOneReplacementPerMaximalPart) {
  const auto replaced = [](std::string_view in) { return utf8ToUtf16(in); };
  // C0 can start no sequence, so neither byte joins the other and each is replaced.
  EXPECT_EQ(replaced("\xC0\x80"), u"\xFFFD\xFFFD");                      // overlong NUL
  // After ED only 80 to 9F may follow, so A0 breaks the sequence at once and all three bytes stand
  // alone.
  EXPECT_EQ(replaced("\xED\xA0\x80"), u"\xFFFD\xFFFD\xFFFD");            // an encoded surrogate
  EXPECT_EQ(replaced("\xF4\x90\x80\x80"), u"\xFFFD\xFFFD\xFFFD\xFFFD");  // past U+10FFFF
  // E2 98 is a valid start of a three-byte sequence, so both bytes share one replacement.
  EXPECT_EQ(replaced("\xE2\x98"), u"\xFFFD");                            // cut off at the end
  // The literal is split because a hex escape takes every hex digit after it: "\x98A" would be one
  // escape.
  EXPECT_EQ(replaced("\xE2\x98"
                     "A"),
            u"\xFFFD"
            "A");  // cut off before a letter
  EXPECT_EQ(replaced("\x80"
                     "b"),
            u"\xFFFD"
            "b");  // a stray continuation byte
  EXPECT_EQ(replaced("\xFF"), u"\xFFFD");
}
