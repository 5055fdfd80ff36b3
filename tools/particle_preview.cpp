// particle-preview: shows a particle file as the game draws it.
//
//   particle-preview FILE.plist [--size WxH] [--frames N] [--at X,Y] [--out DIR] [--assets DIR]
//
// Loads the file as the game does (the same reader, picture lookup and log lines), runs it for N
// frames of 1/30 s with the emitter at the middle of the picture (or at X,Y, points from the
// bottom-left), and writes every frame as DIR/frame-NNN.png and all of them side by side as
// DIR/contact.png. Prints what it read: emitter, capacity, rate, lifespan, blending and where
// the picture came from, then every line the engine logged.
//
// Pictures named through the game's search paths are looked up under --assets (default: the
// asset tree built beside this program). Exit status: 0 drawn, 1 the pictures could not be
// written, 2 bad arguments or a file that is not a particle file the game can use.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/SearchPaths.hpp"
#include "engine/all.hpp"
#include "engine/base/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "host/desktop/contact_sheet.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: particle-preview FILE.plist [--size WxH] [--frames N] [--at X,Y] [--out DIR] [--assets DIR]\n";

int badInput(const std::string& why) {
  std::fprintf(stderr, "particle-preview: %s\n%s", why.c_str(), kUsage);
  return 2;
}

struct Options {
  fs::path file;
  int width = 512, height = 512;
  int frames = 30;
  bool placed = false;
  eng::Vec2 at;
  fs::path out;
  fs::path assets;
};

// Empty when the arguments are good, else what was wrong.
std::string parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      if (!o.file.empty()) return "one particle file at a time (" + o.file.string() + " and " + arg + ")";
      o.file = arg;
      continue;
    }
    if (arg == "--help") return "help";
    if (i + 1 >= argc) return arg + " needs a value";
    const std::string value = argv[++i];
    char end = 0;
    if (arg == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d%c", &o.width, &o.height, &end) != 2 || o.width < 16 || o.height < 16 ||
          o.width > 4096 || o.height > 4096)
        return "--size takes WxH, 16 to 4096 pixels each (not \"" + value + "\")";
    } else if (arg == "--frames") {
      if (std::sscanf(value.c_str(), "%d%c", &o.frames, &end) != 1 || o.frames < 1 || o.frames > 900)
        return "--frames takes a number of frames from 1 to 900 (not \"" + value + "\")";
    } else if (arg == "--at") {
      if (std::sscanf(value.c_str(), "%f,%f%c", &o.at.x, &o.at.y, &end) != 2)
        return "--at takes X,Y in points (not \"" + value + "\")";
      o.placed = true;
    } else if (arg == "--out") {
      o.out = value;
    } else if (arg == "--assets") {
      o.assets = value;
    } else {
      return "unknown option " + arg;
    }
  }
  if (o.file.empty()) return "no particle file given";
  return {};
}

// Why `file` cannot be a particle file before anything reads it, or "".
std::string notAFile(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!fs::exists(status)) return file.string() + ": no such file";
  if (fs::is_directory(status)) return file.string() + ": is a directory, not a particle file";
  if (!fs::is_regular_file(status)) return file.string() + ": not a regular file";
  return {};
}

const char* sourceName(eng::ParticleSystem::TextureSource source) {
  switch (source) {
    case eng::ParticleSystem::TextureSource::File: return "file";
    case eng::ParticleSystem::TextureSource::Embedded: return "embedded";
    case eng::ParticleSystem::TextureSource::Placeholder: return "placeholder";
  }
  return "?";
}

const char* positionName(eng::ParticlePositionType type) {
  switch (type) {
    case eng::ParticlePositionType::Free: return "free";
    case eng::ParticlePositionType::Relative: return "relative";
    case eng::ParticlePositionType::Grouped: return "grouped";
  }
  return "?";
}

