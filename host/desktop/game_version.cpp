/*
 * Returns the version string set at build time; without one, compilation stops.
 */
#include "host/desktop/game_version.hpp"

#ifndef BELLHOP_GAME_VERSION
#error "the build defines BELLHOP_GAME_VERSION (host/desktop/CMakeLists.txt)"
#endif

namespace desktop {

const char* gameVersion() {
  return BELLHOP_GAME_VERSION;
}

}  // namespace desktop
