// The Java side's stand-in: the banner answer, the banner strip, photos, and store addresses.
#include "host/desktop/host_stand_in.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/base/log.hpp"
#include "engine/render/renderer.hpp"
#include "host/desktop/frame_painter.hpp"
#include "host/desktop/photo_gallery.hpp"
#include "host/desktop/url_opener.hpp"
#include "support/scoped_env.hpp"
#include "support/test_dirs.hpp"

namespace fs = std::filesystem;
using desktop::HostStandIn;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class HostStandInTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::freshTestDir();
    eng::setLogToStderr(false);
    // The hook captures this fixture, so the one it replaces is kept for TearDown to put back.
    previous = eng::setLogHook([this](std::string_view line) { logs.emplace_back(line); });
    engine = std::make_unique<eng::Engine>(eng::Engine::Options{dir / "settings.json"});
    engine->files().setWritablePath(dir / "data");
    engine->view().setFrameSize({1280, 720});
    engine->host().setReceiver([this](const std::string& json) { received.push_back(json); });
  }
  void TearDown() override {
    host.reset();
    engine.reset();
    eng::setLogHook(std::move(previous));
    eng::setLogToStderr(true);
  }
  void make(int bannerHeight) {
    host = std::make_unique<HostStandIn>(*engine, bannerHeight);
    host->install();
  }
  void gameSends(const std::string& json) { engine->host().send(json); }
  void deliver() { engine->host().deliverPending(); }

  fs::path dir;
  std::vector<std::string> logs, received;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<HostStandIn> host;
  eng::LogHook previous;
};

constexpr const char* kBannerRequest =
    R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})";

// The two expectations of silence rule out different things: the first, made after a delivery,
// that a bare method name is enough, the second that the receiver is called from within send().
// The height comes back as the string "90", not as a number.
TEST_F(HostStandInTest, AnswersTheBannerRequestWithParametersAtTheNextDelivery) {
  make(90);
  gameSends(R"({"calling_method_name":"loadAdMobBanner"})");
  deliver();
  EXPECT_THAT(received, IsEmpty()) << "the request without parameters is not the one answered";
  gameSends(kBannerRequest);
  EXPECT_THAT(received, IsEmpty()) << "answers arrive with the next frame, not inside the send";
  deliver();
  EXPECT_THAT(
      received,
      ElementsAre(
          R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"90"}})"));
}

TEST_F(HostStandInTest, ABannerHeightOfZeroNeverAnswers) {
  make(0);
  gameSends(kBannerRequest);
  deliver();
  EXPECT_THAT(received, IsEmpty());
}

TEST_F(HostStandInTest, LogsEveryMessageBothWaysAndIgnoresWhatItDoesNotKnow) {
  make(90);
  gameSends(R"({"calling_method_name":"somethingNew","calling_method_params":{"x":"1"}})");
  gameSends("not json at all");
  // The line for this post is expected in `logs` before deliver() runs, so a message is logged
  // when it is posted, not when it arrives.
  host->post(R"({"calling_method_name":"returnFromUnity"})");
  EXPECT_FALSE(host->bannerShown());
  EXPECT_THAT(
      logs,
      ElementsAre(
          R"(host: from the game: {"calling_method_name":"somethingNew","calling_method_params":{"x":"1"}})",
          "host: from the game: not json at all",
          R"(host: to the game: {"calling_method_name":"returnFromUnity"})"));
  deliver();
  EXPECT_THAT(received, ElementsAre(R"({"calling_method_name":"returnFromUnity"})"));
}

