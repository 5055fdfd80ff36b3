// The director owns the virtual clock and the scene on stage. Frame n is at exactly
// n × interval seconds (counted from the last change of interval), whatever the host's real
// timing; the host calls stepFrame() once per frame.
//
// Scene changes: runWithScene shows the first scene at once (it enters and its entry finishes
// in one go). replaceScene with a fade starts it at once: the old scene starts leaving, the new
// one enters the stage; when the fade's time is up the old scene leaves and is released and the
// new one's entry finishes. Touches are dropped during a fade. A replace asked for during a fade
// waits for it to end; the newest such request wins.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scene/layer.hpp"

namespace eng {

class ActionManager;
class EventDispatcher;
class Scheduler;

enum class SceneEvent { Entered, Ready };

class Director {
 public:
  Director(ActionManager& actions, Scheduler& scheduler, EventDispatcher& events);
  ~Director();
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  // Refused with a log line unless positive and finite.
  void setAnimationInterval(double seconds);
  double animationInterval() const { return interval_; }
  std::uint64_t frameCount() const { return frame_; }
  double time() const { return timeBase_ + static_cast<double>(frame_ - frameBase_) * interval_; }

  void runWithScene(const Ref<Scene>& scene);
  void replaceScene(const Ref<Scene>& scene, double fadeSeconds = 0.0);
  // The scene on stage; during a fade, the one coming in.
  Scene* runningScene() const { return running_; }
  // During a fade, the scene going out.
  Scene* outgoingScene() const { return outgoing_; }
  bool isInTransition() const { return outgoing_ != nullptr; }
  // How far the running fade has got, 0 to 1.
  double fadeProgress() const;

  // Advances one frame: frame-start hooks (the host's queued messages), actions, per-node
  // updates, the fade,
  // frame-end hooks (the settings flush). Does nothing while paused or after end().
  bool stepFrame();
  // Background: the clock and every action stand still until resume().
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }

  // Asks the host to quit after this frame.
  void end() { ended_ = true; }
  bool hasEnded() const { return ended_; }
  // Takes every scene off the stage and releases it (quit, tests).
  void shutdown();

  using Hook = std::function<void()>;
  void addFrameStartHook(Hook hook) { startHooks_.push_back(std::move(hook)); }
  void addFrameEndHook(Hook hook) { endHooks_.push_back(std::move(hook)); }
  using SceneObserver = std::function<void(SceneEvent, Scene&)>;
  void setSceneObserver(SceneObserver observer) { observer_ = std::move(observer); }

 private:
  void startFade(Ref<Scene> next, double seconds);
  void finishFade();
  void swapAtOnce(Ref<Scene> next);
  void notify(SceneEvent e, Scene* s);

  ActionManager& actions_;
  Scheduler& scheduler_;
  EventDispatcher& events_;
  double interval_ = 1.0 / 60.0;
  std::uint64_t frame_ = 0;
  std::uint64_t frameBase_ = 0;
  double timeBase_ = 0.0;
  bool paused_ = false;
  bool ended_ = false;

  Ref<Scene> running_;
  Ref<Scene> outgoing_;
  double fadeStart_ = 0.0;
  double fadeSeconds_ = 0.0;
  Ref<Scene> pending_;
  double pendingFade_ = 0.0;

  std::vector<Hook> startHooks_;
  std::vector<Hook> endHooks_;
  SceneObserver observer_;
};

}  // namespace eng
