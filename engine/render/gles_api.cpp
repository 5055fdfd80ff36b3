#include "engine/render/gles_api.hpp"

#include <dlfcn.h>

#include <string>

#include "engine/base/log.hpp"

namespace eng {
namespace {

// Android's name first, then the desktop's (libglvnd's dispatch library, package libgles2).
constexpr const char* kLibraries[] = {"libGLESv2.so", "libGLESv2.so.2"};

const GlesApi* load() {
  void* library = nullptr;
  for (const char* name : kLibraries)
    if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!library) {
    log("renderer: no OpenGL ES 2 library here (%s)", dlerror());
    return nullptr;
  }
  // Kept open for the process: the context it draws into may outlive any one renderer.
  static GlesApi api;
  std::string missing;
#define ENG_GLES_LOOKUP(name, type)                                      \
  api.name = reinterpret_cast<type>(dlsym(library, "gl" #name));         \
  if (!api.name) missing += missing.empty() ? "gl" #name : ", gl" #name;
  ENG_GLES_FUNCTIONS(ENG_GLES_LOOKUP)
#undef ENG_GLES_LOOKUP
  if (!missing.empty()) {
    log("renderer: the OpenGL ES 2 library lacks %s", missing.c_str());
    return nullptr;
  }
  return &api;
}

}  // namespace

const GlesApi* loadGles() {
  static const GlesApi* api = load();
  return api;
}

}  // namespace eng
