// The long-run soak: the five jobs played again and again in one process, as the autoplay plays
// them (its segments, host/desktop/autoplay) through the desktop host's controls, the dress-up's
// replay arrow leading from each playthrough into the next. After every playthrough it prints
// the resident memory and what the engine keeps: textures alive and their pixels, cached
// pictures, the silent backend's history or the mixer's decoded effects, listeners, running
// actions, kept quads.
//
//   playthrough_soak [--loops N] [--window] [--draw] [--draw-every N] [--check] [--screens]
//
// Headless by default, drawing only the frames the game captures; --draw draws every frame.
// --window draws into a window and plays the sound through SDL2_mixer (where there is no screen
// or sound card: xvfb-run with SDL_AUDIODRIVER=dummy). --draw-every N draws every Nth frame only
// (and the captures): a window's frame costs enough that a thousand playthroughs need it.
// --check: status 1 unless everything the engine keeps after the last playthrough is what it
// kept after the second (the first loads what the later ones reuse) and the silent history is
// within its bound; it never judges the resident memory, which only a person reads (machines
// are shared and noisy). --screens: after the first playthrough, each screen's textures.
//
// Measured headless: 28.0 MB after 20 playthroughs, 27.8 MB after 1,000 (65.3 MB and 114.3 MB
// before the silent backend's history was bounded and engine/platform's allocator policy came).
// In a window (Xvfb, SDL_AUDIODRIVER=dummy, --draw-every 60): 129.8 MB after 20, 129.0 MB after
// 1,000.
#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/Application.hpp"
#include "engine/audio/mixer_audio.hpp"
#include "engine/audio/silent_audio.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/engine.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "host/desktop/autoplay.hpp"
#include "host/desktop/frame_painter.hpp"
#include "host/desktop/game_controls.hpp"
#include "host/desktop/host_stand_in.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/script_parser.hpp"
#include "host/desktop/script_sequence.hpp"
#include "host/desktop/window_events.hpp"

namespace fs = std::filesystem;

namespace {

struct SoakOptions {
  int loops = 20;
  bool window = false;
  bool draw = false;
  bool check = false;
  bool screens = false;
  int drawEvery = 1;
};

const char* const kUsage =
    "usage: playthrough_soak [--loops N] [--window] [--draw] [--draw-every N] [--check] [--screens]\n"
    "  --loops N         playthroughs of the five jobs (20)\n"
    "  --window          draw into a window and play the sound through SDL2_mixer\n"
    "  --draw            headless, but draw every frame\n"
    "  --draw-every N    with --window or --draw: every Nth frame only (1)\n"
    "  --check           status 1 unless what the engine keeps stays as it was after loop 2\n"
    "  --screens         each screen's textures, from the first playthrough\n";

std::optional<SoakOptions> parse(int argc, char** argv) {
  SoakOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--loops" && i + 1 < argc) {
      o.loops = std::atoi(argv[++i]);
      if (o.loops < 1) return std::nullopt;
    } else if (arg == "--window") {
      o.window = true;
    } else if (arg == "--draw") {
      o.draw = true;
    } else if (arg == "--check") {
      o.check = true;
    } else if (arg == "--draw-every" && i + 1 < argc) {
      o.drawEvery = std::atoi(argv[++i]);
      if (o.drawEvery < 1) return std::nullopt;
    } else if (arg == "--screens") {
      o.screens = true;
    } else {
      return std::nullopt;
    }
  }
  return o;
}

long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the engine keeps between playthroughs.
struct Kept {
  std::size_t textures = 0, textureBytes = 0, cachedPictures = 0, listeners = 0, actions = 0;
  // The silent backend's recent history (bounded, so it moves within its bound) or the mixer's
  // decoded effects (a cache: after the second playthrough it has every effect there is).
  std::size_t effects = 0;
  bool silent = true;
  // Headless: what the frames drawn last left kept, which depends on the particles of the moment.
  std::size_t keptQuads = 0;

  // What must be exactly as it was at the same point of an earlier playthrough.
  bool sameAs(const Kept& o) const {
    return textures == o.textures && textureBytes == o.textureBytes && cachedPictures == o.cachedPictures &&
           listeners == o.listeners && actions == o.actions && (silent || effects == o.effects);
  }