void describe(const eng::ParticleSystem& system) {
  const eng::ParticleConfig& c = system.config();
  std::printf("emitter: %s, particles %s\n", c.mode == eng::EmitterMode::Gravity ? "gravity" : "radial",
              positionName(c.positionType));
  std::printf("capacity: %d particles\n", c.maxParticles);
  if (c.emitsAllAtOnce)
    std::printf("rate: all at once (an explosion: no emissionRate, a lifespan of 0 with a variance)\n");
  else
    std::printf("rate: %g per second%s\n", c.emissionRate, c.hasEmissionRate ? "" : " (maxParticles / particleLifespan)");
  std::printf("lifespan: %g s, variance %g s\n", c.lifespan, c.lifespanVariance);
  if (c.duration < 0)
    std::printf("duration: for ever\n");
  else
    std::printf("duration: %g s\n", c.duration);
  if (c.blendIsExact())
    std::printf("blend: %s\n", eng::describeBlend(c.blendMode()));
  else
    std::printf("blend: %d, %d, drawn as %s\n", c.blendFuncSource, c.blendFuncDestination,
                eng::describeBlend(c.blendMode()));
  const eng::Texture* picture = system.texture();
  std::printf("texture: %s", sourceName(system.textureSource()));
  if (picture && system.textureSource() != eng::ParticleSystem::TextureSource::Placeholder)
    std::printf(" %s, %dx%d", picture->name().c_str(), static_cast<int>(picture->size().width),
                static_cast<int>(picture->size().height));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (const std::string why = parse(argc, argv, o); !why.empty()) {
    if (why == "help") {
      std::printf("%s", kUsage);
      return 0;
    }
    return badInput(why);
  }
  if (const std::string why = notAFile(o.file); !why.empty()) return badInput(why);
  const fs::path file = fs::absolute(o.file).lexically_normal();
  if (o.out.empty()) o.out = file.stem().string() + "-preview";
  if (o.assets.empty()) {
    std::error_code error;
    const fs::path beside = fs::canonical("/proc/self/exe", error).parent_path() / "assets";
    o.assets = fs::is_directory(beside, error) ? beside : file.parent_path();
  }

  std::vector<std::string> logged;
  eng::setLogToStderr(false);
  eng::setLogHook([&logged](std::string_view line) { logged.emplace_back(line); });
  const fs::path scratch = fs::temp_directory_path() / ("particle-preview-" + std::to_string(::getpid()));
  eng::Engine engine({scratch / "settings.json"});
  engine.files().setResourceRoot(o.assets);
  game::addSearchPaths(engine.files());
  engine.view().open("particle-preview");
  const eng::Size size{static_cast<float>(o.width), static_cast<float>(o.height)};
  engine.view().setDesignResolution(size, eng::ResolutionPolicy::ExactFit);
  engine.view().setFrameSize(size);
  engine.director().setAnimationInterval(1.0 / 30.0);
  engine.setRenderer(eng::Renderer::createHeadless(o.width, o.height));

  // A shipped file goes by the name the game gives it, relative to its search folder, so that
  // its picture is cached and logged under the game's name too.
  std::string name = file.string();
  for (const char* folder : game::kSearchPaths) {
    const fs::path relative = file.lexically_relative(fs::absolute(o.assets) / folder);
    if (!relative.empty() && *relative.begin() != ".." && engine.files().fullPathFor(relative.string()) == file.string()) {
      name = relative.generic_string();
      break;
    }
  }
  auto system = eng::ParticleSystem::create(name);
  std::printf("file: %s\n", file.string().c_str());
  if (!system->isLoaded()) {
    for (const std::string& line : logged) std::fprintf(stderr, "particle-preview: %s\n", line.c_str());
    std::fprintf(stderr, "particle-preview: %s is not a particle file the game can use\n", file.string().c_str());
    fs::remove_all(scratch);
    return 2;
  }
  describe(*system);

  std::error_code error;
  fs::create_directories(o.out, error);
  if (error) {
    std::fprintf(stderr, "particle-preview: cannot make %s: %s\n", o.out.string().c_str(), error.message().c_str());
    return 1;
  }
  auto scene = eng::Scene::create();
  auto layer = eng::Layer::create();
  scene->addChild(layer);
  layer->addChild(system);
  system->setPosition(o.placed ? o.at : eng::Vec2{size.width / 2, size.height / 2});
  engine.director().runWithScene(scene);

  std::vector<fs::path> pictures;
  std::size_t most = 0;
  for (int i = 0; i < o.frames; ++i) {
    engine.director().stepFrame();
    engine.renderFrame();
    most = std::max(most, system->particleCount());
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", i);
    pictures.push_back(o.out / name);
    if (!engine.renderer()->savePng(pictures.back().string())) {
      std::fprintf(stderr, "particle-preview: cannot write %s\n", pictures.back().string().c_str());
      return 1;
    }
  }
  desktop::SheetLayout layout;
  layout.thumbnailWidth = std::min(o.width, 160);
  layout.columns = 10;
  const fs::path contact = o.out / "contact.png";
  if (const std::string why = desktop::writeContactSheet(pictures, contact, layout); !why.empty()) {
    std::fprintf(stderr, "particle-preview: %s\n", why.c_str());
    return 1;
  }
  std::printf("frames: %d of 1/30 s, %dx%d, in %s (frame-000.png to %s, contact.png)\n", o.frames, o.width, o.height,
              o.out.string().c_str(), pictures.back().filename().string().c_str());
  std::printf("particles alive: %zu at the end, %zu at most\n", system->particleCount(), most);
  for (const std::string& line : logged) std::printf("log: %s\n", line.c_str());
  fs::remove_all(scratch, error);
  return 0;
}
