// What of the log reaches the terminal at each verbosity, while the hook (the trace) always
// receives every line; and the sound device's probing kept to the engine's one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/mixer_audio.hpp"
#include "engine/audio/silent_audio.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/file_utils.hpp"
#include "support/scoped_env.hpp"

namespace {

using eng::LogVerbosity;
using testing::HasSubstr;
using testing::Not;

class LogVerbosityTest : public testing::Test {
 protected:
  void TearDown() override {
    eng::setStderrVerbosity(LogVerbosity::Normal);
    eng::setLogHook({});
  }
  // Standard error while one info and one debug line are logged at `verbosity`.
  std::string terminalAt(LogVerbosity verbosity) {
    eng::setStderrVerbosity(verbosity);
    testing::internal::CaptureStderr();
    eng::log("info line %d", 1);
    eng::logDebug("debug line %d", 2);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(LogVerbosityTest, EachLevelShowsItsLinesAndTheHookHearsThemAll) {
  std::vector<std::string> hooked;
  eng::setLogHook([&](std::string_view line) { hooked.emplace_back(line); });
  struct Row {
    LogVerbosity verbosity;
    const char* terminal;
  };
  for (const Row& row : {Row{LogVerbosity::Quiet, ""}, Row{LogVerbosity::Normal, "info line 1\n"},
                         Row{LogVerbosity::Verbose, "info line 1\ndebug line 2\n"}}) {
    hooked.clear();
    EXPECT_EQ(terminalAt(row.verbosity), row.terminal);
    EXPECT_THAT(hooked, testing::ElementsAre("info line 1", "debug line 2"));
  }
}

TEST_F(LogVerbosityTest, TheSoundEnginesRunningCommentaryIsDebug) {
  eng::FileUtils files;
  eng::setStderrVerbosity(LogVerbosity::Normal);
  auto audio = eng::SilentAudio(files);
  testing::internal::CaptureStderr();
  audio.setBackgroundMusicVolume(0.5f);
  audio.playEffect("sounds/nothing-here.mp3", false, 1.f, 0.f, 1.f);
  audio.stopAllEffects();
  const std::string terminal = testing::internal::GetCapturedStderr();
  EXPECT_THAT(terminal, Not(HasSubstr("audio: music volume")));
  EXPECT_THAT(terminal, Not(HasSubstr("audio: effect")));
  EXPECT_THAT(terminal, Not(HasSubstr("audio: stop all effects")));
  EXPECT_THAT(terminal, HasSubstr("missing sound: sounds/nothing-here.mp3"))
      << "what is wrong still shows";
}

// On a machine without a sound card SDL's ALSA backend fails; alsa-lib's own error block must
// not reach the terminal, only the engine's one line.
TEST(AudioDeviceMessages, NoSoundCardIsOneLine) {
  const testing_support::ScopedEnv alsa("SDL_AUDIODRIVER", "alsa");
  // An ALSA device name that is nowhere, so the probe fails on every machine.
  const testing_support::ScopedEnv nowhere("AUDIODEV", "bellhop-no-such-card");
  eng::FileUtils files;
  testing::internal::CaptureStderr();
  auto audio = eng::MixerAudio::open(files);
  const std::string terminal = testing::internal::GetCapturedStderr();
  audio.reset();
  EXPECT_THAT(terminal, Not(HasSubstr("ALSA lib"))) << terminal;
  EXPECT_THAT(terminal, HasSubstr("audio: ")) << "the engine's own line says what happened";
}

}  // namespace
