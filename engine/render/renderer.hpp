// Draws the director's scenes through SDL's renderer, into a real window or into a headless
// software surface of any size, or with OpenGL ES 2 into a context the host made current (the
// phone's GL surface). Nodes are walked in drawing order, their quads collected, sorted by
// global order and drawn in batches; the director's fade dims to black and back.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/render/render_queue.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace eng {

enum class QuadBlend : int;

class Director;
class GlesBackend;
class Node;
class SoftwareQuadCache;
class View;

class Renderer {
 public:
  // Rendering into memory with our own rasteriser (software_quads.hpp), keeping what it made
  // of still quads between frames (software_quad_cache.hpp); no display needed.
  static std::unique_ptr<Renderer> createHeadless(int width, int height);
  // A window, accelerated when the machine has it and software otherwise. Null (with a log line)
  // when no window can be opened.
  static std::unique_ptr<Renderer> createWindow(const std::string& title, int width, int height);
  // Drawing with OpenGL ES 2 into the default framebuffer of the context current on this
  // thread, a surface of width x height pixels. Null (with a log line) when no such context is
  // current. Every later call must come with that context (or one made after its loss) current.
  static std::unique_ptr<Renderer> createGles(int width, int height);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Frame size in pixels (the window's drawable size may change).
  Size frameSize() const;
  bool isHeadless() const { return surface_ != nullptr; }
  bool isGles() const { return gles_ != nullptr; }
  // GLES: the surface changed size (a rotation). The others keep their own size.
  void setSurfaceSize(int width, int height);
  // GLES: the context was lost and a new one is current; every GL object is made again in it,
  // each picture drawn before uploaded again from the pixels kept in memory. False (with a log
  // line) when that cannot be done; frames then draw nothing until it is called again.
  bool contextRecreated();
  // GLES: the backend itself (its uploads, the GPU's name), or null.
  const GlesBackend* gles() const { return gles_.get(); }
  GlesBackend* gles() { return gles_.get(); }
  // Waits until everything drawn is on the frame (benchmarks; a no-op where drawing is
  // synchronous).
  void finish() const;
  // SDL's name for what draws ("opengl", "software", ...), or "opengles2".
  std::string driverName() const;

  // Clears to black and draws the scene on stage, and during a fade the one going out, with the
  // fade's black on top. Call present() afterwards.
  void drawFrame(const Director& director, const View& view);
  // Draws one node tree as if it were the scene on stage.
  void drawTree(Node& root, const View& view);
  // Walks a tree into `out` (sorted) without drawing it: what drawTree would hand to SDL.
  void prepare(Node& root, const View& view, RenderQueue& out);
  // Draws prepared quads as they are.
  void drawPrepared(const RenderQueue& queue);
  // A rectangle in frame pixels (origin top-left) over what was drawn (the host's banner strip).
  void fillRect(Rect pixels, Color4B color);
  void present();

  // The last drawn frame as a new RGBA surface (the caller frees it), or null.
  SDL_Surface* readPixels() const;
  // Writes the last drawn frame as PNG. Returns false (with a log line) when that fails.
  bool savePng(const std::string& path) const;

  SDL_Renderer* sdlRenderer() const { return renderer_; }
  // How many draw calls and quads the last frame took.
  int lastDrawCalls() const { return drawCalls_; }
  std::size_t lastQuads() const { return quads_; }
  // Headless: how many still quads are composited from what was kept of them.
  std::size_t keptQuads() const;

  // Called by a texture that goes away.
  void forget(Texture* texture);
  // Pictures changed their pixels in place (Texture::takePixelsOf): nothing made of the old
  // pixels is drawn again.
  void picturesChanged();

 private:
  Renderer() = default;
  void collect(RenderQueue& queue, Node& node, const AffineTransform& parentToFrame,
               unsigned parentOpacity, float inheritedZ);
  struct SDL_Texture* upload(Texture& texture);
  // The upload a blend mode draws from (the premultiplied twin for the premultiplied modes),
  // with that mode set on it.
  struct SDL_Texture* uploadFor(Texture& texture, QuadBlend blend);
  void drawTriangles(struct SDL_Texture* texture, const Vertex* first, std::uint32_t quads);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  RenderQueue queue_;
  std::vector<int> indices_;
  std::unordered_set<Texture*> uploaded_;
  std::unique_ptr<SoftwareQuadCache> softwareQuads_;  // headless only
  std::unique_ptr<GlesBackend> gles_;                 // GLES only
  int drawCalls_ = 0;
  std::size_t quads_ = 0;
  bool cannotPremultiply_ = false;  // logged once
};

}  // namespace eng
