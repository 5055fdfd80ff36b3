// What the game benchmarks set up the same way: the runtime asset tree found as the game finds
// it, and a headless picture of the game's frame size.
#pragma once

#include "engine/all.hpp"
#include "engine/render/renderer.hpp"

namespace bench {

inline void findGameAssets(eng::Engine& engine) {
  engine.files().setResourceRoot(BELLHOP_ASSET_ROOT);
  for (const char* folder : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"})
    engine.files().addSearchPath(folder);
}

inline void drawHeadless(eng::Engine& engine, int width = 1280, int height = 720) {
  engine.view().open("bench");
  engine.view().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
  engine.setRenderer(eng::Renderer::createHeadless(width, height));
}

}  // namespace bench
