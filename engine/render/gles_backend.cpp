/*
 * Turns a queue of textured quads into OpenGL ES draw calls. One program, one index buffer filled
 * once, one vertex buffer refilled by each draw or fill, and one white texel serve everything
 * drawn. Clearing, drawing and filling each begin by setting the GL state again, so none relies on
 * what ran before it. Within such a call the blend mode and the bound texture are remembered to
 * skip repeated GL calls. GL names mean something only in the context that made them, so creation,
 * recreation and destruction each look at the current context.
 */
#include "engine/render/gles_backend.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/log.hpp"

namespace eng {
namespace {

// Sixteen-bit indices reach 65,536 vertices: 16,384 quads a draw.
constexpr std::size_t kQuadsPerDraw = 16384;

GLenum glFactor(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}

// The ten characters compared include the space after ES, so "OpenGL ES 3.2 ..." passes, while a
// desktop string such as "4.6 ..." or the 1.x form "OpenGL ES-CM 1.1" does not.
bool isOpenGlEs(const char* version) {
  return version && std::strncmp(version, "OpenGL ES ", 10) == 0;
}

}  // namespace

std::unique_ptr<GlesBackend> GlesBackend::create(Renderer& owner, int width, int height) {
  const GlesApi* gl = loadGles();
  if (!gl) return nullptr;
  // GetString gives null when no context is current, which makes it the test for one before any
  // object is created.
  const auto* version = reinterpret_cast<const char*>(gl->GetString(GL_VERSION));
  if (!version) {
    log("renderer: no OpenGL ES context is current; nothing can be drawn");
    return nullptr;
  }
  if (!isOpenGlEs(version)) {
    log("renderer: the current context is %s, not OpenGL ES; nothing can be drawn", version);
    return nullptr;
  }
  std::unique_ptr<GlesBackend> backend(new GlesBackend(*gl, owner));
  // Clamped sizes must be in place before the first frame, because the program's scale divides by
  // them.
  backend->setSize(width, height);
  if (const auto* renderer = reinterpret_cast<const char*>(gl->GetString(GL_RENDERER))) backend->gpu_ = renderer;
  std::string problem;
  if (!backend->build(problem)) {
    log("renderer: cannot draw with OpenGL ES: %s", problem.c_str());
    return nullptr;
  }
  log("renderer: drawing with %s (%s)", version, backend->gpu_.c_str());
  return backend;
}

GlesBackend::~GlesBackend() {
  // Only in the context that has them: a context made since, or none at all, must not lose
  // names that happen to be the same.
  const bool ours = program_.ready() && gl_.IsProgram(program_.name()) == GL_TRUE;
  textures_.releaseAll(ours);
  if (!ours) return;
  const GLuint buffers[] = {vertexBuffer_, indexBuffer_};
  gl_.DeleteBuffers(2, buffers);
  gl_.DeleteTextures(1, &white_);
  program_.release(gl_);
}

// Makes every object from nothing, for a first context and for a new one alike. On failure
// `problem` says why and the caller does the logging.
bool GlesBackend::build(std::string& problem) {
  if (!program_.build(gl_, problem)) return false;
  GLint maxSide = 0;
  gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  // A driver that reports nothing leaves the picture table's own limit as it was.
  if (maxSide > 0) textures_.setMaxSide(maxSide);

  GLuint buffers[2] = {};
  gl_.GenBuffers(2, buffers);
  vertexBuffer_ = buffers[0];
  indexBuffer_ = buffers[1];
  // Two triangles a quad, corners 0-1-2 and 0-2-3 (bottom-left, bottom-right, top-right, top-left).
  std::vector<GLushort> indices(kQuadsPerDraw * 6);
  // Quad 1 starts at vertex 4 and gets 4, 5, 6, 4, 6, 7. The last, quad 16383, starts at 65532 and
  // ends at 65535, the largest value a GLushort holds; one quad more would wrap round to vertex 0.
  for (std::size_t q = 0; q < kQuadsPerDraw; ++q) {
    const auto b = static_cast<GLushort>(q * 4);
    const GLushort quad[6] = {b, static_cast<GLushort>(b + 1), static_cast<GLushort>(b + 2),
                              b, static_cast<GLushort>(b + 2), static_cast<GLushort>(b + 3)};
    std::copy(quad, quad + 6, &indices[q * 6]);
  }
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);

