/*
 * Drives one TraceWriter per test with a sink that collects its lines in a vector and a clock the
 * test sets by hand, so whole lines can be compared as text, time stamp included. A table covers
 * the form of the events; the other tests cover cutting huge host messages, audio requests that
 * leave no line, and silence after quit. The comparisons are exact, so a change in key order,
 * spacing or number format fails here even where the JSON means the same.
 */
#include "host/desktop/trace_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jansson.h>

#include <functional>

using desktop::TraceWriter;
using testing::ElementsAre;

namespace {

// `lines` and `now` are declared before `trace` because its two callbacks use them through `this`:
// members are built in order and destroyed in reverse, so both outlive the writer.
class TraceWriterTest : public testing::Test {
 protected:
  std::vector<std::string> lines;
  double now = 0;
  TraceWriter trace{[this](std::string_view line) { lines.emplace_back(line); },
                    [this] { return now; }};
};

TEST_F(TraceWriterTest, WritesEachEventAsOneCompactObject) {
  using Kind = eng::AudioRequest::Kind;
  // `write` gets the writer as a parameter, so the table can be built apart from the fixture's own
  // `trace`.
  struct Case {
    std::function<void(TraceWriter&)> write;
    const char* expected;
  };
  // Fills in file, loop and volume for whichever kind is asked; the expected lines show which of
  // them that kind's event carries.
  auto audio = [](Kind kind, std::string file, bool loop, float volume) {
    eng::AudioRequest r;
    r.kind = kind;
    r.file = std::move(file);
    r.loop = loop;
    r.volume = volume;
    return r;
  };
  // A host.out line carries the message as escaped text under "json", then its name and params
  // again as parsed fields; text that is not JSON gets the first alone. The volume 0.3f must print
  // as 0.3, not with the digits a float gains when widened to double, and a byte that is not UTF-8
  // becomes U+FFFD (EF BF BD), which keeps the line valid JSON.
  const Case cases[] = {
      {[](TraceWriter& t) { t.hostOut(R"({"calling_method_name":"showAd"})"); },
       R"({"t":1.5,"ev":"host.out","json":"{\"calling_method_name\":\"showAd\"}","name":"showAd"})"},
      {[](TraceWriter& t) {
         t.hostOut(
             R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})");
       },
       R"({"t":1.5,"ev":"host.out","json":"{\"calling_method_name\":\"loadAdMobBanner\",\"calling_method_params\":{\"bundleid\":\"loadADMob\"}}","name":"loadAdMobBanner","params":{"bundleid":"loadADMob"}})"},
      {[](TraceWriter& t) { t.hostOut("not json"); },
       R"({"t":1.5,"ev":"host.out","json":"not json"})"},
      {[](TraceWriter& t) { t.hostIn(R"({"a":1})"); },
       R"({"t":1.5,"ev":"host.in","json":"{\"a\":1}"})"},
      {[](TraceWriter& t) { t.sceneEnter("MainMenu"); },
       R"({"t":1.5,"ev":"scene.enter","screen":"MainMenu"})"},
      {[](TraceWriter& t) { t.sceneReady("Policy"); },
       R"({"t":1.5,"ev":"scene.ready","screen":"Policy"})"},
      {[&](TraceWriter& t) { t.audio(audio(Kind::Effect, "sounds/pop.mp3", false, 0)); },
       R"({"t":1.5,"ev":"effect","file":"sounds/pop.mp3","loop":false})"},
      {[&](TraceWriter& t) { t.audio(audio(Kind::Music, "bg.mp3", true, 0)); },
       R"({"t":1.5,"ev":"music","file":"bg.mp3","loop":true})"},
      {[&](TraceWriter& t) { t.audio(audio(Kind::MusicVolume, "", false, 0.3f)); },
       R"({"t":1.5,"ev":"music.volume","volume":0.3})"},
      {[&](TraceWriter& t) { t.audio(audio(Kind::StopAllEffects, "", false, 0)); },
       R"({"t":1.5,"ev":"effects.stop"})"},
      {[](TraceWriter& t) { t.set("soundState", true); },
       R"({"t":1.5,"ev":"set","key":"soundState","value":true})"},
      {[](TraceWriter& t) { t.set("adData", std::int32_t{-90}); },
       R"({"t":1.5,"ev":"set","key":"adData","value":-90})"},
      {[](TraceWriter& t) { t.set("path", std::string("a\"b")); },
       R"({"t":1.5,"ev":"set","key":"path","value":"a\"b"})"},
      {[](TraceWriter& t) { t.url("https://example.com/a?b=c"); },
       R"({"t":1.5,"ev":"url","url":"https://example.com/a?b=c"})"},
      {[](TraceWriter& t) { t.capture("/tmp/x.png", false); },
       R"({"t":1.5,"ev":"capture","file":"/tmp/x.png","ok":false})"},
      {[](TraceWriter& t) { t.log("audio: music bg.mp3 loop=1"); },
       R"({"t":1.5,"ev":"log","text":"audio: music bg.mp3 loop=1"})"},
      {[](TraceWriter& t) { t.log("bad \xff byte"); },
       "{\"t\":1.5,\"ev\":\"log\",\"text\":\"bad \xEF\xBF\xBD byte\"}"},
      {[](TraceWriter& t) {
         t.touch(eng::TouchPhase::Began, {480.5f, 0.1f});
       },
       R"({"t":1.5,"ev":"touch","phase":"began","x":480.5,"y":0.1})"},
      {[](TraceWriter& t) {
         // Whole coordinates keep a decimal: -3 is written -3.0, so x and y stay JSON reals.
         t.touch(eng::TouchPhase::Cancelled, {-3, 7});
       },
       R"({"t":1.5,"ev":"touch","phase":"cancelled","x":-3.0,"y":7.0})"},
      {[](TraceWriter& t) {
         // Touches are rounded to three decimals, not cut: -12.1256 becomes -12.126, and 373.33334
         // becomes 373.333.
         t.touch(eng::TouchPhase::Moved, {-12.1256f, 373.33334f});
       },
       R"({"t":1.5,"ev":"touch","phase":"moved","x":-12.126,"y":373.333})"},
      {[](TraceWriter& t) {
         // 0.0004 rounds down to 0.0. Floats near 100000 are about 0.008 apart, so 99999.9996f is
         // already 100000 before the writer sees it.
         t.touch(eng::TouchPhase::Ended, {0.0004f, 99999.9996f});
       },
       R"({"t":1.5,"ev":"touch","phase":"ended","x":0.0,"y":100000.0})"},
      {[](TraceWriter& t) { t.key(eng::KeyCode::Back); }, R"({"t":1.5,"ev":"key","key":"back"})"},
      {[](TraceWriter& t) { t.key(eng::KeyCode::Backspace); },
       R"({"t":1.5,"ev":"key","key":"backspace"})"},
  };
  now = 1.5;
  for (const Case& c : cases) {
    // One writer serves the whole table, so the previous case's line has to go before the count of
    // one is checked.
    lines.clear();
    c.write(trace);
    ASSERT_EQ(lines.size(), 1u) << c.expected;
    EXPECT_EQ(lines[0], c.expected);
  }
}

