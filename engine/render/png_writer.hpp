// Writes a frame as an opaque PNG, fast: a frame captured during play (a photo) must not stall
// the game. Rows are written as RGB (the frame's alpha is always full) with one cheap prediction
// filter and the fastest zlib level; the file is larger than the smallest possible, and many
// times quicker to make.
#pragma once

#include <string>

struct SDL_Surface;

namespace eng {

// `rgba` is an RGBA32 surface. Returns "" when written, else what went wrong.
std::string writeOpaquePng(const SDL_Surface* rgba, const std::string& path);

}  // namespace eng