  // What plain colours are drawn with: one white texel, so the one program serves them too.
  const unsigned char white[4] = {255, 255, 255, 255};
  gl_.GenTextures(1, &white_);
  gl_.BindTexture(GL_TEXTURE_2D, white_);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The calls above bound a texture behind the cache's back, so both remembered values go back to
  // unknown.
  blend_ = -1;
  boundTexture_ = 0;
  if (const GLenum error = gl_.GetError(); error != GL_NO_ERROR) {
    char text[64];
    std::snprintf(text, sizeof text, "GL error 0x%x while making the buffers", error);
    problem = text;
    forgetObjects();
    return false;
  }
  return true;
}

void GlesBackend::forgetObjects() {
  program_.forget();
  vertexBuffer_ = indexBuffer_ = white_ = 0;
  blend_ = -1;
  boundTexture_ = 0;
}

// The old names are dropped first, since in the new context they could belong to other objects.
// Pictures are uploaded only after build() has succeeded, because it reads this context's texture
// size limit.
bool GlesBackend::contextRecreated() {
  forgetObjects();
  textures_.contextLost();
  if (const auto* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER))) gpu_ = renderer;
  std::string problem;
  if (!isOpenGlEs(reinterpret_cast<const char*>(gl_.GetString(GL_VERSION)))) {
    problem = "no OpenGL ES context is current";
  } else if (build(problem)) {
    textures_.uploadAll();
    log("renderer: a new OpenGL ES context; %zu pictures uploaded again", textures_.count());
    return true;
  }
  log("renderer: cannot draw in the new context: %s", problem.c_str());
  return false;
}

// At least one pixel each way: a surface reported as 0 × 0 would otherwise divide by zero when the
// frame scale is set.
void GlesBackend::setSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

// Needs a built program. The vertex buffer bound here is the one that the BufferData calls in
// draw() and fill() write to and that the attribute pointers refer to, so it has to run before
// them.
void GlesBackend::bindState() {
  gl_.Viewport(0, 0, width_, height_);
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_STENCIL_TEST);
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.Disable(GL_CULL_FACE);
  gl_.Disable(GL_DITHER);
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.BlendEquation(GL_FUNC_ADD);
  program_.use(gl_, width_, height_);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  gl_.EnableVertexAttribArray(GlesProgram::kPosition);
  gl_.EnableVertexAttribArray(GlesProgram::kColour);
  gl_.EnableVertexAttribArray(GlesProgram::kTexCoord);
  blend_ = -1;
  boundTexture_ = 0;
}

// Blending is switched on only when coming from None or from the unknown state (-1); a change
// between two blended modes sets just the factors.
void GlesBackend::setBlend(QuadBlend blend) {
  if (blend_ == static_cast<int>(blend)) return;
  if (blend == QuadBlend::None) {
    gl_.Disable(GL_BLEND);
  } else {
    if (blend_ == -1 || blend_ == static_cast<int>(QuadBlend::None)) gl_.Enable(GL_BLEND);
    const BlendFactors& f = blendFactors(blend);
    gl_.BlendFuncSeparate(glFactor(f.srcColour), glFactor(f.dstColour), glFactor(f.srcAlpha), glFactor(f.dstAlpha));
  }
  blend_ = static_cast<int>(blend);
}

void GlesBackend::bindTexture(GLuint name) {
  if (name == boundTexture_) return;
  gl_.BindTexture(GL_TEXTURE_2D, name);
  boundTexture_ = name;
}

