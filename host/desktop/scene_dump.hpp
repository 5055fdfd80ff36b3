// The running scene's tree as JSON, for scripts and bug reports (the script command `dump
// FILE`): every node with its name, the path a script names it by, its kind, its box in view
// points, what it looks like (visible, opacity, position, size, scale, rotation), its drawing
// order, its picture and how many actions run on it. docs/script-format.md describes the
// document; keys always come in the same order, so two dumps compare line by line.
#pragma once

#include <filesystem>
#include <string>

#include "engine/platform/view.hpp"
#include "engine/scene/layer.hpp"

namespace desktop {

// The document, indented, ending in a newline.
std::string dumpSceneJson(eng::Scene& scene, const eng::View& view);

// Writes the document to `path`, making its folder as a shot does; "" when it worked, else
// what went wrong.
std::string writeSceneDump(const std::filesystem::path& path, eng::Scene& scene,
                           const eng::View& view);

}  // namespace desktop
