// Pictures carried inside particle files, as the engine decodes them: base64 text or raw bytes
// (the first byte says which: 'B' base64), gzip or zlib, PNG or TIFF. Any bytes give a picture
// or a refusal, never a crash, a read outside the data or an allocation beyond the limits.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/particles/embedded_picture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string why;
  if (SDL_Surface* surface = eng::decodeEmbeddedPicture(bytes, data[0] == 'B', "fuzz", why)) SDL_FreeSurface(surface);
  return 0;
}
