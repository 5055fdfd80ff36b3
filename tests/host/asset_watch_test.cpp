// Live reload on a tree of its own (the watch fixture: a copy of the asset sources and the
// runtime tree the same pipeline makes of it): the game runs on the main menu while a test edits
// the sources, as an artist would, and the watch rebuilds through the build and swaps the
// result in.
#include "host/desktop/asset_watch.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/particles/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "screens/GamePlaySceneLevelSelection.hpp"
#include "screens/MainMenu.hpp"
#include "support/game_flow.hpp"
#include "support/pictures.hpp"
#include "support/test_dirs.hpp"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

const fs::path kFixture = BELLHOP_WATCH_FIXTURE;
const fs::path kOriginals = BELLHOP_SOURCE_ASSETS;

constexpr const char* kLobby = "misc/menu/lobby.svg";
constexpr const char* kHeart = "misc/particles/playHeart.plist";
constexpr const char* kMenuScene = "scenes/MainScene.csb.json";

double realSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Written as editors save: to a temporary name beside it, then renamed over it.
void save(const fs::path& file, const std::string& text) {
  const fs::path temp = file.parent_path() / ("." + file.filename().string() + ".swp");
  std::ofstream(temp, std::ios::binary) << text;
  fs::rename(temp, file);
}

class AssetWatchTest : public testing_support::GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    // The sources as the project has them, and the tree made of them, whatever an earlier run
    // left behind.
    for (const char* file : {kLobby, kHeart, kMenuScene})
      save(kFixture / "sources" / file, readText(kOriginals / file));
    std::string error;
    auto pipeline = desktop::AssetPipeline::of(kFixture / "assets", error);
    ASSERT_TRUE(pipeline) << error;
    const std::string build = pipeline->cmake + " --build " + pipeline->build.string() +
                              " --target " + pipeline->target + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;

    engine().files().setResourceRoot(kFixture / "assets");
    engine().setRenderer(eng::Renderer::createHeadless(960, 640));
    launch();
    ASSERT_TRUE(stepUntilScreen<MainMenu>());
    waitFor(2.5);  // the buttons arrive
    watch.emplace(engine(), std::move(*pipeline), realSeconds);
  }
  void TearDown() override {
    watch.reset();
    for (const char* file : {kLobby, kHeart, kMenuScene})
      save(kFixture / "sources" / file, readText(kOriginals / file));
    GameFlowTest::TearDown();
  }

  void waitFor(double seconds) {
    const double until = director().time() + seconds;
    while (director().time() + 1e-9 < until) director().stepFrame();
  }
  // Frames go on while the watch notices, waits for the quiet moment, rebuilds and swaps in.
  void settle(int rebuildsBefore) {
    const double giveUp = realSeconds() + 120;
    while (!(watch->idle() && watch->rebuilds() > rebuildsBefore)) {
      ASSERT_LT(realSeconds(), giveUp) << "the rebuild never came";
      watch->poll();
      director().stepFrame();
    }
    director().stepFrame();
  }
  eng::Node* named(const std::string& name) {
    eng::Node* found = nullptr;
    director().runningScene()->visitInDrawOrder([&](eng::Node& n) {
      if (!found && n.name() == name) found = &n;
    });
    return found;
  }
  int magentaPixels() {
    engine().renderFrame();
    testing_support::Pixels frame(engine().renderer()->readPixels());
    int n = 0;
    for (int y = 0; y < frame.height(); y += 2)
      for (int x = 0; x < frame.width(); x += 2) {
        const eng::Color4B c = frame.at(x, y);
        n += c.r == 255 && c.g == 0 && c.b == 255;
      }
    return n;
  }
  // What the watch said, for failure messages.
  std::string watchSaid() const {
    std::string said;
    for (const auto& line : logs)
      if (line.starts_with("watch:")) said += line + "\n";
    return said;
  }
  int linesWith(const std::string& text) const {
    int n = 0;
    for (const auto& line : logs) n += line.find(text) != std::string::npos;
    return n;
  }

  std::optional<desktop::AssetWatch> watch;
};

// The lobby turned magenta: the same sprite shows it on the next frame, on the same screen.
TEST_F(AssetWatchTest, AnEditedPictureIsOnTheNextFrameWithNoSceneChange) {
  eng::Scene* before = director().runningScene();
  eng::Node* lobby = named("lobby");
  ASSERT_NE(lobby, nullptr);
  ASSERT_EQ(magentaPixels(), 0);
  save(kFixture / "sources" / kLobby,
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="960" height="640">)"
       R"(<rect width="960" height="640" fill="#FF00FF"/></svg>)");
  settle(0);
  EXPECT_EQ(director().runningScene(), before) << "no scene change";
  EXPECT_EQ(named("lobby"), lobby) << "the node is untouched";
  EXPECT_GT(magentaPixels(), 1000) << "the lobby's new pixels are drawn";
  EXPECT_EQ(linesWith("watch: misc/menu/lobby.png made again"), 1);
}

