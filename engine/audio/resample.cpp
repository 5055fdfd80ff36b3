/*
 * Walks the input in steps of `pitch` frames and blends the two nearest frames channel by channel,
 * which shortens or stretches the sound.
 */
#include "engine/audio/resample.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<std::int16_t> resampleForPitch(std::span<const std::int16_t> samples, int channels,
                                           double pitch) {
  // Written as a negation so that a NaN pitch is refused too.
  if (channels <= 0 || !(pitch > 0)) return {};
  const std::size_t ch = static_cast<std::size_t>(channels);
  const std::size_t frames = samples.size() / ch;
  if (frames == 0) return {};
  // The last output frame lands on or before the last input frame.
  const auto outFrames = static_cast<std::size_t>(std::floor((frames - 1) / pitch)) + 1;
  std::vector<std::int16_t> out(outFrames * ch);
  for (std::size_t j = 0; j < outFrames; ++j) {
    const double at = static_cast<double>(j) * pitch;
    // With 5 frames at pitch 2 the output has 3, read at 0, 2 and 4; the last has no successor, so
    // `next` is held at frame 4.
    const auto i = std::min(static_cast<std::size_t>(at), frames - 1);
    const std::size_t next = std::min(i + 1, frames - 1);
    const double t = at - static_cast<double>(i);
    for (std::size_t c = 0; c < ch; ++c) {
      const double a = samples[i * ch + c];
      const double b = samples[next * ch + c];
      out[j * ch + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * t));
    }
  }
  return out;
}

}  // namespace eng
