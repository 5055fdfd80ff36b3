// The engine fixture plus what the game's own tests need: a recording host, the settings
// writes in order, and the silent audio's record of what was asked to play.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/silent_audio.hpp"
#include "support/engine_fixture.hpp"

namespace testing_support {

class GameTest : public EngineTest {
 protected:
  // A fresh engine that finds the game's runtime assets the way the game does.
  void SetUp() override;

  eng::SilentAudio& audio() { return static_cast<eng::SilentAudio&>(engine().audio()); }
  // The names of the messages the game sent, in order.
  std::vector<std::string> sentNames() const;
  // Settings writes as "key=value", in order.
  std::vector<std::string> writes;
  // The exact texts the host received.
  std::vector<std::string> sent;
};

}  // namespace testing_support