TEST_F(HostStandInTest, AMegabyteMessageIsLoggedCutShortAndStillHandled) {
  make(90);
  const std::string big(1 << 20, 'z');
  // Dropping the final two characters, "}}", leaves the parameters object open. The padding
  // therefore goes inside calling_method_params, and the closing braces are put back after it.
  const std::string request = std::string(kBannerRequest, std::strlen(kBannerRequest) - 2) +
                              R"(,"pad":")" + big + "\"}}";
  const std::string answer = R"({"calling_method_name":"returnFromUnity","pad":")" + big + "\"}";
  gameSends(request);
  host->post(answer);
  // One line each for the request, the banner answer and the post, in that order: the answer is
  // already posted during gameSends(), though it is delivered only later.
  ASSERT_EQ(logs.size(), 3u);
  for (const std::string& line : logs) ASSERT_LT(line.size(), 300u) << line.substr(0, 300);
  EXPECT_THAT(logs[0], testing::StartsWith("host: from the game: " + request.substr(0, 100)));
  // The size at the end is that of the whole message, not of the part shown.
  EXPECT_THAT(logs[0], testing::EndsWith(" (" + std::to_string(request.size()) + " bytes)"));
  EXPECT_THAT(logs[1],
              testing::StartsWith(R"(host: to the game: {"calling_method_name":"returnFromBanner")"));
  EXPECT_THAT(logs[2], testing::EndsWith(" (" + std::to_string(answer.size()) + " bytes)"));
  deliver();
  ASSERT_EQ(received.size(), 2u) << "the banner request is still answered";
  EXPECT_THAT(received[0], testing::HasSubstr(R"("bundleid":"90")"));
  EXPECT_EQ(received[1], answer) << "the message itself is passed on whole";
}

TEST_F(HostStandInTest, TheBannerStripShowsBetweenShowAdAndHideAd) {
  make(90);
  engine->setRenderer(eng::Renderer::createHeadless(320, 200));
  engine->director().runWithScene(eng::Scene::create());
  desktop::FramePainter painter(*engine, *host);
  // Saves a shot first, so that the pixels read next are those of a freshly painted frame. It
  // returns the first byte of two pixels, found at y * pitch + x * 4, as rows may be wider than
  // their pixels and each pixel takes four bytes. Both values are copied out before the surface is
  // freed.
  auto topPixel = [&] {
    EXPECT_EQ(painter.savePng((dir / "shot.png").string()), "");
    SDL_Surface* pixels = engine->renderer()->readPixels();
    const std::uint8_t* row = static_cast<const std::uint8_t*>(pixels->pixels);
    // Inside the strip, below its edge line: (10, 45); and just below the strip: (10, 95).
    const int inside = row[45 * pixels->pitch + 10 * 4], below = row[95 * pixels->pitch + 10 * 4];
    SDL_FreeSurface(pixels);
    return std::make_pair(inside, below);
  };
  EXPECT_EQ(topPixel(), std::make_pair(0, 0)) << "no banner before showAd";
  gameSends(R"({"calling_method_name":"showAd"})");
  EXPECT_TRUE(host->bannerShown());
  EXPECT_EQ(topPixel(), std::make_pair(40, 0)) << "a 90-pixel strip at the top";

  // The game's own capture is its frame alone, as on the phone.
  engine->captureScreen("capture.png", nullptr);
  // The file is looked for only after this paint, so the capture need not be written at the moment
  // it is asked for.
  painter.paint(false);
  SDL_Surface* capture = IMG_Load((dir / "data" / "capture.png").c_str());
  ASSERT_NE(capture, nullptr);
  // The loaded picture's format depends on the file. Converting it to four bytes a pixel, red
  // first, makes the offset below valid.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(capture, SDL_PIXELFORMAT_RGBA32, 0);
  // The same spot gave 40 in the painter's own shot, and the banner is still showing here.
  EXPECT_EQ(static_cast<const std::uint8_t*>(rgba->pixels)[45 * rgba->pitch + 10 * 4], 0);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(capture);

  gameSends(R"({"calling_method_name":"hideAd"})");
  EXPECT_FALSE(host->bannerShown());
  EXPECT_EQ(topPixel(), std::make_pair(0, 0));
}

