// One run of the game in the page. It sets the engine up as the desktop host does, with the same
// parts (the Java side's stand-in, the trace, the frame painter with its banner strip, the
// controls, the window events and the script player), and runs the engine's frames from the
// browser's animation frames, 30 a second on the game's own clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/engine.hpp"
#include "host/desktop/frame_painter.hpp"
#include "host/desktop/game_controls.hpp"
#include "host/desktop/host_stand_in.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/script_file.hpp"
#include "host/desktop/script_sequence.hpp"
#include "host/desktop/trace_hooks.hpp"
#include "host/desktop/trace_writer.hpp"
#include "host/desktop/window_events.hpp"
#include "host/web/frame_stats.hpp"

namespace web {

// Where things live in the page's file system (runtime.js makes the folders).
struct WebFolders {
  std::filesystem::path assets = "/assets";                // the packaged asset tree
  std::filesystem::path settings = "/data/settings.json";  // /data is kept in IndexedDB
  std::filesystem::path writable = "/photos";              // the game's photo
  std::filesystem::path shots = "/shots";                  // a script's shot files
};

class WebRun {
 public:
  // `options` are the page's options read as the desktop's command line; `scripts` the script
  // to play, if any, already read and parsed.
  WebRun(const desktop::Options& options, std::vector<desktop::ScriptFile> scripts,
         WebFolders folders = {});
  ~WebRun();
  WebRun(const WebRun&) = delete;
  WebRun& operator=(const WebRun&) = delete;

  // Launches the game. False, with the reason shown on the page, when it cannot run here.
  bool start();
  // One animation frame of the browser at `nowMs` (performance.now()): the engine frames due
  // by then, then one drawing.
  void animationFrame(double nowMs);
  bool ended() const { return ended_; }

  // A message from the host (the console's bellhop.post), as a script's `host` line.
  void post(const std::string& json);
  // The browser's back gesture or button.
  void back();
  // The page was hidden or shown again (another tab, the phone's home screen).
  void pageHidden();
  void pageShown();
  // The page's second data package (everything the launch and splash do not open) is in the
  // file system. Until then the game's clock stops short of kGameDataNeededAt.
  void gameDataArrived();
  // The first moment of the game that may open a file of the second package: the main menu is
  // built when the splash ends, 4.93 s into the game (the launch and the splash open only the
  // files of host/web/launch-files.txt, and the browser test checks that).
  static constexpr double kGameDataNeededAt = 4.9;

  FrameStats& frameStats() { return stats_; }
  // The game's clock (seconds since launch).
  double gameTime() { return engine_.director().time(); }
  // Where a node of the running scene is drawn (a script's @a/b/c), in frame pixels from the
  // top left; nothing when there is no such node.
  std::optional<eng::Vec2> locate(const std::string& path);

 private:
  void runFrame();
  // Copies the settings folder to the browser's storage when the store wrote its file.
  void persistSettingsWritten();
  // `why`, when given, is shown on the page.
  void end(int status, const char* why);
  void openUrl(const std::string& url);
  void savePhoto(const std::filesystem::path& photo);

  desktop::Options options_;
  WebFolders folders_;
  std::vector<desktop::ScriptFile> scripts_;
  eng::Engine engine_;
  std::unique_ptr<desktop::TraceWriter> trace_;
  desktop::HostStandIn host_;
  std::optional<desktop::TraceHooks> hooks_;
  std::unique_ptr<desktop::FramePainter> painter_;
  std::unique_ptr<desktop::GameControls> controls_;
  std::unique_ptr<desktop::WindowEvents> events_;
  std::unique_ptr<desktop::ScriptSequence> player_;
  std::uint64_t settingsWritesPersisted_ = 0;  // the store's file writes the page has copied
  FrameStats stats_;
  double nextFrameMs_ = 0;  // when the next engine frame is due; 0: at the next call
  double backgroundSeconds_ = 0;
  bool hiddenByPage_ = false;
  bool gameDataPending_ = true;
  bool waitingForData_ = false;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace web
