// A GLES 2 context without any display, as the phone's GLSurfaceView makes one but with a pbuffer
// for its surface: Mesa's surfaceless EGL platform (llvmpipe), a configuration with the asked
// colour, depth and stencil sizes, current on the calling thread. For the tests and benchmarks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bellhop::testing_egl {

struct ConfigSizes {
  int red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
  bool operator==(const ConfigSizes&) const = default;
};

class EglPbuffer {
 public:
  // A context and a width x height pbuffer, made current. Null with `problem` set when the
  // machine has no such EGL (or no configuration of exactly those colour sizes, and at least
  // that depth and stencil, as GLSurfaceView's chooser asks).
  static std::unique_ptr<EglPbuffer> create(const ConfigSizes& wanted, int width, int height, std::string& problem);
  // The context goes (as a phone's does when the app is paused): nothing is current afterwards.
  ~EglPbuffer();
  EglPbuffer(const EglPbuffer&) = delete;
  EglPbuffer& operator=(const EglPbuffer&) = delete;

  // The same context on a new pbuffer of another size, current (a rotation).
  bool resize(int width, int height, std::string& problem);
  bool makeCurrent();

  int width() const { return width_; }
  int height() const { return height_; }
  // What the chosen configuration has.
  const ConfigSizes& sizes() const { return sizes_; }
  // The surface as RGBA bytes, top row first (GL reads bottom-up).
  std::vector<std::uint8_t> readPixels() const;

 private:
  EglPbuffer() = default;
  void* display_ = nullptr;
  void* config_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  ConfigSizes sizes_;
};

}  // namespace bellhop::testing_egl