  std::string describe() const {
    char text[256];
    std::snprintf(text, sizeof text,
                  "textures %zu (%.1f MB), cached pictures %zu, %s %zu, listeners %zu, "
                  "actions %zu, kept quads %zu",
                  textures, textureBytes / 1048576.0, cachedPictures,
                  silent ? "effects in the history" : "decoded effects", effects, listeners, actions,
                  keptQuads);
    return text;
  }
};

Kept keptBy(eng::Engine& engine) {
  Kept k;
  const eng::Texture::Census census = eng::Texture::census();
  k.textures = census.textures;
  k.textureBytes = census.bytes;
  k.cachedPictures = engine.textures().size();
  if (auto* silent = dynamic_cast<eng::SilentAudio*>(&engine.audio())) {
    k.effects = silent->playedEffects().size();
  } else if (auto* mixer = dynamic_cast<eng::MixerAudio*>(&engine.audio())) {
    k.effects = mixer->cachedEffects();
    k.silent = false;
  }
  k.listeners = engine.events().listenerCount();
  k.actions = engine.actions().numberOfRunningActions();
  if (engine.renderer()) k.keptQuads = engine.renderer()->keptQuads();
  return k;
}

// The class of the screen on stage ("GamePlaySceneBaking"), or "".
std::string screenOnStage(eng::Director& director) {
  eng::Scene* scene = director.runningScene();
  if (!scene || scene->children().empty()) return {};
  const eng::Node& screen = *scene->children()[0];
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(screen).name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : typeid(screen).name();
  std::free(name);
  return text;
}

// Each screen's textures while it was on stage, in order of arrival: the least alive (its own,
// once the screen before has gone and before the next is built) and the most (with the other
// screen's during a fade).
class ScreenTextures {
 public:
  void sample(const std::string& screen) {
    if (screen.empty()) return;
    auto it = std::find_if(screens_.begin(), screens_.end(), [&](const Seen& s) { return s.screen == screen; });
    const eng::Texture::Census now = eng::Texture::census();
    if (it == screens_.end()) it = screens_.insert(screens_.end(), {screen, now, now});
    if (now.bytes > it->most.bytes) it->most = now;
    if (now.bytes < it->least.bytes) it->least = now;
  }
  void print() const {
    std::printf("%-32s %22s %22s\n", "screen", "its own: textures MB", "at most: textures MB");
    for (const Seen& s : screens_)
      std::printf("%-32s %14zu %7.1f %14zu %7.1f\n", s.screen.c_str(), s.least.textures,
                  s.least.bytes / 1048576.0, s.most.textures, s.most.bytes / 1048576.0);
  }

 private:
  struct Seen {
    std::string screen;
    eng::Texture::Census least, most;
  };
  std::vector<Seen> screens_;
};

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The segments of one playthrough after the first: the room's segment entered through the
// dress-up's replay arrow instead of the level selection's first button, then the rest.
std::optional<std::vector<desktop::ScriptFile>> replaySegments(const std::vector<desktop::ScriptFile>& autoplay,
                                                               std::string& error) {
  if (autoplay.size() < 3) {
    error = "the autoplay has no room segment";
    return std::nullopt;
  }
  const fs::path room = autoplay[1].file;
  std::string text = readText(room);
  const std::string entry = "tap @btn1";
  const auto at = text.find(entry);
  if (at == std::string::npos) {
    error = room.string() + " does not start from the level selection's first button";
    return std::nullopt;
  }
  text.replace(at, entry.size(), "tap @raplay");
  desktop::ScriptParse parsed = desktop::parseScript(text);
  if (!parsed.ok()) {
    error = room.string() + " (entered by the replay arrow):" + std::to_string(parsed.error.line) +
            ": " + parsed.error.message;
    return std::nullopt;
  }
  std::vector<desktop::ScriptFile> segments{{room.string() + " (replayed)", std::move(parsed.commands)}};
  segments.insert(segments.end(), autoplay.begin() + 2, autoplay.end());
  return segments;
}