TEST_F(HostStandInTest, SavePhotoCopiesThePhotoIntoTheGalleryUnderATimestampedName) {
  make(90);
  const testing_support::ScopedEnv pictures("XDG_PICTURES_DIR", (dir / "pictures").string());
  // Opening an ofstream does not create missing folders, so the writable folder must exist before
  // the photo is written.
  fs::create_directories(engine->files().writablePath());
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before savePhoto copies it.
  std::ofstream(engine->files().writablePath() / "GalleryImageName.png") << "photo bytes";
  gameSends(R"({"calling_method_name":"savePhoto"})");
  gameSends(R"({"calling_method_name":"savePhoto"})");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir / "pictures" / "bellhop"))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order. If both photos fall in the same second, the "-2"
  // name sorts first, because '-' comes before '.'; otherwise neither has a suffix. Hence both
  // patterns allow it.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_THAT(names[0], testing::MatchesRegex(R"(bellhop-[0-9]{8}-[0-9]{6}(-2)?\.png)"));
  EXPECT_THAT(names[1], testing::MatchesRegex(R"(bellhop-[0-9]{8}-[0-9]{6}(-2)?\.png)"));
  std::ifstream copy(dir / "pictures" / "bellhop" / names[0]);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "photo bytes");
}

TEST_F(HostStandInTest, TheGalleryNeverOverwritesAndSaysWhenThereIsNoPhoto) {
  const testing_support::ScopedEnv pictures("XDG_PICTURES_DIR", (dir / "pictures").string());
  std::ofstream(dir / "photo.png") << "x";
  // A fixed time makes the two names clash for certain, so the "-2" suffix can be checked exactly.
  const std::time_t when = 1700000000;
  const fs::path first = desktop::saveToGallery(dir / "photo.png", when);
  const fs::path second = desktop::saveToGallery(dir / "photo.png", when);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(second.filename().string(), first.stem().string() + "-2.png");
  EXPECT_TRUE(desktop::saveToGallery(dir / "missing.png", when).empty());
  EXPECT_EQ(logs.back(), "savePhoto: there is no photo at " + (dir / "missing.png").string() +
                             "; nothing saved");
}

TEST(PhotoGallery, IsThePicturesFolderOfTheDesktop) {
  {
    // The inner block ends this setting before the variable is set again for the second case.
    const testing_support::ScopedEnv pictures("XDG_PICTURES_DIR", "/data/pics");
    EXPECT_EQ(desktop::galleryFolder(), fs::path("/data/pics/bellhop"));
  }
  // Without XDG_PICTURES_DIR the folder is Pictures under HOME.
  const testing_support::ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);
  const testing_support::ScopedEnv home("HOME", "/home/kid");
  EXPECT_EQ(desktop::galleryFolder(), fs::path("/home/kid/Pictures/bellhop"));
}

TEST(UrlOpener, OpensOnlyWebAndStoreAddresses) {
  // The scheme counts in either case, must be followed by "//" and needs something after that. The
  // file and javascript entries have the slashes, so they fail on their scheme alone; a space or
  // line break anywhere also rules an address out.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/a?b=c", true},
      {"http://example.com", true},
      {"market://details?id=com.bellhop.game", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"file:///etc/passwd", false},
      {"javascript://alert(1)", false},
      {"https:example.com", false},
      {"https://", false},
      {"https://a.example/x y", false},
      {"https://a.example/\n--help", false},
      {"--help", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(desktop::isOpenableUrl(url), ok) << url;
}

TEST(UrlOpener, AHeadlessRunRecordsInsteadOfOpening) {
  std::vector<std::string> logs;
  eng::setLogToStderr(false);
  auto previous = eng::setLogHook([&](std::string_view line) { logs.emplace_back(line); });
  desktop::UrlOpener opener(false);
  // Both calls return false, so only the log tells an address that was recorded from one that was
  // refused. The ftp line shows that the scheme is checked even when nothing would be opened.
  EXPECT_FALSE(opener.open("https://example.com"));
  EXPECT_FALSE(opener.open("ftp://example.com"));
  // The hook refers to the local `logs`, so it must be replaced before this function returns.
  eng::setLogHook(std::move(previous));
  eng::setLogToStderr(true);
  EXPECT_THAT(logs, ElementsAre("url: no display; https://example.com recorded, not opened",
                                "url: refused \"ftp://example.com\": only http, https and market "
                                "addresses are opened"));
}

}  // namespace
