#include "engine/audio/alsa_messages.hpp"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace eng {
namespace {

// alsa-lib's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

#ifndef __EMSCRIPTEN__
extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

void quietAlsaMessages() {
#ifndef __EMSCRIPTEN__
  static const bool done = [] {
    // Kept open: SDL's own dlopen of the library must find the handler installed here.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return true;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(ignoreAlsaMessage);
    return true;
  }();
  (void)done;
#endif
}

}  // namespace eng
