// A sound file made again while the game runs (live reload): music playing from it starts over,
// and nothing else is played for it.
#include <gmock/gmock.h>

#include <fstream>
#include <vector>

#include "engine/audio/silent_audio.hpp"
#include "support/engine_fixture.hpp"

namespace fs = std::filesystem;

namespace {

class AudioReloadTest : public testing_support::EngineTest {
 protected:
  // The two files only have to exist under the resource root; their text is no real mp3, and no
  // test here needs it decoded.
  void SetUp() override {
    EngineTest::SetUp();
    dir = testing_support::scratchDirectory("AudioReloadTest");
    for (const char* name : {"music.mp3", "fx.mp3"}) std::ofstream(dir / name) << "sound";
    engine().files().setResourceRoot(dir);
    audio = std::make_unique<eng::SilentAudio>(engine().files());
    // Only music requests are kept, and the loop flag is folded into the string, so one comparison
    // checks both: a looping start of music.mp3 is recorded as "music.mp3 loop".
    audio->setObserver([this](const eng::AudioRequest& r) {
      if (r.kind == eng::AudioRequest::Kind::Music)
        music.push_back(r.file + (r.loop ? " loop" : ""));
    });
  }
  fs::path dir;
  std::unique_ptr<eng::SilentAudio> audio;
  std::vector<std::string> music;
};

TEST_F(AudioReloadTest, MusicFromTheChangedFileStartsOverAndNothingElsePlays) {
  audio->playBackgroundMusic("music.mp3", true);
  audio->soundFileChanged((dir / "fx.mp3").string());
  EXPECT_THAT(music, testing::ElementsAre("music.mp3 loop")) << "another file: the music goes on";
  // The extra "." makes the path differ as text from dir/music.mp3, so comparing the strings alone
  // would miss the match.
  audio->soundFileChanged((dir / "." / "music.mp3").string());
  EXPECT_THAT(music, testing::ElementsAre("music.mp3 loop", "music.mp3 loop"))
      << "the same file, however it is named";
  // The count of two covers the first start and the one restart.
  audio->stopBackgroundMusic();
  audio->soundFileChanged((dir / "music.mp3").string());
  EXPECT_EQ(music.size(), 2u) << "stopped music stays stopped";
}

}  // namespace
