#include "engine/particles/particle_system.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/base/log.hpp"
#include "engine/platform/engine.hpp"
#include "engine/particles/embedded_picture.hpp"
#include "engine/render/texture_cache.hpp"

namespace eng {
namespace {
namespace fs = std::filesystem;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kRadiansPerDegree = kPi / 180.f;
// Frame times are exact multiples of the interval in doubles; sums of them may fall a hair
// short of a whole emission interval.
constexpr double kEmitEpsilon = 1e-9;

// The process-wide seed sequence: the n-th system created gets the n-th seed, whatever the game
// draws from eng::random().
std::uint64_t nextSeed() {
  static std::atomic<std::uint64_t> counter{0};
  return 0x9A27'1C1E'5EEDull + counter.fetch_add(1, std::memory_order_relaxed);
}

float clamp01(float v) {
  return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

ParticleColor clamp01(ParticleColor c) {
  return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}

// The linear part of a transform applied to a vector.
Vec2 applyLinear(const AffineTransform& t, Vec2 v) {
  return {t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
}

// Rounded to nearest; scale is at most 255.
std::uint8_t toByte(float unit, unsigned scale) {
  return static_cast<std::uint8_t>(clamp01(unit) * static_cast<float>(scale) + 0.5f);
}

bool isRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

struct Picture {
  Ref<Texture> texture;
  ParticleSystem::TextureSource source;
};

// The picture the file carries, cached under `key`: decoded once, shared by every system made
// from the file. A picture that cannot be used is a placeholder with one line naming the file.
Picture embeddedPicture(TextureCache& textures, const std::string& particleFile, const ParticleConfig& config,
                        const std::string& key) {
  if (Ref<Texture> t = textures.cached(key))
    return {t, t->isPlaceholder() ? ParticleSystem::TextureSource::Placeholder : ParticleSystem::TextureSource::Embedded};
  std::string why;
  SDL_Surface* surface =
      decodeEmbeddedPicture(config.textureImageData, config.textureImageDataIsBase64, key, why);
  Ref<Texture> t = textures.add(
      key, surface, "particles " + particleFile + ": textureImageData: " + why + "; particles draw as a placeholder");
  return {t, t->isPlaceholder() ? ParticleSystem::TextureSource::Placeholder : ParticleSystem::TextureSource::Embedded};
}

// The picture a particle file names: next to the particle file first (designer tools write
// the bare file name of a picture that sits beside the particle file), then through the search
// paths, then the one the file carries. Never null; a picture found nowhere is a placeholder
// with one log line (the cache's).
Picture resolvePicture(TextureCache& textures, const FileUtils& files, const std::string& particleFile,
                       const std::string& particlePath, const ParticleConfig& config) {
  const std::string& picture = config.textureFileName;
  const fs::path name(picture);
  const fs::path logicalFolder = fs::path(particleFile).parent_path();
  const fs::path folder = fs::path(particlePath).parent_path();
  // Cached under the name the search paths would give it ("Adloading/star.png").
  const auto keyBeside = [&](const fs::path& relative) {
    return relative.is_absolute() ? (folder / relative).lexically_normal().generic_string()
                                  : (logicalFolder / relative).lexically_normal().generic_string();
  };
  const auto tryBeside = [&](const fs::path& relative) -> Ref<Texture> {
    const fs::path candidate = (folder / relative).lexically_normal();
    if (!isRegularFile(candidate)) return nullptr;
    return textures.loadFile(candidate.string(), keyBeside(relative));
  };
  const auto fromFile = [](Ref<Texture> t) {
    return Picture{t, t->isPlaceholder() ? ParticleSystem::TextureSource::Placeholder : ParticleSystem::TextureSource::File};
  };
  const bool embedded = !config.textureImageData.empty();
  if (picture.empty()) {
    if (embedded) return embeddedPicture(textures, particleFile, config, particleFile + "#textureImageData");
    log("particles %s: no textureFileName; particles draw as a placeholder", particleFile.c_str());
    return {TextureCache::makePlaceholder(particleFile), ParticleSystem::TextureSource::Placeholder};
  }
  if (Ref<Texture> t = tryBeside(name)) return fromFile(t);
  // "/Users/someone/Desktop/star.png" or "images/star.png" exported next to the file.
  if (name.has_parent_path() && name.has_filename())
    if (Ref<Texture> t = tryBeside(name.filename())) return fromFile(t);
  if (Ref<Texture> t = textures.cached(picture)) return fromFile(t);
  const std::string path = files.fullPathFor(picture);
  if (embedded && path.empty())
    return embeddedPicture(textures, particleFile, config, keyBeside(name.has_filename() ? name.filename() : name));
  return fromFile(textures.loadFile(path, picture));
}

}  // namespace

bool ParticleSystem::init(const std::string& file) {
  file_ = file;
  random_.reseed(nextSeed());
  seeded_ = true;
  Engine* engine = Engine::currentOrNull();
  const std::string path = engine ? engine->files().fullPathFor(file) : std::string();
  if (path.empty()) {
    log("missing particle file: %s", file.c_str());
    return true;
  }
  const auto bytes = FileUtils::readFile(path);
  if (!bytes) {
    log("unreadable particle file: %s", file.c_str());
    return true;
  }
  std::string error, warning;
  auto config = parseParticleConfig(*bytes, file, &error, &warning);
  if (!config) {
    log("%s", error.c_str());
    return true;
  }
  if (!warning.empty()) log("%s", warning.c_str());
  Picture picture = resolvePicture(engine->textures(), engine->files(), file, path, *config);
  // The text is no use once the picture is decoded and cached.
  config->textureImageData.clear();
  config->textureImageData.shrink_to_fit();
  init(*config, std::move(picture.texture));
  textureSource_ = picture.source;
  return true;
}

bool ParticleSystem::init(const ParticleConfig& config, Ref<Texture> texture) {
  if (!seeded_) random_.reseed(nextSeed());
  seeded_ = true;
  config_ = config;
  config_.maxParticles = std::clamp(config_.maxParticles, 0, kMaxParticlesLimit);
  config_.lifespan = std::max(config_.lifespan, 0.f);
  config_.emissionRate = std::max(config_.emissionRate, 0.f);
  loaded_ = true;
  active_ = true;
  positionType_ = config_.positionType;
  blend_ = config_.blendMode();
  yFlip_ = config_.yCoordFlipped ? -1.f : 1.f;
  textureSource_ = texture && !texture->isPlaceholder() ? TextureSource::File : TextureSource::Placeholder;
  texture_ = texture ? std::move(texture) : TextureCache::makePlaceholder("particles");
  setPosition(config_.sourcePosition);
  particles_.reserve(static_cast<std::size_t>(config_.maxParticles));
  vertices_.reserve(static_cast<std::size_t>(config_.maxParticles) * 4);
  return true;
}

void ParticleSystem::setTexture(Ref<Texture> texture) {
  if (!texture) return;
  textureSource_ = texture->isPlaceholder() ? TextureSource::Placeholder : TextureSource::File;
  texture_ = std::move(texture);
}

void ParticleSystem::resetSystem() {
  particles_.clear();
  elapsed_ = 0.0;
  emitCounter_ = 0.0;
  hasLastOrigin_ = false;
  active_ = loaded_;
}

void ParticleSystem::stopSystem() {
  active_ = false;
  emitCounter_ = 0.0;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  // The emitter may have been moved while off the stage: no trail from where it was.
  hasLastOrigin_ = false;
  if (!loaded_) return;  // a broken system has nothing to simulate
  if (Engine* engine = Engine::currentOrNull())
    engine->scheduler().scheduleUpdate(this, [this](double dt) { update(dt); });
}

void ParticleSystem::onExit() {
  if (Engine* engine = Engine::currentOrNull()) engine->scheduler().unscheduleUpdate(this);
  Node::onExit();
}

AffineTransform ParticleSystem::simulationToWorld(PositionType type) const {
  switch (type) {
    case PositionType::Free:
      return AffineTransform::identity();
    case PositionType::Relative:
      return parent() ? parent()->nodeToWorldTransform() : AffineTransform::identity();
    case PositionType::Grouped:
      break;
  }
  return nodeToWorldTransform();
}

Vec2 ParticleSystem::emitterOrigin() const {
  switch (positionType_) {
    case PositionType::Free:
      return nodeToWorldTransform().apply({0.f, 0.f});
    case PositionType::Relative:
      return nodeToParentTransform().apply({0.f, 0.f});
    case PositionType::Grouped:
      break;
  }
  return {0.f, 0.f};
}

void ParticleSystem::setPositionType(PositionType type) {
  if (type == positionType_) return;
  // Live particles keep their place: re-express their emission points in the new space.
  const AffineTransform convert =
      simulationToWorld(type).inverse() * simulationToWorld(positionType_);
  for (Particle& p : particles_) p.origin = convert.apply(p.origin);
  positionType_ = type;
  hasLastOrigin_ = false;
}

Vec2 ParticleSystem::particleWorldPosition(std::size_t index) const {
  if (index >= particles_.size()) return {};
  const Particle& p = particles_[index];
  return simulationToWorld(positionType_).apply(p.origin) +
         applyLinear(nodeToWorldTransform(), p.offset);
}

void ParticleSystem::emit(Vec2 origin, float age) {
  const ParticleConfig& c = config_;
  Particle p;
  p.timeToLive = std::max(0.f, c.lifespan + c.lifespanVariance * spread());
  // Per second of life; a particle without life never changes.
  const float perLife = p.timeToLive > 0.f ? 1.f / p.timeToLive : 0.f;
  p.origin = origin;
  p.offset = {c.sourcePositionVariance.x * spread(), c.sourcePositionVariance.y * spread()};

  const ParticleColor start =
      clamp01(ParticleColor{c.startColor.r + c.startColorVariance.r * spread(),
                            c.startColor.g + c.startColorVariance.g * spread(),
                            c.startColor.b + c.startColorVariance.b * spread(),
                            c.startColor.a + c.startColorVariance.a * spread()});
  const ParticleColor end =
      clamp01(ParticleColor{c.finishColor.r + c.finishColorVariance.r * spread(),
                            c.finishColor.g + c.finishColorVariance.g * spread(),
                            c.finishColor.b + c.finishColorVariance.b * spread(),
                            c.finishColor.a + c.finishColorVariance.a * spread()});
  p.color = start;
  p.colorSpeed = {(end.r - start.r) * perLife, (end.g - start.g) * perLife,
                  (end.b - start.b) * perLife, (end.a - start.a) * perLife};

  p.size = std::max(0.f, c.startSize + c.startSizeVariance * spread());
  if (c.finishSize != -1.f) {
    const float endSize = std::max(0.f, c.finishSize + c.finishSizeVariance * spread());
    p.sizeSpeed = (endSize - p.size) * perLife;
  }

  const float startSpin = c.rotationStart + c.rotationStartVariance * spread();
  const float endSpin = c.rotationEnd + c.rotationEndVariance * spread();
  p.rotation = startSpin;
  p.rotationSpeed = (endSpin - startSpin) * perLife;

  const float direction = (c.angle + c.angleVariance * spread()) * kRadiansPerDegree;
  if (c.mode == EmitterMode::Gravity) {
    const float speed = c.speed + c.speedVariance * spread();
    p.velocity = {std::cos(direction) * speed, std::sin(direction) * speed};
    p.radialAccel = c.radialAcceleration + c.radialAccelVariance * spread();
    p.tangentialAccel = c.tangentialAcceleration + c.tangentialAccelVariance * spread();
    // Turned the way it flies on screen, where a flipped file mirrors its flight.
    if (c.rotationIsDir && (p.velocity.x != 0.f || p.velocity.y != 0.f))
      p.rotation = -std::atan2(p.velocity.y * yFlip_, p.velocity.x) / kRadiansPerDegree;
  } else {
    const float startRadius = c.maxRadius + c.maxRadiusVariance * spread();
    const float endRadius = c.minRadius + c.minRadiusVariance * spread();
    p.radius = startRadius;
    p.radiusSpeed = c.minRadius == -1.f ? 0.f : (endRadius - startRadius) * perLife;
    p.angle = direction;
    p.angularSpeed = (c.rotatePerSecond + c.rotatePerSecondVariance * spread()) * kRadiansPerDegree;
  }

  // It came out `age` seconds before the end of this frame. A rounding hair of a frame (frame
  // times subtract inexactly) is no age: advanced by it, the particle would leave the emitter and
  // take its radial direction a frame early, so that its path depended on when the system came
  // on stage.
  if (p.timeToLive <= age) return;
  advance(p, age > kEmitEpsilon ? age : 0.f);
  particles_.push_back(p);
}

// One particle, dt seconds on (its life is counted by the caller).
void ParticleSystem::advance(Particle& p, float dt) const {
  if (config_.mode == EmitterMode::Gravity) {
    // Velocity and accelerations live in the file's own (unflipped) space; the offset is as drawn,
    // its y mirrored by a flipped file, so the way from the emitter is taken back unflipped.
    const Vec2 from{p.offset.x, p.offset.y * yFlip_};
    Vec2 radial;
    if (from.x != 0.f || from.y != 0.f) {
      const float inv = 1.f / std::sqrt(from.x * from.x + from.y * from.y);
      radial = {from.x * inv, from.y * inv};
    }
    const Vec2 acceleration{
        radial.x * p.radialAccel - radial.y * p.tangentialAccel + config_.gravity.x,
        radial.y * p.radialAccel + radial.x * p.tangentialAccel + config_.gravity.y};
    p.velocity.x += acceleration.x * dt;
    p.velocity.y += acceleration.y * dt;
    p.offset.x += p.velocity.x * dt;
    p.offset.y += p.velocity.y * dt * yFlip_;
  } else {
    p.angle += p.angularSpeed * dt;
    p.radius += p.radiusSpeed * dt;
    // Radial files are authored with angle 0 to the left of the emitter.
    p.offset = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius * yFlip_};
  }
  p.color.r += p.colorSpeed.r * dt;
  p.color.g += p.colorSpeed.g * dt;
  p.color.b += p.colorSpeed.b * dt;
  p.color.a += p.colorSpeed.a * dt;
  p.size = std::max(0.f, p.size + p.sizeSpeed * dt);
  p.rotation += p.rotationSpeed * dt;
}

void ParticleSystem::update(double dt) {
  if (!loaded_ || !(dt > 0.0)) return;
  const float step = static_cast<float>(dt);

  // Live particles: age, move, and drop the dead in place (keeping order: newest draw on top).
  std::size_t alive = 0;
  for (std::size_t i = 0, n = particles_.size(); i < n; ++i) {
    Particle& p = particles_[i];
    p.timeToLive -= step;
    if (p.timeToLive <= 0.f) continue;
    advance(p, step);
    if (alive != i) particles_[alive] = p;
    ++alive;
  }
  particles_.resize(alive);

  const Vec2 origin = emitterOrigin();
  const Vec2 from = hasLastOrigin_ ? lastOrigin_ : origin;
  lastOrigin_ = origin;
  hasLastOrigin_ = true;
  if (!active_) return;

  // Emission during this frame, or during the part of it left of the duration.
  const bool endless = config_.duration < 0.f;
  const double window =
      endless ? dt : std::clamp(static_cast<double>(config_.duration) - elapsed_, 0.0, dt);
  const auto capacity = static_cast<std::size_t>(config_.maxParticles);
  if (config_.emitsAllAtOnce && window > 0.0) {
    while (particles_.size() < capacity) emit(origin, 0.f);
  } else if (config_.emissionRate > 0.f) {
    const double interval = 1.0 / config_.emissionRate;
    // While full no emission is due, so there is no burst when room comes back.
    if (particles_.size() < capacity) emitCounter_ += window;
    while (particles_.size() < capacity && emitCounter_ + kEmitEpsilon >= interval) {
      emitCounter_ -= interval;
      // Seconds between its emission and the end of the frame; along the way the emitter made
      // since the last frame, so a moving emitter leaves an even trail.
      const double age = std::max(emitCounter_, 0.0) + (dt - window);
      const float along = static_cast<float>(std::clamp(1.0 - age / dt, 0.0, 1.0));
      emit(from + (origin - from) * along, static_cast<float>(age));
    }
    if (particles_.size() >= capacity) emitCounter_ = std::min(emitCounter_, interval);
  }
  elapsed_ += dt;
  if (!endless && elapsed_ + kEmitEpsilon >= config_.duration) stopSystem();
}

void ParticleSystem::draw(RenderQueue& queue, const DrawContext& context) {
  if (!texture_ || particles_.empty() || context.opacity == 0) return;
  // Emission points are in the position type's space; offsets, sizes and spins in ours.
  AffineTransform toNode;
  switch (positionType_) {
    case PositionType::Free:
      toNode = worldToNodeTransform();
      break;
    case PositionType::Relative:
      toNode = nodeToParentTransform().inverse();
      break;
    case PositionType::Grouped:
      break;
  }
  const AffineTransform originToFrame = context.toFrame * toNode;
  const AffineTransform& toFrame = context.toFrame;
  const Color3B tint = color();
  const unsigned opacity = context.opacity;
  // The premultiplied modes leave the alpha out of the colour, so a fading node fades the colour
  // itself as well.
  const float fade = isPremultiplied(blend_) ? static_cast<float>(opacity) / 255.f : 1.f;

  vertices_.resize(particles_.size() * 4);
  Vertex* v = vertices_.data();
  for (const Particle& p : particles_) {
    const Vec2 center = originToFrame.apply(p.origin) + applyLinear(toFrame, p.offset);
    const float half = p.size * 0.5f;
    // Clockwise on screen is negative in the y-up node space.
    float cs = 1.f, sn = 0.f;
    if (p.rotation != 0.f) {
      const float r = -p.rotation * kRadiansPerDegree;
      cs = std::cos(r);
      sn = std::sin(r);
    }
    const Vec2 ex = applyLinear(toFrame, {cs * half, sn * half});
    const Vec2 ey = applyLinear(toFrame, {-sn * half, cs * half});
    const std::uint8_t r = toByte(p.color.r * fade, tint.r), g = toByte(p.color.g * fade, tint.g),
                       b = toByte(p.color.b * fade, tint.b), a = toByte(p.color.a, opacity);
    // Bottom-left, bottom-right, top-right, top-left of the picture.
    v[0] = {center.x - ex.x - ey.x, center.y - ex.y - ey.y, r, g, b, a, 0.f, 1.f};
    v[1] = {center.x + ex.x - ey.x, center.y + ex.y - ey.y, r, g, b, a, 1.f, 1.f};
    v[2] = {center.x + ex.x + ey.x, center.y + ex.y + ey.y, r, g, b, a, 1.f, 0.f};
    v[3] = {center.x - ex.x + ey.x, center.y - ex.y + ey.y, r, g, b, a, 0.f, 0.f};
    v += 4;
  }
  queue.addQuads(texture_, blend_, vertices_.data(), particles_.size());
}

}  // namespace eng
