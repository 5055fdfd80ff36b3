#include "host/desktop/run_loop.hpp"

#include <SDL2/SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/Application.hpp"
#include "core/StoreAddresses.hpp"
#include "engine/audio/mixer_audio.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/render/renderer.hpp"
#include "host/desktop/autoplay.hpp"
#include "host/desktop/contact_sheet.hpp"
#include "host/desktop/frame_painter.hpp"
#include "host/desktop/game_controls.hpp"
#include "host/desktop/host_settings.hpp"
#include "host/desktop/host_stand_in.hpp"
#include "host/desktop/recording_header.hpp"
#include "host/desktop/script_file.hpp"
#include "host/desktop/script_sequence.hpp"
#include "host/desktop/session_recorder.hpp"
#include "host/desktop/trace_file.hpp"
#include "host/desktop/trace_hooks.hpp"
#include "host/desktop/trace_writer.hpp"
#include "host/desktop/url_opener.hpp"
#include "host/desktop/window_events.hpp"

namespace fs = std::filesystem;

namespace desktop {
namespace {

constexpr double kEpsilon = 1e-9;
constexpr const char* kViewName = "desktop";

volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void stopOnSignal(int signal) {
  g_stopSignal = signal;
}

// Without a display SDL still opens windows, on its invisible offscreen driver.
bool onRealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

fs::path settingsFileFor(const fs::path& settings) {
  return settings.empty() ? eng::SettingsStore::defaultPath() : settings;
}

// The writable directory is where the settings file lives, so --settings keeps a run's files
// together.
fs::path writableDirectoryFor(const fs::path& settings) {
  const fs::path file = settingsFileFor(settings);
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  return (ec ? file : absolute).parent_path();
}

// Real time for a window: one frame per interval, catching up at most a few frames.
class FramePacer {
 public:
  void wait(double interval) {
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t step =
        static_cast<std::uint64_t>(interval * static_cast<double>(frequency));
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (next_ == 0 || now > next_ + 4 * step) next_ = now;
    next_ += step;
    if (next_ > now) SDL_Delay(static_cast<Uint32>((next_ - now) * 1000 / frequency));
  }

