// Cost of opening a particle file whose picture is carried inside it (a 128 x 128 PNG, gzip,
// base64), as the game opens one the first time: reading, parsing, decoding base64, inflating,
// decoding the PNG and caching the texture. Target: at most 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/all.hpp"
#include "engine/base/log.hpp"
#include "engine/particles/particle_system.hpp"

namespace {

using namespace eng;

void BM_LoadParticleFileWithEmbeddedPicture(benchmark::State& state) {
  setLogToStderr(false);
  Engine engine({std::filesystem::temp_directory_path() / "bellhop-bench-particle-load" / "settings.json"});
  engine.files().setResourceRoot(BELLHOP_PARTICLE_HABITS);
  for (auto _ : state) {
    engine.textures().removeAllTextures();  // decoded afresh every time
    auto system = ParticleSystem::create("embedded_gzip_png.plist");
    if (system->textureSource() != ParticleSystem::TextureSource::Embedded) {
      state.SkipWithError("the embedded picture was not used");
      break;
    }
    benchmark::DoNotOptimize(system.get());
  }
}
BENCHMARK(BM_LoadParticleFileWithEmbeddedPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
