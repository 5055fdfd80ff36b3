// The game's version, as the build names it (BELLHOP_GAME_VERSION in host/desktop/CMakeLists.txt).
#pragma once

namespace desktop {

const char* gameVersion();

}  // namespace desktop
