/*
 * Checks the JSON messages exchanged with the host, both the text sent out and what incoming
 * messages change. An incoming message names a method and may carry a "bundleid", whose text is
 * read as a decimal integer. What it did is then read from the settings and from the recorded
 * writes, replies and log lines. The cases of a test share one engine, so these records are
 * cleared between cases wherever leftovers would spoil the next check. Most messages are handed
 * over directly, but the last test posts one from another thread and needs a frame to deliver it.
 */
#include <gmock/gmock.h>

#include <thread>

#include "core/HostBridge.hpp"
#include "support/game_fixture.hpp"

using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::GameTest;

namespace {

// The frame is 720 pixels high, and the banner heights accepted or refused in these tests are
// measured against that.
class BridgeTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine().view().setFrameSize({1280, 720});
  }
  // Flushes right after the message, so that changed settings are written out before a test looks
  // at the recorded writes.
  void receive(const std::string& json) {
    HostBridge::receive(json);
    engine().settings().flushIfDirty();
  }
};

TEST_F(BridgeTest, EnvelopesAreCompactWithParamsOnlyWhenGivenAndNonAsciiEscaped) {
  const HostBridge::Params banner{{"bundleid", "loadADMob"}};
  const HostBridge::Params none{};
  const HostBridge::Params text{{"name", "héllo ☃ 🎈"}, {"b", "2"}};
  struct Case {
    std::string name;
    const HostBridge::Params* params;
    std::string expected;
  };
  // A null pointer leaves the params key out, while an empty set of params still writes it as {}.
  // An empty name gives an empty envelope even when params come with it.
  const Case cases[] = {
      {"hideAd", nullptr, R"({"calling_method_name":"hideAd"})"},
      {"loadAdMobBanner", &banner,
       R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})"},
      {"x", &none, R"({"calling_method_name":"x","calling_method_params":{}})"},
      {"say", &text,
       R"({"calling_method_name":"say","calling_method_params":{"name":"h\u00E9llo \u2603 \uD83C\uDF88","b":"2"}})"},
      {"", &banner, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HostBridge::envelope(c.name, c.params), c.expected);
  }
  HostBridge::sendMessage("");
  HostBridge::sendMessageWithParams("", banner);
  EXPECT_TRUE(sent.empty()) << "an empty name is not sent";
  HostBridge::sendMessage("callChartBoostInterAd");
  EXPECT_THAT(sent, ElementsAre(R"({"calling_method_name":"callChartBoostInterAd"})"));
}

TEST_F(BridgeTest, ReturnFromBannerStoresTheHeightAndHidesTheBanner) {
  // The height arrives as text in "bundleid". An accepted one is stored, sets the scaleY flag and
  // is answered with hideAd.
  receive(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"90"}})");
  EXPECT_EQ(engine().settings().getInt("adData", 0), 90);
  EXPECT_TRUE(engine().settings().getBool("scaleY", false));
  EXPECT_THAT(sent, ElementsAre(R"({"calling_method_name":"hideAd"})"));
  EXPECT_EQ(logCount("in helper"), 1);
}

