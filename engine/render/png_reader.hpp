// Decodes a PNG straight into an RGBA32 surface with libpng, skipping the zlib stream's own
// checksum (a fifth of the decoding time; the chunks' CRCs still guard the file against damage).
// Every colour type and depth becomes 8-bit RGBA.
#pragma once

#include <string>

struct SDL_RWops;
struct SDL_Surface;

namespace eng {

// Null, with `why` set, when the data is not a readable PNG. Does not close `source`.
SDL_Surface* readPng(SDL_RWops* source, std::string& why);

}  // namespace eng
