// Base64 as property lists carry binary data: the standard alphabet, white space skipped,
// padding optional, anything else refused.
#include <gtest/gtest.h>

#include "engine/base/base64.hpp"

namespace {

TEST(Base64Test, DecodesWhatEncodersWrite) {
  const struct {
    const char* text;
    const char* bytes;
  } rows[] = {
      {"", ""},           {"TWFu", "Man"},    {"TWE=", "Ma"},          {"TWE", "Ma"},
      {"TQ==", "M"},      {"TQ", "M"},        {"TW\r\nFu\n", "Man"},   {" T W F u ", "Man"},
      {"+/8=", "\xfb\xff"},
  };
  for (const auto& row : rows) {
    const auto got = eng::decodeBase64(row.text);
    ASSERT_TRUE(got) << row.text;
    EXPECT_EQ(*got, row.bytes) << row.text;
  }
}

TEST(Base64Test, RefusesWhatIsNotBase64) {
  for (const char* text : {"TWF$", "T", "TWFuT", "TW=u", "TQ===", "TWE=\n=x", "-_8="})
    EXPECT_FALSE(eng::decodeBase64(text)) << text;
}

}  // namespace