// Many saves in a burst are one rebuild.
TEST_F(AssetWatchTest, ABurstOfSavesIsOneRebuild) {
  const std::string lobby = readText(kFixture / "sources" / kLobby);
  // Saved five times within the quiet moment, the game running between the saves.
  for (int i = 0; i < 5; ++i) {
    save(kFixture / "sources" / kLobby, lobby + "<!-- " + std::to_string(i) + " -->");
    watch->poll();
    director().stepFrame();
  }
  settle(0);
  EXPECT_EQ(watch->rebuilds(), 1);
}

// The menu's heart trail takes a new budget where it stands, and plays.
TEST_F(AssetWatchTest, AnEditedParticleFileRestartsItsSystemsWhereTheyStand) {
  eng::ParticleSystem* trail = nullptr;
  director().runningScene()->visitInDrawOrder([&](eng::Node& n) {
    if (auto* p = dynamic_cast<eng::ParticleSystem*>(&n);
        p && p->file() == "particles/playHeart.plist")
      trail = p;
  });
  ASSERT_NE(trail, nullptr);
  ASSERT_EQ(trail->totalParticles(), 30);
  const eng::Vec2 at = trail->position();
  std::string plist = readText(kFixture / "sources" / kHeart);
  const auto key = plist.find("<key>maxParticles</key>");
  const auto value = plist.find("<integer>30</integer>", key);
  ASSERT_NE(value, std::string::npos);
  plist.replace(value, std::strlen("<integer>30</integer>"), "<integer>7</integer>");
  save(kFixture / "sources" / kHeart, plist);
  settle(0);
  EXPECT_EQ(trail->totalParticles(), 7) << watchSaid();
  EXPECT_EQ(trail->position().x, at.x);
  EXPECT_EQ(trail->position().y, at.y);
  EXPECT_TRUE(trail->isActive()) << "it starts again";
}

// The rate button moved in the scene file: the menu is built again from it, and it answers.
TEST_F(AssetWatchTest, AnEditedSceneFileRebuildsTheScreenWhichStillAnswers) {
  eng::Scene* before = director().runningScene();
  std::string scene = readText(kFixture / "sources" / kMenuScene);
  const std::string from = R"("name": "rate", "file": "rate.csb", "position": [594, 80])";
  ASSERT_THAT(scene, HasSubstr(from));
  scene.replace(scene.find(from), from.size(),
                R"("name": "rate", "file": "rate.csb", "position": [700, 80])");
  save(kFixture / "sources" / kMenuScene, scene);
  settle(0);
  EXPECT_NE(director().runningScene(), before) << "built anew";
  ASSERT_NE(named("rate"), nullptr);
  EXPECT_EQ(named("rate")->position().x, 700.f);
  EXPECT_EQ(linesWith("the screen is built anew from it"), 1);
  waitFor(3);
  tapNode(named("play"));
  EXPECT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>()) << "the rebuilt menu answers";
}

// A scene file that no longer parses keeps the screen, says so once and shows the notice; the
// mended file takes.
TEST_F(AssetWatchTest, ABrokenSceneFileKeepsTheOldScreenUntilItIsMended) {
  eng::Scene* before = director().runningScene();
  const std::string good = readText(kFixture / "sources" / kMenuScene);
  save(kFixture / "sources" / kMenuScene, good.substr(0, good.size() / 2));
  settle(0);
  EXPECT_EQ(director().runningScene(), before) << "the old screen goes on";
  EXPECT_EQ(linesWith("watch: scenes/MainScene.csb.json: "), 1) << watchSaid();
  EXPECT_EQ(linesWith("sources/scenes/MainScene.csb.json: Unterminated string"), 1)
      << "the tool's own words: " << watchSaid();
  EXPECT_THAT(watch->notice(), HasSubstr("scenes/MainScene.csb.json: "));

  save(kFixture / "sources" / kMenuScene, good);
  settle(1);
  EXPECT_EQ(watch->notice(), "");
  EXPECT_EQ(linesWith("watch: scenes/MainScene.csb.json is mended"), 1);
  EXPECT_NE(director().runningScene(), before) << "the mended file takes";
}