 private:
  std::uint64_t next_ = 0;
};

// Progress lines go to standard error at once, between the host's log lines.
void printProgress(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The end of an autoplay, however the run ended: the last step's picture, then the contact
// sheet of every picture taken. Returns the run's status, 1 if it was 0 and this failed.
int finishAutoplay(AutoplaySteps& steps, const fs::path& shots, int status) {
  if (std::string problem = steps.end(); !problem.empty()) {
    eng::log("bellhop: %s", problem.c_str());
    return status ? status : 1;
  }
  std::vector<fs::path> pictures;
  for (const std::string& name : steps.pictures()) pictures.push_back(shots / name);
  const fs::path sheet = shots / "contact-sheet.png";
  if (std::string problem = writeContactSheet(pictures, sheet); !problem.empty()) {
    eng::log("bellhop: contact sheet: %s", problem.c_str());
    return status ? status : 1;
  }
  printProgress("contact sheet: " + sheet.string() + " (" + std::to_string(pictures.size()) +
                " of " + std::to_string(steps.total()) + " steps)");
  return status;
}

bool sameFile(const std::string& a, const fs::path& b) {
  if (a == "-" || b == "-") return a == b.string();
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  const fs::path left = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path right = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ec && left == right;
}

// Opening the recording empties its file: it must not be a file the run reads or writes.
std::string recordingClash(const Options& o, const std::vector<ScriptFile>& scripts) {
  for (const ScriptFile& script : scripts)
    if (sameFile(o.record, script.file))
      return "--record " + o.record + " is the script being played; it would be overwritten";
  if (!o.trace.empty() && sameFile(o.record, o.trace))
    return "--record " + o.record + " is also the trace file";
  if (sameFile(o.record, settingsFileFor(o.settings)))
    return "--record " + o.record + " is the settings file; it would be overwritten";
  return {};
}

RecordingStart recordingStart(const Options& o, eng::Engine& engine, std::string settings) {
  RecordingStart start;
  const eng::Size frame = engine.view().frameSize();
  start.frameWidth = static_cast<int>(frame.width);
  start.frameHeight = static_cast<int>(frame.height);
  start.bannerHeight = o.bannerHeight;
  start.seed = o.seed.value_or(kEngineSeed);
  if (o.moreAppsUrl != HostSettings::kDefaultMoreAppsUrl) start.moreAppsUrl = o.moreAppsUrl;
  if (o.rateUrl != HostSettings::kDefaultRateUrl) start.rateUrl = o.rateUrl;
  start.settings = std::move(settings);
  return start;
}

int runGame(const Options& o, const fs::path& assetRoot, std::vector<ScriptFile> scripts,
            TraceFile* traceFile, TraceFile* recordFile, const WindowEventFeed& feed) {
  bool window = !o.headless;
  // As the game will find them: read before the engine opens the file.
  std::string startSettings;
  if (recordFile) startSettings = settingsAtStart(settingsFileFor(o.settings));
  eng::Engine engine({o.settings});
  engine.view().open(kViewName);
  engine.view().setFrameSize({static_cast<float>(o.width), static_cast<float>(o.height)});
  engine.files().setResourceRoot(assetRoot);
  engine.files().setWritablePath(writableDirectoryFor(o.settings));

  std::unique_ptr<TraceWriter> trace;
  if (traceFile)
    trace = std::make_unique<TraceWriter>(
        [traceFile](std::string_view line) { traceFile->write(line); },
        [&engine] { return engine.director().time(); });

  HostStandIn host(engine, o.bannerHeight);
  host.install();

  std::unique_ptr<eng::Renderer> renderer;
  if (window) {
    renderer = eng::Renderer::createWindow("bellhop", o.width, o.height);
    if (renderer && !onRealDisplay()) {
      renderer.reset();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!renderer) {
      eng::log("bellhop: no window can be opened here (no display?); running headless instead");
      window = false;
    }
  }
  if (!window) renderer = eng::Renderer::createHeadless(o.width, o.height);
  if (!renderer) {
    eng::log("bellhop: cannot draw at %dx%d", o.width, o.height);
    return 1;
  }
  if (window) engine.view().setFrameSize(renderer->frameSize());
  engine.setRenderer(std::move(renderer));
  if (window) engine.setAudio(eng::MixerAudio::open(engine.files()));

  UrlOpener urls(window);
  engine.setUrlOpener([&](const std::string& url) {
    if (trace) trace->url(url);
    urls.open(url);
  });

  std::optional<TraceHooks> hooks;
  if (trace) hooks.emplace(engine, *trace);

  // A recording names its seed, so the run plays with that one even when it is the engine's own.
  if (o.seed || recordFile) eng::random().reseed(o.seed.value_or(kEngineSeed));
  setHostSettings({o.moreAppsUrl, o.rateUrl});
  StoreAddresses::set(moreAppsUrl(), rateUrl());

  FramePainter painter(engine, host);
  GameControls controls(engine, host, painter, trace.get(), o.shots);
  WindowEvents events(engine, controls);
  const bool scripted = !o.script.empty() || o.autoplay;
  std::optional<AutoplaySteps> steps;
  if (o.autoplay) steps.emplace(countSteps(scripts), controls, printProgress);
  ScriptSequence player(std::move(scripts), controls);
  if (steps) player.setListener([&steps](const Command& c) { return steps->before(c); });
  if (!o.shots.empty()) {
    std::error_code ec;
    fs::create_directories(o.shots, ec);
  }

  eng::Director& director = engine.director();
  // The run's clock: game time, and while the game sits in the background (its clock standing
  // still) the host's frames go on counting, so scripts and --until still move on.
  double backgroundSeconds = 0;
  auto clock = [&] { return director.time() + backgroundSeconds; };

  std::optional<SessionRecorder> recorder;
  if (recordFile) {
    for (const std::string& line : recordingHeader(recordingStart(o, engine, startSettings)))
      recordFile->write(line);
    recorder.emplace([recordFile](std::string_view line) { recordFile->write(line); }, clock,
                     [&director]() -> eng::Node* { return director.runningScene(); });
    controls.setObserver(&*recorder);
  }

  Application app;
  app.applicationDidFinishLaunching();
  if (steps) steps->begin();
  double nextSecondShot = 1.0;
  FramePacer pacer;
  int status = 0;
  g_stopSignal = 0;
  if (!window) {
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
  }

  // Without a window, a feed's events go through the window's code all the same.
  const bool windowInput = window || feed;
  if (feed) SDL_InitSubSystem(SDL_INIT_EVENTS);
  while (true) {
    if (feed) feed(clock());
    if (windowInput && !events.pump()) break;
    if (g_stopSignal) {
      status = 128 + g_stopSignal;
      break;
    }
    if (o.until && clock() + kEpsilon >= *o.until) break;
    if (scripted) {
      player.advance(clock());
      if (player.failed()) {
        eng::log("%s", player.error().c_str());
        status = player.failureStatus();
        break;
      }
      if (player.finished() && !o.until) break;
    }
    if (director.hasEnded()) break;

    if (!director.stepFrame()) backgroundSeconds += director.animationInterval();
    painter.paint(window && !controls.inBackground());
    if (!scripted && !o.shots.empty() && director.time() + kEpsilon >= nextSecondShot) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06llu.png",
                    static_cast<unsigned long long>(director.frameCount()));
      controls.shot(name);
      nextSecondShot += 1.0;
    }
    urls.reap();
    // Once a frame, so a run that dies keeps its trace up to the frame before.
    if (traceFile && !traceFile->flush()) {
      status = 1;
      break;
    }
    if (recorder) {
      recorder->endFrame();
      if (!recordFile->flush()) {
        status = 1;
        break;
      }
    }
    if (window) pacer.wait(director.animationInterval());
  }
  if (!window) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
  if (steps) status = finishAutoplay(*steps, o.shots, status);
  if (recorder) {
    recorder->finish();
    controls.setObserver(nullptr);
    // What was written before stays; the message says the recording stops short.
    if (!recordFile->flush()) {
      eng::log("bellhop: %s", recordFile->error().c_str());
      if (status == 0) status = 1;
    }
  }
  // Nothing after the quit line reaches the trace; the scenes leave while everything they
  // might call is still here.
  if (trace) trace->quit(status);
  director.shutdown();
  engine.setUrlOpener({});
  return status;
}

}  // namespace

