// The script player driving a real headless game: the host stand-in answers the banner, a
// screen squashes itself for it, and the script's taps and host messages reach the game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/HostBridge.hpp"
#include "core/ScreenFactory.hpp"
#include "core/SettingsKeys.hpp"
#include "core/loadAd.hpp"
#include "engine/all.hpp"
#include "engine/audio/silent_audio.hpp"
#include "engine/render/renderer.hpp"
#include "host/desktop/frame_painter.hpp"
#include "host/desktop/game_controls.hpp"
#include "host/desktop/host_stand_in.hpp"
#include "host/desktop/script_parser.hpp"
#include "host/desktop/script_player.hpp"
#include "host/desktop/trace_writer.hpp"
#include "support/test_dirs.hpp"

namespace fs = std::filesystem;
using testing::ElementsAre;

namespace {

// A screen with one button near the top: it asks for a banner when built and lays itself out
// for it a moment later, once the host's answer is in.
class BannerScreen : public loadAd {
 public:
  // The screen lays itself out while it is being built, so whatever it reads, such as the settings
  // keys and the view's sizes, has to be in place before createScreen is called.
  bool init() override {
    if (!loadAd::init()) return false;
    button_ = eng::Node::create();
    button_->setName("child");
    button_->setContentSize({100, 40});
    button_->setAnchorPoint({0.5f, 0.5f});
    // Anchored at its centre, the 100x40 button covers x 430 to 530 and y 580 to 620 in the
    // screen's own points.
    button_->setPosition(480, 600);
    addChild(button_);
    auto touches = eng::TouchListener::create();
    touches->onBegan = [this](eng::Touch& t) {
      // The touch comes in scene points and the box is in the screen's points, so the screen's
      // scale has to be undone first; on a squashed screen the raw location would be tested at the
      // wrong height.
      const bool hit = button_->boundingBox().containsPoint(convertToNodeSpace(t.location));
      ++(hit ? hits : misses);
      return hit;
    };
    eng::Engine::current().events().addListener(touches, this);
    setSceneScale(this);
    // The 0.05 seconds are shorter than the script's opening wait of 0.1, so the second layout is
    // done before the first tap looks for the button.
    runAction(eng::Sequence::create(
        {eng::Wait::create(0.05), eng::Call::create([this] { setSceneScale(this); })}));
    return true;
  }
  int hits = 0, misses = 0;

