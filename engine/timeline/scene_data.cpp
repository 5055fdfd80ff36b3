/*
 * Checks the text of a JSON scene file and copies it into a SceneData, and holds the easing curves
 * that its keyframes name. parseSceneData has jansson build a JSON tree, then readScene walks it
 * from the top: the nodes by recursion, then the animations, then the tracks with their keys in
 * one of two forms. Objects are read through an ObjectReader, whose finish must come after the
 * last take so that misspelt members are caught. A Path goes down along with the values; a helper
 * that meets a bad value throws a Fault, which ends the reading there.
 */
#include "engine/timeline/scene_data.hpp"

#include <jansson.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "engine/action/easing.hpp"

namespace eng {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct JsonFree {
  void operator()(json_t* j) const { json_decref(j); }
};

// Where a value stands in the file, as a chain up to the top; turned into text ("$.root.x[2]")
// only when something is wrong, so reading a good file builds no path strings.
struct Path {
  // Points at a Path held by a caller, so a Path must not outlive the ones above it. Null marks
  // the top.
  const Path* parent = nullptr;
  const char* key = nullptr;  // a member name, or null for an array element
  std::size_t index = 0;

  Path member(const char* k) const { return {this, k, 0}; }
  Path element(std::size_t i) const { return {this, nullptr, i}; }
  std::string text() const {
    if (!parent) return "$";
    return parent->text() + (key ? std::string(".") + key : "[" + std::to_string(index) + "]");
  }
};

// Thrown inside the reader only; parseSceneData turns it into the error text.
struct Fault {
  std::string path, what;
  // The path becomes text here, while the chain of Path objects is still alive; unwinding the
  // stack destroys them before the catch reads the message.
  Fault(const Path& p, std::string w) : path(p.text()), what(std::move(w)) {}
};

// One JSON object being read: members are taken by name, and whatever is left over at the end
// is an unknown member.
class ObjectReader {
 public:
  ObjectReader(json_t* value, const Path& path) : value_(value), path_(path) {
    if (!json_is_object(value)) throw Fault{path_, "expected an object"};
  }
  Path at(const char* key) const { return path_.member(key); }

  // Returns a borrowed pointer, null when the member is absent. Take a name at most once: a second
  // take would raise found_ again and could make the count in finish match although an unknown
  // member is there.
  json_t* take(const char* key) {
    json_t* v = json_object_get(value_, key);
    if (v) ++found_;
    if (taken_ < kMaxTaken) names_[taken_++] = key;
    return v;
  }
  json_t* require(const char* key) {
    json_t* v = take(key);
    if (!v) throw Fault{at(key), "missing"};
    return v;
  }
  void finish() const {
    // Usual case: as many members found as the object holds, so none is unknown and no names are
    // compared. With members kind, name and foo, 2 of 3 are found, and the loop below singles out
    // foo.
    if (found_ == json_object_size(value_)) return;
    const char* key;
    json_t* v;
    json_object_foreach(value_, key, v) {
      bool known = false;
      for (std::size_t i = 0; i < taken_ && !known; ++i) known = std::strcmp(names_[i], key) == 0;
      if (!known) throw Fault{at(key), "unknown member"};
    }
  }

