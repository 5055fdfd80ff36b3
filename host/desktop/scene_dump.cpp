/*
 * Turns a scene's node tree into an indented JSON document and can write it to a file. Dump first
 * numbers the nodes in drawing order, then walks the tree depth first, building one object per
 * node, with small helpers that turn numbers and names into values JSON can hold. Each value is
 * handed to its parent by a call that takes over the reference, so releasing the root frees the
 * whole document.
 */
#include "host/desktop/scene_dump.hpp"

#include <jansson.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "engine/base/text_excerpt.hpp"
#include "host/desktop/node_facts.hpp"
#include "host/desktop/node_locator.hpp"

namespace desktop {
namespace {

// To a thousandth, as the trace writes positions: enough for a tap, and the same text from
// one run to the next. Never "-0.0".
json_t* number(double value) {
  // JSON has no NaN or infinity, and json_real returns null for them, which would drop the key
  // from its object.
  if (!std::isfinite(value)) return json_null();
  // 12.34567 becomes 12346 / 1000 = 12.346. -0.0001 rounds to -0.0, and adding 0.0 turns that into
  // plain 0.0.
  return json_real(std::round(value * 1000.0) / 1000.0 + 0.0);
}

// Names come from scene files: a byte that is not UTF-8 shows as U+FFFD rather than losing the
// whole name (Jansson takes UTF-8 only).
json_t* text(std::string_view s) {
  std::string clean;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = eng::utf8CharLength(s.substr(i));
    // Only the one bad byte is replaced, and decoding resumes at the next, so good characters
    // after it survive.
    if (length == 0) {
      clean += "\xEF\xBF\xBD";
      ++i;
    } else {
      clean.append(s.substr(i, length));
      i += length;
    }
  }
  json_t* j = json_stringn(clean.data(), clean.size());
  return j ? j : json_string("");
}

// The caller owns the returned object and must attach it to a parent or release it.
json_t* pair(const char* a, double x, const char* b, double y) {
  json_t* o = json_object();
  json_object_set_new(o, a, number(x));
  json_object_set_new(o, b, number(y));
  return o;
}

class Dump {
 public:
  // The map is keyed by node address and filled once, so the tree must not change between building
  // a Dump and calling node().
  explicit Dump(eng::Scene& scene) : scene_(scene) {
    const std::vector<eng::Node*> drawn = nodesInDrawingOrder(scene);
    for (std::size_t i = 0; i < drawn.size(); ++i) drawIndex_.emplace(drawn[i], i);
  }

  // Returns a new reference and calls itself for the children. Keys are set in the order they
  // appear in the document, so moving a line here changes the output.
  json_t* node(eng::Node& n) {
    json_t* o = json_object();
    json_object_set_new(o, "name", text(n.name()));
    const std::string path = writtenScriptPath(scene_, n);
    json_object_set_new(o, "path", path.empty() ? json_null() : text(path));
    // json_string wants terminated text and copies it, so the temporary string may die with this
    // statement.
    json_object_set_new(o, "kind", json_string(std::string(nodeKind(n)).c_str()));
    const eng::Rect box = viewBox(n);
    json_t* b = pair("x", box.origin.x, "y", box.origin.y);
    json_object_set_new(b, "width", number(box.size.width));
    json_object_set_new(b, "height", number(box.size.height));
    json_object_set_new(o, "box", b);
    json_object_set_new(o, "visible", json_boolean(n.isVisible()));
    json_object_set_new(o, "opacity", json_integer(n.opacity()));
    json_object_set_new(o, "displayedOpacity", json_integer(n.displayedOpacity()));
    json_object_set_new(o, "position", pair("x", n.position().x, "y", n.position().y));
    json_object_set_new(o, "size", pair("width", n.contentSize().width, "height", n.contentSize().height));
    json_object_set_new(o, "scale", pair("x", n.scaleX(), "y", n.scaleY()));
    json_object_set_new(o, "rotation", number(n.rotation()));
    json_object_set_new(o, "localZ", json_integer(n.localZOrder()));
    json_object_set_new(o, "globalZ", number(n.globalZOrder()));
    // A node that nodesInDrawingOrder left out gets a null drawIndex; the first one drawn gets 0.
    const auto drawn = drawIndex_.find(&n);
    json_object_set_new(o, "drawIndex", drawn == drawIndex_.end()
                                            ? json_null()
                                            : json_integer(static_cast<json_int_t>(drawn->second)));
    const std::string picture = pictureName(n);
    json_object_set_new(o, "picture", picture.empty() ? json_null() : text(picture));
    json_object_set_new(o, "actions", json_integer(static_cast<json_int_t>(n.numberOfRunningActions())));
    json_t* children = json_array();
    // Children keep the order of the node's own list; drawIndex is what tells the drawing order.
    for (const eng::Ref<eng::Node>& child : n.children()) json_array_append_new(children, node(*child));
    json_object_set_new(o, "children", children);
    return o;
  }

 private:
  eng::Scene& scene_;
  std::unordered_map<const eng::Node*, std::size_t> drawIndex_;
};

}  // namespace

std::string dumpSceneJson(eng::Scene& scene, const eng::View& view) {
  json_t* root = json_object();
  json_object_set_new(root, "screen", text(screenName(scene)));
  json_object_set_new(root, "view", pair("width", view.designSize().width, "height", view.designSize().height));
  json_object_set_new(root, "frame", pair("width", view.frameSize().width, "height", view.frameSize().height));
  json_object_set_new(root, "scene", Dump(scene).node(scene));
  // Twelve significant digits hide binary noise: 0.1 prints as 0.1, not 0.10000000000000001.
  char* dumped = json_dumps(root, JSON_INDENT(2) | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(12));
  json_decref(root);
  std::string out = dumped ? dumped : "";
  // json_dumps allocates its result with malloc and leaves it to the caller, hence the copy into
  // out before this.
  std::free(dumped);
  out += '\n';
  return out;
}

std::string writeSceneDump(const std::filesystem::path& path, eng::Scene& scene,
                           const eng::View& view) {
  std::error_code ec;
  // A bare file name has no parent, and create_directories would report an error for an empty
  // path.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return "cannot make the folder " + path.parent_path().string() + ": " + ec.message();
  // The text is complete before fopen empties an existing file.
  const std::string document = dumpSceneJson(scene, view);
  // Reads errno when called, so it must run straight after the call that failed.
  const auto failed = [&path] {
    return "cannot write the dump to " + path.string() + ": " + std::strerror(errno);
  };
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return failed();
  // A full disk may only show when the buffer goes out, at the flush or the close.
  if (std::fwrite(document.data(), 1, document.size(), file) != document.size() ||
      std::fflush(file) != 0) {
    // The message is built before fclose, which may overwrite errno.
    std::string problem = failed();
    std::fclose(file);
    return problem;
  }
  // fclose gives up the stream even when it fails, so it is not closed again here.
  if (std::fclose(file) != 0) return failed();
  return {};
}

}  // namespace desktop
