#include "host/desktop/game_controls.hpp"

#include <system_error>

#include "app/Application.hpp"
#include "engine/base/log.hpp"
#include "host/desktop/node_locator.hpp"
#include "host/desktop/scene_dump.hpp"

namespace desktop {
namespace {
// One finger, as on the phone's single-touch screens.
constexpr int kFinger = 1;
}  // namespace

GameControls::GameControls(eng::Engine& engine, HostStandIn& host, FramePainter& painter,
                           TraceWriter* trace, std::filesystem::path shots)
    : engine_(engine), host_(host), painter_(painter), trace_(trace), shots_(std::move(shots)) {}

// The observer hears each input before the game handles it: the scene it looks at is the one
// the input lands on.
void GameControls::touch(eng::TouchPhase phase, eng::Vec2 point) {
  if (observer_) observer_->touched(phase, point);
  if (trace_) trace_->touch(phase, point);
  engine_.events().dispatchTouch(phase, kFinger, point);
}

void GameControls::key(eng::KeyCode key) {
  if (observer_) observer_->keyReleased(key);
  if (trace_) trace_->key(key);
  engine_.events().dispatchKey(key, true);
}

void GameControls::hostMessage(const std::string& json) {
  if (observer_) observer_->hostMessage(json);
  host_.post(json);
}

// As the phone's platform does: the application object stops the frame loop, the platform
// pauses the sound.
void GameControls::background() {
  // A repeated call ends here, so the observer, the application and the sound each see one change
  // per trip.
  if (background_) return;
  background_ = true;
  if (observer_) observer_->wentToBackground();
  eng::log("host: the game goes to the background");
  Application().applicationDidEnterBackground();
  engine_.audio().pauseAll();
}

void GameControls::foreground() {
  if (!background_) return;
  background_ = false;
  if (observer_) observer_->cameToForeground();
  eng::log("host: the game comes back to the foreground");
  Application().applicationWillEnterForeground();
  engine_.audio().resumeAll();
}

// Looks the node up afresh on each call and keeps nothing, so the point holds only until the scene
// moves or changes. No running scene and no node at the path both give nullopt.
std::optional<eng::Vec2> GameControls::locate(const std::vector<std::string>& path) {
  eng::Scene* scene = engine_.director().runningScene();
  if (!scene) return std::nullopt;
  const eng::Node* node = findNode(*scene, path);
  if (!node) return std::nullopt;
  return screenCentre(*node);
}

std::string GameControls::shot(const std::string& file) {
  return takeShot(file, true);
}

// Needs a running scene, and works without a renderer, unlike a shot. The observer is not told.
std::string GameControls::dump(const std::string& file) {
  eng::Scene* scene = engine_.director().runningScene();
  if (!scene) return "no scene is running";
  const std::filesystem::path path = shots_ / file;
  if (std::string problem = writeSceneDump(path, *scene, engine_.view()); !problem.empty())
    return problem;
  eng::logDebug("host: dump %s", path.c_str());
  return {};
}

std::string GameControls::frameShot(const std::string& file) {
  return takeShot(file, false);
}

std::string GameControls::takeShot(const std::string& file, bool observed) {
  // `file` may name subfolders: "menu/1.png" under "out" becomes out/menu/1.png. An absolute path
  // replaces the shots folder altogether.
  const std::filesystem::path path = shots_ / file;
  std::error_code ec;
  // A bare name with an empty shots folder has no parent, so there is nothing to make. A folder
  // that already exists is not an error.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return "cannot make the folder " + path.parent_path().string() + ": " + ec.message();
  if (std::string problem = painter_.savePng(path.string()); !problem.empty()) return problem;
  eng::logDebug("host: shot %s", path.c_str());
  // Told only once the picture is written, and given the name as it was asked for, without the
  // shots folder.
  if (observed && observer_) observer_->shotTaken(file);
  return {};
}

}  // namespace desktop