 private:
  // Must be at least the number of names taken from one object. Names beyond it are counted but
  // not kept, so finish could call a known member unknown. readNode takes the most, 17 for a
  // sprite.
  static constexpr std::size_t kMaxTaken = 32;
  json_t* value_;
  // Held by reference, so the Path must live as long as the reader. That is why readScene puts an
  // element path in a local variable before making a reader on it.
  const Path& path_;
  const char* names_[kMaxTaken];
  std::size_t taken_ = 0;
  std::size_t found_ = 0;
};

double number(json_t* v, const Path& path) {
  if (!json_is_number(v)) throw Fault{path, "expected a number"};
  const double d = json_number_value(v);
  if (!std::isfinite(d)) throw Fault{path, "expected a finite number"};
  return d;
}

// A number written with a fraction or exponent, such as 5.0, is a real to jansson and is refused
// here. Callers must pass bounds that fit an int, or the cast at the end would lose bits.
int integer(json_t* v, const Path& path, long long lo, long long hi) {
  if (!json_is_integer(v)) throw Fault{path, "expected an integer"};
  const json_int_t i = json_integer_value(v);
  if (i < lo || i > hi)
    throw Fault{path,
                "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi)};
  return static_cast<int>(i);
}

std::string text(json_t* v, const Path& path) {
  if (!json_is_string(v)) throw Fault{path, "expected a string"};
  return std::string(json_string_value(v), json_string_length(v));
}

bool boolean(json_t* v, const Path& path) {
  if (!json_is_boolean(v)) throw Fault{path, "expected true or false"};
  return json_is_true(v);
}

Vec2 pair(json_t* v, const Path& path, const char* what = "[x, y]") {
  // The length is checked first, so both json_array_get calls find an element. A bad element is
  // reported with its own index, as in "$.root.position[1]".
  if (!json_is_array(v) || json_array_size(v) != 2)
    throw Fault{path, std::string("expected ") + what + " of numbers"};
  return {static_cast<float>(number(json_array_get(v, 0), path.element(0))),
          static_cast<float>(number(json_array_get(v, 1), path.element(1)))};
}

// A number for both axes, or [sx, sy].
Vec2 scalePair(json_t* v, const Path& path) {
  if (json_is_number(v)) {
    const auto s = static_cast<float>(number(v, path));
    return {s, s};
  }
  return pair(v, path, "a number or [sx, sy]");
}

Color3B rgb(json_t* v, const Path& path) {
  if (!json_is_array(v) || json_array_size(v) != 3)
    throw Fault{path, "expected [r, g, b] of integers 0..255"};
  Color3B c;
  c.r = static_cast<std::uint8_t>(integer(json_array_get(v, 0), path.element(0), 0, 255));
  c.g = static_cast<std::uint8_t>(integer(json_array_get(v, 1), path.element(1), 0, 255));
  c.b = static_cast<std::uint8_t>(integer(json_array_get(v, 2), path.element(2), 0, 255));
  return c;
}

// Reads one node and, by recursion, its subtree. Members absent from the file leave their
// optionals empty, so applyCommon can tell "not given" from a given zero. Members of another kind
// are not taken, so a "picture" on a plain node ends as an unknown member in finish.
NodeData readNode(json_t* value, const Path& path) {
  ObjectReader r(value, path);
  NodeData n;
  // Stored as text because the Path chain exists only during reading, while SceneFiles::build
  // needs the place later for its messages about includes.
  n.jsonPath = path.text();
  const std::string kind = text(r.require("kind"), r.at("kind"));
  if (kind == "node")
    n.kind = NodeData::Kind::Node;
  else if (kind == "sprite")
    n.kind = NodeData::Kind::Sprite;
  else if (kind == "particles")
    n.kind = NodeData::Kind::Particles;
  else if (kind == "include")
    n.kind = NodeData::Kind::Include;
  else
    throw Fault{r.at("kind"), "unknown node kind \"" + kind + "\""};

  if (json_t* v = r.take("name")) n.name = text(v, r.at("name"));
  if (json_t* v = r.take("tag")) n.tag = integer(v, r.at("tag"), INT32_MIN, INT32_MAX);
  if (json_t* v = r.take("position")) n.position = pair(v, r.at("position"));
  if (json_t* v = r.take("anchor")) n.anchor = pair(v, r.at("anchor"));
  if (json_t* v = r.take("size")) {
    const Vec2 s = pair(v, r.at("size"), "[w, h]");
    if (s.x < 0 || s.y < 0) throw Fault{r.at("size"), "expected a size that is not negative"};
    n.size = Size{s.x, s.y};
  }
  if (json_t* v = r.take("scale")) n.scale = scalePair(v, r.at("scale"));
  if (json_t* v = r.take("rotation")) n.rotation = static_cast<float>(number(v, r.at("rotation")));
  if (json_t* v = r.take("opacity"))
    n.opacity = static_cast<std::uint8_t>(integer(v, r.at("opacity"), 0, 255));
  if (json_t* v = r.take("color")) n.color = rgb(v, r.at("color"));
  if (json_t* v = r.take("visible")) n.visible = boolean(v, r.at("visible"));
  if (json_t* v = r.take("z")) n.z = integer(v, r.at("z"), INT32_MIN, INT32_MAX);
  if (json_t* v = r.take("globalZ")) n.globalZ = static_cast<float>(number(v, r.at("globalZ")));

  switch (n.kind) {
    case NodeData::Kind::Sprite: {
      n.picture = text(r.require("picture"), r.at("picture"));
      if (n.picture.empty()) throw Fault{r.at("picture"), "expected a picture name"};
      if (json_t* v = r.take("blend")) {
        const std::string b = text(v, r.at("blend"));
        if (b == "normal")
          n.blend = BlendMode::Normal;
        else if (b == "additive")
          n.blend = BlendMode::Additive;
        else
          throw Fault{r.at("blend"), "expected \"normal\" or \"additive\""};
      }
      if (json_t* v = r.take("flipX")) n.flipX = boolean(v, r.at("flipX"));
      break;
    }
    case NodeData::Kind::Particles:
      n.file = text(r.require("file"), r.at("file"));
      if (json_t* v = r.take("active")) n.active = boolean(v, r.at("active"));
      break;
    case NodeData::Kind::Include:
      n.file = text(r.require("file"), r.at("file"));
      break;
    case NodeData::Kind::Node:
      break;
  }
  if (json_t* v = r.take("children")) {
    // Kept in a local variable because the element paths made in the loop point to it.
    const Path at = r.at("children");
    if (!json_is_array(v)) throw Fault{at, "expected an array of nodes"};
    n.children.reserve(json_array_size(v));
    for (size_t i = 0; i < json_array_size(v); ++i)
      n.children.push_back(readNode(json_array_get(v, i), at.element(i)));
  }
  // Must stay last: before the take of "children", a node that has them would fail as having an
  // unknown member.
  r.finish();
  return n;
}

// The match is exact and case-sensitive. A name outside the table is an error, not a silent
// Linear.
KeyEasing easingNamed(const std::string& name, const Path& path) {
  static const std::pair<const char*, KeyEasing> kNames[] = {
      {"linear", KeyEasing::Linear},           {"step", KeyEasing::Step},
      {"quadIn", KeyEasing::QuadIn},           {"quadOut", KeyEasing::QuadOut},
      {"quadInOut", KeyEasing::QuadInOut},     {"cubicInOut", KeyEasing::CubicInOut},
      {"sineInOut", KeyEasing::SineInOut},     {"backInOut", KeyEasing::BackInOut},
      {"bounceInOut", KeyEasing::BounceInOut}, {"exponentialInOut", KeyEasing::ExponentialInOut}};
  for (const auto& [n, e] : kNames)
    if (name == n) return e;
  throw Fault{path, "unknown easing \"" + name + "\""};
}

TrackProperty propertyNamed(const std::string& name, const Path& path) {
  static const std::pair<const char*, TrackProperty> kNames[] = {
      {"position", TrackProperty::Position}, {"scale", TrackProperty::Scale},
      {"rotation", TrackProperty::Rotation}, {"opacity", TrackProperty::Opacity},
      {"color", TrackProperty::Color},       {"visible", TrackProperty::Visible},
      {"picture", TrackProperty::Picture}};
  for (const auto& [n, p] : kNames)
    if (name == n) return p;
  throw Fault{path, "unknown property \"" + name + "\""};
}

// The track's property decides both the accepted form of "value" and the field that holds it: flag
// for Visible, text for Picture, value for the rest. Unused numbers stay 0, so a rotation of 90 is
// stored as {90, 0, 0}.
Keyframe readKey(json_t* value, const Path& path, TrackProperty property) {
  ObjectReader r(value, path);
  Keyframe k;
  k.frame = integer(r.require("frame"), r.at("frame"), 0, 10'000'000);
  json_t* v = r.require("value");
  const Path at = r.at("value");
  switch (property) {
    case TrackProperty::Position: {
      const Vec2 p = pair(v, at);
      k.value = {p.x, p.y, 0};
      break;
    }
    case TrackProperty::Scale: {
      const Vec2 s = scalePair(v, at);
      k.value = {s.x, s.y, 0};
      break;
    }
    case TrackProperty::Rotation:
      k.value[0] = static_cast<float>(number(v, at));
      break;
    case TrackProperty::Opacity:
      k.value[0] = static_cast<float>(integer(v, at, 0, 255));
      break;
    case TrackProperty::Color: {
      const Color3B c = rgb(v, at);
      k.value = {float(c.r), float(c.g), float(c.b)};
      break;
    }
    case TrackProperty::Visible:
      k.flag = boolean(v, at);
      break;
    case TrackProperty::Picture:
      k.text = text(v, at);
      if (k.text.empty()) throw Fault{at, "expected a picture name"};
      break;
  }
  if (json_t* e = r.take("ease")) k.easing = easingNamed(text(e, r.at("ease")), r.at("ease"));
  r.finish();
  return k;
}

// Compares with the last key stored so far, so it must run before the new key is pushed. Equal
// frames are refused too: 0, 10, 10 fails at the third key.
void checkOrder(const TrackData& track, int frame, const Path& at) {
  if (!track.keys.empty() && frame <= track.keys.back().frame)
    throw Fault{at, "expected frames in increasing order"};
}

// "keys": [{"frame": 0, "value": ..., "ease": ...}, ...], the form written by hand.
void readKeyObjects(json_t* keys, const Path& at, TrackData& track) {
  if (!json_is_array(keys) || json_array_size(keys) == 0)
    throw Fault{at, "expected an array of at least one key"};
  track.keys.reserve(json_array_size(keys));
  for (size_t k = 0; k < json_array_size(keys); ++k) {
    const Path keyAt = at.element(k);
    Keyframe key = readKey(json_array_get(keys, k), keyAt, track.property);
    checkOrder(track, key.frame, keyAt.member("frame"));
    track.keys.push_back(std::move(key));
  }
}

// How many numbers one key's value takes in the compact form (0: not a number).
std::size_t numbersPerValue(TrackProperty p) {
  switch (p) {
    case TrackProperty::Position:
    case TrackProperty::Scale:
      return 2;
    case TrackProperty::Color:
      return 3;
    case TrackProperty::Rotation:
    case TrackProperty::Opacity:
      return 1;
    default:
      return 0;
  }
}

// "frames": [f0, f1, ...], "values": [...], "eases": "name" or [names]: the compact form the
// build writes, with the numbers of all keys in one flat array (x0, y0, x1, y1, ...).
void readCompactKeys(json_t* frames, json_t* values, json_t* eases, ObjectReader& t,
                     TrackData& track) {
  const Path framesAt = t.at("frames"), valuesAt = t.at("values"), easesAt = t.at("eases");
  if (!json_is_array(frames) || json_array_size(frames) == 0)
    throw Fault{framesAt, "expected an array of at least one frame"};
  const std::size_t n = json_array_size(frames);
  const std::size_t per = numbersPerValue(track.property);
  // Visible and Picture have per 0 but still need one value a frame, hence the 1. A position track
  // with 3 frames needs 3 * 2 = 6 values.
  if (!json_is_array(values) || json_array_size(values) != n * (per ? per : 1))
    throw Fault{valuesAt, "expected " + std::to_string(n * (per ? per : 1)) + " values for " +
                              std::to_string(n) + " frames"};
  // Settled before the loop, so that key k is sure to have an easing at index k. Missing "eases"
  // passes and means Linear for all keys.
  if (eases && !json_is_string(eases) && !(json_is_array(eases) && json_array_size(eases) == n))
    throw Fault{easesAt, "expected one easing name, or one a frame"};
  const KeyEasing common = eases && json_is_string(eases)
                               ? easingNamed(text(eases, easesAt), easesAt)
                               : KeyEasing::Linear;
  track.keys.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    Keyframe& key = track.keys[k];
    const int frame = integer(json_array_get(frames, k), framesAt.element(k), 0, 10'000'000);
    // Compared by index, not through checkOrder: after the resize, keys.back() is the last, still
    // unfilled key with frame 0, so a first frame of 0 would be refused.
    if (k > 0 && frame <= track.keys[k - 1].frame)
      throw Fault{framesAt.element(k), "expected frames in increasing order"};
    key.frame = frame;
    if (per) {
      for (std::size_t i = 0; i < per; ++i) {
        // For a position, per is 2, so key 2 takes the flat values 4 and 5 as its x and y. Scale
        // has no one-number form here; both axes must be written out.
        const std::size_t at = k * per + i;
        json_t* v = json_array_get(values, at);
        if (track.property == TrackProperty::Opacity || track.property == TrackProperty::Color)
          key.value[i] = static_cast<float>(integer(v, valuesAt.element(at), 0, 255));
        else
          key.value[i] = static_cast<float>(number(v, valuesAt.element(at)));
      }
    } else if (track.property == TrackProperty::Visible) {
      key.flag = boolean(json_array_get(values, k), valuesAt.element(k));
    } else {
      key.text = text(json_array_get(values, k), valuesAt.element(k));
      if (key.text.empty()) throw Fault{valuesAt.element(k), "expected a picture name"};
    }
    key.easing =
        eases && json_is_array(eases)
            ? easingNamed(text(json_array_get(eases, k), easesAt.element(k)), easesAt.element(k))
            : common;
  }
}

// Format and version are checked first, so a foreign JSON file fails on those and not on some
// unknown member. What is kept is copied out of the JSON tree, so the caller can free that tree
// afterwards.
std::shared_ptr<SceneData> readScene(json_t* top, std::string_view file) {
  const Path rootPath;
  ObjectReader r(top, rootPath);
  auto scene = std::make_shared<SceneData>();
  scene->file = std::string(file);
  if (text(r.require("format"), r.at("format")) != "bellhop-scene")
    throw Fault{r.at("format"), "expected \"bellhop-scene\""};
  if (integer(r.require("version"), r.at("version"), INT32_MIN, INT32_MAX) != 1)
    throw Fault{r.at("version"), "only version 1 is known"};
  if (json_t* v = r.take("fps")) {
    scene->fps = number(v, r.at("fps"));
    if (scene->fps <= 0 || scene->fps > 1000)
      throw Fault{r.at("fps"), "expected a frame rate above 0"};
  }
  scene->root = readNode(r.require("root"), r.at("root"));

  if (json_t* v = r.take("animations")) {
    const Path at = r.at("animations");
    if (!json_is_array(v)) throw Fault{at, "expected an array"};
    // Names must be unique because SceneData::animation returns the first match; a second one
    // could not be reached by name.
    std::unordered_set<std::string> names;
    for (size_t i = 0; i < json_array_size(v); ++i) {
      const Path element = at.element(i);
      ObjectReader a(json_array_get(v, i), element);
      AnimationData anim;
      anim.name = text(a.require("name"), a.at("name"));
      anim.start = integer(a.require("start"), a.at("start"), 0, 10'000'000);
      anim.end = integer(a.require("end"), a.at("end"), 0, 10'000'000);
      if (anim.end < anim.start) throw Fault{a.at("end"), "expected an end not before the start"};
      if (!names.insert(anim.name).second)
        throw Fault{a.at("name"), "a second animation named \"" + anim.name + "\""};
      a.finish();
      scene->animations.push_back(std::move(anim));
    }
  }
  if (json_t* v = r.take("tracks")) {
    const Path at = r.at("tracks");
    if (!json_is_array(v)) throw Fault{at, "expected an array"};
    scene->tracks.reserve(json_array_size(v));
    for (size_t i = 0; i < json_array_size(v); ++i) {
      const Path element = at.element(i);
      ObjectReader t(json_array_get(v, i), element);
      TrackData track;
      track.nodePath = text(t.require("node"), t.at("node"));
      track.property =
          propertyNamed(text(t.require("property"), t.at("property")), t.at("property"));
      // "keys" decides the form. If it is there, "frames", "values" and "eases" are not taken, so
      // a track that mixes both forms fails in finish.
      if (json_t* keys = t.take("keys")) {
        readKeyObjects(keys, t.at("keys"), track);
      } else {
        json_t* frames = t.take("frames");
        if (!frames) throw Fault{t.at("keys"), "missing (or give \"frames\" and \"values\")"};
        readCompactKeys(frames, t.require("values"), t.take("eases"), t, track);
      }
      t.finish();
      scene->tracks.push_back(std::move(track));
    }
  }
  r.finish();
  return scene;
}

}  // namespace

