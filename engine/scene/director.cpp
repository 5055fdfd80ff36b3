/*
 * Moves scenes on and off the stage and drives each frame from a clock computed from the frame
 * count. stepFrame() reads the time once and passes it to the actions, the scheduler and the fade
 * check, so they agree within a frame. A replacement either swaps at once or sets outgoing_, which
 * marks a fade in progress until finishFade() clears it; requests made meanwhile wait in pending_.
 */
#include "engine/scene/director.hpp"

#include <algorithm>
#include <cmath>

#include "engine/action/action.hpp"
#include "engine/action/action_manager.hpp"
#include "engine/base/log.hpp"
#include "engine/input/event_dispatcher.hpp"
#include "engine/scene/scheduler.hpp"

namespace eng {

Director::Director(ActionManager& actions, Scheduler& scheduler, EventDispatcher& events)
    : actions_(actions), scheduler_(scheduler), events_(events) {}

Director::~Director() {
  shutdown();
}

void Director::setAnimationInterval(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0) {
    log("setAnimationInterval: %g s is not a positive frame interval; kept %g s", seconds,
        interval_);
    return;
  }
  // time() still uses the old interval here, so interval_ must change last. After 120 frames at
  // 1/60 s the base becomes 2 s, and with a new interval of 1/30 s the next frame is at about
  // 2.033 s, without a jump.
  timeBase_ = time();
  frameBase_ = frame_;
  interval_ = seconds;
}

double Director::fadeProgress() const {
  if (!outgoing_ || fadeSeconds_ <= 0.0) return 1.0;
  return std::clamp((time() - fadeStart_) / fadeSeconds_, 0.0, 1.0);
}

void Director::notify(SceneEvent e, Scene* s) {
  if (observer_ && s) observer_(e, *s);
}

void Director::runWithScene(const Ref<Scene>& scene) {
  if (!scene) {
    log("runWithScene: no scene given; ignored");
    return;
  }
  if (running_) {
    log("runWithScene: a scene is already running; replacing it");
    replaceScene(scene);
    return;
  }
  running_ = scene;
  events_.setRunningScene(scene);
  scene->onEnter();
  notify(SceneEvent::Entered, scene);
  scene->onEnterTransitionDidFinish();
  notify(SceneEvent::Ready, scene);
}

void Director::replaceScene(const Ref<Scene>& scene, double fadeSeconds) {
  if (!scene) {
    log("replaceScene: no scene given; ignored");
    return;
  }
  if (!std::isfinite(fadeSeconds) || fadeSeconds < 0.0) fadeSeconds = 0.0;
  if (!running_) {
    runWithScene(scene);
    return;
  }
  if (outgoing_) {  // wait for the running fade; the newest request wins
    pending_ = scene;
    pendingFade_ = fadeSeconds;
    return;
  }
  // Swapping a scene with itself would exit and clean up the one about to enter.
  if (scene == running_.get()) {
    log("replaceScene: the scene is already on stage; ignored");
    return;
  }
  if (fadeSeconds <= 0.0)
    swapAtOnce(scene);
  else
    startFade(scene, fadeSeconds);
}

void Director::swapAtOnce(Ref<Scene> next) {
  // The local reference keeps the old scene alive through its exit calls, after running_ has let
  // go of it.
  Ref<Scene> old = std::exchange(running_, next);
  old->onExitTransitionDidStart();
  old->onExit();
  old->cleanup();
  events_.setRunningScene(next);
  next->onEnter();
  notify(SceneEvent::Entered, next);
  next->onEnterTransitionDidFinish();
  notify(SceneEvent::Ready, next);
}

void Director::startFade(Ref<Scene> next, double seconds) {
  outgoing_ = std::exchange(running_, next);
  fadeStart_ = time();
  fadeSeconds_ = seconds;
  events_.setRunningScene(next);
  // The old scene is only told that it is leaving; its onExit() and cleanup() wait for
  // finishFade(), so both scenes are running during the fade.
  outgoing_->onExitTransitionDidStart();
  next->onEnter();
  notify(SceneEvent::Entered, next);
}

void Director::finishFade() {
  Ref<Scene> old = std::move(outgoing_);
  // Cleared before the callbacks, so a replaceScene() made from one is acted on directly instead
  // of being queued.
  outgoing_ = nullptr;
  old->onExit();
  old->cleanup();
  Ref<Scene> arrived = running_;
  arrived->onEnterTransitionDidFinish();
  notify(SceneEvent::Ready, arrived);
  old = nullptr;  // released last: nothing of it runs after this point
  if (pending_) {
    Ref<Scene> next = std::move(pending_);
    pending_ = nullptr;
    replaceScene(next, pendingFade_);
  }
}

bool Director::stepFrame() {
  if (paused_ || ended_) return false;
  ++frame_;
  const double now = time();
  for (std::size_t i = 0; i < startHooks_.size(); ++i) startHooks_[i]();
  actions_.update(now);
  scheduler_.update(now);
  // The tolerance keeps rounding from costing a frame: a 0.5 s fade at 1/60 s ends on its 30th
  // frame even if the difference comes out a hair under 0.5.
  if (outgoing_ && now - fadeStart_ + kTimeEpsilon >= fadeSeconds_) finishFade();
  for (std::size_t i = 0; i < endHooks_.size(); ++i) endHooks_[i]();
  return true;
}

void Director::shutdown() {
  pending_ = nullptr;
  for (Ref<Scene>* slot : {&outgoing_, &running_}) {
    // Each slot is emptied before its callbacks run, so a second shutdown() finds nothing to exit.
    if (Ref<Scene> s = std::move(*slot)) {
      *slot = nullptr;
      s->onExit();
      s->cleanup();
    }
  }
  events_.setRunningScene(nullptr);
}

}  // namespace eng
