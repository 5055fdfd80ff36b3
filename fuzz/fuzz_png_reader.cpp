// Picture files as the engine decodes them: any bytes, a picture or a refusal, never a crash or
// a read outside the data. Seeded with the shipped pictures.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/png_reader.hpp"
#include "engine/render/texture_header.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!source) return 0;
  // As the texture cache does: a declared size beyond the limit is refused before decoding.
  const auto declared = eng::readPngSize(source);
  if (declared && !eng::exceedsTextureLimit(*declared)) {
    std::string why;
    if (SDL_Surface* surface = eng::readPng(source, why)) SDL_FreeSurface(surface);
  }
  SDL_RWclose(source);
  return 0;
}