int soak(const SoakOptions& o, const fs::path& dir) {
  desktop::AutoplayLoad autoplay = desktop::loadAutoplay(BELLHOP_SOURCE_ROOT "/host/desktop/autoplay");
  if (!autoplay.error.empty()) {
    std::fprintf(stderr, "%s\n", autoplay.error.c_str());
    return 2;
  }
  std::string error;
  const auto replay = replaySegments(autoplay.segments, error);
  if (!replay) {
    std::fprintf(stderr, "playthrough_soak: %s\n", error.c_str());
    return 2;
  }

  const desktop::Options defaults;
  eng::Engine engine({dir / "settings.json"});
  engine.view().open("soak");
  engine.view().setFrameSize({static_cast<float>(defaults.width), static_cast<float>(defaults.height)});
  engine.files().setResourceRoot(BELLHOP_ASSET_ROOT);
  engine.files().setWritablePath(dir);
  desktop::HostStandIn host(engine, defaults.bannerHeight);
  host.install();
  host.setPhotoSaver([](const fs::path&) {});  // the photo stays in the soak's own folder

  std::unique_ptr<eng::Renderer> renderer =
      o.window ? eng::Renderer::createWindow("bellhop soak", defaults.width, defaults.height)
               : eng::Renderer::createHeadless(defaults.width, defaults.height);
  if (!renderer) {
    std::fprintf(stderr, "playthrough_soak: cannot draw here%s\n", o.window ? " (no display?)" : "");
    return 2;
  }
  if (o.window) engine.view().setFrameSize(renderer->frameSize());
  engine.setRenderer(std::move(renderer));
  if (o.window) engine.setAudio(eng::MixerAudio::open(engine.files()));

  desktop::FramePainter painter(engine, host);
  desktop::GameControls controls(engine, host, painter, nullptr, dir);
  desktop::WindowEvents events(engine, controls);
  Application app;
  app.applicationDidFinishLaunching();
  eng::Director& director = engine.director();

  std::printf("%s, %s\n", o.window ? "window" : "headless",
              dynamic_cast<eng::MixerAudio*>(&engine.audio()) ? "SDL2_mixer" : "silent audio");
  std::printf("%6s %10s %9s  %s\n", "loop", "rss KB", "change", "what the engine keeps");
  long before = residentKb(), after20 = 0;
  std::optional<Kept> second;
  ScreenTextures screens;
  int status = 0;
  for (int loop = 1; loop <= o.loops && status == 0; ++loop) {
    desktop::ScriptSequence player(loop == 1 ? autoplay.segments : *replay, controls);
    while (!player.finished()) {
      if (o.window && !events.pump()) {
        std::fprintf(stderr, "playthrough_soak: the window was closed\n");
        return 1;
      }
      player.advance(director.time());
      if (player.failed()) {
        std::fprintf(stderr, "playthrough_soak: loop %d: %s\n", loop, player.error().c_str());
        return 1;
      }
      director.stepFrame();
      painter.paint((o.window || o.draw) && director.frameCount() % o.drawEvery == 0);
      if (o.screens && loop == 1) screens.sample(screenOnStage(director));
    }
    if (o.screens && loop == 1) screens.print();
    const long rss = residentKb();
    const Kept kept = keptBy(engine);
    std::printf("%6d %10ld %+9ld  %s (game time %.0f s)\n", loop, rss, rss - before, kept.describe().c_str(), director.time());
    std::fflush(stdout);
    before = rss;
    if (loop == 20) after20 = rss;
    if (loop == 2) second = kept;
    if (o.check && kept.silent && kept.effects > 2 * eng::SilentAudio::kPlayedKept) {
      std::fprintf(stderr, "playthrough_soak: loop %d: the silent history holds %zu effects\n", loop,
                   kept.effects);
      status = 1;
    }
    if (o.check && second && !kept.sameAs(*second)) {
      std::fprintf(stderr, "playthrough_soak: loop %d keeps more or less than loop 2 did:\n  loop 2: %s\n  loop %d: %s\n",
                   loop, second->describe().c_str(), loop, kept.describe().c_str());
      status = 1;
    }
  }
  if (after20 && o.loops > 20)
    std::printf("rss after loop 20: %ld KB, after loop %d: %ld KB (%+ld KB)\n", after20, o.loops, before,
                before - after20);
  director.shutdown();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  eng::setLogToStderr(false);
  // Its settings and the photo, in the build tree's scratch folder when CTest runs it.
  const char* scratch = std::getenv("BELLHOP_TEST_TMP");
  const fs::path dir = (scratch && *scratch ? fs::path(scratch) : fs::temp_directory_path()) /
                       ("bellhop-soak-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const int status = soak(*options, dir);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
