// The desktop host. Until the game's screens exist it runs the engine demo: the demo scene with
// its skeletal character, timelines, particles and sounds, a fade to a second scene and back,
// and a tap on the character that sparkles. In a window by default; --headless steps the frames
// as fast as the machine allows and saves the frames asked for.
//
//   bellhop [--headless] [--size WxH] [--frames N] [--shots DIR]
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/all.hpp"
#include "engine/audio/mixer_audio.hpp"
#include "engine/render/renderer.hpp"

namespace fs = std::filesystem;

namespace {

struct Options {
  bool headless = false;
  int width = 1280, height = 720;
  int frames = 0;  // 0: until the window closes (headless: 300)
  fs::path shots;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--size") {
      const char* v = value();
      if (!v || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 ||
          o.height <= 0) {
        std::fprintf(stderr, "bellhop: --size needs WIDTHxHEIGHT in pixels, e.g. 1280x720\n");
        return false;
      }
    } else if (a == "--frames") {
      const char* v = value();
      if (!v || (o.frames = std::atoi(v)) <= 0) {
        std::fprintf(stderr, "bellhop: --frames needs a positive number\n");
        return false;
      }
    } else if (a == "--shots") {
      const char* v = value();
      if (!v) {
        std::fprintf(stderr, "bellhop: --shots needs a folder\n");
        return false;
      }
      o.shots = v;
    } else if (a == "--help") {
      std::printf("usage: bellhop [--headless] [--size WxH] [--frames N] [--shots DIR]\n");
      std::exit(0);
    } else {
      std::fprintf(stderr, "bellhop: unknown option %s (try --help)\n", a.c_str());
      return false;
    }
  }
  return true;
}

fs::path assetRoot(const char* argv0) {
  std::error_code ignored;
  const fs::path exe = fs::canonical("/proc/self/exe", ignored);
  const fs::path beside = (exe.empty() ? fs::path(argv0) : exe).parent_path() / "assets";
  return beside;
}

eng::Ref<eng::Scene> demoScene(eng::Engine& engine, const char* animation) {
  auto scene = eng::Scene::create();
  auto layer = eng::Layer::create();
  scene->addChild(layer);
  auto tree = engine.scenes().loadTree("EngineDemo.csb");
  auto timeline = engine.scenes().loadTimeline("EngineDemo.csb");
  if (!tree || !timeline) return scene;
  layer->addChild(tree);
  tree->runAction(timeline);
  timeline->play(animation, true);

  auto listener = eng::TouchListener::create();
  eng::Node* girl = tree->getChildByName("girl");
  eng::Node* raw = tree;
  listener->onBegan = [girl, raw, &engine](eng::Touch& t) {
    if (!girl || !girl->boundingBox().containsPoint(raw->convertToNodeSpace(t.location))) {
      eng::log("demo: tap at %.0f,%.0f missed the girl", t.location.x, t.location.y);
      return false;
    }
    eng::log("demo: the girl was tapped");
    if (auto* sparkles = dynamic_cast<eng::ParticleSystem*>(raw->getChildByName("sparkles")))
      sparkles->resetSystem();
    engine.audio().playEffect("demo/chime.mp3");
    return true;
  };
  engine.events().addListener(listener, layer);
  return scene;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) return 2;
  if (options.headless) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);

  const fs::path data = fs::temp_directory_path() / "bellhop-demo";
  eng::Engine engine({data / "settings.json"});
  engine.files().setResourceRoot(assetRoot(argv[0]));
  for (const char* folder : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"})
    engine.files().addSearchPath(folder);
  engine.files().setWritablePath(data);
  engine.director().setAnimationInterval(1.0 / 30.0);
  engine.view().setDesignResolution({960, 640}, eng::ResolutionPolicy::ExactFit);
  engine.view().setFrameSize({float(options.width), float(options.height)});

  std::unique_ptr<eng::Renderer> renderer;
  if (!options.headless) {
    renderer = eng::Renderer::createWindow("bellhop", options.width, options.height);
    if (!renderer) {
      std::fprintf(stderr, "bellhop: no window can be opened here; running headless instead\n");
      options.headless = true;
    }
  }
  if (options.headless) renderer = eng::Renderer::createHeadless(options.width, options.height);
  if (!renderer) {
    std::fprintf(stderr, "bellhop: cannot draw at %dx%d\n", options.width, options.height);
    return 1;
  }
  engine.setRenderer(std::move(renderer));
  if (!options.headless) engine.setAudio(eng::MixerAudio::open(engine.files()));

  auto& director = engine.director();
  director.runWithScene(demoScene(engine, "wave"));
  engine.audio().playBackgroundMusic("demo/tune.mp3", true);
  // Every five seconds: fade to the other pose and back.
  auto switcher = eng::Node::create();
  director.runningScene()->addChild(switcher);
  int round = 0;
  switcher->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::Wait::create(5.0), eng::Call::create([&] {
                               const char* next = ++round % 2 ? "bounce" : "wave";
                               eng::log("demo: fading to the %s scene", next);
                               director.replaceScene(demoScene(engine, next), 0.5);
                             })})));

  if (!options.shots.empty()) fs::create_directories(options.shots);
  const int frames = options.frames > 0 ? options.frames : (options.headless ? 300 : 0);
  bool running = true;
  for (int frame = 1; running && (frames == 0 || frame <= frames); ++frame) {
    if (!options.headless) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) running = false;
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
          const eng::Vec2 p = engine.view().pixelsToPoints({float(e.button.x), float(e.button.y)});
          engine.events().dispatchTouch(
              e.type == SDL_MOUSEBUTTONDOWN ? eng::TouchPhase::Began : eng::TouchPhase::Ended, 1,
              p);
        }
      }
    }
    director.stepFrame();
    const bool shoot = !options.shots.empty() && frame % 30 == 0;
    if (!options.headless || shoot) engine.renderFrame();
    if (shoot) {
      const fs::path file = options.shots / ("frame-" + std::to_string(frame) + ".png");
      if (engine.renderer()->savePng(file.string())) std::printf("saved %s\n", file.c_str());
    }
    if (!options.headless) SDL_Delay(static_cast<Uint32>(1000 * director.animationInterval()));
  }
  std::printf("bellhop demo: %llu frames, %.2f s of game time\n",
              static_cast<unsigned long long>(director.frameCount()), director.time());
  return 0;
}
