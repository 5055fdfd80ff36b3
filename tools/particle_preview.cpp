// particle-preview: shows a particle file as the game draws it: frames, a contact sheet, and
// what it read. See docs/tools.md.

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
#include "tools/scratch_folder.hpp"
#include "tools/tool_command_line.hpp"

namespace fs = std::filesystem;

namespace {

// Turns one particle file into numbered PNG frames and a contact sheet, using a real engine with a
// headless renderer. The command line and the file's kind are checked before the engine starts.
// The engine then gets its asset root and search paths, because loading the particle file resolves
// names through them. Lines the engine logs collect in one list in main, which explains a failed
// load or a placeholder and otherwise prints at the end. After loading, each pass steps the
// director, draws, and saves one frame.
constexpr const char* kTool = "particle-preview";

constexpr const char* kUsage =
    "usage: particle-preview FILE.plist [options]\n"
    "\n"
    "Loads the particle file as the game does (the same reader, picture lookup and log lines),\n"
    "runs it for N frames of 1/30 s and writes every frame as DIR/frame-NNN.png and all of them,\n"
    "labelled with their number and time, as DIR/contact-sheet.png. Prints what it read: emitter,\n"
    "capacity, rate, lifespan, duration, blending and where the picture came from (file,\n"
    "embedded or placeholder), then every line the engine logged.\n"
    "\n"
    "  --size WxH     picture size in pixels, 16 to 4096 each (default 512x512)\n"
    "  --frames N     frames to draw, 1 to 900 (default 30: one second)\n"
    "  --at X,Y       where the emitter stands, in points from the bottom left (default: the\n"
    "                 middle)\n"
    "  --out DIR      where the pictures go (default NAME-preview in the current folder)\n"
    "  --assets DIR   the runtime asset tree the game's names are looked up in (default: the\n"
    "                 tree built next to this program, build/assets)\n"
    "  -h, --help     this text\n"
    "\n"
    "Give the built file (build/assets/misc/particles/NAME.plist): a source file under assets/\n"
    "has no picture beside it. A picture that cannot be found or used is said on the first line;\n"
    "the particles are then drawn as the placeholder (a checkerboard).\n"
    "Exit status: 0 drawn with its picture, 1 drawn with the placeholder or the pictures could\n"
    "not be written, 2 bad arguments or a file that is not a particle file the game can use.\n";

// What the command line asked for. Empty `out` and `assets` mean "not given"; main fills them in
// once the file's full path is known.
struct Options {
  fs::path file;
  int width = 512, height = 512;
  int frames = 30;
  // Keeps `--at 0,0`, the bottom left corner, apart from no --at at all, which puts the emitter in
  // the middle.
  bool placed = false;
  eng::Vec2 at;
  fs::path out;
  fs::path assets;
};

// Empty when the arguments are good, else what was wrong.
std::string parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" or an empty argument counts as a file name here. An empty one leaves o.file
    // empty, so the check after the loop still reports that no file was given.
    if (arg.size() < 2 || arg[0] != '-') {
      if (!o.file.empty()) return "one particle file at a time (" + o.file.string() + " and " + arg + ")";
      o.file = arg;
      continue;
    }
    if (i + 1 >= argc) return arg + " needs a value";
    // The value is taken whatever it starts with, so `--at -20,40` works. The extra step of `i`
    // keeps the loop from reading the value again as an argument of its own.
    const std::string value = argv[++i];
    if (arg == "--size") {
      const auto size = tools::parseSize(value, 16, 4096);
      if (!size) return "--size takes WxH, 16 to 4096 pixels each (not \"" + value + "\")";
      std::tie(o.width, o.height) = *size;
    } else if (arg == "--frames") {
      // Read as a double so that 2.5 is refused: cut to an int it is 2, which no longer equals
      // what was typed.
      const auto frames = tools::parseNumber(value);
      if (!frames || *frames != static_cast<int>(*frames) || *frames < 1 || *frames > 900)
        return "--frames takes a number of frames from 1 to 900 (not \"" + value + "\")";
      o.frames = static_cast<int>(*frames);
    } else if (arg == "--at") {
      const auto at = tools::parsePoint(value);
      if (!at) return "--at takes X,Y in points (not \"" + value + "\")";
      o.at = {at->first, at->second};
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

// The same file in the built asset tree, when `file` is its source (assets/misc/particles/
// x.plist for build/assets/misc/particles/x.plist), else "".
fs::path builtCopy(const fs::path& file, const fs::path& assets) {
  std::error_code error;
  // Made absolute and normal because lexically_relative compares paths part by part without asking
  // the disk; a leftover "." or ".." would spoil the match.
  const fs::path tree = fs::absolute(assets, error).lexically_normal();
  // An empty result means no relative path exists, and a leading ".." means the file lies outside.
  // With the tree at /b/assets, /b/assets/misc/x.plist gives misc/x.plist and is inside;
  // /b/src/x.plist gives ../src/x.plist and is not.
  if (!file.lexically_relative(tree).empty() && *file.lexically_relative(tree).begin() != "..")
    return {};  // already in the tree
  fs::path tail;
  // Grows the tail one folder at a time from the file name upwards. For /p/assets/misc/x.plist it
  // tries x.plist, misc/x.plist, assets/misc/x.plist and so on under the tree; the first regular
  // file found wins, so the shortest tail is preferred.
  for (fs::path at = file; at.has_relative_path() && at != at.parent_path(); at = at.parent_path()) {
    tail = tail.empty() ? at.filename() : at.filename() / tail;
    // The equivalent() test passes over the file itself when a link leads to it through the tree.
    if (fs::is_regular_file(tree / tail, error) && !fs::equivalent(tree / tail, file, error))
      return tree / tail;
  }
  return {};
}

// Why `file` cannot be a particle file before anything reads it, or "".
std::string notAFile(const fs::path& file) {
  std::error_code error;
  // One lookup serves all three tests. With the error code, a failed lookup comes back as a status
  // rather than an exception, and links are followed to what they point at.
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
  // Reached just for a value outside the cases above. Leaving out a default case lets compilers
  // that check enum switches point here when an enumerator is added.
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

// Prints the loaded configuration and the picture to standard output. Its "see the first line"
// refers to the placeholder message main has already written to standard error, so main must keep
// that order.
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
  // A negative duration stands for an emitter that does not stop by itself.
  if (c.duration < 0)
    std::printf("duration: for ever\n");
  else
    std::printf("duration: %g s\n", c.duration);
  // When the file's pair of blend numbers has no exact match among the renderer's modes, both the
  // numbers and the mode used in their place are shown.
  if (c.blendIsExact())
    std::printf("blend: %s\n", eng::describeBlend(c.blendMode()));
  else
    std::printf("blend: %d, %d, drawn as %s\n", c.blendFuncSource, c.blendFuncDestination,
                eng::describeBlend(c.blendMode()));
  const eng::Texture* picture = system.texture();
  std::printf("texture: %s", sourceName(system.textureSource()));
  // The name and size are printed for a picture that came from the file or its embedded data. With
  // the placeholder they would describe the checkerboard, so the name the file asked for is shown
  // instead, if it gave one.
  if (picture && system.textureSource() != eng::ParticleSystem::TextureSource::Placeholder)
    std::printf(" %s, %dx%d", picture->name().c_str(), static_cast<int>(picture->size().width),
                static_cast<int>(picture->size().height));
  else if (!c.textureFileName.empty())
    std::printf(", instead of %s (see the first line)", c.textureFileName.c_str());
  else
    std::printf(" (see the first line)");
  std::printf("\n");
}

// The lines logged while loading, as one.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string out;
  // The separator goes in front of each line but the first: "a" and "b" give "a; b", and an empty
  // list gives "".
  for (const std::string& line : lines) out += (out.empty() ? "" : "; ") + line;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Looked for before parsing, since parse expects a value after each option and knows no --help.
  // Help therefore wins even when other arguments are bad.
  if (tools::wantsHelp(argc, argv)) return tools::printUsage(kUsage);
  Options o;
  if (const std::string why = parse(argc, argv, o); !why.empty()) return tools::refuse(kTool, why);
  if (const std::string why = notAFile(o.file); !why.empty()) return tools::refuse(kTool, why);
  const fs::path file = fs::absolute(o.file).lexically_normal();
  // For fire.plist this is "fire-preview", a relative path and so under the current folder, not
  // beside the particle file.
  if (o.out.empty()) o.out = file.stem().string() + "-preview";
  if (o.assets.empty()) {
    o.assets = tools::builtAssetsBesideProgram();
    // With no built tree beside the program, the particle file's own folder serves as the asset
    // root.
    if (o.assets.empty()) o.assets = file.parent_path();
  }

  // Declared before the engine because the hook holds a reference to it: locals go in reverse
  // order, so the list is still there for lines logged while the engine shuts down.
  std::vector<std::string> logged;
  eng::setLogToStderr(false);
  eng::setLogHook([&logged](std::string_view line) { logged.emplace_back(line); });
  // Also declared before the engine, so that the folder with the settings file is removed after
  // the engine has gone.
  const tools::ScratchFolder scratch("particle-preview");
  eng::Engine engine({scratch.path() / "settings.json"});
  engine.files().setResourceRoot(o.assets);
  game::addSearchPaths(engine.files());
  engine.view().open(kTool);
  // Design size and frame size are the same, so one point is one pixel and --at can be read
  // straight off the picture.
  const eng::Size size{static_cast<float>(o.width), static_cast<float>(o.height)};
  engine.view().setDesignResolution(size, eng::ResolutionPolicy::ExactFit);
  engine.view().setFrameSize(size);
  // The frame labels and the printed summary count on this step of 1/30 s; change them together.
  engine.director().setAnimationInterval(1.0 / 30.0);
  engine.setRenderer(eng::Renderer::createHeadless(o.width, o.height));

  // A shipped file goes by the name the game gives it, relative to its search folder, so that
  // its picture is cached and logged under the game's name too.
  std::string name = file.string();
  for (const char* folder : game::kSearchPaths) {
    const fs::path relative = file.lexically_relative(fs::absolute(o.assets) / folder);
    // The short name is used just when the engine resolves it back to this very file. Otherwise a
    // file of the same name in another search folder could be loaded in its place; the full path
    // remains as the fallback.
    if (!relative.empty() && *relative.begin() != ".." && engine.files().fullPathFor(relative.string()) == file.string()) {
      name = relative.generic_string();
      break;
    }
  }
  auto system = eng::ParticleSystem::create(name);
  // Left before the output folder is made, so an unusable file leaves no empty folder behind.
  if (!system->isLoaded()) {
    std::fprintf(stderr, "%s: %s is not a particle file the game can use: %s\n", kTool,
                 tools::shown(file).c_str(), joinedLines(logged).c_str());
    return tools::kBadArguments;
  }
  // A picture that could not be used is the first thing said, before any description.
  const bool placeholder = system->textureSource() == eng::ParticleSystem::TextureSource::Placeholder;
  if (placeholder) {
    std::string why = "drawn with the placeholder (a checkerboard): " + joinedLines(logged);
    if (const fs::path built = builtCopy(file, o.assets); !built.empty())
      why += "; " + tools::shown(file) + " is a source file, its picture is in the built tree: " +
             tools::shown(built);
    std::fprintf(stderr, "%s: %s\n", kTool, why.c_str());
    std::fflush(stderr);
  }
  // Lines already quoted in the placeholder message are skipped at the end: if loading logged 3,
  // printing starts at index 3. With a real picture it starts at 0, so lines from loading still
  // appear.
  const std::size_t loadLines = placeholder ? logged.size() : 0;
  std::printf("file: %s\n", file.string().c_str());
  describe(*system);

  std::error_code error;
  // A folder that already exists is not an error, so a second run writes over the frames of the
  // same numbers.
  fs::create_directories(o.out, error);
  if (error) {
    std::fprintf(stderr, "%s: cannot make %s: %s\n", kTool, o.out.string().c_str(), error.message().c_str());
    return 1;
  }
  auto scene = eng::Scene::create();
  auto layer = eng::Layer::create();
  scene->addChild(layer);
  layer->addChild(system);
  system->setPosition(o.placed ? o.at : eng::Vec2{size.width / 2, size.height / 2});
  engine.director().runWithScene(scene);

  std::vector<desktop::SheetPicture> pictures;
  std::size_t most = 0;
  for (int i = 0; i < o.frames; ++i) {
    engine.director().stepFrame();
    engine.renderFrame();
    // Sampled after each step, since a short burst may have died out by the last frame.
    most = std::max(most, system->particleCount());
    char frameName[32], label[32];
    // parse stops at 900 frames, so the highest index is 899 and three digits keep the names in
    // order when sorted.
    std::snprintf(frameName, sizeof frameName, "frame-%03d.png", i);
    // Each frame shows the system after i + 1 steps of 1/30 s.
    std::snprintf(label, sizeof label, "%d %.2fs", i, (i + 1) / 30.0);
    pictures.push_back({o.out / frameName, label, ""});
    if (!engine.renderer()->savePng(pictures.back().file.string())) {
      std::fprintf(stderr, "%s: cannot write %s\n", kTool, pictures.back().file.string().c_str());
      return 1;
    }
  }
  desktop::SheetLayout layout;
  // Thumbnails are not enlarged: a 512 pixel wide picture shrinks to 160 with labels at scale 2,
  // while a 64 pixel one stays 64 with labels at scale 1.
  layout.thumbnailWidth = std::min(o.width, 160);
  layout.columns = 10;
  layout.labelScale = layout.thumbnailWidth >= 100 ? 2 : 1;
  const fs::path contact = o.out / "contact-sheet.png";
  if (const std::string why = desktop::writeContactSheet(pictures, contact, layout); !why.empty()) {
    std::fprintf(stderr, "%s: %s\n", kTool, why.c_str());
    return 1;
  }
  // pictures.back() needs at least one frame, which parse guarantees by refusing --frames below 1.
  std::printf("frames: %d of 1/30 s, %dx%d, in %s (frame-000.png to %s, contact-sheet.png)\n", o.frames, o.width,
              o.height, o.out.string().c_str(), pictures.back().file.filename().string().c_str());
  std::printf("particles alive: %zu at the end, %zu at most\n", system->particleCount(), most);
  for (std::size_t i = loadLines; i < logged.size(); ++i) std::printf("log: %s\n", logged[i].c_str());
  return placeholder ? 1 : 0;
}
