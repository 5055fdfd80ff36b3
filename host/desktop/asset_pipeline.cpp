/*
 * Loads a runtime tree's JSON description into the settings needed to rebuild that tree, and works
 * out by name alone which runtime file a source turns into. The two jobs share no state: the first
 * reads one file from disk, the second never touches the disk.
 */
#include "host/desktop/asset_pipeline.hpp"

#include <jansson.h>

#include <memory>

namespace fs = std::filesystem;

namespace desktop {
namespace {

struct JsonDeleter {
  void operator()(json_t* value) const { json_decref(value); }
};

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::optional<AssetPipeline> AssetPipeline::of(const fs::path& tree, std::string& error) {
  // Joined as text, not as a path component: build/assets gives build/assets.pipeline.json, while
  // a trailing slash would put the name inside the tree.
  const fs::path description = tree.string() + ".pipeline.json";
  json_error_t problem;
  std::unique_ptr<json_t, JsonDeleter> root(json_load_file(description.c_str(), 0, &problem));
  if (!root) {
    error = "no description of the asset pipeline at " + description.string() + " (" +
            problem.text + "); is " + tree.string() + " a tree the build made?";
    return std::nullopt;
  }
  // A missing key and a value that isn't a string both come back as empty. The text is copied,
  // since jansson's pointer lives only as long as root.
  auto text = [&](const char* key) -> std::string {
    const char* value = json_string_value(json_object_get(root.get(), key));
    return value ? value : "";
  };
  AssetPipeline p;
  p.sources = text("sources");
  p.build = text("build");
  p.target = text("target");
  if (!text("cmake").empty()) p.cmake = text("cmake");
  p.tree = tree;
  const json_t* quick = json_object_get(root.get(), "quick");
  // An absent "quick" is null, which json_is_array rejects, so the list simply stays empty.
  for (std::size_t i = 0; json_is_array(quick) && i < json_array_size(quick); ++i) {
    const char* word = json_string_value(json_array_get(quick, i));
    if (!word) {
      // One word that isn't a string drops the whole command, because running part of it would be
      // a different command.
      p.quick.clear();
      break;
    }
    p.quick.emplace_back(word);
  }
  if (p.sources.empty() || p.build.empty() || p.target.empty()) {
    error = description.string() + " does not name the sources, the build and its target";
    return std::nullopt;
  }
  return p;
}

// Expects a path relative to the sources: a ".." or a leading "." component also starts with a dot
// and gives nullopt.
std::optional<fs::path> AssetPipeline::outputOf(const fs::path& source) {
  // As the build has it: hidden files and folders (.#x.svg, .git/) are not assets.
  for (const fs::path& part : source)
    if (part.string().starts_with(".")) return std::nullopt;
  const std::string name = source.filename().string();
  const fs::path folder = source.parent_path();
  // Only ".json" is cut, so menu.csb.json becomes menu.csb in the same folder; a bare ".json" file
  // matches nothing.
  if (endsWith(name, ".csb.json")) return folder / name.substr(0, name.size() - 5);
  if (endsWith(name, ".svg")) return folder / (name.substr(0, name.size() - 4) + ".png");
  if (endsWith(name, ".sound")) return folder / (name.substr(0, name.size() - 6) + ".mp3");
  if (endsWith(name, ".plist")) return source;
  return std::nullopt;
}

}  // namespace desktop
