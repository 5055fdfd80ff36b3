// The asset pipeline as the desktop host sees it: where the runtime tree's sources are and how
// to make the tree again from them (the build's asset target, described by the build beside the
// tree as TREE.pipeline.json), and which runtime file each source becomes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct AssetPipeline {
  std::filesystem::path sources;  // the text sources (assets/)
  std::filesystem::path tree;     // the runtime tree made of them (build/assets)
  std::filesystem::path build;    // the build folder whose target makes it
  std::string target;             // "assets"
  std::string cmake = "cmake";
  // A command that makes the target's own files and nothing else (no checks of the build
  // itself): enough when only sources the tree already has were edited. Empty when the build
  // has none; then `cmake --build` serves.
  std::vector<std::string> quick;

  // The pipeline that made `tree`, from the file the build left beside it; nullopt with
  // `error` set when there is none or it cannot be read.
  static std::optional<AssetPipeline> of(const std::filesystem::path& tree, std::string& error);

  // The runtime file (relative to the tree) a source file (relative to the sources) becomes:
  // X.svg -> X.png, X.csb.json -> X.csb, X.plist -> X.plist, X.sound -> X.mp3. Nullopt for
  // anything else, hidden files and editors' leftovers included.
  static std::optional<std::filesystem::path> outputOf(const std::filesystem::path& source);
};

}  // namespace desktop
