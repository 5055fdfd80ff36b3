/*
 * Tests the audio front end and its backends: the silent one through its log lines, observed
 * requests and recorded state, the SDL_mixer one by asking SDL_mixer itself what is playing.
 * Sounds are written into a directory of the running test, which becomes the resource root before
 * a backend is made. The mixer tests choose SDL's driver through the environment, which must
 * happen before the device opens. SDL_mixer's device, channels and callbacks belong to the whole
 * process, so a backend has to be destroyed before the next test opens its own. Where a one-shot
 * effect must end, the tests wait for the mixer's callback instead of sleeping.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/mixer_audio.hpp"
#include "engine/audio/resample.hpp"
#include "engine/audio/silent_audio.hpp"
#include "support/engine_fixture.hpp"
#include "support/scoped_env.hpp"

// POSIX leaves this declaration to the program; runProgram passes it on so that the child gets
// this process's environment.
extern char** environ;

using namespace eng;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing_support::EngineTest;
using testing_support::ScopedEnv;
namespace fs = std::filesystem;

namespace {

// Every field, so a mismatch shows which one.
std::string describe(const AudioRequest& r) {
  // snprintf cuts a longer text short instead of overrunning the buffer, so a very long file name
  // would hide the fields after it. Floats are compared to three decimals, which makes values such
  // as 0.4f print alike wherever they come from.
  char text[256];
  std::snprintf(text, sizeof text,
                "kind=%d file=%s loop=%d volume=%.3f pitch=%.3f pan=%.3f "
                "gain=%.3f effect=%d",
                static_cast<int>(r.kind), r.file.c_str(), r.loop ? 1 : 0, r.volume, r.pitch, r.pan,
                r.gain, r.effect);
  return text;
}

// Fields not named here keep the defaults of AudioRequest, and a test sets the others by hand, so
// an expected request also checks that untouched fields stayed at their defaults.
AudioRequest request(AudioRequest::Kind kind, std::string file = {}, bool loop = false) {
  AudioRequest r;
  r.kind = kind;
  r.file = std::move(file);
  r.loop = loop;
  return r;
}

// An ofstream does not create directories, hence the first step. The stream is a temporary that
// dies at the end of its statement, so the bytes are flushed and the file closed before a backend
// can open it.
void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A mono 16-bit sine, written by hand so the test needs no tool.
void writeSineWav(const fs::path& file, double seconds, int rate = 22050) {
  // The cast drops a partial frame: 0.05 s at 22050 Hz is 1102.5, so 1102 frames are written. The
  // sizes in the header are computed from this same count and must agree with the loop at the end.
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::string bytes;
  // WAV numbers are little-endian; shifting writes the low byte first whatever the host's byte
  // order. For example u32(16) appends 16, 0, 0, 0.
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  };
  const auto u16 = [&](std::uint16_t v) {
    bytes.push_back(static_cast<char>(v));
    bytes.push_back(static_cast<char>(v >> 8));
  };
  bytes += "RIFF";
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8
  // of the data chunk's header make 36, plus two bytes a frame. One second at 22050 Hz gives 36 +
  // 44100 = 44136.
  u32(36 + frames * 2);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  // Bytes per second, then bytes per frame and bits per sample: with one 16-bit channel a frame is
  // 2 bytes, so these three change together if the format does.
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  bytes += "data";
  u32(frames * 2);
  // The sample goes through a signed type first, because converting a negative floating value
  // straight to an unsigned one is undefined. The peak of 12000 stays well inside the 16-bit limit
  // of 32767, and the pan test relies on it for its loudness threshold.
  for (std::uint32_t i = 0; i < frames; ++i)
    u16(static_cast<std::uint16_t>(
        static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate))));
  writeFile(file, bytes);
}

// Runs a program found on PATH, no shell. Nothing when it cannot be started; else its status.
std::optional<int> runProgram(std::vector<std::string> args) {
  // The pointers refer into the strings of args, which is this function's own copy and is not
  // changed afterwards, so they stay valid until the spawn. The list must end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns an error number rather than -1, so anything but 0 means that no child was
  // started and there is nothing to wait for.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  // A signal can interrupt the wait before the child ends; only that case is retried.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit status. It is reported as -1, which no real exit status
  // (0 to 255) can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Must be called while a test is running, SetUp and TearDown included: outside one,
// current_test_info() is null. The result looks like "AudioTest.MusicVolumeIsClampedToUnitRange".
std::string testName() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Per process too, so a test run twice at once never deletes the other run's sounds.
fs::path soundDirectory() {
  return testing_support::scratchDirectory(testName() + "-" + std::to_string(::getpid()));
}

// ---------------------------------------------------------------------------------------------
// The front end, on the silent backend.

class AudioTest : public EngineTest {
 protected:
  // The resource root is set before the backend is made, and the observer is attached last, so
  // requests starts out empty. The observer captures this fixture, which therefore has to outlive
  // the backend.
  void SetUp() override {
    EngineTest::SetUp();
    dir = soundDirectory();
    engine().files().setResourceRoot(dir);
    // The silent backend never decodes, so any bytes will do.
    writeFile(dir / "sounds/selection.mp3", "sound");
    writeFile(dir / "sounds/success.mp3", "sound");
    writeFile(dir / "bg.mp3", "music");
    audio = std::make_unique<SilentAudio>(engine().files());
    audio->setObserver([this](const AudioRequest& r) { requests.push_back(r); });
  }
  // Undoes SetUp backwards: the backend was built on the engine's files, so it goes before the
  // base fixture is torn down.
  void TearDown() override {
    audio.reset();
    fs::remove_all(dir);
    EngineTest::TearDown();
  }
  // Clears both records together, so that a test can expect exactly one line and one request from
  // the next call.
  void forget() {
    logs.clear();
    requests.clear();
  }

  fs::path dir;
  std::unique_ptr<SilentAudio> audio;
  std::vector<AudioRequest> requests;
};

TEST_F(AudioTest, EachRequestLogsOneLineAndReachesTheObserver) {
  using K = AudioRequest::Kind;
  // One row for each kind of call: what to ask, the exact log line, and the request the observer
  // should get.
  struct Case {
    const char* what;
    std::function<void(AudioEngine&)> ask;
    std::string line;
    AudioRequest expected;
  };
  AudioRequest shaped = request(K::Effect, "sounds/selection.mp3", true);
  shaped.pitch = 1.5f;
  shaped.pan = -0.5f;
  shaped.gain = 0.25f;
  AudioRequest higher = request(K::Effect, "sounds/selection.mp3");
  higher.pitch = 2.f;
  AudioRequest volume = request(K::MusicVolume);
  volume.volume = 0.4f;
  AudioRequest stopOne = request(K::StopEffect);
  stopOne.effect = 7;
  // An effect's line stops after loop= while its shaping is at the defaults. Once one value
  // differs all three are printed, so a pitch of 2 alone still gives "pitch=2.00 pan=0.00
  // gain=1.00".
  const Case cases[] = {
      {"effect", [](AudioEngine& a) { a.playEffect("sounds/selection.mp3"); },
       "audio: effect sounds/selection.mp3 loop=0", request(K::Effect, "sounds/selection.mp3")},
      {"shaped looping effect",
       [](AudioEngine& a) { a.playEffect("sounds/selection.mp3", true, 1.5f, -0.5f, 0.25f); },
       "audio: effect sounds/selection.mp3 loop=1 pitch=1.50 pan=-0.50 gain=0.25", shaped},
      {"pitch alone", [](AudioEngine& a) { a.playEffect("sounds/selection.mp3", false, 2.f); },
       "audio: effect sounds/selection.mp3 loop=0 pitch=2.00 pan=0.00 gain=1.00", higher},
      {"music", [](AudioEngine& a) { a.playBackgroundMusic("bg.mp3", true); },
       "audio: music bg.mp3 loop=1", request(K::Music, "bg.mp3", true)},
      {"one-shot music", [](AudioEngine& a) { a.playBackgroundMusic("bg.mp3", false); },
       "audio: music bg.mp3 loop=0", request(K::Music, "bg.mp3", false)},
      {"music volume", [](AudioEngine& a) { a.setBackgroundMusicVolume(0.4f); },
       "audio: music volume 0.40", volume},
      {"stop music", [](AudioEngine& a) { a.stopBackgroundMusic(); }, "audio: stop music",
       request(K::StopMusic)},
      {"stop effect", [](AudioEngine& a) { a.stopEffect(7); }, "audio: stop effect 7", stopOne},
      {"stop all effects", [](AudioEngine& a) { a.stopAllEffects(); }, "audio: stop all effects",
       request(K::StopAllEffects)},
      {"pause", [](AudioEngine& a) { a.pauseAll(); }, "audio: pause all", request(K::PauseAll)},
      {"resume", [](AudioEngine& a) { a.resumeAll(); }, "audio: resume all", request(K::ResumeAll)},
  };
  // All rows share one backend, so music or a pause from an earlier row is still in force in later
  // ones; only the records are cleared in between.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forget();
    c.ask(*audio);
    EXPECT_THAT(logs, ElementsAre(c.line));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(describe(requests[0]), describe(c.expected));
  }
}

TEST_F(AudioTest, ObserverHearsOfARequestBeforeTheBackendActsOnIt) {
  // Each entry is the music's state at the moment of the report. Starting gives false because
  // nothing plays yet, stopping gives true because the music is still on; reports made after the
  // action would give true, false.
  std::vector<bool> musicWhenReported;
  audio->setObserver(
      [&](const AudioRequest&) { musicWhenReported.push_back(audio->isBackgroundMusicPlaying()); });
  audio->playBackgroundMusic("bg.mp3", true);
  audio->stopBackgroundMusic();
  EXPECT_THAT(musicWhenReported, ElementsAre(false, true));
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, MusicVolumeIsClampedToUnitRange) {
  // NaN needs a rule of its own, since every ordered comparison with it is false and a plain clamp
  // would let it through. It becomes 0, while infinity is cut to 1 like any other value that is
  // too large.
  const struct {
    float asked, kept;
    const char* line;
  } cases[] = {
      {-0.5f, 0.f, "audio: music volume 0.00"},
      {0.f, 0.f, "audio: music volume 0.00"},
      {0.25f, 0.25f, "audio: music volume 0.25"},
      {1.f, 1.f, "audio: music volume 1.00"},
      {3.f, 1.f, "audio: music volume 1.00"},
      {std::numeric_limits<float>::infinity(), 1.f, "audio: music volume 1.00"},
      {std::numeric_limits<float>::quiet_NaN(), 0.f, "audio: music volume 0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // 0.6 is none of the expected results, so a call that changed nothing would fail in every row.
    audio->setBackgroundMusicVolume(0.6f);
    forget();
    audio->setBackgroundMusicVolume(c.asked);
    EXPECT_EQ(audio->backgroundMusicVolume(), c.kept);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].volume, c.kept);
    EXPECT_THAT(logs, ElementsAre(c.line));
  }
}

TEST_F(AudioTest, EffectShapingIsClampedBeforeItReachesTheBackend) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Pitch is held to 0.25 to 4, pan to -1 to 1 and gain to 0 to 1, so {10, 2, 2} becomes {4, 1,
  // 1}. NaN turns into the neutral pitch 1 and pan 0, but into gain 0, which is silence.
  const struct {
    float pitch, pan, gain;
    float keptPitch, keptPan, keptGain;
  } cases[] = {
      {1.f, 0.f, 1.f, 1.f, 0.f, 1.f},      {0.5f, 0.3f, 0.7f, 0.5f, 0.3f, 0.7f},
      {10.f, 2.f, 2.f, 4.f, 1.f, 1.f},     {0.f, -3.f, -1.f, 0.25f, -1.f, 0.f},
      {-2.f, -1.f, 0.f, 0.25f, -1.f, 0.f}, {nan, nan, nan, 1.f, 0.f, 0.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pitch << " " << c.pan << " " << c.gain);
    forget();
    // The history is separate from the observed requests, and without clearing it entry 0 would
    // still be the effect of the first row.
    audio->forgetPlayedEffects();
    const int id = audio->playEffect("sounds/selection.mp3", false, c.pitch, c.pan, c.gain);
    ASSERT_GT(id, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].pitch, c.keptPitch);
    EXPECT_EQ(requests[0].pan, c.keptPan);
    EXPECT_EQ(requests[0].gain, c.keptGain);
    ASSERT_EQ(audio->playedEffects().size(), 1u);
    // The observer's request and the backend's own record must hold the same clamped values, so
    // both are checked.
    const SilentAudio::Effect& played = audio->playedEffects()[0];
    EXPECT_EQ(played.id, id);
    EXPECT_EQ(played.pitch, c.keptPitch);
    EXPECT_EQ(played.pan, c.keptPan);
    EXPECT_EQ(played.gain, c.keptGain);
  }
}

TEST_F(AudioTest, MissingSoundLogsItsNameOnceAndIsStillReported) {
  // An id of 0 means that nothing was started; real ids are greater. The request is logged before
  // the file is looked up, which fixes the order of the two lines.
  EXPECT_EQ(audio->playEffect("sounds/x.mp3"), 0);
  EXPECT_THAT(logs,
              ElementsAre("audio: effect sounds/x.mp3 loop=0", "missing sound: sounds/x.mp3"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(describe(requests[0]), describe(request(AudioRequest::Kind::Effect, "sounds/x.mp3")));
  EXPECT_TRUE(audio->playedEffects().empty());

  // Asked again: reported again, but the missing file is not named a second time.
  EXPECT_EQ(audio->playEffect("sounds/x.mp3", true), 0);
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(logCount("missing sound: sounds/x.mp3"), 1);
  // The second request asked for a loop, which would be listed here until stopped had it been
  // started.
  EXPECT_TRUE(audio->playingEffects().empty());
}

TEST_F(AudioTest, MissingMusicSilencesTheMusicItWasToReplace) {
  audio->playBackgroundMusic("bg.mp3", true);
  ASSERT_TRUE(audio->isBackgroundMusicPlaying());
  forget();
  // The old music stops even though its replacement cannot be found; otherwise the previous
  // scene's tune would go on playing. An empty name from music() stands for no music.
  audio->playBackgroundMusic("music/none.mp3", true);
  EXPECT_THAT(logs,
              ElementsAre("audio: music music/none.mp3 loop=1", "missing sound: music/none.mp3"));
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  EXPECT_EQ(audio->music(), "");
}

TEST_F(AudioTest, NamesAreFoundThroughTheSearchPaths) {
  writeFile(dir / "hd/sounds/pop.wav", "sound");
  // The file lies only below hd, so the first request fails. The same name must work once the
  // search path is added, so an earlier miss may not be remembered as final.
  EXPECT_EQ(audio->playEffect("sounds/pop.wav"), 0);
  engine().files().addSearchPath("hd");
  const int id = audio->playEffect("sounds/pop.wav");
  EXPECT_GT(id, 0);
  ASSERT_EQ(audio->playedEffects().size(), 1u);
  // The record holds the name as it was asked for, without the hd directory where it was found.
  EXPECT_EQ(audio->playedEffects()[0].file, "sounds/pop.wav");
}

// ---------------------------------------------------------------------------------------------
// The silent backend's state.

TEST_F(AudioTest, SilentMusicAtVolumeZeroKeepsPlaying) {
  audio->playBackgroundMusic("bg.mp3", true);
  // Volume and playback are separate states: volume 0 must not count as a stop, or raising it
  // again would have no music to bring back.
  audio->setBackgroundMusicVolume(0.f);
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  EXPECT_EQ(audio->music(), "bg.mp3");
  EXPECT_TRUE(audio->musicLoops());
  EXPECT_EQ(audio->backgroundMusicVolume(), 0.f);
  audio->setBackgroundMusicVolume(1.f);
  EXPECT_EQ(audio->music(), "bg.mp3");

  audio->playBackgroundMusic("sounds/success.mp3", false);
  EXPECT_EQ(audio->music(), "sounds/success.mp3");
  EXPECT_FALSE(audio->musicLoops());
  EXPECT_EQ(audio->backgroundMusicVolume(), 1.f) << "the volume outlives the music";
  audio->stopBackgroundMusic();
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  EXPECT_EQ(audio->music(), "");
}

TEST_F(AudioTest, SilentEffectsLoopUntilStoppedAndOneShotsFinishAtOnce) {
  // a and b loop and so stay in the playing list, while the one-shot c goes into the history only.
  // Ids rise with each effect, which is what lets the tests compare the lists in order.
  const int a = audio->playEffect("sounds/selection.mp3", true);
  const int b = audio->playEffect("sounds/success.mp3", true);
  const int c = audio->playEffect("sounds/selection.mp3");
  EXPECT_GT(a, 0);
  EXPECT_GT(b, a);
  EXPECT_GT(c, b);
  const auto ids = [](const std::vector<SilentAudio::Effect>& effects) {
    std::vector<int> out;
    for (const auto& e : effects) out.push_back(e.id);
    return out;
  };
  EXPECT_THAT(ids(audio->playingEffects()), ElementsAre(a, b));
  EXPECT_THAT(ids(audio->playedEffects()), ElementsAre(a, b, c));
  EXPECT_FALSE(audio->isEffectPlaying(c));

  audio->stopEffect(c);  // long finished: nothing else stops
  // An id that was not handed out is ignored in the same way.
  audio->stopEffect(999);
  audio->stopEffect(a);
  EXPECT_THAT(ids(audio->playingEffects()), ElementsAre(b));
  EXPECT_TRUE(audio->isEffectPlaying(b));

  const int d = audio->playEffect("sounds/success.mp3", true);
  audio->stopAllEffects();
  EXPECT_TRUE(audio->playingEffects().empty());
  EXPECT_FALSE(audio->isEffectPlaying(d));
  // The four entries are a, b, c and d: stopping an effect takes it out of the playing list but
  // not out of the history.
  EXPECT_EQ(audio->playedEffects().size(), 4u) << "the history keeps what was asked";
}

// A long run plays thousands of effects: the history keeps the newest, in order, within its
// bound, whatever the count.
TEST_F(AudioTest, SilentHistoryStaysWithinItsBoundKeepingTheNewestInOrder) {
  // The history may grow to twice this number before it is cut back, so its size at any moment is
  // allowed to lie between kept and 2 * kept once enough effects have played.
  constexpr std::size_t kept = SilentAudio::kPlayedKept;
  constexpr int plays = 5000;  // several times the bound, ending between two halvings
  std::size_t largest = 0;
  int first = 0, last = 0;
  for (int i = 0; i < plays; ++i) {
    last = audio->playEffect(i % 2 ? "sounds/selection.mp3" : "sounds/success.mp3");
    if (i == 0) first = last;
    // Taken after every play, because the size at the end would not show that the bound had been
    // passed on the way.
    largest = std::max(largest, audio->playedEffects().size());
  }
  EXPECT_LE(largest, 2 * kept);
  const std::vector<SilentAudio::Effect>& history = audio->playedEffects();
  ASSERT_GE(history.size(), kept);
  EXPECT_EQ(history.back().id, last);
  // The last index is 4999, which is odd, so the last effect is selection.mp3; changing plays to
  // an odd number would change the name expected here.
  EXPECT_EQ(history.back().file, "sounds/selection.mp3");
  // Ids that rise by exactly one show that only the oldest entries were dropped and that none is
  // missing or out of order.
  for (std::size_t i = 1; i < history.size(); ++i)
    ASSERT_EQ(history[i].id, history[i - 1].id + 1) << "a gap at " << i;
  EXPECT_EQ(last - first, plays - 1) << "every effect played";
  audio->forgetPlayedEffects();
  EXPECT_TRUE(audio->playedEffects().empty());
}

TEST_F(AudioTest, SilentPauseKeepsWhatPlaysUntilResumed) {
  audio->playBackgroundMusic("bg.mp3", true);
  const int loop = audio->playEffect("sounds/selection.mp3", true);
  audio->pauseAll();
  EXPECT_TRUE(audio->isPaused());
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  EXPECT_TRUE(audio->isEffectPlaying(loop));
  // A loop asked for during the pause counts as playing straight away, so after resuming there are
  // two loops and not one.
  const int later = audio->playEffect("sounds/success.mp3", true);
  EXPECT_TRUE(audio->isEffectPlaying(later));
  audio->resumeAll();
  EXPECT_FALSE(audio->isPaused());
  EXPECT_EQ(audio->music(), "bg.mp3");
  EXPECT_EQ(audio->playingEffects().size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Pitch by resampling.

TEST(AudioResampleTest, InterpolatesFramesAtThePitchStep) {
  // The output has floor((frames - 1) / pitch) + 1 frames. The 5-frame ramp at pitch 1.5 is read
  // at positions 0, 1.5 and 3, giving 0, 150 and 300; the next position, 4.5, lies past the last
  // frame. At 0.5 the same rule gives 9 frames.
  const std::vector<std::int16_t> ramp = {0, 100, 200, 300, 400};
  const std::vector<std::int16_t> stereo = {0, 0, 10, -10, 20, -20, 30, -30, 40, -40};
  const struct {
    const char* what;
    // A reference, so that rows can share ramp and stereo. Rows with a list written in place bind
    // to a temporary, which lives as long as cases because the array is initialised with braces.
    const std::vector<std::int16_t>& in;
    // Samples are interleaved, and a step moves by whole frames: with two channels {0, 0, 10, -10,
    // 99} holds two frames, and the lone 99 is dropped. Zero channels must give an empty result,
    // not a division by zero.
    int channels;
    double pitch;
    std::vector<std::int16_t> out;
  } cases[] = {
      {"unchanged", ramp, 1, 1.0, {0, 100, 200, 300, 400}},
      {"octave up", ramp, 1, 2.0, {0, 200, 400}},
      {"octave down", ramp, 1, 0.5, {0, 50, 100, 150, 200, 250, 300, 350, 400}},
      {"between frames", ramp, 1, 1.5, {0, 150, 300}},
      {"channels apart", stereo, 2, 2.0, {0, 0, 20, -20, 40, -40}},
      {"channels interpolated",
       stereo,
       2,
       0.5,
       {0, 0, 5, -5, 10, -10, 15, -15, 20, -20, 25, -25, 30, -30, 35, -35, 40, -40}},
      {"partial frame dropped", {0, 0, 10, -10, 99}, 2, 1.0, {0, 0, 10, -10}},
      {"empty", {}, 1, 2.0, {}},
      {"no channels", ramp, 0, 1.0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(resampleForPitch(c.in, c.channels, c.pitch), ElementsAreArray(c.out));
  }
}

// ---------------------------------------------------------------------------------------------
// The SDL_mixer backend, on SDL's dummy driver: real decoding and mixing, no sound card.

class MixerAudioTest : public EngineTest {
 protected:
  // The lengths matter: tone.wav lasts a second, and chime.wav at 0.2 s is four times as long as
  // blip.wav, which the looping test depends on.
  void SetUp() override {
    EngineTest::SetUp();
    dir = soundDirectory();
    engine().files().setResourceRoot(dir);
    writeSineWav(dir / "tone.wav", 1.0);
    writeSineWav(dir / "blip.wav", 0.05);
    writeSineWav(dir / "chime.wav", 0.2);
    audio = MixerAudio::open(engine().files());
    // open() hands back a silent backend when the device cannot be opened, so a non-null pointer
    // proves nothing; the type has to be checked. A failure here also keeps the test body from
    // running.
    ASSERT_NE(dynamic_cast<MixerAudio*>(audio.get()), nullptr) << "no mixer on the dummy driver";
  }
  void TearDown() override {
    audio.reset();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns 0 when no device is open. Checking here, right after the backend is
    // destroyed, makes every test of this fixture also a test that it closes what it opened.
    EXPECT_EQ(Mix_QuerySpec(&rate, &format, &channels), 0) << "the device is still open";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "SDL's audio is still initialised";
    fs::remove_all(dir);
    EngineTest::TearDown();
  }
  // Writes dir/name as a 0.2 s mp3 with sox; false when sox is not installed.
  bool makeMp3(const std::string& name) {
    const auto status = runProgram({"sox", "-n", "-r", "44100", "-c", "1", (dir / name).string(),
                                    "synth", "0.2", "sine", "440"});
    // Only a program that could not be started leads to a skip. If sox ran but failed, the test is
    // marked as failed and still goes on, so a broken installation is not mistaken for a missing
    // one.
    if (!status) return false;
    EXPECT_EQ(*status, 0) << "sox could not write an mp3 (is libsox-fmt-mp3 installed?)";
    return true;
  }
  // The channels playing now.
  static std::vector<int> playingChannels() {
    std::vector<int> out;
    // With -1, Mix_AllocateChannels reports the number of channels and changes nothing. The result
    // is in ascending order, which later tests use to tell effects apart.
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
      if (Mix_Playing(c)) out.push_back(c);
    return out;
  }
  // The unchecked cast is valid because SetUp has already asserted the type.
  MixerAudio& mixer() { return static_cast<MixerAudio&>(*audio); }

  // Being a member, it is set when the fixture is constructed and so before SetUp opens the
  // device.
  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  fs::path dir;
  std::unique_ptr<AudioEngine> audio;
};

// Music and a looping effect really play, and stopping them halts the mixer.
void expectPlaysAsMusicAndEffect(AudioEngine& audio, const std::string& name) {
  audio.playBackgroundMusic(name, true);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  const int id = audio.playEffect(name, true);
  EXPECT_GT(id, 0);
  // With -1, Mix_Playing counts the busy effect channels. Music has no channel among them, so the
  // one counted is the effect, and the stops below can be checked separately.
  EXPECT_EQ(Mix_Playing(-1), 1);
  audio.stopEffect(id);
  EXPECT_EQ(Mix_Playing(-1), 0);
  audio.stopBackgroundMusic();
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(MixerAudioTest, PlaysAWav) {
  expectPlaysAsMusicAndEffect(*audio, "tone.wav");
  EXPECT_EQ(logCount("cannot"), 0);
}

TEST_F(MixerAudioTest, PlaysAnMp3) {
  if (!makeMp3("tone.mp3")) GTEST_SKIP() << "sox is not on PATH: no mp3 to play";
  expectPlaysAsMusicAndEffect(*audio, "tone.mp3");
  EXPECT_EQ(logCount("cannot"), 0);
  EXPECT_EQ(logCount("no mp3 decoder"), 0);
}

TEST_F(MixerAudioTest, MusicVolumeAndEffectGainReachTheMixer) {
  audio->playBackgroundMusic("tone.wav", true);
  audio->setBackgroundMusicVolume(0.f);
  // Passing -1 reads the volume without setting it. MIX_MAX_VOLUME is 128, so one half comes out
  // as 64 with nothing lost to rounding.
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 1) << "volume 0 keeps the music going";
  audio->setBackgroundMusicVolume(0.5f);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);

  const struct {
    float gain;
    int volume;
  } cases[] = {{0.5f, MIX_MAX_VOLUME / 2}, {0.f, 0}, {1.f, MIX_MAX_VOLUME}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    const int id = audio->playEffect("tone.wav", true, 1.f, 0.f, c.gain);
    const std::vector<int> channels = playingChannels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(Mix_Volume(channels[0], -1), c.volume);
    // Stopping the effect frees its channel, so the next row again finds exactly one playing.
    audio->stopEffect(id);
  }
}

TEST_F(MixerAudioTest, PauseHoldsEverythingIncludingWhatStartsWhilePaused) {
  audio->playBackgroundMusic("tone.wav", true);
  audio->playEffect("tone.wav", true);
  audio->pauseAll();
  EXPECT_EQ(Mix_PausedMusic(), 1);
  // Mix_Paused(-1) counts paused channels: one here, and two after the next effect, which must be
  // paused as it starts. Replacing the music must not lift the pause either.
  EXPECT_EQ(Mix_Paused(-1), 1);
  audio->playEffect("tone.wav", true);
  EXPECT_EQ(Mix_Paused(-1), 2) << "an effect started in the background must stay quiet";
  audio->playBackgroundMusic("tone.wav", true);
  EXPECT_EQ(Mix_PausedMusic(), 1);
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());

  audio->resumeAll();
  EXPECT_EQ(Mix_PausedMusic(), 0);
  EXPECT_EQ(Mix_Paused(-1), 0);
  // A paused sound still counts as playing in SDL_mixer, so the count alone would not show a
  // resume; together with the zero above it shows that both effects are running.
  EXPECT_EQ(Mix_Playing(-1), 2);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(MixerAudioTest, StopAllEffectsHaltsEveryChannelButNotTheMusic) {
  audio->playBackgroundMusic("tone.wav", true);
  const int a = audio->playEffect("tone.wav", true);
  // The second effect differs by its pan, so the halt is checked on a panned channel as well as on
  // a plain one.
  const int b = audio->playEffect("tone.wav", true, 1.f, -1.f);
  EXPECT_NE(a, b);
  EXPECT_EQ(Mix_Playing(-1), 2);
  audio->stopAllEffects();
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
}

// The channel of the effect started last (the mixer takes the lowest free one).
int lastStartedChannel(const std::vector<int>& before, const std::vector<int>& after) {
  // Compares two snapshots of playingChannels: a channel in the second but not in the first is the
  // new one. If no channel is new the result is -1, which callers must check before using it.
  for (int c : after)
    if (std::find(before.begin(), before.end(), c) == before.end()) return c;
  return -1;
}

// What the mixer says when a channel finishes (on its own thread): the tests wait for that, not
// for a time. The minute is only there so that a mixer that never says it fails the test instead
// of hanging it; no sound here lasts a second.
class ChannelFinishes {
 public:
  // The instance is stored before the callback is registered, because the mixer's thread may call
  // it at once; the destructor goes the other way round. SDL_mixer has a single callback for the
  // process, so two of these must not be alive together.
  ChannelFinishes() {
    instance_ = this;
    Mix_ChannelFinished(&finished);
  }
  ~ChannelFinishes() {
    Mix_ChannelFinished(nullptr);
    instance_ = nullptr;
  }
  ChannelFinishes(const ChannelFinishes&) = delete;
  ChannelFinishes& operator=(const ChannelFinishes&) = delete;

  // True once `channel` has finished since this was made.
  bool waitFor(int channel) {
    // The condition is tested before waiting, so a finish that came earlier is found at once, and
    // a wake-up for another channel goes back to waiting. False means that the minute ran out.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1),
                             [&] { return std::count(done_.begin(), done_.end(), channel) > 0; });
  }

 private:
  // SDL_mixer takes a plain function pointer without user data, so the object is reached through
  // instance_. This runs on the audio thread and only records the channel, since SDL_mixer
  // functions must not be called from the callback.
  static void finished(int channel) {
    ChannelFinishes* self = instance_;
    if (!self) return;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->done_.push_back(channel);
    }
    // The lock is released first, so the woken thread does not run straight into a mutex that is
    // still held.
    self->changed_.notify_all();
  }
  static inline ChannelFinishes* instance_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Shared with the audio thread and guarded by mutex_. Entries are not removed, so waiting for a
  // channel that is used a second time would return at once on its first finish.
  std::vector<int> done_;
};

TEST_F(MixerAudioTest, LoopingSoundsOutlastALongerOneShotStartedAfterThem) {
  // The 0.05 s sound has to repeat about four times while the 0.2 s chime plays. A loop that ran
  // just once or twice would be over by then and missing from the checks at the end.
  audio->playBackgroundMusic("blip.wav", true);
  audio->playEffect("blip.wav", true);
  const std::vector<int> looping = playingChannels();
  ASSERT_EQ(looping.size(), 1u);
  // Made before the one-shot starts, or a short sound could end with nobody listening. The loops
  // are already running and are not waited for.
  ChannelFinishes finishes;
  audio->playEffect("chime.wav");
  const int oneShot = lastStartedChannel(looping, playingChannels());
  ASSERT_GE(oneShot, 0);
  ASSERT_TRUE(finishes.waitFor(oneShot)) << "the one-shot effect never finished";
  ASSERT_EQ(Mix_Playing(oneShot), 0);
  EXPECT_EQ(playingChannels(), looping);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(MixerAudioTest, AFinishedEffectsIdCannotStopTheEffectNowOnItsChannel) {
  ChannelFinishes finishes;
  const int blip = audio->playEffect("blip.wav");
  ASSERT_GT(blip, 0);
  // Remembers the channel, so that the next effect can be shown to take the very same one.
  const std::vector<int> first = playingChannels();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(finishes.waitFor(first[0])) << "the one-shot effect never finished";
  ASSERT_EQ(Mix_Playing(-1), 0);

  const int loop = audio->playEffect("tone.wav", true);
  ASSERT_EQ(playingChannels(), first) << "the test needs the channel to be reused";
  // The id is out of date while its old channel is busy again. A stop that went by the channel
  // alone would end the new loop here and leave a count of 0.
  audio->stopEffect(blip);
  EXPECT_EQ(Mix_Playing(-1), 1);
  audio->stopEffect(loop);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudioTest, OtherPitchesPlayAResampledCopyMadeOnce) {
  const int normal = audio->playEffect("tone.wav", true);
  const int high = audio->playEffect("tone.wav", true, 2.f);
  const std::vector<int> channels = playingChannels();
  ASSERT_EQ(channels.size(), 2u);
  // The normal effect started first and took the lowest free channel, so it is channels[0] and the
  // high one is channels[1].
  const Mix_Chunk* normalChunk = Mix_GetChunk(channels[0]);
  const Mix_Chunk* highChunk = Mix_GetChunk(channels[1]);
  ASSERT_NE(normalChunk, nullptr);
  ASSERT_NE(highChunk, nullptr);
  int rate = 0, outChannels = 0;
  Uint16 format = 0;
  ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &outChannels));
  // Two bytes for each 16-bit sample, times the output channels. Lengths are compared in frames as
  // the device plays them, after the mixer has converted the file.
  const Uint32 frameBytes = static_cast<Uint32>(2 * outChannels);
  const Uint32 frames = normalChunk->alen / frameBytes;
  // The same length rule as in the resampling test, at pitch 2: the last frame that can be read is
  // frames - 1, so 5 frames would give 4 / 2 + 1 = 3.
  EXPECT_EQ(highChunk->alen / frameBytes, (frames - 1) / 2 + 1);
  // One entry for the decoded sound and one for its copy at pitch 2. The two later plays must
  // reuse that copy: 2.001 is 2.00 when rounded to hundredths.
  EXPECT_EQ(mixer().cachedEffects(), 2u);

  audio->stopEffect(high);
  audio->playEffect("tone.wav", false, 2.f);
  audio->playEffect("tone.wav", false, 2.001f);  // the same pitch to hundredths
  EXPECT_EQ(mixer().cachedEffects(), 2u);
  audio->stopEffect(normal);
}

TEST_F(MixerAudioTest, UndecodableFilesLogAndPlayNothing) {
  writeFile(dir / "broken.wav", "this is not audio");
  // Both attempts return 0, but the failure is logged only once, although the second asks for a
  // loop.
  EXPECT_EQ(audio->playEffect("broken.wav"), 0);
  EXPECT_EQ(audio->playEffect("broken.wav", true), 0);
  EXPECT_EQ(logCount("audio: cannot decode"), 1) << "a bad effect is named once";
  EXPECT_EQ(Mix_Playing(-1), 0);

  audio->playBackgroundMusic("broken.wav", true);
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  EXPECT_EQ(Mix_PlayingMusic(), 0);

  EXPECT_EQ(audio->playEffect("sounds/x.mp3"), 0);
  EXPECT_EQ(logCount("missing sound: sounds/x.mp3"), 1);
  // After failures in effects and music alike, a good file must still play.
  EXPECT_GT(audio->playEffect("tone.wav"), 0) << "the backend still works";
}

TEST_F(MixerAudioTest, ASecondMixerFallsBackToSilence) {
  // Drops what SetUp logged, so that the single line counted below comes from the second open.
  logs.clear();
  auto second = MixerAudio::open(engine().files());
  EXPECT_NE(dynamic_cast<SilentAudio*>(second.get()), nullptr);
  EXPECT_EQ(logs.size(), 1u);
  // Destroyed while the first backend is still in use: SDL_mixer's device is shared by the
  // process, so a fallback that closed it would silence the first one too.
  second.reset();
  audio->playBackgroundMusic("tone.wav", true);
  EXPECT_EQ(Mix_PlayingMusic(), 1) << "the fallback must not close the first mixer's device";
}

// ---------------------------------------------------------------------------------------------
// Pan, heard: SDL's disk driver writes what the mixer plays into a file in the build tree, so the
// test hears which side an effect comes out of. The silent backend's record of the same call
// must name the same side.

class MixerPanTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir = soundDirectory();
    engine().files().setResourceRoot(dir);
    writeSineWav(dir / "tone.wav", 0.2);
    // The driver announces itself at every open as a critical message; nothing is wrong here.
    audioLogPriority = SDL_LogGetPriority(SDL_LOG_CATEGORY_AUDIO);
    // This value is one above the highest real priority, so even critical messages of this
    // category are held back. The previous priority was saved first, and TearDown puts it back
    // because the setting is process-wide.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
  }
  void TearDown() override {
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, audioLogPriority);
    fs::remove_all(dir);
    EngineTest::TearDown();
  }
  // Starts at zero, so when heard() gives up early the caller's loudness check fails instead of
  // reading undefined values.
  struct Levels {
    double left = 0, right = 0;  // root mean square of each side
  };
  // Plays tone.wav once at `pan` on the mixer, to its end, and measures each side of what came out.
  Levels heard(float pan, const std::string& name) {
    const fs::path out = dir / (name + ".raw");
    Levels levels;
    {
      // Set before the open, because the driver takes the file name at that point. The locals of
      // this block are destroyed in reverse order: first the finish listener, then the mixer, and
      // the variable last.
      ScopedEnv file{"SDL_DISKAUDIOFILE", out.string()};
      std::unique_ptr<AudioEngine> mixer = MixerAudio::open(engine().files());
      EXPECT_NE(dynamic_cast<MixerAudio*>(mixer.get()), nullptr) << "no mixer on the disk driver";
      if (!dynamic_cast<MixerAudio*>(mixer.get())) return levels;
      int rate = 0, channels = 0;
      Uint16 format = 0;
      Mix_QuerySpec(&rate, &format, &channels);
      // The decoding below reads two interleaved channels of little-endian 16-bit samples, so a
      // device opened in another format would make the levels meaningless.
      EXPECT_EQ(format, AUDIO_S16LSB);
      EXPECT_EQ(channels, 2);
      ChannelFinishes finishes;
      EXPECT_GT(mixer->playEffect("tone.wav", false, 1.f, pan), 0);
      const std::vector<int> playing = [] {
        std::vector<int> on;
        for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
          if (Mix_Playing(c)) on.push_back(c);
        return on;
      }();
      EXPECT_EQ(playing.size(), 1u);
      if (playing.size() == 1) {
        EXPECT_TRUE(finishes.waitFor(playing[0])) << "the effect never finished";
      }
    }  // closing the device writes out what was mixed
    // Read only after the block above has ended, since the file is not complete while the device
    // is open.
    std::ifstream in(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // A frame is 4 bytes, two for each side, so the limit is 32000 bytes, a little less than the
    // 35280 that the whole tone takes.
    EXPECT_GT(bytes.size(), 4u * 8000) << "the tone's 0.2 s (8820 frames) went to the file";
    double sum[2] = {0, 0};
    std::size_t frames = 0;
    // Four bytes at a time, left in the first two and right in the last two; the condition leaves
    // out an incomplete frame at the end.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4, ++frames)
      for (int side = 0; side < 2; ++side) {
        // Without the unsigned casts a byte of 0x80 or more would be negative and spoil the
        // combined value. Low 0x18 and high 0xFC give 0xFC18, which as a signed 16-bit number is
        // -1000.
        const auto lo = static_cast<unsigned char>(bytes[i + 2 * side]);
        const auto hi = static_cast<unsigned char>(bytes[i + 2 * side + 1]);
        const double sample = static_cast<std::int16_t>(lo | (hi << 8));
        sum[side] += sample * sample;
      }
    // Silence around the tone is counted too and lowers both sides by the same factor, so the
    // ratio between them, which the test compares, is not affected.
    if (frames > 0) levels = {std::sqrt(sum[0] / frames), std::sqrt(sum[1] / frames)};
    return levels;
  }
  ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
  // The disk driver waits a buffer's time between writes unless told otherwise; a millisecond
  // keeps the test quick (it waits for the effect's end, however long that takes).
  ScopedEnv pace{"SDL_DISKAUDIODELAY", "1"};
  SDL_LogPriority audioLogPriority = SDL_LOG_PRIORITY_CRITICAL;
  fs::path dir;
};

TEST_F(MixerPanTest, TheSideThePanFavoursIsTheSideHeardAndTheSideRecorded) {
  // The panned-away side fades with the pan, the favoured side keeps full level.
  const struct {
    // The expected ratio of the quieter side to the louder is 1 - |pan|: at -0.5 the left stays at
    // full level and the right drops to 0.5.
    float pan;
    const char* side;
    double farOverNear;
  } cases[] = {{-1.f, "left", 0.0},
               {-0.5f, "left", 0.5},
               {0.f, "both", 1.0},
               {0.5f, "right", 0.5},
               {1.f, "right", 0.0}};
  SilentAudio silent(engine().files());
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pan);
    silent.playEffect("tone.wav", false, 1.f, c.pan);
    ASSERT_FALSE(silent.playedEffects().empty());
    const float recorded = silent.playedEffects().back().pan;
    const std::string recordedSide = recorded < 0 ? "left" : recorded > 0 ? "right" : "both";
    EXPECT_EQ(recordedSide, c.side) << "the silent backend's record";

    // The counter gives every row its own output file, so no row can read what an earlier one
    // wrote.
    const Levels levels = heard(c.pan, "pan-" + std::to_string(n++));
    const double nearSide = std::max(levels.left, levels.right);
    // A sine with a peak of 12000 has a root mean square of about 8485, so 1000 leaves ample room
    // for silence in the file. It also keeps the division below away from zero.
    ASSERT_GT(nearSide, 1000.0) << "the tone (amplitude 12000) was heard";
    // One side must be 5 percent louder to count as favoured, so tiny differences at pan 0 still
    // read as "both". The closest panned rows differ by a factor of two, far beyond that margin.
    const std::string heardSide = levels.left > 1.05 * levels.right   ? "left"
                                  : levels.right > 1.05 * levels.left ? "right"
                                                                      : "both";
    EXPECT_EQ(heardSide, recordedSide) << "left " << levels.left << ", right " << levels.right;
    // The tolerance covers rounding in the mixer: at pan 0.5 a ratio from 0.48 to 0.52 passes.
    EXPECT_NEAR(std::min(levels.left, levels.right) / nearSide, c.farOverNear, 0.02);
  }
}

using MixerAudioNoDeviceTest = EngineTest;

TEST_F(MixerAudioNoDeviceTest, LogsOnceAndBehavesAsSilent) {
  const fs::path dir = soundDirectory();
  engine().files().setResourceRoot(dir);
  writeSineWav(dir / "tone.wav", 0.05);
  // SDL cannot start a driver by a name it does not know, so the open fails on any machine, with
  // or without a sound card.
  ScopedEnv driver{"SDL_AUDIODRIVER", "no-such-driver"};
  auto audio = MixerAudio::open(engine().files());
  auto* silent = dynamic_cast<SilentAudio*>(audio.get());
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(logCount("playing nothing"), 1);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "a failed open leaves nothing open";

  audio->playBackgroundMusic("tone.wav", true);
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  const int id = audio->playEffect("tone.wav", true);
  // The caller holds only the common interface, yet requests are still tracked, so game code that
  // asks whether its sounds are playing gets sensible answers without a device.
  EXPECT_TRUE(silent->isEffectPlaying(id));
  // The directory is removed by hand because this fixture is the plain engine one, and the backend
  // using it goes first.
  audio.reset();
  fs::remove_all(dir);
}

}  // namespace
