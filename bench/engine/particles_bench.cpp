// Cost of particle systems per frame: one system kept at its cap of 500 live particles (more are
// due than fit, so every frame some die and new ones are emitted), stepped through the director
// at 60 frames a second; and the cost of drawing those 500 as quads. Target: an update of 500
// live particles in at most 25 µs.
#include <benchmark/benchmark.h>

#include "engine/all.hpp"
#include "engine/particles/particle_system.hpp"

namespace {

using namespace eng;

ParticleConfig busyConfig(EmitterMode mode) {
  ParticleConfig c;
  c.mode = mode;
  c.maxParticles = 500;
  c.lifespan = 2.f;
  c.lifespanVariance = 0.5f;
  c.emissionRate = 300.f;  // 600 due at a time: always full, always renewing
  c.angle = 90.f;
  c.angleVariance = 30.f;
  c.speed = 80.f;
  c.speedVariance = 20.f;
  c.gravity = {5.f, -60.f};
  c.radialAcceleration = 10.f;
  c.radialAccelVariance = 5.f;
  c.tangentialAcceleration = 20.f;
  c.tangentialAccelVariance = 5.f;
  c.maxRadius = 120.f;
  c.maxRadiusVariance = 20.f;
  c.minRadius = 10.f;
  c.rotatePerSecond = 90.f;
  c.rotatePerSecondVariance = 30.f;
  c.startSize = 24.f;
  c.startSizeVariance = 8.f;
  c.finishSize = 4.f;
  c.rotationStart = 0.f;
  c.rotationEnd = 360.f;
  c.rotationEndVariance = 90.f;
  c.startColor = {1.f, 0.8f, 0.3f, 1.f};
  c.startColorVariance = {0.f, 0.1f, 0.1f, 0.f};
  c.finishColor = {1.f, 0.2f, 0.f, 0.f};
  c.sourcePositionVariance = {30.f, 5.f};
  return c;
}

struct Stage {
  Engine engine;
  Ref<ParticleSystem> system;

  explicit Stage(EmitterMode mode) {
    setLogToStderr(false);
    engine.director().setAnimationInterval(1.0 / 60.0);
    auto scene = Scene::create();
    auto layer = Layer::create();
    scene->addChild(layer);
    engine.director().runWithScene(scene);
    system = ParticleSystem::createWithConfig(busyConfig(mode));
    system->setPosition(480, 320);
    layer->addChild(system);
    for (int i = 0; i < 180; ++i) engine.director().stepFrame();  // three seconds: full
  }
};

void updateBench(benchmark::State& state, EmitterMode mode) {
  Stage stage(mode);
  std::size_t live = 0;
  for (auto _ : state) {
    stage.engine.director().stepFrame();
    live += stage.system->particleCount();
  }
  // items_per_second counts particles stepped: 1e9 / it is the cost per particle in ns.
  state.SetItemsProcessed(static_cast<std::int64_t>(live));
  state.counters["live"] = static_cast<double>(live) / static_cast<double>(state.iterations());
}

void BM_UpdateFiveHundredParticles(benchmark::State& state) {
  updateBench(state, EmitterMode::Gravity);
}
BENCHMARK(BM_UpdateFiveHundredParticles)->Unit(benchmark::kMicrosecond);

void BM_UpdateFiveHundredRadialParticles(benchmark::State& state) {
  updateBench(state, EmitterMode::Radial);
}
BENCHMARK(BM_UpdateFiveHundredRadialParticles)->Unit(benchmark::kMicrosecond);

void BM_DrawFiveHundredParticles(benchmark::State& state) {
  Stage stage(EmitterMode::Gravity);
  RenderQueue queue;
  const DrawContext context{stage.system->nodeToWorldTransform(), 255};
  for (auto _ : state) {
    queue.clear();
    stage.system->draw(queue, context);
    benchmark::DoNotOptimize(queue.vertices().data());
  }
  state.counters["quads"] = static_cast<double>(queue.vertices().size() / 4);
}
BENCHMARK(BM_DrawFiveHundredParticles)->Unit(benchmark::kMicrosecond);

}  // namespace