 private:
  eng::Ref<eng::Node> button_;
};

class LiveScriptTest : public testing::Test {
 protected:
  // The engine comes first because the host, painter, trace and controls all work on it; the view
  // gets its sizes here, before a test creates a screen that is laid out by them.
  void SetUp() override {
    const fs::path dir = testing_support::freshTestDir();
    eng::setLogToStderr(false);
    engine = std::make_unique<eng::Engine>(eng::Engine::Options{dir / "settings.json"});
    engine->files().setResourceRoot(BELLHOP_ASSET_ROOT);
    engine->files().setWritablePath(dir);
    engine->director().setAnimationInterval(1.0 / 30.0);
    // 640 points stretch over 720 pixels, so a 90-pixel banner takes 80 points and leaves 560 of
    // 640: a vertical scale of 0.875.
    engine->view().setDesignResolution({960, 640}, eng::ResolutionPolicy::ExactFit);
    engine->view().setFrameSize({1280, 720});
    engine->setRenderer(eng::Renderer::createHeadless(1280, 720));
    engine->host().setObserver(
        [this](bool out, const std::string& json) { (out ? sent : delivered).push_back(json); });
    HostBridge::install();
    host = std::make_unique<desktop::HostStandIn>(*engine, 90);
    host->install();
    painter = std::make_unique<desktop::FramePainter>(*engine, *host);
    trace = std::make_unique<desktop::TraceWriter>(
        [this](std::string_view line) { lines.emplace_back(line); },
        [this] { return engine->director().time(); });
    controls = std::make_unique<desktop::GameControls>(*engine, *host, *painter, trace.get(), dir);
  }
  // Users go before what they use: the player drives the controls, which refer to the host and
  // painter. The director shuts down while those two still exist, and the engine goes last.
  void TearDown() override {
    player.reset();
    controls.reset();
    engine->director().shutdown();
    painter.reset();
    host.reset();
    engine.reset();
    eng::setLogToStderr(true);
  }
  void load(const std::string& script) {
    auto parsed = desktop::parseScript(script);
    ASSERT_TRUE(parsed.ok()) << parsed.error.message;
    player = std::make_unique<desktop::ScriptPlayer>(std::move(parsed.commands), *controls, "live");
  }
  // The run loop's order: the script's due commands, then the frame.
  void frame() {
    // The time is read before the step, so a command due now acts on the frame about to run, not
    // on the one after it.
    player->advance(engine->director().time());
    engine->director().stepFrame();
  }

  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<desktop::HostStandIn> host;
  std::unique_ptr<desktop::FramePainter> painter;
  std::unique_ptr<desktop::TraceWriter> trace;
  std::unique_ptr<desktop::GameControls> controls;
  std::unique_ptr<desktop::ScriptPlayer> player;
  std::vector<std::string> sent, delivered, lines;
};

// The named tap lands at 600 * 0.875 = 525, the button's centre as drawn. The literal tap at 600
// maps back to about 686 in the screen's points, above the button's top edge at 620.
TEST_F(LiveScriptTest, TapOnANamedNodeHitsItOnASquashedScreen) {
  keys::write(keys::bannerAllowed, true);
  auto screen = createScreen<BannerScreen>();
  ASSERT_TRUE(screen);
  auto scene = eng::Scene::create();
  scene->addChild(screen);
  engine->director().runWithScene(scene);
  load("wait 0.1\ntap @child\ntap 480,600\n");
  while (!player->finished()) frame();

  EXPECT_THAT(
      sent,
      ElementsAre(
          R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})",
          R"({"calling_method_name":"hideAd"})", R"({"calling_method_name":"showAd"})"));
  EXPECT_TRUE(host->bannerShown());
  ASSERT_FLOAT_EQ(screen->scaleY(), 0.875f) << "90 of the frame's 720 pixels are the banner's";
  EXPECT_EQ(screen->hits, 1) << "the tap at the node's on-screen centre";
  EXPECT_EQ(screen->misses, 1) << "the same point unsquashed is outside the button";
  EXPECT_THAT(
      lines,
      testing::Contains(testing::HasSubstr(R"("ev":"touch","phase":"began","x":480.0,"y":525.0)")));
}

TEST_F(LiveScriptTest, AHostMessageReachesTheGameAtTheNextFrame) {
  engine->director().runWithScene(eng::Scene::create());
  load(
      "wait 0.1\nhost "
      "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":"
      "\"60\"}}\n");
  // These frames run the script at 0, 0.033 and 0.067 seconds and leave the clock at 0.1, when the
  // host command falls due.
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(engine->host().pendingCount(), 0u) << "nothing before its time";
  // The script advances without a frame here, which leaves the message in the queue where it can
  // be counted.
  player->advance(engine->director().time());
  EXPECT_EQ(engine->host().pendingCount(), 1u);
  EXPECT_EQ(keys::read(keys::adData), 0) << "posted, not yet delivered";
  engine->director().stepFrame();
  EXPECT_EQ(keys::read(keys::adData), 60);
  EXPECT_TRUE(keys::read(keys::scaleY));
  EXPECT_THAT(
      delivered,
      ElementsAre(
          R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"60"}})"));
}

TEST_F(LiveScriptTest, BackgroundStopsTheGameClockAndPausesTheSound) {
  engine->director().runWithScene(eng::Scene::create());
  load("background\nwait 0.1\nforeground\n");
  // Times are passed by hand because the director's clock stops in the background: with frame()
  // the script would be given the same time again and again, and its wait would not end.
  player->advance(0);
  // The cast is unchecked and holds only while the engine built in SetUp plays through
  // SilentAudio.
  auto& audio = static_cast<eng::SilentAudio&>(engine->audio());
  EXPECT_TRUE(controls->inBackground());
  EXPECT_TRUE(audio.isPaused());
  EXPECT_FALSE(engine->director().stepFrame()) << "the frame loop stands still";
  const double stillAt = engine->director().time();
  player->advance(0.1);
  EXPECT_FALSE(controls->inBackground());
  EXPECT_FALSE(audio.isPaused());
  EXPECT_TRUE(engine->director().stepFrame());
  EXPECT_GT(engine->director().time(), stillAt);
}

}  // namespace
