// Pitch by resampling: SDL_mixer plays chunks at their own rate only, so a sound at pitch p is a
// copy p times shorter (and higher), made once and cached by the mixer backend.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace eng {

// `samples` holds interleaved frames of `channels` samples each; frames are interpolated
// linearly between neighbours. A partial trailing frame is dropped.
std::vector<std::int16_t> resampleForPitch(std::span<const std::int16_t> samples, int channels,
                                           double pitch);

}  // namespace eng
