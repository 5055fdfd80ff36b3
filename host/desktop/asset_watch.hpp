// Live reload for artists (bellhop --watch): watches the asset sources, makes the runtime tree
// again through the build's own asset target when they change (a burst of saves is one
// rebuild), and brings what changed into the running game without a restart:
//   a picture     every sprite drawing it shows the new pixels on the next frame;
//   a particle    the systems made from the file start again with its new settings, where
//                 they stand;
//   a sound       the next play is the new sound; music playing from it starts over;
//   a scene file  the running screen is built again from it and entered.
// A broken edit (a picture that does not render, a file that does not parse, a scene that lost
// a node its screen needs) logs one line naming the file and its fault and keeps what was there;
// the notice lists the broken files until they are mended.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/platform/engine.hpp"
#include "host/desktop/asset_pipeline.hpp"
#include "host/desktop/file_watcher.hpp"

namespace desktop {

class AssetWatch {
 public:
  // Real time in seconds, for the quiet moment that ends a burst of saves.
  using Clock = std::function<double()>;
  // Quiet time after the last save before the rebuild starts.
  static constexpr double kQuietSeconds = 0.08;

  AssetWatch(eng::Engine& engine, AssetPipeline pipeline, Clock clock,
             FileWatcher::Mode mode = FileWatcher::Mode::Inotify);
  ~AssetWatch();
  AssetWatch(const AssetWatch&) = delete;
  AssetWatch& operator=(const AssetWatch&) = delete;

  // Once a frame, on the game's thread; never waits for the rebuild.
  void poll();

  // What the window shows over the game: a line per broken file; empty when all is well.
  std::string notice() const;
  // Nothing waiting for its quiet moment and no rebuild running.
  bool idle() const { return pending_.empty() && builder_ < 0; }
  int rebuilds() const { return rebuilds_; }
  const AssetPipeline& pipeline() const { return pipeline_; }

 private:
  void startRebuild();
  void finishRebuild(bool built);
  // Brings one remade runtime file into the game; "" or its fault.
  std::string apply(const std::filesystem::path& output);
  std::string reloadParticles(const std::filesystem::path& file);
  std::string rebuildScreen(const std::filesystem::path& file);
  std::string buildFault(const std::filesystem::path& source) const;

  eng::Engine& engine_;
  AssetPipeline pipeline_;
  Clock clock_;
  std::unique_ptr<FileWatcher> watcher_;
  double nextScan_ = 0;
  double lastChange_ = 0;
  std::set<std::filesystem::path> pending_;   // sources saved, waiting for the quiet moment
  std::set<std::filesystem::path> building_;  // sources the running rebuild is for
  std::map<std::filesystem::path, std::string> broken_;  // source -> fault
  pid_t builder_ = -1;
  int rebuilds_ = 0;
  std::filesystem::path buildLog_;
};

}  // namespace desktop