TEST_F(BridgeTest, ReturnFromUnityValues) {
  struct Case {
    const char* value;
    std::vector<std::string> writes;
  };
  // 0 and 5 switch the same setting on and off, and 10, 21 and 33 each mark a video of their own
  // as viewed. The other numbers are well-formed but write nothing.
  const Case cases[] = {
      {"0", {"unityAdLoaded=true"}},  {"5", {"unityAdLoaded=false"}}, {"10", {"video10Viewed=true"}},
      {"21", {"video21Viewed=true"}}, {"33", {"video33Viewed=true"}}, {"7", {}},
      {"14", {}},                     {"-5", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    writes.clear();
    logs.clear();
    // The raw string ends with the opening quote of the value and the last literal closes it, so
    // the number travels as text: "bundleid":"10".
    receive(std::string(R"({"calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":")") +
            c.value + "\"}}");
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(logCount("in helper"), 0) << "the one name that is not logged";
  }
  // Replies are not cleared in the loop, so this covers all the cases at once.
  EXPECT_TRUE(sent.empty());
}

TEST_F(BridgeTest, WhatChangesNothing) {
  struct Case {
    const char* what;
    std::string json;
    const char* logLine;  // expected in the log, or null
  };
  // Refusals come at several stages: text that does not parse, an unknown name, a bundleid that is
  // absent or not text, text that is not an integer, and a height that does not fit. For heights
  // the limit is half of 720, so 361 is the first one too many.
  const Case cases[] = {
      {"not JSON", "this is not json", "error: on line 1: "},
      {"unknown name", R"({"calling_method_name":"doSomething","calling_method_params":{"bundleid":"1"}})", "in helper"},
      {"no bundleid", R"({"calling_method_name":"returnFromBanner"})", "in helper"},
      {"bundleid a number", R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":40}})",
       "returnFromBanner: bundleid 40 is not text; ignored"},
      {"bundleid a number, from Unity", R"({"calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":1}})",
       "returnFromUnity: bundleid 1 is not text; ignored"},
      {"bundleid an object", R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":{"h":90}}})",
       "returnFromBanner: bundleid {\"h\":90} is not text; ignored"},
      {"bundleid not a number", R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"abc"}})",
       "bundleid \"abc\" is not a decimal integer"},
      {"bundleid with junk", R"({"calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":"0x"}})",
       "bundleid \"0x\" is not a decimal integer"},
      {"bundleid empty", R"({"calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":""}})",
       "is not a decimal integer"},
      {"negative height", R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"-90"}})",
       "banner height -90 does not fit a screen 720 pixels high"},
      {"height of the whole screen", R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"720"}})",
       "banner height 720 does not fit"},
      {"height leaving the game less than half", R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"361"}})",
       "banner height 361 does not fit a screen 720 pixels high"},
      {"height leaving the game one pixel", R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"719"}})",
       "banner height 719 does not fit"},
      {"a megabyte bundleid", R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":")" +
                                  std::string(1 << 20, '7') + "\"}}",
       " (1048576 bytes)\" is not a decimal integer; ignored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writes.clear();
    logs.clear();
    receive(c.json);
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(logCount(c.logLine), 1);
    // Matters most for the megabyte bundleid: its 1048576 digits must be shortened in the log,
    // with the length given instead.
    for (const std::string& line : logs) EXPECT_LT(line.size(), 300u) << "a readable line";
  }
  // The default is -1 because 0 is a height that can be stored, and the two must be told apart.
  EXPECT_EQ(engine().settings().getInt("adData", -1), -1);
}

// The game keeps at least half of the screen: on 720 pixels a banner of up to 360 is laid out.
TEST_F(BridgeTest, ReturnFromBannerTakesHeightsThatLeaveTheGameHalfTheScreen) {
  // Both ends of the accepted range: 0 is allowed, and 360 leaves the game exactly the other 360
  // pixels.
  for (const int height : {0, 1, 359, 360}) {
    SCOPED_TRACE(height);
    writes.clear();
    sent.clear();
    receive(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":")" +
            std::to_string(height) + "\"}}");
    EXPECT_EQ(engine().settings().getInt("adData", -1), height);
    EXPECT_THAT(sent, ElementsAre(R"({"calling_method_name":"hideAd"})"));
  }
}

TEST_F(BridgeTest, MessagesPostedFromAnotherThreadArriveAtTheNextFrame) {
  HostBridge::install();
  std::thread poster([this] {
    engine().host().post(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"45"}})");
  });
  // Joining first makes sure the message has been posted, so the 0 read next shows that it is
  // waiting for the frame and not merely late.
  poster.join();
  EXPECT_EQ(engine().settings().getInt("adData", 0), 0) << "not before the frame";
  stepFrames(1);
  EXPECT_EQ(engine().settings().getInt("adData", 0), 45);
  EXPECT_THAT(sentNames(), ElementsAre("hideAd"));
}

}  // namespace