// Where inotify is not to be had, comparing the files finds the same edits, an editor's
// rename included.
TEST(FileWatcher, PollingFindsWritesAndRenames) {
  const fs::path dir = testing_support::freshTestDir();
  fs::create_directories(dir / "misc");
  std::ofstream(dir / "misc" / "a.svg") << "one";
  for (auto mode : {desktop::FileWatcher::Mode::Polling, desktop::FileWatcher::Mode::Inotify}) {
    desktop::FileWatcher watcher(dir, mode);
    EXPECT_TRUE(watcher.changes().empty());
    std::ofstream(dir / "misc" / "a.svg") << "two, longer";
    std::ofstream(dir / "misc" / ".b.svg.swp") << "new";
    fs::rename(dir / "misc" / ".b.svg.swp", dir / "misc" / "b.svg");
    EXPECT_THAT(watcher.changes(),
                testing::IsSupersetOf({fs::path("misc/a.svg"), fs::path("misc/b.svg")}));
    EXPECT_TRUE(watcher.changes().empty()) << "each change once";
    fs::remove(dir / "misc" / "b.svg");
  }
}

// Which command remakes the tree: the build's quick one for an edit of a source the tree has,
// its full build for a new source (only the full build looks for sources again). Both are
// stand-in scripts here that write down that they ran.
class AssetWatchCommandTest : public testing_support::GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    dir = testing_support::freshTestDir();
    fs::create_directories(dir / "sources" / "misc");
    fs::create_directories(dir / "tree" / "misc");
    std::ofstream(dir / "sources" / "misc" / "a.svg") << "<svg/>";
    std::ofstream(dir / "tree" / "misc" / "a.png") << "made before";
    // Made well before any edit (file times are coarser than the test's steps).
    fs::last_write_time(dir / "tree" / "misc" / "a.png",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    pipeline.sources = dir / "sources";
    pipeline.tree = dir / "tree";
    pipeline.build = dir;
    pipeline.target = "assets";
    pipeline.cmake = script("full");
    pipeline.quick = {script("quick"), "assets/fast"};
  }
  // `more`: what else it does, shell lines.
  fs::path script(const std::string& name, const std::string& more = "") {
    const fs::path file = dir / name;
    std::ofstream(file) << "#!/bin/sh\necho " << name << " >>" << (dir / "ran").string() << "\n"
                        << more;
    fs::permissions(file, fs::perms::owner_all);
    return file;
  }
  // The commands that ran for one save of `source`.
  std::string ranFor(desktop::AssetWatch& watch, const std::string& source) {
    fs::remove(dir / "ran");
    const int before = watch.rebuilds();
    std::ofstream(dir / "sources" / source) << "<svg>edited</svg>";
    const double giveUp = realSeconds() + 60;
    while (!(watch.idle() && watch.rebuilds() > before) && realSeconds() < giveUp) watch.poll();
    return readText(dir / "ran");
  }
  fs::path dir;
  desktop::AssetPipeline pipeline;
};

TEST_F(AssetWatchCommandTest, AnEditIsTheQuickCommandANewSourceTheFullBuild) {
  desktop::AssetWatch watch(engine(), pipeline, realSeconds);
  EXPECT_EQ(ranFor(watch, "misc/a.svg"), "quick\n");
  EXPECT_EQ(ranFor(watch, "misc/b.svg"), "full\n") << "b.png is not in the tree yet";
}

TEST_F(AssetWatchCommandTest, ABuildWithoutAQuickCommandAlwaysRunsTheFullBuild) {
  pipeline.quick.clear();
  desktop::AssetWatch watch(engine(), pipeline, realSeconds);
  EXPECT_EQ(ranFor(watch, "misc/a.svg"), "full\n");
}

// A failed edit is named by the tool's words, not by the pipeline's progress line before them.
TEST_F(AssetWatchCommandTest, AFailedQuickBuildIsTheToolsOwnWords) {
  pipeline.quick = {script("quick",
                           "echo 'Asset misc/a.svg'\n"
                           "echo 'misc/a.svg: line 1: not an SVG' >&2\n"
                           "echo 'gmake[2]: *** [build.make:4: misc/a.png] Error 1'\nexit 1\n")};
  desktop::AssetWatch watch(engine(), pipeline, realSeconds);
  ASSERT_EQ(ranFor(watch, "misc/a.svg"), "quick\n");
  EXPECT_EQ(watch.notice(), "misc/a.svg: misc/a.svg: line 1: not an SVG");
}

TEST(AssetPipeline, EachSourceBecomesItsRuntimeFile) {
  const std::pair<const char*, const char*> rows[] = {
      {"misc/menu/lobby.svg", "misc/menu/lobby.png"},
      {"scenes/MainScene.csb.json", "scenes/MainScene.csb"},
      {"misc/particles/playHeart.plist", "misc/particles/playHeart.plist"},
      {"sounds/bin.sound", "sounds/bin.mp3"},
  };
  for (const auto& [source, output] : rows)
    EXPECT_EQ(desktop::AssetPipeline::outputOf(source), fs::path(output)) << source;
  for (const char* ignored : {"misc/.lobby.svg.swp", "misc/lobby.svg~", ".git/x.svg", "notes.txt"})
    EXPECT_FALSE(desktop::AssetPipeline::outputOf(ignored)) << ignored;
}

}  // namespace
