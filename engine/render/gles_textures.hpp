// The GLES backend's uploads: one GL texture per picture drawn (a premultiplied twin is a picture
// of its own), made from the decoded pixels the texture keeps in memory the first time it is
// drawn, deleted when the texture goes. Bilinear, clamped to the edge, no mipmaps: ES 2.0 core
// for pictures of any size. When the context is lost the names go with it, and every picture
// drawn before is uploaded again from the same pixels, so nothing is read from a file.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/gles_api.hpp"
#include "engine/render/texture.hpp"

namespace eng {

class Renderer;

class GlesTextures {
 public:
  // `owner` is the renderer the textures name as their uploader (Texture::uploadedBy_).
  GlesTextures(const GlesApi& gl, Renderer& owner) : gl_(gl), owner_(owner) {}
  ~GlesTextures();
  GlesTextures(const GlesTextures&) = delete;
  GlesTextures& operator=(const GlesTextures&) = delete;

  // The largest side the GPU takes (GL_MAX_TEXTURE_SIZE), read once a context is current.
  void setMaxSide(int side) { maxSide_ = side; }
  // The name to bind for drawing `texture`, uploaded on first use; 0 when it cannot be (logged
  // once per picture).
  GLuint nameFor(Texture& texture);
  // The texture goes away or is taken over by another renderer: its name is deleted.
  void forget(Texture& texture);
  // The context is gone with every name in it: the textures are kept, to be uploaded again.
  void contextLost();
  // Uploads every texture kept after a loss (now, so the next frame costs no more than any).
  void uploadAll();
  // Lets go of every texture; with `deleteNames`, their names are deleted in the current context.
  void releaseAll(bool deleteNames);

  std::size_t count() const { return entries_.size(); }
  // Bytes of pixels on the GPU: as much again is kept in memory by the textures themselves.
  std::size_t uploadedBytes() const;

 private:
  struct Entry {
    GLuint name = 0;
    bool failed = false;  // logged; not tried again until the next context
  };
  void upload(Texture& texture, Entry& entry);

  const GlesApi& gl_;
  Renderer& owner_;
  std::unordered_map<Texture*, Entry> entries_;
  std::unordered_set<std::string> reported_;
  int maxSide_ = 2048;  // what every ES 2 phone GPU takes
};

}  // namespace eng
