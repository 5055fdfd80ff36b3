// What a script works on: the game's controls as the player sees them. The script player only
// schedules; this does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/input/event_dispatcher.hpp"

namespace desktop {

class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;

  // The one finger, in view points.
  virtual void touch(eng::TouchPhase phase, eng::Vec2 point) = 0;
  // A key released.
  virtual void key(eng::KeyCode key) = 0;
  // A message from the host to the game.
  virtual void hostMessage(const std::string& json) = 0;
  virtual void background() = 0;
  virtual void foreground() = 0;
  // The on-screen centre of a node of the running scene; nothing when there is none.
  virtual std::optional<eng::Vec2> locate(const std::vector<std::string>& path) = 0;
  // Saves the frame as it looks now; "" when it worked, else what went wrong.
  virtual std::string shot(const std::string& file) = 0;
  // Writes the running scene's tree as JSON (scene_dump.hpp); "" when it worked.
  virtual std::string dump(const std::string& file) { return "no scene to dump here"; }
};

}  // namespace desktop
