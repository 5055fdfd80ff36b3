/*
 * Turns a scene tree into pixels by one of three routes: SDL into a window, a software surface for
 * headless frames, or the GLES backend. drawFrame picks the scene to show, prepare walks it into a
 * queue sorted by global order, and drawPrepared sends the batches down the route in use; a fade's
 * black goes on last. surface_ marks the headless route and gles_ the GLES one, which is tested
 * first because it has no SDL renderer behind it. Uploads are kept on the textures themselves, so
 * a texture belongs to one renderer at a time and is handed over through forget.
 */
#include "engine/render/renderer.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/platform/view.hpp"
#include "engine/render/driver_pinning.hpp"
#include "engine/render/gles_backend.hpp"
#include "engine/render/png_writer.hpp"
#include "engine/render/quad_blend.hpp"
#include "engine/render/software_quad_cache.hpp"
#include "engine/render/software_quads.hpp"
#include "engine/scene/director.hpp"
#include "engine/scene/node.hpp"

// drawTriangles reinterprets queue vertices as SDL_Vertex, so the size and the offsets of colour
// and texture coordinates must agree; a change to either struct stops the build here.
static_assert(sizeof(eng::Vertex) == sizeof(SDL_Vertex), "vertices go to SDL as they are");
static_assert(offsetof(eng::Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(eng::Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace eng {
namespace {
// Design points to frame pixels: scale each axis, and turn y downwards.
AffineTransform viewToFrame(const View& view, Size frame) {
  // With a 480 x 320 design on a 960 x 640 frame both scales are 2, so design y 0 lands on frame y
  // 640 (the bottom) and y 320 on 0.
  const float sx = frame.width / view.designSize().width;
  const float sy = frame.height / view.designSize().height;
  return {sx, 0, 0, -sy, 0, frame.height};
}
SDL_BlendFactor sdlFactor(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero:
      return SDL_BLENDFACTOR_ZERO;
    case BlendFactor::One:
      return SDL_BLENDFACTOR_ONE;
    case BlendFactor::SrcAlpha:
      return SDL_BLENDFACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
      return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
  }
  return SDL_BLENDFACTOR_ONE;
}

// The blend table's row as an SDL mode: SDL gives back its own none, blend and add modes for
// those rows, and a custom mode (which its software renderer lacks) for the premultiplied ones.
SDL_BlendMode sdlBlend(QuadBlend blend) {
  const BlendFactors& f = blendFactors(blend);
  return SDL_ComposeCustomBlendMode(sdlFactor(f.srcColour), sdlFactor(f.dstColour),
                                    SDL_BLENDOPERATION_ADD, sdlFactor(f.srcAlpha),
                                    sdlFactor(f.dstAlpha), SDL_BLENDOPERATION_ADD);
}

}  // namespace

// Returns null on failure; whatever was already created is freed by the destructor as r goes out
// of scope.
std::unique_ptr<Renderer> Renderer::createHeadless(int width, int height) {
  if (width <= 0 || height <= 0) {
    log("renderer: frame size %dx%d is not positive", width, height);
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer);
  // The software renderer draws into this surface's memory, which lets our own rasteriser write to
  // the same pixels.
  r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (r->surface_) r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
  r->softwareQuads_ = std::make_unique<SoftwareQuadCache>();
  if (!r->renderer_) {
    log("renderer: cannot create a %dx%d software surface: %s", width, height, SDL_GetError());
    return nullptr;
  }
  return r;
}

std::unique_ptr<Renderer> Renderer::createWindow(const std::string& title, int width, int height) {
  // The video subsystem is started here only if the program has not done so already.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log("renderer: no display to open a window on: %s", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer);
  r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!r->window_) {
    log("renderer: cannot open a window: %s", SDL_GetError());
    return nullptr;
  }
  r->renderer_ =
      SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // Without an accelerated driver the window still opens, drawn by SDL's software renderer.
  // surface_ stays unset, so this is not the headless route.
  if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!r->renderer_) {
    log("renderer: cannot draw into the window: %s", SDL_GetError());
    return nullptr;
  }
  keepGraphicsDriversLoaded();
  return r;
}

std::unique_ptr<Renderer> Renderer::createGles(int width, int height) {
  if (width <= 0 || height <= 0) {
    log("renderer: frame size %dx%d is not positive", width, height);
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer);
  r->gles_ = GlesBackend::create(*r, width, height);
  if (!r->gles_) return nullptr;
  keepGraphicsDriversLoaded();
  return r;
}

// Order matters: SDL_DestroyRenderer frees the textures made with it, so they are destroyed and
// their pointers cleared before it. The surface goes after the software renderer that draws into
// it.
Renderer::~Renderer() {
  gles_.reset();
  for (Texture* t : uploaded_) {
    SDL_DestroyTexture(t->uploaded_);
    t->uploaded_ = nullptr;
    t->uploadedBy_ = nullptr;
  }
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (surface_) SDL_FreeSurface(surface_);
}

Size Renderer::frameSize() const {
  if (gles_) return {static_cast<float>(gles_->width()), static_cast<float>(gles_->height())};
  int w = 0, h = 0;
  // The output size is in pixels, which on a high-density display is larger than the window's size
  // in points.
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

std::string Renderer::driverName() const {
  if (gles_) return "opengles2";
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
  return info.name;
}

std::size_t Renderer::keptQuads() const {
  return softwareQuads_ ? softwareQuads_->keptQuads() : 0;
}

// Has no effect on the SDL routes, nor for a size that is not positive.
void Renderer::setSurfaceSize(int width, int height) {
  if (gles_ && width > 0 && height > 0) gles_->setSize(width, height);
}

bool Renderer::contextRecreated() {
  return gles_ && gles_->contextRecreated();
}

void Renderer::finish() const {
  if (gles_) gles_->finish();
}

// Called on the old owner when another renderer takes the texture over. The SDL texture is
// destroyed only if it is found in uploaded_, and the cleared fields let the next upload start
// afresh.
void Renderer::forget(Texture* texture) {
  if (gles_) gles_->forget(*texture);
  if (uploaded_.erase(texture)) SDL_DestroyTexture(texture->uploaded_);
  texture->uploaded_ = nullptr;
  texture->uploadedBy_ = nullptr;
}

void Renderer::picturesChanged() {
  if (softwareQuads_) softwareQuads_->clear();
}

// The decoded surface is copied into an SDL texture once and reused while this renderer stays the
// owner. A failed upload leaves no owner recorded, so the next draw tries again.
SDL_Texture* Renderer::upload(Texture& texture) {
  if (texture.uploadedBy_ == this) return texture.uploaded_;
  if (texture.uploadedBy_) texture.uploadedBy_->forget(&texture);
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, texture.surface());
  if (!t) {
    log("renderer: cannot upload picture %s: %s", texture.name().c_str(), SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  texture.uploaded_ = t;
  texture.uploadedBy_ = this;
  uploaded_.insert(&texture);
  return t;
}

// Premultiplied modes use the picture's premultiplied twin. If that cannot be uploaded or the mode
// is refused, the straight picture is drawn with the nearest straight mode; a refusal is
// remembered in cannotPremultiply_, so it is logged once and not attempted again.
SDL_Texture* Renderer::uploadFor(Texture& texture, QuadBlend blend) {
  if (isPremultiplied(blend) && !cannotPremultiply_) {
    if (SDL_Texture* t = upload(texture.premultiplied())) {
      if (SDL_SetTextureBlendMode(t, sdlBlend(blend)) == 0) return t;
      // SDL's software renderer has only its fixed modes.
      cannotPremultiply_ = true;
      log("renderer: this renderer cannot blend premultiplied; such pictures are drawn with "
          "straight alpha");
    }
  }
  if (isPremultiplied(blend))
    blend = blend == QuadBlend::Premultiplied ? QuadBlend::Normal : QuadBlend::Additive;
  SDL_Texture* t = upload(texture);
  // The blend mode is state of the SDL texture, and batches with different modes may share one, so
  // it is set on each request.
  if (t) SDL_SetTextureBlendMode(t, sdlBlend(blend));
  return t;
}

void Renderer::collect(RenderQueue& queue, Node& node, const AffineTransform& parentToFrame,
                       unsigned parentOpacity, float inheritedZ) {
  // An invisible node hides its whole subtree.
  if (!node.isVisible()) return;
  const AffineTransform toFrame = parentToFrame * node.nodeToParentTransform();
  // Opacities multiply down the tree in whole numbers: 128 under a parent at 128 gives 128 * 128 /
  // 255 = 64.
  const unsigned opacity = parentOpacity * node.opacity() / 255u;
  // A global order of 0 means unset: the node takes the one inherited from its nearest ancestor
  // that has set it.
  const float z = node.globalZOrder() != 0.f ? node.globalZOrder() : inheritedZ;
  const auto& children = node.children();
  std::size_t i = 0;
  // Children with a negative local order are drawn before the node, so behind it. The loop stops
  // at the first other child, which relies on the list being sorted by local order.
  for (; i < children.size() && children[i]->localZOrder() < 0; ++i)
    collect(queue, *children[i], toFrame, opacity, z);
  // Set after the recursion above, because those children leave their own order in the queue.
  queue.setGlobalZ(z);
  node.draw(queue, {toFrame, static_cast<std::uint8_t>(opacity)});
  for (; i < children.size(); ++i) collect(queue, *children[i], toFrame, opacity, z);
}

namespace {

// One colour and opacity on all four corners: a blit can apply them as a whole.
bool uniformColour(const Vertex* q) {
  for (int i = 1; i < 4; ++i)
    if (q[i].r != q[0].r || q[i].g != q[0].g || q[i].b != q[0].b || q[i].a != q[0].a) return false;
  return true;
}

// Blits an axis-aligned quad: in software this is several times faster than two triangles.
void blit(SDL_Renderer* renderer, SDL_Texture* t, const Texture& texture, const Vertex* q) {
  // A mirrored quad has its corners swapped, so the rectangles are built from the smaller and
  // larger coordinates and the mirroring is passed on as a flip.
  const float x0 = std::min(q[0].x, q[1].x), x1 = std::max(q[0].x, q[1].x);
  const float y0 = std::min(q[0].y, q[3].y), y1 = std::max(q[0].y, q[3].y);
  const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  const Size size = texture.size();
  const float u0 = std::min(q[0].u, q[1].u), u1 = std::max(q[0].u, q[1].u);
  const float v0 = std::min(q[0].v, q[3].v), v1 = std::max(q[0].v, q[3].v);
  // Texture coordinates become a source rectangle: u from 0.25 to 0.5 of a picture 256 wide gives
  // x 64 and width 64.
  const SDL_Rect src{static_cast<int>(std::lround(u0 * size.width)),
                     static_cast<int>(std::lround(v0 * size.height)),
                     static_cast<int>(std::lround((u1 - u0) * size.width)),
                     static_cast<int>(std::lround((v1 - v0) * size.height))};
  int flip = SDL_FLIP_NONE;
  // A flip is needed when picture and frame run in opposite directions along an axis; reversed in
  // both, they cancel out.
  if ((q[1].u < q[0].u) != (q[1].x < q[0].x)) flip |= SDL_FLIP_HORIZONTAL;
  if ((q[3].v < q[0].v) != (q[3].y < q[0].y)) flip |= SDL_FLIP_VERTICAL;
  SDL_SetTextureColorMod(t, q[0].r, q[0].g, q[0].b);
  SDL_SetTextureAlphaMod(t, q[0].a);
  SDL_RenderCopyExF(renderer, t, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  // Colour and alpha modulation stay on the texture after the copy, so they are put back to
  // neutral.
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
}

// The rows [first, end) of a w-wide frame that the first quad drawn covers whole, opaque and
// unrotated: the backdrop. Nothing (first == end) when it is not one.
struct Rows {
  // Half-open: end is the first row not covered.
  int first = 0, end = 0;
};
// Needs a sorted queue, since the front command must be the one drawn first. Just the first quad
// of that batch is measured.
Rows backdropRows(const RenderQueue& queue, int w, int h) {
  if (queue.commands().empty()) return {};
  const RenderQueue::Command& first = queue.commands().front();
  if (!first.texture || first.quads == 0 ||
      quadBlendFor(first, queue.vertices()) != QuadBlend::None)
    return {};
  const Vertex* q = &queue.vertices()[first.firstVertex];
  if (!isAxisAligned(q)) return {};
  const float x0 = std::min(q[0].x, q[1].x), x1 = std::max(q[0].x, q[1].x);
  const float y0 = std::min(q[0].y, q[3].y), y1 = std::max(q[0].y, q[3].y);
  // Pixel centres inside: rows whose centre lies in [y0, y1), all columns' likewise.
  if (x0 > 0.5f || x1 <= static_cast<float>(w) - 0.5f) return {};
  // A row counts when its centre is covered: y0 = 10.5 gives ceil(10) = 10, whose centre is 10.5,
  // while y0 = 10.6 starts at row 11.
  Rows rows{std::max(0, static_cast<int>(std::ceil(y0 - 0.5f))),
            std::min(h, static_cast<int>(std::ceil(y1 - 0.5f)))};
  // A quad wholly above or below the frame ends up with end at or before first and counts as no
  // backdrop.
  return rows.end > rows.first ? rows : Rows{};
}

}  // namespace

// Draws the batches in queue order, so prepare must have sorted them. It adds to the counters
// without resetting them.
void Renderer::drawPrepared(const RenderQueue& queue) {
  if (gles_) {
    gles_->draw(queue, drawCalls_, quads_);
    return;
  }
  const auto& vertices = queue.vertices();
  if (surface_) SDL_RenderFlush(renderer_);  // our own pixels go after whatever SDL has drawn
  for (const auto& c : queue.commands()) {
    if (surface_ && c.texture) {
      // Headless: every quad that is a parallelogram of one colour goes through our own
      // rasteriser, straight into the frame's memory; any other through SDL, in order.
      const QuadBlend blend = quadBlendFor(c, vertices);
      // The rasteriser's premultiplied modes expect colours already multiplied by alpha, hence the
      // twin.
      Texture& source = isPremultiplied(blend) ? c.texture->premultiplied() : *c.texture;
      for (std::uint32_t k = 0; k < c.quads; ++k) {
        const Vertex* quad = &vertices[c.firstVertex + k * 4];
        if (canDrawSoftwareQuad(quad)) {
          softwareQuads_->draw(surface_, source, quad, blend);
        } else if (SDL_Texture* t = uploadFor(*c.texture, blend)) {
          drawTriangles(t, quad, 1);
          // SDL queues its drawing; without this flush the next quad from our rasteriser could
          // reach the surface first and end up underneath.
          SDL_RenderFlush(renderer_);
        }
      }
      quads_ += c.quads;
      ++drawCalls_;
      continue;
    }
    SDL_Texture* t = c.texture ? uploadFor(*c.texture, quadBlendFor(c, vertices)) : nullptr;
    // A picture that cannot be uploaded is skipped. A batch without a picture goes on with a null
    // t and is drawn as coloured triangles.
    if (c.texture && !t) continue;
    // Runs of axis-aligned quads are blitted, the rest go as triangles.
    std::uint32_t q = 0;
    while (q < c.quads) {
      const Vertex* quad = &vertices[c.firstVertex + q * 4];
      if (t && isAxisAligned(quad) && uniformColour(quad)) {
        blit(renderer_, t, *c.texture, quad);
        ++q;
        ++drawCalls_;
        continue;
      }
      // Quads that cannot be blitted are gathered into one call. With quads 0 and 1 upright, 2 and
      // 3 rotated and 4 upright, that makes two blits, one triangle call and one blit, still in
      // order.
      std::uint32_t end = q + 1;
      while (end < c.quads) {
        const Vertex* next = &vertices[c.firstVertex + end * 4];
        if (t && isAxisAligned(next) && uniformColour(next)) break;
        ++end;
      }
      drawTriangles(t, &vertices[c.firstVertex + q * 4], end - q);
      q = end;
    }
    quads_ += c.quads;
  }
}

void Renderer::drawTriangles(SDL_Texture* t, const Vertex* first, std::uint32_t quads) {
  // The index pattern depends on a quad's position in the run alone, so indices_ only grows and
  // its start serves shorter runs.
  const std::size_t needed = static_cast<std::size_t>(quads) * 6;
  if (indices_.size() < needed) {
    // Two triangles a quad, over vertices numbered from the run's first.
    const std::size_t had = indices_.size() / 6;
    indices_.resize(needed);
    for (std::size_t k = had; k < quads; ++k) {
      // Quad 1 starts at vertex 4 and gets the indices 4, 5, 6 and 4, 6, 7.
      const int b = static_cast<int>(k * 4);
      int* out = &indices_[k * 6];
      out[0] = b;
      out[1] = b + 1;
      out[2] = b + 2;
      out[3] = b;
      out[4] = b + 2;
      out[5] = b + 3;
    }
  }
  SDL_RenderGeometry(renderer_, t, reinterpret_cast<const SDL_Vertex*>(first),
                     static_cast<int>(quads * 4), indices_.data(), static_cast<int>(needed));
  ++drawCalls_;
}

// Clearing first also resets the queue's global order. The root starts fully opaque with order 0.
void Renderer::prepare(Node& root, const View& view, RenderQueue& out) {
  out.clear();
  collect(out, root, viewToFrame(view, frameSize()), 255u, 0.f);
  out.sort();
}

void Renderer::drawTree(Node& root, const View& view) {
  prepare(root, view, queue_);
  drawPrepared(queue_);
  // The queue holds plain texture pointers, which are good only while the nodes keep their
  // pictures alive, so it is emptied as soon as it is drawn.
  queue_.clear();
}

void Renderer::drawFrame(const Director& director, const View& view) {
  drawCalls_ = 0;
  quads_ = 0;
  // A fade shows the old scene dimming to black, then the new one coming up from black.
  Node* shown = director.runningScene();
  double black = 0.0;
  if (director.isInTransition()) {
    // Black rises to full at the halfway point, where the scenes swap unseen, then falls: progress
    // 0.25 gives 0.5, 0.5 gives 1 and 0.75 gives 0.5 again.
    const double p = director.fadeProgress();
    if (p < 0.5) shown = director.outgoingScene();
    black = p < 0.5 ? p * 2.0 : (1.0 - p) * 2.0;
  }
  if (shown) prepare(*shown, view, queue_);  // the queue is empty between frames
  // Headless, the rows under an opaque backdrop need no clearing: it covers them anyway.
  const Rows backdrop = surface_ ? backdropRows(queue_, surface_->w, surface_->h) : Rows{};
  if (gles_) {
    gles_->clear();
  } else {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Only the strips outside the backdrop are filled: rows 40 to 600 of a 640-high frame leave 0
    // to 40 and 600 to 640.
    if (backdrop.end > backdrop.first) {
      // Drawing SDL still has queued must land before the surface is written directly, or it would
      // come out on top.
      SDL_RenderFlush(renderer_);
      const Uint32 black = SDL_MapRGBA(surface_->format, 0, 0, 0, 255);
      const SDL_Rect above{0, 0, surface_->w, backdrop.first};
      const SDL_Rect below{0, backdrop.end, surface_->w, surface_->h - backdrop.end};
      SDL_FillRect(surface_, &above, black);
      SDL_FillRect(surface_, &below, black);
    } else {
      SDL_RenderClear(renderer_);
    }
  }
  drawPrepared(queue_);
  queue_.clear();
  if (softwareQuads_) softwareQuads_->endFrame();
  // Drawn over the finished scene: a black of 0.5 becomes alpha lround(127.5) = 128.
  if (black > 0.0) {
    const Size f = frameSize();
    fillRect({0, 0, f.width, f.height},
             {0, 0, 0, static_cast<std::uint8_t>(std::lround(black * 255.0))});
  }
}

// The rectangle is in frame pixels with its origin at the top left, not in design points.
void Renderer::fillRect(Rect px, Color4B color) {
  if (gles_) {
    gles_->fill(px, color);
    return;
  }
  // An opaque colour covers whatever is below: no need to blend it pixel by pixel.
  SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(fillBlendFor(color.a)));
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  const SDL_FRect r{px.origin.x, px.origin.y, px.size.width, px.size.height};
  SDL_RenderFillRectF(renderer_, &r);
}

void Renderer::present() {
  // GLES: the host shows the frame (GLSurfaceView swaps the buffers after each onDrawFrame).
  if (renderer_) SDL_RenderPresent(renderer_);
}

// The caller owns the returned surface and frees it; null means failure. In a window, read before
// present(), since SDL does not keep the back buffer's contents after it.
SDL_Surface* Renderer::readPixels() const {
  if (gles_) return gles_->readPixels();
  const Size f = frameSize();
  const int w = static_cast<int>(f.width), h = static_cast<int>(f.height);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) !=
      0) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

// False when the frame cannot be read or the file cannot be written, with the reason logged; the
// surface is freed whether or not the write succeeds.
bool Renderer::savePng(const std::string& path) const {
  SDL_Surface* pixels = readPixels();
  if (!pixels) {
    log("capture: cannot read the frame: %s", SDL_GetError());
    return false;
  }
  // Frames are opaque: written without alpha, so a stray one could not show as holes.
  const std::string problem = writeOpaquePng(pixels, path);
  if (!problem.empty()) log("capture: cannot write %s: %s", path.c_str(), problem.c_str());
  SDL_FreeSurface(pixels);
  return problem.empty();
}

}  // namespace eng
