// A particle emitter node, read from a particle-designer file (docs/particle-format.md).
//
//   auto dust = eng::ParticleSystem::create("particles/dust.plist");
//   layer->addChild(dust);
//   dust->setPosition(finger);   // Free particles already emitted stay where they are
//
// A system is active from creation and simulates only while it is on the stage, with the exact
// clock time the scheduler gives it. A missing or broken file logs one line naming it and yields
// a system that exists but never emits, so game code never has to check for null.
//
// Randomness: every system draws from its own eng::Random, seeded once at creation from a
// process-wide counter (the n-th system created in the process always gets the same seed). It
// never touches eng::random(), so the game's own random sequence does not depend on how many
// particles were emitted, nor on how many systems were made.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/random.hpp"
#include "engine/particles/particle_config.hpp"
#include "engine/render/render_queue.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/node.hpp"

namespace eng {

class ParticleSystem : public Node {
 public:
  using PositionType = ParticlePositionType;
  using enum ParticlePositionType;  // ParticleSystem::Free, ::Relative, ::Grouped

  // One live particle. `origin` is where it was emitted, in the space of the position type
  // (world for Free, the parent's for Relative, the system's own for Grouped); `offset` is how
  // far it has gone from there, in the system's own axes and units.
  struct Particle {
    Vec2 origin;
    Vec2 offset;
    Vec2 velocity;                // gravity mode, points per second
    float radialAccel = 0.f;      // gravity mode
    float tangentialAccel = 0.f;  // gravity mode
    float angle = 0.f;            // radial mode, radians
    float angularSpeed = 0.f;     // radial mode, radians per second
    float radius = 0.f;           // radial mode
    float radiusSpeed = 0.f;      // radial mode, points per second
    ParticleColor color, colorSpeed;
    float size = 0.f, sizeSpeed = 0.f;
    float rotation = 0.f, rotationSpeed = 0.f;  // degrees, clockwise
    float timeToLive = 0.f;
  };

  // `file` is resolved through Engine::current().files().
  static Ref<ParticleSystem> create(const std::string& file) {
    return makeInitialized<ParticleSystem>(file);
  }
  // From settings made in code; a null texture draws the placeholder.
  static Ref<ParticleSystem> createWithConfig(const ParticleConfig& config,
                                              Ref<Texture> texture = nullptr) {
    return makeInitialized<ParticleSystem>(config, std::move(texture));
  }
  // The base build step stays callable beside this one.
  using Node::init;
  bool init(const std::string& file);
  bool init(const ParticleConfig& config, Ref<Texture> texture);

  // The name it was created from ("" for createWithConfig).
  const std::string& file() const { return file_; }
  // False when the file was missing or broken: such a system never emits.
  bool isLoaded() const { return loaded_; }
  const ParticleConfig& config() const { return config_; }

  // --- running
  // Starts again from the beginning: live particles go, elapsed time is 0, emitting again.
  void resetSystem();
  // Stops emitting; live particles finish their lives.
  void stopSystem();
  // Emitting (a finite duration ends it; stopSystem too).
  bool isActive() const { return active_; }
  // Seconds simulated since creation or the last reset.
  double elapsed() const { return elapsed_; }
  std::size_t particleCount() const { return particles_.size(); }
  int totalParticles() const { return config_.maxParticles; }
  std::span<const Particle> particles() const { return particles_; }
  // Where a live particle is now, in world (scene) coordinates.
  Vec2 particleWorldPosition(std::size_t index) const;

  // --- settings
  PositionType positionType() const { return positionType_; }
  // Live particles keep their place on screen.
  void setPositionType(PositionType type);
  float duration() const { return config_.duration; }
  void setDuration(float seconds) { config_.duration = seconds; }
  float emissionRate() const { return config_.emissionRate; }
  void setEmissionRate(float perSecond) {
    config_.emissionRate = perSecond > 0.f ? perSecond : 0.f;
  }
  BlendMode blendMode() const { return blend_; }
  void setBlendMode(BlendMode mode) { blend_ = mode; }
  bool isBlendAdditive() const {
    return blend_ == BlendMode::Additive || blend_ == BlendMode::PremultipliedAdditive;
  }
  // Keeps whether the picture is drawn premultiplied.
  void setBlendAdditive(bool additive) {
    if (isPremultiplied(blend_))
      blend_ = additive ? BlendMode::PremultipliedAdditive : BlendMode::Premultiplied;
    else
      blend_ = additive ? BlendMode::Additive : BlendMode::Normal;
  }
  Texture* texture() const { return texture_; }
  // Where the picture came from: a picture file, the one the particle file carries
  // (textureImageData), or neither (the placeholder).
  enum class TextureSource { File, Embedded, Placeholder };
  TextureSource textureSource() const { return textureSource_; }
  void setTexture(Ref<Texture> texture);
  // Replays a particular sequence (tests, replays).
  void setRandomSeed(std::uint64_t seed) { random_.reseed(seed); }

  // --- engine
  // One step of the simulation; the scheduler calls it every frame while on stage.
  void update(double dt);
  void onEnter() override;
  void onExit() override;
  void draw(RenderQueue& queue, const DrawContext& context) override;

 private:
  float spread() { return random_.between(-1.f, 1.f); }
  // The emitter's origin in the space of the current position type.
  Vec2 emitterOrigin() const;
  AffineTransform simulationToWorld(PositionType type) const;
  void emit(Vec2 origin, float age);
  void advance(Particle& p, float dt) const;

  std::string file_;
  ParticleConfig config_;
  bool loaded_ = false;
  bool seeded_ = false;
  bool active_ = false;
  double elapsed_ = 0.0;
  double emitCounter_ = 0.0;
  Vec2 lastOrigin_;
  bool hasLastOrigin_ = false;
  PositionType positionType_ = PositionType::Free;
  BlendMode blend_ = BlendMode::Normal;
  float yFlip_ = 1.f;
  Ref<Texture> texture_;
  TextureSource textureSource_ = TextureSource::Placeholder;
  Random random_;
  std::vector<Particle> particles_;
  std::vector<Vertex> vertices_;
};

}  // namespace eng
