/*
 * Gives tests an OpenGL ES 2 context that draws into an off-screen pbuffer, with no window system.
 * create() takes a share of the one process-wide display, picks a configuration, makes a context
 * and lets resize() add the first surface and make it current; the destructor undoes this and
 * gives the share back. A mutex guards the display and its user count, but EGL's current context
 * belongs to a thread, so drawing and readPixels() need this context current on the calling
 * thread.
 */
#include "egl_pbuffer.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace bellhop::testing_egl {
namespace {

// The display is shared by every pbuffer and terminated with the last of them.
std::mutex g_displayMutex;
EGLDisplay g_display = EGL_NO_DISPLAY;
// Counts the successful openDisplay() calls not yet matched by closeDisplay(); g_display is valid
// only while this is above zero.
int g_users = 0;

// eglGetError() also resets the error, so this must run straight after the failing call, before
// any other EGL call.
std::string eglProblem(const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "%s (EGL error 0x%x)", what, eglGetError());
  return text;
}

EGLDisplay openDisplay(std::string& problem) {
  std::lock_guard lock(g_displayMutex);
  if (g_users > 0) {
    ++g_users;
    return g_display;
  }
  // Mesa keeps the shaders it compiles in ~/.cache unless told otherwise: a test's go into its
  // scratch folder in the build tree.
  if (const char* scratch = std::getenv("BELLHOP_TEST_TMP"); scratch && *scratch)
    ::setenv("MESA_SHADER_CACHE_DIR", (std::string(scratch) + "/mesa-shader-cache").c_str(), 0);
  const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
    problem = "EGL has no surfaceless platform here (Mesa's libegl-mesa0 provides it)";
    return EGL_NO_DISPLAY;
  }
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay display =
      getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) : EGL_NO_DISPLAY;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    problem = eglProblem("cannot open Mesa's surfaceless EGL display");
    return EGL_NO_DISPLAY;
  }
  // Set only after eglInitialize() succeeds, so a failed open leaves the count at zero and the
  // next caller tries again from the start.
  g_display = display;
  g_users = 1;
  return display;
}

void closeDisplay() {
  std::lock_guard lock(g_displayMutex);
  // With two pbuffers the count goes from 2 to 1 and the display stays; from 1 to 0 it is
  // terminated, and the next openDisplay() initializes it afresh.
  if (--g_users == 0) {
    eglTerminate(g_display);
    eglReleaseThread();
    g_display = EGL_NO_DISPLAY;
  }
}

ConfigSizes sizesOf(EGLDisplay display, EGLConfig config) {
  auto get = [&](EGLint attribute) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return static_cast<int>(value);
  };
  return {get(EGL_RED_SIZE), get(EGL_GREEN_SIZE), get(EGL_BLUE_SIZE), get(EGL_ALPHA_SIZE), get(EGL_DEPTH_SIZE),
          get(EGL_STENCIL_SIZE)};
}

}  // namespace

std::unique_ptr<EglPbuffer> EglPbuffer::create(const ConfigSizes& wanted, int width, int height, std::string& problem) {
  EGLDisplay display = openDisplay(problem);
  if (display == EGL_NO_DISPLAY) return nullptr;
  std::unique_ptr<EglPbuffer> p(new EglPbuffer);
  // From here on an early return destroys p, whose destructor gives back the display share and
  // whatever was made so far.
  p->display_ = display;
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                               EGL_RED_SIZE, wanted.red, EGL_GREEN_SIZE, wanted.green, EGL_BLUE_SIZE, wanted.blue,
                               EGL_ALPHA_SIZE, wanted.alpha, EGL_DEPTH_SIZE, wanted.depth, EGL_STENCIL_SIZE,
                               wanted.stencil, EGL_NONE};
  EGLint count = 0;
  eglChooseConfig(display, attributes, nullptr, 0, &count);
  std::vector<EGLConfig> configs(static_cast<std::size_t>(count > 0 ? count : 1));
  if (count <= 0 || !eglChooseConfig(display, attributes, configs.data(), count, &count)) {
    problem = "no EGL configuration has the context attributes asked for";
    return nullptr;
  }
  // As GLSurfaceView's chooser: the colour sizes exactly, depth and stencil at least.
  for (EGLint i = 0; i < count && !p->config_; ++i) {
    const ConfigSizes s = sizesOf(display, configs[i]);
    // EGL treats the colour sizes as minimums: a request for 5, 6, 5, 0 may also list 8, 8, 8, 8,
    // which this rejects.
    if (s.red == wanted.red && s.green == wanted.green && s.blue == wanted.blue && s.alpha == wanted.alpha &&
        s.depth >= wanted.depth && s.stencil >= wanted.stencil) {
      p->config_ = configs[i];
      p->sizes_ = s;
    }
  }
  if (!p->config_) {
    problem = "no EGL configuration has exactly the colour sizes asked for";
    return nullptr;
  }
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  p->context_ = eglCreateContext(display, p->config_, EGL_NO_CONTEXT, contextAttributes);
  if (p->context_ == EGL_NO_CONTEXT) {
    problem = eglProblem("cannot create an OpenGL ES 2 context");
    return nullptr;
  }
  if (!p->resize(width, height, problem)) return nullptr;
  return p;
}

EglPbuffer::~EglPbuffer() {
  if (display_) {
    // Unbound first, because EGL puts off destroying a surface or context that is still current.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    closeDisplay();
  }
}

bool EglPbuffer::resize(int width, int height, std::string& problem) {
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  // The new surface is made and bound before the old one goes, so a failure leaves the old surface
  // and size in place.
  EGLSurface surface = eglCreatePbufferSurface(display_, config_, size);
  if (surface == EGL_NO_SURFACE) {
    problem = eglProblem("cannot create the pbuffer");
    return false;
  }
  if (!eglMakeCurrent(display_, surface, surface, context_)) {
    problem = eglProblem("cannot make the context current");
    eglDestroySurface(display_, surface);
    return false;
  }
  if (surface_) eglDestroySurface(display_, surface_);
  surface_ = surface;
  width_ = width;
  height_ = height;
  return true;
}

bool EglPbuffer::makeCurrent() {
  return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

std::vector<std::uint8_t> EglPbuffer::readPixels() const {
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottomUp(row * height_), out(row * height_);
  // A row of 4-byte pixels is always a multiple of 4 bytes, so this alignment adds no padding and
  // the buffer size is exact.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL's first row is the bottom one: at height 3, output row 0 comes from row 2.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&out[static_cast<std::size_t>(y) * row], &bottomUp[static_cast<std::size_t>(height_ - 1 - y) * row], row);
  return out;
}

}  // namespace bellhop::testing_egl