// The curves computed here run from 0 at t = 0 to 1 at t = 1 and do not clamp t. Cubic, back,
// bounce and exponential are handed to the shared ease function.
double applyKeyEasing(KeyEasing e, double t) {
  switch (e) {
    case KeyEasing::Linear:
      return t;
    case KeyEasing::Step:
      // Holds 0 for the whole span and jumps at the end: t = 0.99 still gives 0.
      return t < 1.0 ? 0.0 : 1.0;
    case KeyEasing::QuadIn:
      return t * t;
    case KeyEasing::QuadOut:
      return t * (2.0 - t);
    case KeyEasing::QuadInOut:
      // Two parabolas that meet at 0.5: t = 0.25 gives 2 * 0.0625 = 0.125, and t = 0.75 mirrors it
      // with 1 - 0.125 = 0.875.
      return t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
    case KeyEasing::CubicInOut:
      return ease(Easing::CubicInOut, t);
    case KeyEasing::SineInOut:
      return 0.5 * (1.0 - std::cos(kPi * t));
    case KeyEasing::BackInOut:
      return ease(Easing::BackInOut, t);
    case KeyEasing::BounceInOut:
      return ease(Easing::BounceInOut, t);
    case KeyEasing::ExponentialInOut:
      return ease(Easing::ExponentialInOut, t);
  }
  // Reached only by a value outside the enum, which then acts like Linear.
  return t;
}

// The pointer leads into the animations vector, so it is valid only while this SceneData lives. No
// match gives null.
const AnimationData* SceneData::animation(std::string_view name) const {
  for (const auto& a : animations)
    if (a.name == name) return &a;
  return nullptr;
}

// `error` may be null and is left untouched on success. JSON syntax errors name line and column,
// since no Path exists yet; later faults name the place, as in "scene a.json: $.root.size:
// expected a size that is not negative".
std::shared_ptr<const SceneData> parseSceneData(std::string_view text, std::string_view file,
                                                std::string* error) {
  const std::string prefix = "scene " + std::string(file) + ": ";
  json_error_t parseError;
  // json_loadb takes the length, so the text needs no closing NUL. Duplicate members are made an
  // error because jansson would otherwise keep the last one silently.
  std::unique_ptr<json_t, JsonFree> top(
      json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &parseError));
  if (!top) {
    if (error)
      *error = prefix + "line " + std::to_string(parseError.line) + " column " +
               std::to_string(parseError.column) + ": " + parseError.text;
    return nullptr;
  }
  try {
    return readScene(top.get(), file);
  } catch (const Fault& f) {
    if (error) *error = prefix + f.path + ": " + f.what;
    return nullptr;
  }
}

}  // namespace eng
