/*
 * Turns a MotionEvent action and a pixel position into an engine touch, and finds a named node's
 * centre in those same pixels. The two convert through the engine's view in opposite directions,
 * so a located point is in the units deliverTouch() takes.
 */
#include "touch_input.hpp"

#include "engine/base/log.hpp"

namespace bellhop::jni {
namespace {
// One finger at a time, as the game is played.
constexpr int kFinger = 1;
}  // namespace

bool deliverTouch(eng::Engine& engine, int action, float x, float y) {
  eng::TouchPhase phase;
  switch (action) {
    case kActionDown: phase = eng::TouchPhase::Began; break;
    case kActionUp: phase = eng::TouchPhase::Ended; break;
    case kActionMove: phase = eng::TouchPhase::Moved; break;
    case kActionCancel: phase = eng::TouchPhase::Cancelled; break;
    default:
      eng::log("bellhop_jni: nativeTouch: action %d is not one of down, up, move, cancel; ignored", action);
      return false;
  }
  engine.events().dispatchTouch(phase, kFinger, engine.view().pixelsToPoints({x, y}));
  return true;
}

std::optional<eng::Vec2> locateNode(eng::Engine& engine, std::string_view path) {
  eng::Node* at = engine.director().runningScene();
  while (at && !path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    // For "a/b" the first pass looks up a and leaves "b"; the second finds no slash, looks up b
    // below it and leaves an empty path, which ends the loop.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (!name.empty()) at = at->findDescendant(name);
  }
  if (!at) return std::nullopt;
  const eng::Size s = at->contentSize();
  return engine.view().pointsToPixels(at->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f}));
}

}  // namespace bellhop::jni
