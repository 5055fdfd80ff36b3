// Where the game looks for what it names: scene files, pictures, particle files and sounds are
// named relative to these folders of the asset root, in this order. Tools that open the game's
// files the way the game does use the same list.
#pragma once

#include "engine/platform/file_utils.hpp"

namespace game {

inline constexpr const char* kSearchPaths[] = {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"};

inline void addSearchPaths(eng::FileUtils& files) {
  for (const char* path : kSearchPaths) files.addSearchPath(path);
}

}  // namespace game
