// A scene file as read: the node tree to build and the timeline to play, immutable once read so
// that every tree and timeline made from one file can share it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/render/render_queue.hpp"

namespace eng {

struct NodeData {
  enum class Kind { Node, Sprite, Particles, Include };
  Kind kind = Kind::Node;
  std::string name;
  std::optional<int> tag;
  std::optional<Vec2> position, anchor, scale;
  std::optional<Size> size;
  std::optional<float> rotation, globalZ;
  std::optional<std::uint8_t> opacity;
  std::optional<Color3B> color;
  std::optional<bool> visible;
  std::optional<int> z;
  std::string picture;  // sprite
  BlendMode blend = BlendMode::Normal;
  bool flipX = false;
  std::string file;      // particles, include
  bool active = true;    // particles
  std::string jsonPath;  // where it stands in its file, for messages
  std::vector<NodeData> children;
};

enum class TrackProperty { Position, Scale, Rotation, Opacity, Color, Visible, Picture };

enum class KeyEasing {
  Linear,
  Step,
  QuadIn,
  QuadOut,
  QuadInOut,
  CubicInOut,
  SineInOut,
  BackInOut,
  BounceInOut,
  ExponentialInOut
};
double applyKeyEasing(KeyEasing e, double t);

struct Keyframe {
  int frame = 0;
  std::array<float, 3> value{};  // numbers: x/y, rotation, opacity, r/g/b
  bool flag = false;             // visible
  std::string text;              // picture
  KeyEasing easing = KeyEasing::Linear;
};

struct TrackData {
  std::string nodePath;
  TrackProperty property = TrackProperty::Position;
  std::vector<Keyframe> keys;
};

struct AnimationData {
  std::string name;
  int start = 0, end = 0;
};

struct SceneData {
  std::string file;
  double fps = 60.0;
  NodeData root;
  std::vector<AnimationData> animations;
  std::vector<TrackData> tracks;

  const AnimationData* animation(std::string_view name) const;
};

// Reads scene-file text. On failure returns null and sets `error` to
// "scene <file>: <json path>: <what is wrong>".
std::shared_ptr<const SceneData> parseSceneData(std::string_view text, std::string_view file,
                                                std::string* error);

}  // namespace eng
