// Told of every input the game's controls pass on, just before the game gets it, whoever gave
// it (the window or a script): what the recorder (bellhop --record) listens to.
#pragma once

#include <string>

#include "engine/base/geometry.hpp"
#include "engine/input/event_dispatcher.hpp"

namespace desktop {

class ControlsObserver {
 public:
  virtual ~ControlsObserver() = default;

  // The one finger, in view points; the game has not seen it yet.
  virtual void touched(eng::TouchPhase phase, eng::Vec2 point) = 0;
  virtual void keyReleased(eng::KeyCode key) = 0;
  // A message from the host to the game, exactly as posted.
  virtual void hostMessage(const std::string& json) = 0;
  // Only real changes: going to the background twice tells once.
  virtual void wentToBackground() = 0;
  virtual void cameToForeground() = 0;
  // A picture that was written, named as relative to the shots folder.
  virtual void shotTaken(const std::string& file) = 0;
};

}  // namespace desktop
