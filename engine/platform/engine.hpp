// One running engine: the view, files, settings, actions, events and the director, wired
// together. The host (or a test) creates exactly one and keeps it for the life of the game;
// engine objects reach it through Engine::current().
#pragma once

#include <filesystem>
#include <memory>

#include "engine/action/action_manager.hpp"
#include "engine/input/event_dispatcher.hpp"
#include "engine/platform/file_utils.hpp"
#include "engine/platform/view.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/director.hpp"
#include "engine/scene/scheduler.hpp"
#include "engine/store/settings_store.hpp"

namespace eng {

class Engine {
 public:
  struct Options {
    // The settings file; empty means SettingsStore::defaultPath().
    std::filesystem::path settingsFile;
  };

  explicit Engine(Options options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine in use; a second engine at the same time is refused by abort().
  static Engine& current();
  static Engine* currentOrNull();

  View& view() { return view_; }
  const View& view() const { return view_; }
  FileUtils& files() { return files_; }
  ActionManager& actions() { return actions_; }
  EventDispatcher& events() { return events_; }
  Director& director() { return director_; }
  // Opened on first use, so a host can choose its file first.
  SettingsStore& settings();
  void setSettingsFile(std::filesystem::path file);
  Scheduler& scheduler() { return scheduler_; }
  TextureCache& textures() { return textures_; }

  bool isAccelerometerEnabled() const { return accelerometer_; }
  void setAccelerometerEnabled(bool enabled) { accelerometer_ = enabled; }

  // Background and foreground: the frame loop stops and starts; pending settings reach the
  // disk on the way out.
  void enterBackground();
  void enterForeground();

 private:
  Options options_;
  View view_;
  FileUtils files_;
  TextureCache textures_;
  ActionManager actions_;
  Scheduler scheduler_;
  EventDispatcher events_;
  Director director_;
  std::unique_ptr<SettingsStore> settings_;
  bool accelerometer_ = false;
};

}  // namespace eng
