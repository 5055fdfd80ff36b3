// The picture a particle file carries inside itself (textureImageData): a PNG or TIFF,
// compressed with gzip or zlib, as base64 text (or as property-list data, already decoded).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace eng {

// More than any particle picture needs; inflating stops there, so a small file cannot make the
// game allocate without bound.
inline constexpr std::size_t kMaxEmbeddedPictureBytes = 16u << 20;

// The decoded picture (the caller frees it), or null with `why` set to what was wrong with it,
// e.g. "not base64 text", "more than 16 MB once inflated", "picture too large: ...". `name` is
// what messages call the picture.
SDL_Surface* decodeEmbeddedPicture(std::string_view data, bool isBase64, const std::string& name, std::string& why);

}  // namespace eng
