/*
 * Holds the engine's services together as one object per process and runs its frame. Frame-start
 * hooks let the host deliver what is pending and hand out finished screenshot reports; a frame-end
 * hook flushes changed settings. A screenshot request waits in captures_ until renderFrame, and
 * its report then waits in finishedCaptures_ until the next frame start.
 */
#include "engine/platform/engine.hpp"

#include <cstdlib>

#include "engine/audio/silent_audio.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/allocator_policy.hpp"
#include "engine/render/renderer.hpp"

namespace eng {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine(Options options)
    : options_(std::move(options)),
      textures_(files_),
      events_([this] { return director_.isInTransition(); }),
      director_(actions_, scheduler_, events_),
      scenes_(files_, &textures_),
      audio_(std::make_unique<SilentAudio>(files_)) {
  if (g_current) {
    log("Engine: an engine is already running; only one may exist at a time");
    std::abort();
  }
  g_current = this;
  applyAllocatorPolicy();
  director_.addFrameStartHook([this] { host_.deliverPending(); });
  director_.addFrameStartHook([this] {
    // Taken out of the member first, so a callback that leads to a new report can't disturb this
    // loop.
    auto finished = std::move(finishedCaptures_);
    finishedCaptures_.clear();
    for (auto& report : finished) report();
  });
  director_.addFrameEndHook([this] {
    if (settings_) settings_->flushIfDirty();
  });
}

Engine::~Engine() {
  director_.shutdown();
  renderer_.reset();
  events_.removeAllListeners();
  actions_.removeAllActions();
  if (settings_) settings_->sync();
  // Cleared last: code run by the steps above can still reach the engine through currentOrNull().
  g_current = nullptr;
}

Engine& Engine::current() {
  if (!g_current) {
    log("Engine: no engine is running");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::currentOrNull() {
  return g_current;
}

SettingsStore& Engine::settings() {
  if (!settings_) {
    settings_ = std::make_unique<SettingsStore>(
        options_.settingsFile.empty() ? SettingsStore::defaultPath() : options_.settingsFile);
  }
  return *settings_;
}

void Engine::setSettingsFile(std::filesystem::path file) {
  // Changes go to the old file before its store is dropped. The next settings() call opens the new
  // one; references from earlier calls end here.
  if (settings_) settings_->sync();
  settings_.reset();
  options_.settingsFile = std::move(file);
}

void Engine::setAudio(std::unique_ptr<AudioEngine> audio) {
  if (audio) audio_ = std::move(audio);
}

void Engine::setRenderer(std::unique_ptr<Renderer> renderer) {
  // Null is accepted, unlike in setAudio: renderFrame then draws nothing and captures report
  // false.
  renderer_ = std::move(renderer);
}

void Engine::renderFrame() {
  if (renderer_) renderer_->drawFrame(director_, view_);
  for (auto& capture : captures_) {
    std::string path = (files_.writablePath() / capture.fileName).string();
    // Saved between the scene and the overlay, which so stays out of the picture.
    const bool ok = renderer_ && renderer_->savePng(path);
    if (!renderer_) log("capture: nothing is drawn in this run; %s not written", path.c_str());
    finishedCaptures_.push_back([this, done = std::move(capture.done), ok, path = std::move(path)] {
      if (captureObserver_) captureObserver_(ok, path);
      if (done) done(ok, path);
    });
  }
  captures_.clear();
  if (renderer_ && overlay_) overlay_(*renderer_);
  if (renderer_) renderer_->present();
}

void Engine::captureScreen(const std::string& fileName, CaptureDone done) {
  captures_.push_back({fileName, std::move(done)});
}

void Engine::openUrl(const std::string& url) {
  if (urlOpener_)
    urlOpener_(url);
  else
    log("openUrl: nothing can open addresses here; %s not opened", url.c_str());
}

void Engine::enterBackground() {
  director_.pause();
  // A mobile system may kill a background app without running the destructor.
  if (settings_) settings_->sync();
}

void Engine::enterForeground() {
  director_.resume();
}

}  // namespace eng
