// Engine overhead of drawing a frame: a 960 x 640 headless frame with a full-screen background,
// 40 sprites under transforms and 300 live particles, drawn through the engine, against the
// same prepared triangles fed straight to the same SDL renderer.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/all.hpp"
#include "engine/render/renderer.hpp"

namespace {

using namespace eng;
namespace fs = std::filesystem;

// Writes a picture of one flat colour. An alpha below 255, as for the spark, makes it a picture
// that has to be blended.
void writePng(const fs::path& file, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, a));
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
}

// The scene both benchmarks draw, so that their times can be compared. Its pictures are written to
// a temporary folder first, because the sprites and the particle texture load them from there.
struct Stage {
  Engine engine;
  Ref<Scene> scene;
  Stage() {
    setLogToStderr(false);
    const fs::path dir = fs::temp_directory_path() / "bellhop-render-bench";
    fs::create_directories(dir);
    writePng(dir / "background.png", 960, 640, 40, 120, 200, 255);
    writePng(dir / "piece.png", 64, 64, 250, 180, 40, 255);
    writePng(dir / "spark.png", 16, 16, 255, 255, 255, 200);
    engine.files().setResourceRoot(dir);
    engine.director().setAnimationInterval(1.0 / 30.0);
    engine.view().setFrameSize({960, 640});
    engine.setRenderer(Renderer::createHeadless(960, 640));
    scene = Scene::create();
    auto layer = Layer::create();
    scene->addChild(layer);
    auto bg = Sprite::create("background.png");
    bg->setAnchorPoint({0, 0});
    layer->addChild(bg, -1);
    for (int i = 0; i < 40; ++i) {
      auto holder = Node::create();
      // Ten holders to a row, four rows: number 13 stands at 60 + 3 * 90 = 330 and 100 + 1 * 130 =
      // 230.
      holder->setPosition(60.f + (i % 10) * 90.f, 100.f + (i / 10) * 130.f);
      // The uneven scale sits on the parent and the rotation on the child, so most pieces end up
      // sheared and need the full transform.
      holder->setScale(1.2f, 0.9f);
      layer->addChild(holder);
      auto piece = Sprite::create("piece.png");
      piece->setRotation(i * 9.f);
      // From 150 to 228, never 255, so every piece has to be blended.
      piece->setOpacity(static_cast<std::uint8_t>(150 + i * 2));
      holder->addChild(piece);
    }
    ParticleConfig config;
    config.maxParticles = 300;
    config.duration = -1;
    // At a million a second, far more than 300 particles are due in the first step, and with a
    // lifespan of 100 seconds none dies in the ten steps below. The count therefore stays at the
    // cap while frames are timed.
    config.lifespan = 100;
    config.emissionRate = 1e6f;
    config.speed = 50;
    config.angleVariance = 180;
    config.startSize = config.finishSize = 16;
    auto particles = ParticleSystem::createWithConfig(config, engine.textures().load("spark.png"));
    particles->setBlendMode(BlendMode::Additive);
    particles->setPosition(480, 320);
    layer->addChild(particles, 5);
    engine.director().runWithScene(scene);
    for (int i = 0; i < 10; ++i) engine.director().stepFrame();
    engine.renderFrame();  // uploads every texture once
  }
};

void BM_DrawFrameThroughEngine(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) stage.engine.renderFrame();
  // The scene holds 1 background, 40 pieces and 300 particles, 341 quads in all. The other
  // benchmark reports the same counter, which shows whether both draw the same amount.
  state.counters["quads"] = static_cast<double>(stage.engine.renderer()->lastQuads());
}
BENCHMARK(BM_DrawFrameThroughEngine)->Unit(benchmark::kMillisecond);

void BM_DrawPreparedTrianglesStraightToSdl(benchmark::State& state) {
  Stage stage;
  Renderer& renderer = *stage.engine.renderer();
  RenderQueue prepared;
  // Prepared once, outside the timed loop: walking the scene and building vertices is the engine's
  // share, which this baseline leaves out.
  renderer.prepare(*stage.scene, stage.engine.view(), prepared);
  std::vector<int> indices;
  // Two triangles for each quad of four vertices: quad 1 gives 4, 5, 6 and 4, 6, 7. The table
  // serves commands of up to 4,096 quads.
  for (int q = 0; q < 4096; ++q)
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(q * 4 + k);
  SDL_Renderer* sdl = renderer.sdlRenderer();
  for (auto _ : state) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (const auto& c : prepared.commands()) {
      SDL_Texture* t = c.texture->uploaded_;
      // The same choice of blending the engine makes: none for opaque pictures drawn opaque.
      bool opaque = c.texture->isOpaque() && c.blend == BlendMode::Normal;
      for (std::uint32_t i = 0; opaque && i < c.quads * 4; ++i)
        opaque = prepared.vertices()[c.firstVertex + i].a == 255;
      SDL_SetTextureBlendMode(t, c.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD
                                 : opaque                       ? SDL_BLENDMODE_NONE
                                                                : SDL_BLENDMODE_BLEND);
      // The vertex pointer starts at the command's own first vertex, so each command can use the
      // index table from its beginning. The cast relies on the engine's vertex having the same
      // layout as SDL_Vertex: position, colour bytes, texture coordinates.
      SDL_RenderGeometry(
          sdl, t, reinterpret_cast<const SDL_Vertex*>(&prepared.vertices()[c.firstVertex]),
          static_cast<int>(c.quads * 4), indices.data(), static_cast<int>(c.quads * 6));
    }
    SDL_RenderPresent(sdl);
  }
  state.counters["quads"] = static_cast<double>(prepared.vertices().size() / 4);
}
BENCHMARK(BM_DrawPreparedTrianglesStraightToSdl)->Unit(benchmark::kMillisecond);

}  // namespace