int runDesktop(const Options& o, const fs::path& assetRoot, const WindowEventFeed& feed) {
  std::vector<ScriptFile> scripts;
  if (o.autoplay) {
    AutoplayLoad loaded = loadAutoplay(o.autoplayDir);
    if (!loaded.error.empty()) {
      std::fprintf(stderr, "%s\n", loaded.error.c_str());
      return 2;
    }
    scripts = std::move(loaded.segments);
  } else if (!o.script.empty()) {
    std::string error;
    auto script = loadScriptFile(o.script, error);
    if (!script) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    scripts.push_back(std::move(*script));
  }
  std::unique_ptr<TraceFile> recordFile;
  if (!o.record.empty()) {
    std::string error = recordingClash(o, scripts);
    if (error.empty()) recordFile = TraceFile::open(o.record, error, "the recording");
    if (!recordFile) {
      std::fprintf(stderr, "bellhop: %s\n", error.c_str());
      return 2;
    }
  }
  std::unique_ptr<TraceFile> traceFile;
  if (!o.trace.empty()) {
    std::string error;
    traceFile = TraceFile::open(o.trace, error);
    if (!traceFile) {
      std::fprintf(stderr, "bellhop: %s\n", error.c_str());
      return 2;
    }
  }
  int status = runGame(o, assetRoot, std::move(scripts), traceFile.get(), recordFile.get(), feed);
  // A trace with lines missing must not pass for a whole one.
  if (traceFile && !traceFile->flush()) {
    std::fprintf(stderr, "bellhop: %s\n", traceFile->error().c_str());
    if (status == 0) status = 1;
  }
  SDL_Quit();
  return status;
}

}  // namespace desktop