// ES 2.0 has no draw call with a base vertex, so the start is moved here instead: with the
// pointers at firstVertex, index 0 means that vertex. Colour bytes are normalised, 255 arriving in
// the shader as 1.0.
void GlesBackend::pointAttributesAt(std::size_t firstVertex) const {
  const std::size_t base = firstVertex * sizeof(Vertex);
  auto at = [base](std::size_t member) { return reinterpret_cast<const void*>(base + member); };
  gl_.VertexAttribPointer(GlesProgram::kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
  gl_.VertexAttribPointer(GlesProgram::kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(offsetof(Vertex, r)));
  gl_.VertexAttribPointer(GlesProgram::kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
}

// A long batch is cut to what the index buffer covers: 20,000 quads become draws of 16,384 and
// 3,616, the second starting 65,536 vertices further on.
void GlesBackend::drawQuads(std::size_t firstVertex, std::size_t quads) {
  for (std::size_t done = 0; done < quads; done += kQuadsPerDraw) {
    const std::size_t n = std::min(kQuadsPerDraw, quads - done);
    pointAttributesAt(firstVertex + done * 4);
    gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);
  }
}

void GlesBackend::clear() {
  if (!ready()) return;
  // Comes before the clear because a scissor box or colour mask left by other code would limit
  // what gets cleared.
  bindState();
  gl_.ClearColor(0.f, 0.f, 0.f, 1.f);
  // Depth and stencil too: a tiling GPU then need not load them from memory.
  gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GlesBackend::draw(const RenderQueue& queue, int& drawCalls, std::size_t& quads) {
  if (!ready() || queue.commands().empty()) return;
  bindState();
  const auto& vertices = queue.vertices();
  // All vertices go up once; each command below then picks its own range by firstVertex.
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
  for (const auto& c : queue.commands()) {
    const QuadBlend blend = quadBlendFor(c, vertices);
    // A command without a picture samples the white texel, which leaves its vertex colours
    // unchanged.
    GLuint name = white_;
    if (c.texture) {
      // The premultiplied modes sample the picture's premultiplied twin, uploaded as a picture of its own.
      Texture& source = isPremultiplied(blend) ? c.texture->premultiplied() : *c.texture;
      // A picture that gets no GL name is skipped, and is left out of both totals.
      if (!(name = textures_.nameFor(source))) continue;
    }
    bindTexture(name);
    setBlend(blend);
    drawQuads(c.firstVertex, c.quads);
    ++drawCalls;
    quads += c.quads;
  }
}

void GlesBackend::fill(Rect px, Color4B colour) {
  if (!ready()) return;
  bindState();
  Vertex corners[4];
  // Frame pixels run downwards, so maxY is the bottom edge and the corners keep the index buffer's
  // order, bottom-left first.
  const float x0 = px.minX(), x1 = px.maxX(), y0 = px.maxY(), y1 = px.minY();
  corners[0] = {x0, y0, colour.r, colour.g, colour.b, colour.a, 0, 0};
  corners[1] = {x1, y0, colour.r, colour.g, colour.b, colour.a, 0, 0};
  corners[2] = {x1, y1, colour.r, colour.g, colour.b, colour.a, 0, 0};
  corners[3] = {x0, y1, colour.r, colour.g, colour.b, colour.a, 0, 0};
  // This replaces the queue's vertices in the shared buffer; draw() uploads its own again each
  // time.
  gl_.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
  bindTexture(white_);
  setBlend(fillBlendFor(colour.a));
  drawQuads(0, 1);
}

// The caller owns the surface and frees it with SDL_FreeSurface.
SDL_Surface* GlesBackend::readPixels() const {
  if (!ready()) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  std::vector<unsigned char> rows(static_cast<std::size_t>(width_) * height_ * 4);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl_.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's first row is the bottom one.
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  // Rows are copied in reverse: at height 640, output row 0 comes from GL row 639. The copy goes
  // row by row because the surface's pitch may be wider than the pixels.
  for (int y = 0; y < height_; ++y)
    std::memcpy(static_cast<unsigned char*>(out->pixels) + static_cast<std::size_t>(y) * out->pitch,
                &rows[static_cast<std::size_t>(height_ - 1 - y) * row], row);
  return out;
}

}  // namespace eng
