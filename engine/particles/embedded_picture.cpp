/*
 * Turns embedded picture data into an SDL surface in up to three stages: base64 decoding,
 * inflating and picture decoding. The view `data` moves on to the buffer each stage fills, so
 * those buffers must live until the picture is decoded. The first stage that fails gives the
 * reason in `why` and ends the work with null.
 */
#include "engine/particles/embedded_picture.hpp"

#include <SDL2/SDL.h>
#include <zlib.h>

#include <cstring>
#include <optional>

#include "engine/base/base64.hpp"
#include "engine/render/picture_decoder.hpp"

namespace eng {
namespace {

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

bool isPictureSignature(std::string_view bytes) {
  // The TIFF marks contain a NUL, so their length is given; without it "MM\0*" would shrink to
  // "MM".
  return startsWith(bytes, "\x89PNG\r\n\x1a\n") || startsWith(bytes, std::string_view("II*\0", 4)) ||
         startsWith(bytes, std::string_view("MM\0*", 4));
}

// A gzip member (1f 8b) or a zlib stream (a deflate header whose check bits hold).
bool isCompressed(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
  if (b0 == 0x1f && b1 == 0x8b) return true;
  // For example 78 9c passes: the low half of 0x78 is 8, the high half is 7, and 120 * 256 + 156 =
  // 30876 = 31 * 996.
  return (b0 & 0x0f) == 8 && (b0 >> 4) <= 7 && (b0 * 256 + b1) % 31 == 0;
}

// Inflates gzip or zlib data (zlib tells them apart), up to kMaxEmbeddedPictureBytes.
std::optional<std::string> inflateAll(std::string_view in, std::string& why) {
  z_stream z{};
  // 15 allows the largest window, and adding 32 turns on detection of the gzip or zlib header.
  if (inflateInit2(&z, 15 + 32) != Z_OK) {
    why = "cannot inflate (zlib)";
    return std::nullopt;
  }
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  int status = Z_OK;
  while (status == Z_OK) {
    if (out.size() >= kMaxEmbeddedPictureBytes) {
      inflateEnd(&z);
      why = "more than " + std::to_string(kMaxEmbeddedPictureBytes >> 20) + " MB once inflated";
      return std::nullopt;
    }
    const std::size_t had = out.size();
    // The buffer grows to 64 KB, 128 KB and so on, up to the limit.
    out.resize(std::min(kMaxEmbeddedPictureBytes, std::max<std::size_t>(had * 2, 64 * 1024)));
    z.next_out = reinterpret_cast<Bytef*>(out.data() + had);
    z.avail_out = static_cast<uInt>(out.size() - had);
    status = inflate(&z, Z_NO_FLUSH);
    // Cuts off the unused tail, so size() is again the number of bytes inflated.
    out.resize(out.size() - z.avail_out);
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // the data stops short
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) {
    why = "damaged compressed data (" + std::string(z.msg ? z.msg : "cut short") + ")";
    return std::nullopt;
  }
  return out;
}

}  // namespace

SDL_Surface* decodeEmbeddedPicture(std::string_view data, bool isBase64, const std::string& name, std::string& why) {
  std::optional<std::string> decoded;
  if (isBase64) {
    decoded = decodeBase64(data);
    if (!decoded) {
      why = "not base64 text";
      return nullptr;
    }
    data = *decoded;
  }
  std::optional<std::string> inflated;
  if (isCompressed(data)) {
    inflated = inflateAll(data, why);
    if (!inflated) return nullptr;
    data = *inflated;
  } else if (!isPictureSignature(data)) {
    why = "neither gzip nor zlib data, nor a PNG or TIFF picture";
    return nullptr;
  }
  // Needed for inflated data, which can hold anything.
  if (!isPictureSignature(data)) {
    why = "not a PNG or TIFF picture once inflated";
    return nullptr;
  }
  // Reads `data` in place without copying it.
  SDL_RWops* source = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  if (!source) {
    why = SDL_GetError();
    return nullptr;
  }
  SDL_Surface* surface = decodePicture(source, name, nullptr, why);
  SDL_RWclose(source);
  return surface;
}

}  // namespace eng
