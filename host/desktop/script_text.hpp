// Writes the values of input script lines (docs/script-format.md) so that the parser reads
// them back exactly: a recording replays the same touches on the same frames.
#pragma once

#include <string>

#include "engine/base/geometry.hpp"

namespace desktop {

// Plain decimal seconds, at most six decimals and never above `seconds` by more than the
// player's tolerance: a wait written from the run's clock ends on the frame it ended on
// ("0.1", "0.033333", "2"). Negative is 0; above the format's 86400 is the caller's to split.
std::string secondsText(double seconds);

// "x,y" in view points, each the shortest plain decimal the parser reads back as the same
// float ("480,320", "373.33334,-0.5"); held to the format's ±100000.
std::string pointText(eng::Vec2 point);

}  // namespace desktop
