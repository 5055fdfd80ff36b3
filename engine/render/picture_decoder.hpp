// Decodes one picture from bytes: PNGs with our own libpng reader, every other format SDL2_image
// reads (TIFF, JPEG, ...) through it. Pictures larger than the engine takes are refused, from
// their header when the format declares its size up front (PNG, TIFF).
#pragma once

#include <string>

struct SDL_RWops;
struct SDL_Surface;

namespace eng {

// The picture in `source` (not closed), or null with `problem` set to one line naming `name`
// ("unreadable picture: NAME (why)", "picture too large: NAME is WxH pixels, ..."). `typeHint`
// is a file extension for formats without a signature (TGA), or null.
SDL_Surface* decodePicture(SDL_RWops* source, const std::string& name, const char* typeHint, std::string& problem);

}  // namespace eng
