// Reading scene files: a file of 150 nodes with a 3,000-key timeline, read, built as a tree and
// loaded as a timeline (pictures already decoded, so their decoding is not counted); and
// pictures through the texture cache against decoding the same files straight with SDL2_image.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/all.hpp"

namespace {

using namespace eng;
namespace fs = std::filesystem;

// Creates the folder on each call if needed, so callers can write into it straight away.
fs::path benchDir() {
  const fs::path dir = fs::temp_directory_path() / "bellhop-scene-bench";
  fs::create_directories(dir);
  return dir;
}

void writePng(const fs::path& file, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  auto* px = static_cast<Uint32*>(s->pixels);
  // The multiplication wraps and scatters neighbouring values, so the picture does not shrink to
  // almost nothing as a flat PNG would. The shift clears the top byte, which is then filled with
  // full alpha.
  for (int i = 0; i < w * h; ++i) px[i] = 0xff000000u | static_cast<Uint32>(i * 2654435761u >> 8);
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
}

// 150 nodes: 10 groups of 14 sprites; 100 tracks of 30 keys.
std::string bigScene() {
  std::string s = R"({"format": "bellhop-scene", "version": 1, "fps": 60,
    "root": {"kind": "node", "name": "root", "children": [)";
  for (int g = 0; g < 10; ++g) {
    s += (g ? "," : "") + std::string(R"({"kind": "node", "name": "group)") + std::to_string(g) +
         R"(", "position": [10, 20], "children": [)";
    for (int i = 0; i < 14; ++i)
      s += (i ? "," : "") + std::string(R"({"kind": "sprite", "name": "item)") + std::to_string(i) +
           R"(", "picture": "piece.png", "position": [)" + std::to_string(i * 10) +
           R"(, 5], "scale": [1.1, 0.9], "rotation": 12, "opacity": 200, "z": )" +
           std::to_string(i % 3) + "}";
    s += "]}";
  }
  s += R"(]}, "animations": [{"name": "all", "start": 0, "end": 300}], "tracks": [)";
  // Tracks in the compact form the build writes.
  for (int t = 0; t < 100; ++t) {
    // Odd tracks move and even ones turn. Track 37 drives group7/item3 by position; since the
    // remainder and quotient by ten differ for each track, no node gets two tracks, and items 10
    // to 13 get none.
    const bool position = t % 2;
    s += (t ? "," : "") + std::string(R"({"node": "group)") + std::to_string(t % 10) + "/item" +
         std::to_string(t / 10) + R"(", "property": ")" + (position ? "position" : "rotation") +
         R"(", "eases": "sineInOut", "frames": [)";
    // Built beside the frame numbers in the same loop, so both lists keep the same order. A
    // position key adds two numbers and a rotation key one: key 8 gives 8.5,1.25 or 24.5, at frame
    // 80.
    std::string values;
    for (int k = 0; k < 30; ++k) {
      s += (k ? "," : "") + std::to_string(k * 10);
      values +=
          (k ? "," : "") + (position ? std::to_string(k) + ".5," + std::to_string(k % 7) + ".25"
                                     : std::to_string(k * 3) + ".5");
    }
    s += "], \"values\": [" + values + "]}";
  }
  return s + "]}";
}

void BM_ReadSceneFile150Nodes3000Keys(benchmark::State& state) {
  setLogToStderr(false);
  const fs::path dir = benchDir();
  writePng(dir / "piece.png", 32, 32);
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before the engine reads it.
  std::ofstream(dir / "Big.csb") << bigScene();
  Engine engine;
  engine.files().setResourceRoot(dir);
  engine.textures().load("piece.png");  // decoded once, outside the measurement
  for (auto _ : state) {
    // Without this, later rounds could be served from what the first one read.
    engine.scenes().forgetAll();
    auto tree = engine.scenes().loadTree("Big.csb");
    auto timeline = engine.scenes().loadTimeline("Big.csb");
    benchmark::DoNotOptimize(tree.get());
    benchmark::DoNotOptimize(timeline.get());
  }
}
BENCHMARK(BM_ReadSceneFile150Nodes3000Keys)->Unit(benchmark::kMillisecond);

// Shared by both picture benchmarks, so that they decode the same set and their times can be
// compared directly.
constexpr int kPictures = 12;

void makePictures() {
  const fs::path dir = benchDir() / "pictures";
  fs::create_directories(dir);
  for (int i = 0; i < kPictures; ++i) {
    const fs::path f = dir / ("p" + std::to_string(i) + ".png");
    // Pictures from an earlier run are kept. After changing their size or content, delete the
    // folder, or the old ones are measured.
    if (!fs::exists(f)) writePng(f, 256, 192);
  }
}

void BM_LoadPicturesThroughCache(benchmark::State& state) {
  setLogToStderr(false);
  makePictures();
  Engine engine;
  engine.files().setResourceRoot(benchDir() / "pictures");
  for (auto _ : state) {
    // Empties the cache each round so that every load decodes its file; otherwise only lookups
    // would be timed.
    engine.textures().removeAllTextures();
    for (int i = 0; i < kPictures; ++i)
      benchmark::DoNotOptimize(engine.textures().load("p" + std::to_string(i) + ".png").get());
  }
}
BENCHMARK(BM_LoadPicturesThroughCache)->Unit(benchmark::kMillisecond);

// The baseline for the cache benchmark: the same files, decoded and freed with no engine around
// them. The difference between the two is what the engine adds.
void BM_DecodePicturesStraightWithSdlImage(benchmark::State& state) {
  makePictures();
  const fs::path dir = benchDir() / "pictures";
  for (auto _ : state) {
    for (int i = 0; i < kPictures; ++i) {
      SDL_Surface* s = IMG_Load((dir / ("p" + std::to_string(i) + ".png")).c_str());
      benchmark::DoNotOptimize(s);
      SDL_FreeSurface(s);
    }
  }
}
BENCHMARK(BM_DecodePicturesStraightWithSdlImage)->Unit(benchmark::kMillisecond);

}  // namespace
