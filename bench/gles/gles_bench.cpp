// The phone's renderer on llvmpipe (Mesa's surfaceless EGL, 1280 x 720), beside the other two:
//
//   BM_BusiestFrame/<step>/<renderer>  each job's busiest frames drawn by the GLES backend, by the
//       headless rasteriser and by SDL's OpenGL renderer (an offscreen window), the same frames
//       for all three (the game replays exactly): one iteration is one frame; only the drawing
//       and its completion (glFinish, a read-back for SDL's) are timed, not the game's update.
//   BM_ContextRecreation/<job>  a lost context made good: the program, the buffers and every
//       picture of the job's busiest moment uploaded again, and the first frame drawn in it, all
//       that the player waits for (counters: pictures, MB on the GPU, which is as much as the
//       engine keeps in memory to upload them from).
//   BM_ContextRecreation/empty  the program and buffers alone, and an empty frame.
//   BM_TextureUpload/<job>  the job's pictures alone uploaded again (in the same context, whose
//       old names are then simply left behind: the child process ends soon after).
//   BM_PicturesDecodedAgain/<job>  what re-reading the same pictures from their files would cost.
//
// Each benchmark plays its game in a child process of its own: a particle system's seed comes
// from a count kept for the process, so only a fresh process replays the same frames; and no
// GL driver is ever started in the parent that forks.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Application.hpp"
#include "bench/game/game_run.hpp"
#include "egl_pbuffer.hpp"
#include "engine/all.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/render/gles_backend.hpp"
#include "engine/render/renderer.hpp"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Where each job is busiest: the line of its playthrough script (tests/scripts/) whose command
// is due, and the node rubbed meanwhile (null: the frames run untouched).
struct BusiestStep {
  const char* name;
  const char* script;
  int stopAtLine;
  const char* rubbed;
};
constexpr BusiestStep kSteps[] = {
    {"room_cloth", "room-playthrough.script", 33, "dust1"},
    {"reception_machine", "reception-playthrough.script", 44, "rub1"},
    {"pizza_pouring", "pizza-playthrough.script", 24, nullptr},
    {"pool_brush", "pool-playthrough.script", 38, "dust1"},
    {"dressup_flight", "dressup-playthrough.script", 17, nullptr},
};

bellhop::testing_egl::ConfigSizes gameContext() {
  const ContextAttributes a = Application::contextAttributes();
  return {a.red, a.green, a.blue, a.alpha, a.depth, a.stencil};
}

// What a child process measured: the iterations' times, counters, or why it could not.
struct Measured {
  std::vector<double> seconds;
  std::map<std::string, double> counters;
  std::string problem;
};

Measured runInChild(const std::function<Measured()>& measure) {
  int fds[2];
  if (pipe(fds) != 0) return {{}, {}, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const Measured m = measure();
    std::string out;
    auto put = [&out](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
    auto putText = [&](const std::string& text) {
      const std::size_t n = text.size();
      put(&n, sizeof n);
      put(text.data(), n);
    };
    putText(m.problem);
    const std::size_t count = m.seconds.size(), counters = m.counters.size();
    put(&count, sizeof count);
    put(m.seconds.data(), count * sizeof(double));
    put(&counters, sizeof counters);
    for (const auto& [name, value] : m.counters) {
      putText(name);
      put(&value, sizeof value);
    }
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);  // no destructors of the parent's objects run twice
  }
  close(fds[1]);
  std::string in;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) in.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Measured m;
  std::size_t at = 0;
  auto get = [&](void* p, std::size_t n) {
    if (at + n > in.size()) return false;
    std::memcpy(p, in.data() + at, n);
    at += n;
    return true;
  };
  auto getText = [&](std::string& text) {
    std::size_t n = 0;
    if (!get(&n, sizeof n) || at + n > in.size()) return false;
    text.assign(in, at, n);
    at += n;
    return true;
  };
  std::size_t count = 0, counters = 0;
  if (!getText(m.problem) || !get(&count, sizeof count)) return {{}, {}, "the measuring process ended early"};
  m.seconds.resize(count);
  get(m.seconds.data(), count * sizeof(double));
  get(&counters, sizeof counters);
  for (std::size_t i = 0; i < counters; ++i) {
    std::string name;
    double value = 0;
    if (getText(name) && get(&value, sizeof value)) m.counters[name] = value;
  }
  return m;
}

