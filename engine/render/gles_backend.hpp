// Draws the render queue with OpenGL ES 2.0 into the default framebuffer of the context current
// on the calling thread (the phone's GLSurfaceView; Mesa's EGL in the tests): each batch one
// draw of indexed quads from one vertex buffer, its picture bound, the blend table's factors
// set. Every GL object it has can be made again after a lost context, from what it keeps.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/render/gles_api.hpp"
#include "engine/render/gles_program.hpp"
#include "engine/render/gles_textures.hpp"
#include "engine/render/quad_blend.hpp"
#include "engine/render/render_queue.hpp"

struct SDL_Surface;

namespace eng {

class Renderer;

class GlesBackend {
 public:
  // In the current context, for a surface of width × height pixels; null (with a log line) when
  // no OpenGL ES 2 context is current or its objects cannot be made.
  static std::unique_ptr<GlesBackend> create(Renderer& owner, int width, int height);
  ~GlesBackend();
  GlesBackend(const GlesBackend&) = delete;
  GlesBackend& operator=(const GlesBackend&) = delete;

  void setSize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // What the driver calls itself ("llvmpipe (LLVM 15.0.6, 256 bits)", "Adreno (TM) 640").
  const std::string& gpuName() const { return gpu_; }

  // The old context is gone and a new one is current: the program, the buffers and every
  // picture drawn before are made again in it. False (with a log line) when that fails; then
  // frames draw nothing until the next new context.
  bool contextRecreated();
  bool ready() const { return program_.ready(); }

  // Starts a frame: the whole surface black.
  void clear();
  // Draws the quads in queue order; counts the draw calls and quads into the two totals.
  void draw(const RenderQueue& queue, int& drawCalls, std::size_t& quads);
  // A plain colour over a rectangle of frame pixels (origin top-left).
  void fill(Rect pixels, Color4B colour);
  // The frame drawn so far, top row first, as a new RGBA surface; null when nothing can be read.
  SDL_Surface* readPixels() const;
  // Waits until the GPU has drawn everything asked of it (benchmarks).
  void finish() const { gl_.Finish(); }

  void forget(Texture& texture) { textures_.forget(texture); }
  const GlesTextures& textures() const { return textures_; }
  GlesTextures& textures() { return textures_; }

 private:
  GlesBackend(const GlesApi& gl, Renderer& owner) : gl_(gl), textures_(gl, owner) {}
  bool build(std::string& problem);
  // Drops every name without deleting it (the context that had them is gone).
  void forgetObjects();
  // The state this backend draws with, set afresh: the Java side may have changed any of it.
  void bindState();
  void setBlend(QuadBlend blend);
  void bindTexture(GLuint name);
  void pointAttributesAt(std::size_t firstVertex) const;
  void drawQuads(std::size_t firstVertex, std::size_t quads);

  const GlesApi& gl_;
  GlesProgram program_;
  GlesTextures textures_;
  GLuint vertexBuffer_ = 0, indexBuffer_ = 0, white_ = 0;
  int width_ = 0, height_ = 0;
  std::string gpu_;
  // What is set in the context now; -1 / 0: unknown, set at the next use.
  int blend_ = -1;
  GLuint boundTexture_ = 0;
};

}  // namespace eng
