/*
 * Gives a picture's GL texture name on demand, uploading its pixels at the first request and
 * remembering the result per texture. The texture's uploadedBy_ records which renderer holds its
 * upload, so a change of renderer first goes through the previous one's forget. After a context
 * loss, contextLost blanks the entries and uploadAll fills them again in the new context. The
 * functions that create or delete names need the right context to be current.
 */
#include "engine/render/gles_textures.hpp"

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

// Makes no GL calls, so it needs no current context; the textures just stop naming this owner.
GlesTextures::~GlesTextures() {
  releaseAll(false);
}

GLuint GlesTextures::nameFor(Texture& texture) {
  if (texture.uploadedBy_ != &owner_) {
    // Another renderer's upload (a headless frame drawn beside this one) is let go first.
    if (texture.uploadedBy_) texture.uploadedBy_->forget(&texture);
    texture.uploadedBy_ = &owner_;
  }
  // A first request inserts a blank entry, which upload then fills with a name or marks as failed,
  // so a refused picture is not retried each frame.
  Entry& entry = entries_[&texture];
  if (!entry.name && !entry.failed) upload(texture, entry);
  return entry.name;
}

void GlesTextures::upload(Texture& texture, Entry& entry) {
  const SDL_Surface* pixels = texture.surface();
  const int w = pixels->w, h = pixels->h;
  if (w > maxSide_ || h > maxSide_) {
    entry.failed = true;
    if (reported_.insert(texture.name()).second)
      log("renderer: picture %s is %dx%d, more than the %d this GPU takes; not drawn", texture.name().c_str(), w, h,
          maxSide_);
    return;
  }
  // Errors left by earlier calls are drained first, or the check after TexImage2D would blame this
  // picture for them.
  while (gl_.GetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  gl_.GenTextures(1, &name);
  gl_.BindTexture(GL_TEXTURE_2D, name);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Four bytes a pixel: a picture 3 wide needs 12 bytes a row, so a pitch of 16 takes the packing
  // path below.
  const int row = w * 4;
  if (pixels->pitch == row) {
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels->pixels);
  } else {
    // ES 2 has no row length to unpack with: the rows are packed first.
    std::vector<unsigned char> packed(static_cast<std::size_t>(row) * h);
    for (int y = 0; y < h; ++y)
      std::memcpy(&packed[static_cast<std::size_t>(y) * row], static_cast<const unsigned char*>(pixels->pixels) + y * pixels->pitch, row);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, packed.data());
  }
  if (const GLenum error = gl_.GetError(); error != GL_NO_ERROR) {
    gl_.DeleteTextures(1, &name);
    entry.failed = true;
    if (reported_.insert(texture.name()).second)
      log("renderer: cannot upload picture %s (GL error 0x%x); not drawn", texture.name().c_str(), error);
    return;
  }
  entry.name = name;
}

void GlesTextures::forget(Texture& texture) {
  const auto it = entries_.find(&texture);
  if (it == entries_.end()) return;
  if (it->second.name) gl_.DeleteTextures(1, &it->second.name);
  entries_.erase(it);
}

// Names are dropped without being deleted, and failed is reset too, so refused pictures get
// another try. reported_ is kept, so they are not logged twice.
void GlesTextures::contextLost() {
  for (auto& [texture, entry] : entries_) entry = Entry{};
}

void GlesTextures::uploadAll() {
  for (auto& [texture, entry] : entries_)
    if (!entry.name && !entry.failed) upload(*texture, entry);
}

// Clearing uploadedBy_ keeps a surviving texture from calling forget on an owner that has let it
// go.
void GlesTextures::releaseAll(bool deleteNames) {
  for (auto& [texture, entry] : entries_) {
    if (deleteNames && entry.name) gl_.DeleteTextures(1, &entry.name);
    texture->uploadedBy_ = nullptr;
  }
  entries_.clear();
}

std::size_t GlesTextures::uploadedBytes() const {
  std::size_t bytes = 0;
  for (const auto& [texture, entry] : entries_)
    if (entry.name) bytes += static_cast<std::size_t>(texture->surface()->w) * texture->surface()->h * 4;
  return bytes;
}

}  // namespace eng
