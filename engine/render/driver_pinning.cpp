/*
 * Walks the loaded libraries and pins the matching GL drivers in address-sanitizer builds; it has
 * to run once they are loaded and before the display closes.
 */
#include "engine/render/driver_pinning.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ENG_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_LEAK_CHECKED 1
#endif
#endif

#ifdef ENG_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace eng {

void keepGraphicsDriversLoaded() {
#ifdef ENG_LEAK_CHECKED
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) -> int {
        // Opened once more, never closed, and marked never to be unloaded.
        if (info->dlpi_name && (std::strstr(info->dlpi_name, "_dri.so") || std::strstr(info->dlpi_name, "libEGL_mesa")))
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // Zero continues the walk, as more than one library may match.
        return 0;
      },
      nullptr);
#endif
}

}  // namespace eng