// Hands what the child measured to the benchmark: one iteration per time.
void report(benchmark::State& state, const Measured& m) {
  if (!m.problem.empty() || m.seconds.empty()) {
    state.SkipWithError(m.problem.empty() ? "nothing measured" : m.problem.c_str());
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) state.SetIterationTime(m.seconds[i++ % m.seconds.size()]);
  for (const auto& [name, value] : m.counters) state.counters[name] = value;
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The game played to a busiest step, the same frames every run, drawn by whichever renderer the
// benchmark installs.
class GameRun : public bench_support::GameRun {
 public:
  GameRun() : bench_support::GameRun({"gles-bench", kWidth, kHeight, false, 1u}) {}

  // Plays to the step; "" when it got there, else what went wrong.
  std::string playTo(const BusiestStep& step) {
    if (std::string problem = playUntil(step.script, step.stopAtLine); !problem.empty()) return problem;
    if (step.rubbed && !(rubbed_ = locate(step.rubbed))) return "the rubbed node is not on screen";
    return "";
  }
  // The game's next frame (the finger's move first, when it rubs), not drawn.
  void update() {
    if (rubbed_) move({rubbed_->x + (++moves_ % 2 ? 3.f : -3.f), rubbed_->y});
    engine().director().stepFrame();
  }
  // The pictures the sprites on stage show.
  std::vector<std::string> picturesOnStage() {
    std::set<std::string> names;
    if (eng::Scene* scene = engine().director().runningScene())
      scene->visitInDrawOrder([&](eng::Node& n) {
        if (auto* s = dynamic_cast<eng::Sprite*>(&n); s && s->texture() && !s->texture()->isPlaceholder())
          names.insert(s->texture()->name());
      });
    return {names.begin(), names.end()};
  }

 private:
  std::optional<eng::Vec2> rubbed_;
  int moves_ = 0;
};

enum class Drawer { Gles, Headless, SdlOpenGl };

// Makes the renderer (and for GLES its context); `finish` waits for what it drew.
struct Installed {
  std::unique_ptr<bellhop::testing_egl::EglPbuffer> pbuffer;
  std::function<void()> finish = [] {};
  std::string problem;
};

Installed install(eng::Engine& engine, Drawer drawer) {
  Installed out;
  std::unique_ptr<eng::Renderer> renderer;
  switch (drawer) {
    case Drawer::Gles:
      out.pbuffer = bellhop::testing_egl::EglPbuffer::create(gameContext(), kWidth, kHeight, out.problem);
      if (out.pbuffer) renderer = eng::Renderer::createGles(kWidth, kHeight);
      break;
    case Drawer::Headless: renderer = eng::Renderer::createHeadless(kWidth, kHeight); break;
    case Drawer::SdlOpenGl:
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      renderer = eng::Renderer::createWindow("bench", kWidth, kHeight);
      if (renderer && renderer->driverName() != "opengl") {
        out.problem = "SDL draws with " + renderer->driverName() + " here, not OpenGL";
        renderer.reset();
      }
      break;
  }
  if (!renderer) {
    if (out.problem.empty()) out.problem = "no such renderer here";
    return out;
  }
  eng::Renderer* r = renderer.get();
  if (drawer == Drawer::Gles) out.finish = [r] { r->finish(); };
  if (drawer == Drawer::SdlOpenGl)
    out.finish = [r] {
      // A read-back waits for the GPU, as glFinish would.
      Uint32 pixel = 0;
      const SDL_Rect one{0, 0, 1, 1};
      SDL_RenderReadPixels(r->sdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    };
  engine.setRenderer(std::move(renderer));
  return out;
}

constexpr int kFrames = 60, kRecreations = 10, kDecodes = 5;

Measured busiestFrames(const BusiestStep& step, Drawer drawer) {
  eng::setLogToStderr(false);
  GameRun run;
  Measured m;
  if ((m.problem = run.playTo(step)) != "") return m;
  Installed drawing = install(run.engine(), drawer);
  if (!run.engine().renderer()) return {{}, {}, drawing.problem};
  auto frame = [&] {
    run.engine().renderFrame();
    drawing.finish();
  };
  for (int i = 0; i < 20; ++i) {  // pictures uploaded, still quads kept: a steady state
    run.update();
    frame();
  }
  for (int i = 0; i < kFrames; ++i) {
    run.update();
    const auto start = std::chrono::steady_clock::now();
    frame();
    m.seconds.push_back(since(start));
  }
  m.counters["quads"] = static_cast<double>(run.engine().renderer()->lastQuads());
  run.engine().setRenderer(nullptr);  // before its context goes
  return m;
}

Measured contextRecreations(const BusiestStep* step) {
  eng::setLogToStderr(false);
  GameRun run;
  Measured m;
  if (step && (m.problem = run.playTo(*step)) != "") return m;
  if (!step) run.engine().director().runWithScene(eng::Scene::create());  // nothing to upload
  Installed drawing = install(run.engine(), Drawer::Gles);
  eng::Renderer* renderer = run.engine().renderer();
  if (!renderer) return {{}, {}, drawing.problem};
  run.update();
  run.engine().renderFrame();  // every picture of the moment drawn once
  for (int i = 0; i < kRecreations; ++i) {
    drawing.pbuffer.reset();  // the context is lost
    std::string problem;
    drawing.pbuffer = bellhop::testing_egl::EglPbuffer::create(gameContext(), kWidth, kHeight, problem);
    const auto start = std::chrono::steady_clock::now();
    if (!drawing.pbuffer || !renderer->contextRecreated()) return {{}, {}, "no new context: " + problem};
    run.engine().renderFrame();
    renderer->finish();
    m.seconds.push_back(since(start));
  }
  const auto& uploads = renderer->gles()->textures();
  m.counters["pictures"] = static_cast<double>(uploads.count());
  m.counters["MB"] = static_cast<double>(uploads.uploadedBytes()) / 1e6;
  run.engine().setRenderer(nullptr);
  return m;
}

Measured textureUploads(const BusiestStep& step) {
  eng::setLogToStderr(false);
  GameRun run;
  Measured m;
  if ((m.problem = run.playTo(step)) != "") return m;
  Installed drawing = install(run.engine(), Drawer::Gles);
  eng::Renderer* renderer = run.engine().renderer();
  if (!renderer) return {{}, {}, drawing.problem};
  run.update();
  run.engine().renderFrame();
  eng::GlesTextures& uploads = renderer->gles()->textures();
  for (int i = 0; i < kRecreations; ++i) {
    renderer->finish();
    const auto start = std::chrono::steady_clock::now();
    uploads.contextLost();
    uploads.uploadAll();
    renderer->finish();
    m.seconds.push_back(since(start));
  }
  m.counters["pictures"] = static_cast<double>(uploads.count());
  m.counters["MB"] = static_cast<double>(uploads.uploadedBytes()) / 1e6;
  run.engine().setRenderer(nullptr);
  return m;
}

Measured picturesDecodedAgain(const BusiestStep& step) {
  eng::setLogToStderr(false);
  GameRun run;
  Measured m;
  if ((m.problem = run.playTo(step)) != "") return m;
  const std::vector<std::string> pictures = run.picturesOnStage();
  for (int i = 0; i < kDecodes; ++i) {
    const auto start = std::chrono::steady_clock::now();
    eng::TextureCache fresh(run.engine().files());
    fresh.preload(pictures);
    m.seconds.push_back(since(start));
  }
  m.counters["pictures"] = static_cast<double>(pictures.size());
  return m;
}

const bool registered = [] {
  auto add = [](const std::string& name, int iterations, std::function<Measured()> measure) {
    benchmark::RegisterBenchmark(name.c_str(), [measure](benchmark::State& state) { report(state, runInChild(measure)); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(iterations);
  };
  const std::pair<Drawer, const char*> drawers[] = {
      {Drawer::Gles, "gles"}, {Drawer::Headless, "headless"}, {Drawer::SdlOpenGl, "sdl_opengl"}};
  for (const BusiestStep& step : kSteps)
    for (const auto& [drawer, name] : drawers)
      add(std::string("BM_BusiestFrame/") + step.name + "/" + name, kFrames,
          [&step, drawer = drawer] { return busiestFrames(step, drawer); });
  add("BM_ContextRecreation/empty", kRecreations, [] { return contextRecreations(nullptr); });
  for (const BusiestStep& step : kSteps)
    add(std::string("BM_ContextRecreation/") + step.name, kRecreations, [&step] { return contextRecreations(&step); });
  for (const BusiestStep& step : kSteps)
    add(std::string("BM_TextureUpload/") + step.name, kRecreations, [&step] { return textureUploads(step); });
  for (const BusiestStep& step : kSteps)
    add(std::string("BM_PicturesDecodedAgain/") + step.name, kDecodes, [&step] { return picturesDecodedAgain(step); });
  return true;
}();

}  // namespace
