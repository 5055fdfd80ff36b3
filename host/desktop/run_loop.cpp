#include "host/desktop/run_loop.hpp"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "app/Application.hpp"
#include "core/StoreAddresses.hpp"
#include "engine/audio/mixer_audio.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/render/renderer.hpp"
#include "host/desktop/asset_watch.hpp"
#include "host/desktop/autoplay.hpp"
#include "host/desktop/frame_painter.hpp"
#include "host/desktop/game_controls.hpp"
#include "host/desktop/host_settings.hpp"
#include "host/desktop/host_stand_in.hpp"
#include "host/desktop/inspector.hpp"
#include "host/desktop/output_folder.hpp"
#include "host/desktop/recording_header.hpp"
#include "host/desktop/run_gallery.hpp"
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

// Without DISPLAY or WAYLAND_DISPLAY there is nothing to open a window on, and probing for one
// only makes the Wayland client library print its own complaint. A video driver asked for by
// name (SDL_VIDEODRIVER) is still tried.
bool mayHaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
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

// The run's own lines go to standard error at once, between the host's log lines.
void printResult(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The autoplay's "step I of N" lines: the story of the demo, so on a terminal they are bold
// among the log lines.
void printStep(const std::string& line) {
  static const bool terminal = isatty(STDERR_FILENO) == 1;
  if (terminal)
    std::fprintf(stderr, "\033[1m%s\033[0m\n", line.c_str());
  else
    std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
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

double realSeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

int runGame(const Options& o, const fs::path& assetRoot, std::vector<ScriptFile> scripts,
            TraceFile* traceFile, TraceFile* recordFile, const WindowEventFeed& feed,
            std::optional<AssetPipeline> pipeline) {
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
  if (window && !mayHaveDisplay()) {
    eng::log("bellhop: no display here (DISPLAY is not set); running headless instead");
    window = false;
  }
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

  RunGallery gallery(window, o.gallery, o.shots);
  host.setPhotoSaver([&gallery](const fs::path& photo) { gallery.save(photo); });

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

  std::optional<Inspector> inspector;  // outlives the painter that draws it
  FramePainter painter(engine, host);
  std::optional<AssetWatch> watch;
  if (pipeline) watch.emplace(engine, std::move(*pipeline), realSeconds);
  GameControls controls(engine, host, painter, trace.get(), o.shots);
  WindowEvents events(engine, controls);
  // The developer's keys, wherever window events come in (a window, or a test's feed).
  if (window || feed) {
    Inspector& shown = inspector.emplace();
    events.setDeveloperKeys({[&shown](SDL_Keycode key) { shown.key(key); },
                             [&shown](eng::Vec2 at) { shown.pointer(at); }});
    painter.setDeveloperOverlay([&shown, &engine](eng::Renderer& r) { shown.draw(r, engine); });
  }
  const bool scripted = !o.script.empty() || o.autoplay;
  std::optional<AutoplaySteps> steps;
  // --log-level quiet leaves the steps out: the contact sheet's line is the run's result.
  const bool quiet = o.logLevel == eng::LogVerbosity::Quiet;
  if (o.autoplay)
    steps.emplace(countSteps(scripts), controls,
                  quiet ? AutoplaySteps::Progress([](const std::string&) {}) : printStep);
  ScriptSequence player(std::move(scripts), controls);
  if (steps) player.setListener([&steps](const Command& c) { return steps->before(c); });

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
  double nextFrameShot = o.shotsEvery.value_or(0);
  FramePacer pacer;
  // Nothing would ever end a headless run with nothing to play: it waits for the person at
  // the terminal at the game's own pace, rather than spinning the machine's cores.
  const bool idle = !window && !scripted && !o.until && !feed;
  if (idle)
    printResult(
        "bellhop: headless with nothing to play (no --script, --autoplay or --until): the game "
        "runs at 30 frames a second until Ctrl-C; try --autoplay --shots DIR for the demo");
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
    if (watch) {
      watch->poll();
      painter.setNotice(watch->notice());
    }

    const double started = realSeconds();
    // Stopped by the inspector, the game's clock stands (and so does the run's: scripts and
    // --until wait with it).
    const bool step = !inspector || inspector->shouldStepFrame();
    if (step && !director.stepFrame()) backgroundSeconds += director.animationInterval();
    const double stepped = realSeconds();
    painter.paint(window && !controls.inBackground());
    if (inspector)
      inspector->frameTimes(step ? (stepped - started) * 1000 : 0,
                            (realSeconds() - stepped) * 1000);
    if (o.shotsEvery && director.time() + kEpsilon >= nextFrameShot) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06llu.png",
                    static_cast<unsigned long long>(director.frameCount()));
      if (std::string problem = controls.frameShot(name); !problem.empty())
        eng::log("bellhop: %s", problem.c_str());
      nextFrameShot += *o.shotsEvery;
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
    if (window || idle) pacer.wait(director.animationInterval());
  }
  if (!window) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
  if (steps) status = finishAutoplay(*steps, o.shots, status, printResult);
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
  // For this run only: tests run several in one process.
  struct Verbosity {
    eng::LogVerbosity before = eng::stderrVerbosity();
    ~Verbosity() { eng::setStderrVerbosity(before); }
  } verbosity;
  if (o.logLevel) eng::setStderrVerbosity(*o.logLevel);
  for (const auto& [folder, option] : {std::pair{o.shots, "--shots"}, {o.gallery, "--gallery"}}) {
    if (folder.empty()) continue;
    if (std::string problem = makeOutputFolder(folder, option); !problem.empty()) {
      std::fprintf(stderr, "bellhop: %s\n", problem.c_str());
      return 2;
    }
  }
  std::optional<AssetPipeline> pipeline;
  if (o.watch) {
    std::string error;
    pipeline = AssetPipeline::of(assetRoot, error);
    if (!pipeline) {
      std::fprintf(stderr, "bellhop: --watch: %s\n", error.c_str());
      return 2;
    }
    if (!o.watchSources.empty()) pipeline->sources = o.watchSources;
    std::error_code ec;
    if (!fs::is_directory(pipeline->sources, ec)) {
      std::fprintf(stderr, "bellhop: --watch: %s is not a folder of asset sources\n",
                   pipeline->sources.c_str());
      return 2;
    }
  }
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
  int status = runGame(o, assetRoot, std::move(scripts), traceFile.get(), recordFile.get(), feed,
                       std::move(pipeline));
  // A trace with lines missing must not pass for a whole one.
  if (traceFile && !traceFile->flush()) {
    std::fprintf(stderr, "bellhop: %s\n", traceFile->error().c_str());
    if (status == 0) status = 1;
  }
  SDL_Quit();
  return status;
}

}  // namespace desktop
