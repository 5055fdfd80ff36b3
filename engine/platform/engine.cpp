#include "engine/platform/engine.hpp"

#include <cstdlib>

#include "engine/base/log.hpp"

namespace eng {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine(Options options)
    : options_(std::move(options)),
      textures_(files_),
      events_([this] { return director_.isInTransition(); }),
      director_(actions_, scheduler_, events_) {
  if (g_current) {
    log("Engine: an engine is already running; only one may exist at a time");
    std::abort();
  }
  g_current = this;
  director_.addFrameEndHook([this] {
    if (settings_) settings_->flushIfDirty();
  });
}

Engine::~Engine() {
  director_.shutdown();
  events_.removeAllListeners();
  actions_.removeAllActions();
  if (settings_) settings_->sync();
  g_current = nullptr;
}

Engine& Engine::current() {
  if (!g_current) {
    log("Engine: no engine is running");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::currentOrNull() { return g_current; }

SettingsStore& Engine::settings() {
  if (!settings_) {
    settings_ = std::make_unique<SettingsStore>(
        options_.settingsFile.empty() ? SettingsStore::defaultPath() : options_.settingsFile);
  }
  return *settings_;
}

void Engine::setSettingsFile(std::filesystem::path file) {
  if (settings_) settings_->sync();
  settings_.reset();
  options_.settingsFile = std::move(file);
}

void Engine::enterBackground() {
  director_.pause();
  if (settings_) settings_->sync();
}

void Engine::enterForeground() { director_.resume(); }

}  // namespace eng
