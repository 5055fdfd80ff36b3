// One running engine: the view, files, settings, actions, events and the director, wired
// together. The host (or a test) creates exactly one and keeps it for the life of the game;
// engine objects reach it through Engine::current().
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/action_manager.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/input/event_dispatcher.hpp"
#include "engine/platform/file_utils.hpp"
#include "engine/platform/host_channel.hpp"
#include "engine/platform/view.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/director.hpp"
#include "engine/scene/scheduler.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/timeline/scene_files.hpp"

namespace eng {

class Renderer;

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
  SceneFiles& scenes() { return scenes_; }
  // Silent until the host installs a backend that plays.
  AudioEngine& audio() { return *audio_; }
  void setAudio(std::unique_ptr<AudioEngine> audio);

  // The renderer frames are drawn with; none in pure logic runs.
  void setRenderer(std::unique_ptr<Renderer> renderer);
  Renderer* renderer() { return renderer_.get(); }
  // Draws the current frame (and takes the captures asked for during it). Hosts that do not
  // show every frame call it only when needsRender() says a capture is waiting.
  void renderFrame();
  bool needsRender() const { return !captures_.empty(); }

  // Drawn over each frame after the game's captures are taken and before it is shown (the
  // desktop's banner strip).
  using Overlay = std::function<void(Renderer&)>;
  void setOverlay(Overlay overlay) { overlay_ = std::move(overlay); }

  // Saves the next drawn frame as a PNG named `fileName` in the writable directory; `done`
  // runs on the main thread at the start of the frame after, with whether it worked and the
  // file's path.
  using CaptureDone = std::function<void(bool succeeded, const std::string& path)>;
  void captureScreen(const std::string& fileName, CaptureDone done);

  // Messages to and from the host; queued host messages reach the game at each frame's start.
  HostChannel& host() { return host_; }

  // Asks the system to open an address (a store page). The host decides what it opens.
  using UrlOpener = std::function<void(const std::string& url)>;
  void setUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
  void openUrl(const std::string& url);

  // Told of every capture's outcome (the trace).
  void setCaptureObserver(CaptureDone observer) { captureObserver_ = std::move(observer); }

  bool isAccelerometerEnabled() const { return accelerometer_; }
  void setAccelerometerEnabled(bool enabled) { accelerometer_ = enabled; }

  // Background and foreground: the frame loop stops and starts; pending settings reach the
  // disk on the way out. Pausing audio is the host platform's business (audio().pauseAll()).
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
  SceneFiles scenes_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<AudioEngine> audio_;
  std::unique_ptr<Renderer> renderer_;
  struct Capture {
    std::string fileName;
    CaptureDone done;
  };
  std::vector<Capture> captures_;
  std::vector<std::function<void()>> finishedCaptures_;
  bool accelerometer_ = false;
  HostChannel host_;
  UrlOpener urlOpener_;
  Overlay overlay_;
  CaptureDone captureObserver_;
};

}  // namespace eng