TEST_F(TraceWriterTest, AMegabyteHostMessageIsCutShortWithItsLengthAndKeepsItsName) {
  const std::string big(1 << 20, 'z');
  const std::string out =
      R"({"calling_method_name":"savePhoto","calling_method_params":{"file":")" + big + "\"}}";
  const std::string in = "{\"pad\":\"" + big + "\"}";
  trace.hostOut(out);
  trace.hostIn(in);
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    // The message prints only the first 600 characters, so a failure does not pour a megabyte into
    // the test log.
    ASSERT_LT(line.size(), 600u) << line.substr(0, 600);
    json_t* parsed = json_loads(line.c_str(), 0, nullptr);
    EXPECT_TRUE(json_is_object(parsed)) << "still one JSON object: " << line.substr(0, 600);
    json_decref(parsed);
  }
  // The length given is that of the whole message, not of the part kept. The raw string needs the
  // x delimiter because its text contains a parenthesis followed by a quote, which would end a
  // plain one.
  EXPECT_THAT(lines[0], testing::HasSubstr(" (" + std::to_string(out.size()) +
                                           R"x( bytes)","name":"savePhoto","params":{"file":"zz)x"));
  // The long value inside params is cut separately and gives its own length, 1048576 bytes, which
  // is less than the message's.
  EXPECT_THAT(lines[0], testing::HasSubstr(" (" + std::to_string(big.size()) + " bytes)\"}}"));
  // Here the length is 1048586: the megabyte plus ten characters of JSON around it.
  EXPECT_THAT(lines[1], testing::EndsWith(" (" + std::to_string(in.size()) + " bytes)\"}"));
}

TEST_F(TraceWriterTest, AudioRequestsWithoutAnEventWriteNothing) {
  using Kind = eng::AudioRequest::Kind;
  for (Kind kind : {Kind::StopMusic, Kind::StopEffect, Kind::PauseAll, Kind::ResumeAll}) {
    eng::AudioRequest r;
    r.kind = kind;
    trace.audio(r);
  }
  EXPECT_TRUE(lines.empty());
}

TEST_F(TraceWriterTest, StampsTheGameTimeAndStopsAfterQuit) {
  now = 0;
  trace.key(eng::KeyCode::Back);
  // 61 frames of a thirtieth of a second are 2.0333..., which the stamp shows with six decimals as
  // 2.033333.
  now = 1.0 / 30.0 * 61;
  trace.quit(2);
  trace.log("after the end");
  EXPECT_THAT(lines, ElementsAre(R"({"t":0.0,"ev":"key","key":"back"})",
                                 R"({"t":2.033333,"ev":"quit","status":2})"));
}

}  // namespace
