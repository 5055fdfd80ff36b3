// The whole game from its launch, through the desktop host's controls, as a child plays it: what
// the benchmarks that measure a moment deep in a job play to get there. Needs BELLHOP_ASSET_ROOT
// and BELLHOP_SOURCE_ROOT.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/Application.hpp"
#include "engine/all.hpp"
#include "engine/render/renderer.hpp"
#include "host/desktop/frame_painter.hpp"
#include "host/desktop/game_controls.hpp"
#include "host/desktop/host_stand_in.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/script_file.hpp"
#include "host/desktop/script_player.hpp"

namespace bench_support {

class GameRun {
 public:
  struct Setup {
    const char* name;  // the settings' folder under the temporary one: bellhop-NAME
    int width, height;
    bool headlessRenderer;         // false: the benchmark sets the renderer itself
    std::optional<unsigned> seed;  // the game's random numbers, before the launch
  };

  explicit GameRun(const Setup& setup)
      : engine_({settingsFile(setup.name)}),
        host_(engine_, desktop::Options{}.bannerHeight),
        painter_(engine_, host_),
        controls_(engine_, host_, painter_, nullptr, "") {
    std::filesystem::remove(settingsFile(setup.name));  // every run from a first launch
    engine_.view().open("bench");
    engine_.view().setFrameSize({static_cast<float>(setup.width), static_cast<float>(setup.height)});
    engine_.files().setResourceRoot(BELLHOP_ASSET_ROOT);
    if (setup.headlessRenderer) engine_.setRenderer(eng::Renderer::createHeadless(setup.width, setup.height));
    if (setup.seed) eng::random().reseed(*setup.seed);
    host_.install();
    app_.applicationDidFinishLaunching();
  }

  // Plays `script` (under tests/scripts/) until the command on `line` is due, which does not
  // run; "" when it got there, else what went wrong.
  std::string playUntil(const char* script, int line) {
    std::string error;
    auto file = desktop::loadScriptFile(std::string(BELLHOP_SOURCE_ROOT "/tests/scripts/") + script, error);
    if (!file) return error;
    bool reached = false;
    desktop::ScriptPlayer player(std::move(file->commands), controls_, script);
    player.setListener([&](const desktop::Command& c) {
      if (c.line == line) reached = true;
      return std::string();
    });
    auto& director = engine_.director();
    while (true) {
      player.advance(director.time());
      if (reached) return "";
      if (player.failed()) return player.error();
      if (player.finished()) return std::string(script) + " ended before line " + std::to_string(line);
      director.stepFrame();
    }
  }

  std::optional<eng::Vec2> locate(const char* name) { return controls_.locate({name}); }
  void tap(eng::Vec2 p) {
    controls_.touch(eng::TouchPhase::Began, p);
    controls_.touch(eng::TouchPhase::Ended, p);
  }
  void move(eng::Vec2 p) { controls_.touch(eng::TouchPhase::Moved, p); }
  eng::Engine& engine() { return engine_; }
  template <class Screen>
  Screen* screen() {
    eng::Scene* scene = engine_.director().runningScene();
    return scene && !scene->children().empty() ? dynamic_cast<Screen*>(scene->children()[0].get()) : nullptr;
  }

 private:
  static std::filesystem::path settingsFile(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string("bellhop-") + name) / "settings.json";
  }

  eng::Engine engine_;
  desktop::HostStandIn host_;
  desktop::FramePainter painter_;
  desktop::GameControls controls_;
  Application app_;
};

}  // namespace bench_support
