// What a particle file says: the emitter settings of the widely used particle-designer format
// (an XML or binary property list with one dictionary), read by parseParticleConfig. Every key,
// its default and its meaning: docs/particle-format.md.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/geometry.hpp"
#include "engine/render/render_queue.hpp"

namespace eng {

// Gravity: particles fly off at a speed and angle and are pulled by gravity, radial and
// tangential acceleration. Radial: particles circle the emitter, their radius going from
// maxRadius to minRadius over their life.
enum class EmitterMode { Gravity, Radial };

// Where live particles live when the emitter moves:
//   Free     - in the world (scene): emitted at the emitter's world position, they stay where
//              they were emitted when the emitter or any of its ancestors moves (dust under a
//              finger, smoke trails);
//   Relative - in the emitter's parent: they follow the parent's moves, not the emitter's own;
//   Grouped  - in the emitter itself: all of them move with it.
enum class ParticlePositionType { Free, Relative, Grouped };

// Colour channels 0..1 (variances may go beyond; results are clamped to 0..1).
struct ParticleColor {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
  constexpr bool operator==(const ParticleColor&) const = default;
};

struct ParticleConfig {
  // The largest number of particles alive at once (0 .. kMaxParticlesLimit).
  int maxParticles = 0;
  // Seconds of emission; negative (the format writes -1) emits for ever.
  float duration = -1.f;
  EmitterMode mode = EmitterMode::Gravity;
  // Particles per second (0 .. kMaxEmissionRate): the file's emissionRate, else maxParticles /
  // particleLifespan (0 when the lifespan is 0).
  float emissionRate = 0.f;
  bool hasEmissionRate = false;  // the file gave emissionRate itself
  // A lifespan of 0 with a variance and no rate: an explosion, "everything at once" as the
  // editor shows it. The whole free budget is emitted in every frame of emission.
  bool emitsAllAtOnce = false;

  // Direction of emission, degrees counter-clockwise from +x (90 = up).
  float angle = 0.f, angleVariance = 0.f;

  // Gravity mode, in points and seconds.
  float speed = 0.f, speedVariance = 0.f;
  Vec2 gravity;
  float radialAcceleration = 0.f, radialAccelVariance = 0.f;
  float tangentialAcceleration = 0.f, tangentialAccelVariance = 0.f;
  bool rotationIsDir = false;  // a particle starts turned the way it flies

  // Radial mode, in points and degrees per second. A minRadius of -1 keeps the start radius.
  float maxRadius = 0.f, maxRadiusVariance = 0.f;
  float minRadius = -1.f, minRadiusVariance = 0.f;
  float rotatePerSecond = 0.f, rotatePerSecondVariance = 0.f;

  // Seconds a particle lives (>= 0).
  float lifespan = 0.f, lifespanVariance = 0.f;

  // Edge of a particle's square in points; a finishSize of -1 keeps the start size.
  float startSize = 16.f, startSizeVariance = 0.f;
  float finishSize = -1.f, finishSizeVariance = 0.f;

  // Degrees, clockwise on screen like node rotation.
  float rotationStart = 0.f, rotationStartVariance = 0.f;
  float rotationEnd = 0.f, rotationEndVariance = 0.f;

  ParticleColor startColor{1.f, 1.f, 1.f, 1.f}, startColorVariance{0.f, 0.f, 0.f, 0.f};
  ParticleColor finishColor{1.f, 1.f, 1.f, 1.f}, finishColorVariance{0.f, 0.f, 0.f, 0.f};

  // Where the emitter node is placed when it is created, and how far around its origin
  // particles are scattered (gravity mode), in points.
  Vec2 sourcePosition, sourcePositionVariance;

  // OpenGL blend factors as the designer wrote them (770 GL_SRC_ALPHA, 771
  // GL_ONE_MINUS_SRC_ALPHA, 1 GL_ONE). See blendMode().
  int blendFuncSource = 770;
  int blendFuncDestination = 771;

  std::string textureFileName;
  // The picture carried in the file (textureImageData), used when textureFileName is found
  // nowhere: base64 text of gzip or zlib data, as the file holds it, or the bytes themselves when
  // the file wrote them as property-list data. Decoded only when needed (embedded_picture.hpp).
  std::string textureImageData;
  bool textureImageDataIsBase64 = true;
  ParticlePositionType positionType = ParticlePositionType::Free;
  // yCoordFlipped -1: the vertical motion of particles is mirrored.
  bool yCoordFlipped = false;

  // The pairs files use are drawn as written: (770, 771) normal, (1, 771) premultiplied,
  // (770, 1) additive, (1, 1) premultiplied additive. Any other pair is drawn as the nearest of
  // them: additive when the destination is GL_ONE, premultiplied when the source is.
  BlendMode blendMode() const {
    const bool premultiplied = blendFuncSource == 1;
    if (blendFuncDestination == 1) return premultiplied ? BlendMode::PremultipliedAdditive : BlendMode::Additive;
    return premultiplied ? BlendMode::Premultiplied : BlendMode::Normal;
  }
  // The pair is one of the four drawn as written.
  bool blendIsExact() const {
    return (blendFuncSource == 770 || blendFuncSource == 1) && (blendFuncDestination == 771 || blendFuncDestination == 1);
  }
};

// "770, 771 (normal)": a blend mode as the pair of GL factors that draws it, for messages.
const char* describeBlend(BlendMode mode);

// More than a phone draws at a frame rate a child notices; files asking for more are clamped.
inline constexpr int kMaxParticlesLimit = 10000;
inline constexpr float kMaxEmissionRate = 10000.f;

// Reads one particle file's bytes (XML or binary property list). A pure function: no file
// access, no log. On failure returns nothing and, when `error` is given, sets it to one line
// naming the file and the key, e.g. "particles fire.plist: maxParticles: expected a number".
// When `warning` is given it is set to one line naming the file and what was clamped, or to
// nothing.
std::optional<ParticleConfig> parseParticleConfig(std::string_view bytes, std::string_view fileName,
                                                  std::string* error,
                                                  std::string* warning = nullptr);

}  // namespace eng
