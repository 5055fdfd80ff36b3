#include "engine/particles/particle_config.hpp"

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {
namespace {

// Property lists are parsed by libplist, a real property-list parser: it reads XML and binary
// plists alike and hands back typed nodes (real, integer, string, bool, ...). So a number reads
// the same whether the designer wrote it as <real>, <integer> or <string>, and a value of the
// wrong kind (an <array/>, <date>, a word) is told apart from a missing key.

struct PlistDeleter {
  void operator()(void* node) const {
    if (node) plist_free(static_cast<plist_t>(node));
  }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Bigger than any particle file could sensibly be; libplist takes 32-bit lengths.
constexpr std::size_t kMaxFileBytes = 16u << 20;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A whole string as a number, locale-independent ("0.5", " 12 ", "+3", "-1e2").
std::optional<double> parseNumberText(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A string node's text, or nothing when it holds a NUL: a binary plist can carry one, and
// libplist's own copy function aborts on it.
std::optional<std::string> stringOf(plist_t node) {
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  if (!text) return std::string();
  const std::string_view view(text, static_cast<std::size_t>(length));
  if (view.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(view);
}

class Reader {
 public:
  Reader(plist_t dict, std::string prefix, std::string* error)
      : prefix_(std::move(prefix)), error_(error) {
    // Keys are matched without regard to case: designer tools disagree on some spellings
    // (FinishParticleSizeVariance and finishParticleSizeVariance are both about).
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    if (!it) return;
    for (;;) {
      char* key = nullptr;
      plist_t value = nullptr;
      plist_dict_next_item(dict, it, &key, &value);
      if (!value) {
        std::free(key);
        break;
      }
      if (key) nodes_.emplace(lower(key), value);  // the first of duplicate keys wins
      std::free(key);
    }
    std::free(it);
  }

  bool failed() const { return failed_; }
  // The keys whose value was not a finite number (NaN, inf) and took their default instead.
  const std::vector<std::string>& notFinite() const { return notFinite_; }

  plist_t find(std::string_view key) const {
    const auto it = nodes_.find(lower(key));
    return it == nodes_.end() ? nullptr : it->second;
  }

  // A finite number, or `fallback` when the key is absent. Booleans count only where allowed.
  double number(std::string_view key, double fallback, bool allowBool = false) {
    plist_t node = find(key);
    if (!node || failed_) return fallback;
    switch (plist_get_node_type(node)) {
      case PLIST_REAL: {
        double v = 0.0;
        plist_get_real_val(node, &v);
        return finite(key, v, fallback);
      }
      case PLIST_UINT: {
        // libplist 2.2 keeps negative integers as their 64-bit two's complement.
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return static_cast<double>(static_cast<std::int64_t>(v));
      }
      case PLIST_STRING: {
        const std::optional<std::string> text = stringOf(node);
        if (!text) break;
        if (auto v = parseNumberText(*text)) return finite(key, *v, fallback);
        break;
      }
      case PLIST_BOOLEAN:
        if (allowBool) {
          std::uint8_t b = 0;
          plist_get_bool_val(node, &b);
          return b ? 1.0 : 0.0;
        }
        break;
      default:
        break;
    }
    return fail(key, "expected a number"), fallback;
  }

  float real(std::string_view key, float fallback) {
    return static_cast<float>(number(key, fallback));
  }

  // A number that must be one of the integers lo..hi (written as 1 or 1.0 alike).
  int choice(std::string_view key, int fallback, int lo, int hi, const char* what) {
    const double v = number(key, fallback);
    if (failed_) return fallback;
    if (v != std::floor(v) || v < lo || v > hi) return fail(key, what), fallback;
    return static_cast<int>(v);
  }

  std::string string(std::string_view key) {
    plist_t node = find(key);
    if (!node || failed_) return {};
    if (plist_get_node_type(node) != PLIST_STRING)
      return fail(key, "expected a string"), std::string();
    const std::optional<std::string> text = stringOf(node);
    if (!text) return fail(key, "expected a string without NUL characters"), std::string();
    return *text;
  }

  void fail(std::string_view key, std::string_view why) {
    if (failed_) return;  // the first fault is the one reported
    failed_ = true;
    if (error_) *error_ = prefix_ + std::string(key) + ": " + std::string(why);
  }

 private:
  // Shipped files carry NaN in keys such as rotationStart: such a key takes its default (the
  // limits checked afterwards still refuse or clamp what would be unsafe).
  double finite(std::string_view key, double v, double fallback) {
    if (std::isfinite(v)) return v;
    // How many particles and how long they live decide what the system costs: never guessed.
    for (std::string_view sizing : {"maxParticles", "particleLifespan", "particleLifespanVariance", "emissionRate", "duration"})
      if (key == sizing) return fail(key, "expected a finite number"), fallback;
    if (std::find(notFinite_.begin(), notFinite_.end(), key) == notFinite_.end()) notFinite_.emplace_back(key);
    return fallback;
  }

  std::string prefix_;
  std::string* error_;
  bool failed_ = false;
  std::vector<std::string> notFinite_;
  std::unordered_map<std::string, plist_t> nodes_;
};

ParticleColor readColor(Reader& r, const char* prefix, ParticleColor fallback) {
  const std::string p(prefix);
  return {r.real(p + "Red", fallback.r), r.real(p + "Green", fallback.g),
          r.real(p + "Blue", fallback.b), r.real(p + "Alpha", fallback.a)};
}

}  // namespace

const char* describeBlend(BlendMode mode) {
  switch (mode) {
    case BlendMode::Normal: return "770, 771 (normal)";
    case BlendMode::Additive: return "770, 1 (additive)";
    case BlendMode::Premultiplied: return "1, 771 (premultiplied)";
    case BlendMode::PremultipliedAdditive: return "1, 1 (premultiplied additive)";
  }
  return "770, 771 (normal)";
}

std::optional<ParticleConfig> parseParticleConfig(std::string_view bytes, std::string_view fileName,
                                                  std::string* error, std::string* warning) {
  const std::string prefix = "particles " + std::string(fileName) + ": ";
  if (warning) warning->clear();
  std::string clamped;  // what was above what a phone can draw, as the file said it
  const auto clamp = [&](const std::string& what, double value) {
    char number[32];
    std::snprintf(number, sizeof number, "%.10g", value);
    clamped += (clamped.empty() ? "" : ", ") + what + " " + number;
  };
  auto fail = [&](const std::string& why) -> std::optional<ParticleConfig> {
    if (error) *error = prefix + why;
    return std::nullopt;
  };
  if (bytes.size() > kMaxFileBytes) return fail("file too large for a particle file");

  // Exporters write a UTF-8 byte-order mark before the XML (legal XML) and leave text after the
  // end of the property list: neither is part of it.
  std::string_view body = bytes;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  if (body.substr(0, 1) == "<") {
    constexpr std::string_view kEnd = "</plist>";
    if (const auto end = body.find(kEnd); end != std::string_view::npos) body = body.substr(0, end + kEnd.size());
  }
  // A copy ends in NUL, so the parser never reads past the end of what it was given.
  const std::string text(body);
  plist_t rootNode = nullptr;
  plist_from_memory(text.c_str(), static_cast<std::uint32_t>(text.size()), &rootNode);
  PlistPtr root(rootNode);
  if (!root) return fail("not a property list (malformed XML or binary plist)");
  if (plist_get_node_type(rootNode) != PLIST_DICT)
    return fail("expected a dictionary at the top level");

  Reader r(rootNode, prefix, error);
  ParticleConfig c;

  // maxParticles and particleLifespan are required: without them a file says nothing.
  if (!r.find("maxParticles")) return fail("maxParticles: missing");
  if (!r.find("particleLifespan")) return fail("particleLifespan: missing");
  const double maxParticles = r.number("maxParticles", 0.0);
  if (r.failed()) return std::nullopt;
  // Negative counts and lifespans are errors, not clamped: they mean a broken file.
  if (maxParticles < 0) return fail("maxParticles: must not be negative");
  if (maxParticles > kMaxParticlesLimit) {
    clamp("maxParticles", maxParticles);
    c.maxParticles = kMaxParticlesLimit;
  } else {
    c.maxParticles = static_cast<int>(maxParticles);  // 50.7 reads as 50, as the format's tools do
  }

  c.lifespan = r.real("particleLifespan", 0.f);
  if (r.failed()) return std::nullopt;
  if (c.lifespan < 0) return fail("particleLifespan: must not be negative");
  c.lifespanVariance = r.real("particleLifespanVariance", 0.f);

  c.duration = r.real("duration", -1.f);
  c.mode = r.choice("emitterType", 0, 0, 1, "expected 0 (gravity) or 1 (radial)") == 1
               ? EmitterMode::Radial
               : EmitterMode::Gravity;
  c.positionType = static_cast<ParticlePositionType>(
      r.choice("positionType", 0, 0, 2, "expected 0 (free), 1 (relative) or 2 (grouped)"));

  if (r.find("emissionRate")) {
    c.emissionRate = r.real("emissionRate", 0.f);
    if (r.failed()) return std::nullopt;
    if (c.emissionRate < 0) return fail("emissionRate: must not be negative");
    c.hasEmissionRate = true;
  } else {
    c.emissionRate = c.lifespan > 0 ? static_cast<float>(c.maxParticles / c.lifespan) : 0.f;
    c.emitsAllAtOnce = c.lifespan == 0 && c.lifespanVariance > 0;
  }
  if (c.emissionRate > kMaxEmissionRate) {
    clamp(c.hasEmissionRate ? "emissionRate" : "maxParticles / particleLifespan", c.emissionRate);
    clamped += " per second";
    c.emissionRate = kMaxEmissionRate;
  }

  c.angle = r.real("angle", 0.f);
  c.angleVariance = r.real("angleVariance", 0.f);

  c.speed = r.real("speed", 0.f);
  c.speedVariance = r.real("speedVariance", 0.f);
  c.gravity = {r.real("gravityx", 0.f), r.real("gravityy", 0.f)};
  c.radialAcceleration = r.real("radialAcceleration", 0.f);
  c.radialAccelVariance = r.real("radialAccelVariance", 0.f);
  c.tangentialAcceleration = r.real("tangentialAcceleration", 0.f);
  c.tangentialAccelVariance = r.real("tangentialAccelVariance", 0.f);
  c.rotationIsDir = r.number("rotationIsDir", 0.0, true) != 0.0;

  c.maxRadius = r.real("maxRadius", 0.f);
  c.maxRadiusVariance = r.real("maxRadiusVariance", 0.f);
  c.minRadius = r.real("minRadius", -1.f);
  c.minRadiusVariance = r.real("minRadiusVariance", 0.f);
  c.rotatePerSecond = r.real("rotatePerSecond", 0.f);
  c.rotatePerSecondVariance = r.real("rotatePerSecondVariance", 0.f);

  c.startSize = r.real("startParticleSize", 16.f);
  c.startSizeVariance = r.real("startParticleSizeVariance", 0.f);
  c.finishSize = r.real("finishParticleSize", -1.f);
  c.finishSizeVariance = r.real("finishParticleSizeVariance", 0.f);

  c.rotationStart = r.real("rotationStart", 0.f);
  c.rotationStartVariance = r.real("rotationStartVariance", 0.f);
  c.rotationEnd = r.real("rotationEnd", 0.f);
  c.rotationEndVariance = r.real("rotationEndVariance", 0.f);

  c.startColor = readColor(r, "startColor", {1.f, 1.f, 1.f, 1.f});
  c.startColorVariance = readColor(r, "startColorVariance", {0.f, 0.f, 0.f, 0.f});
  c.finishColor = readColor(r, "finishColor", c.startColor);
  c.finishColorVariance = readColor(r, "finishColorVariance", {0.f, 0.f, 0.f, 0.f});

  c.sourcePosition = {r.real("sourcePositionx", 0.f), r.real("sourcePositiony", 0.f)};
  c.sourcePositionVariance = {r.real("sourcePositionVariancex", 0.f),
                              r.real("sourcePositionVariancey", 0.f)};

  const double src = r.number("blendFuncSource", 770.0);
  const double dst = r.number("blendFuncDestination", 771.0);
  if (!r.failed()) {
    if (src != std::floor(src) || std::fabs(src) > 1e9)
      r.fail("blendFuncSource", "expected a GL blend factor");
    if (dst != std::floor(dst) || std::fabs(dst) > 1e9)
      r.fail("blendFuncDestination", "expected a GL blend factor");
  }
  c.blendFuncSource = static_cast<int>(src);
  c.blendFuncDestination = static_cast<int>(dst);

  c.textureFileName = r.string("textureFileName");
  // A picture that cannot be used is no reason to refuse the file: the system shows the
  // placeholder and says why when it needs the picture.
  std::string ignored;
  if (plist_t data = r.find("textureImageData")) {
    if (plist_get_node_type(data) == PLIST_STRING) {
      std::uint64_t length = 0;
      if (const char* text = plist_get_string_ptr(data, &length)) c.textureImageData.assign(text, length);
    } else if (plist_get_node_type(data) == PLIST_DATA) {
      std::uint64_t length = 0;
      if (const char* bytes = plist_get_data_ptr(data, &length)) c.textureImageData.assign(bytes, length);
      c.textureImageDataIsBase64 = false;
    } else {
      ignored = "textureImageData: expected base64 text or data, ignored";
    }
  }
  c.yCoordFlipped = r.number("yCoordFlipped", 1.0, true) < 0.0;

  if (r.failed()) return std::nullopt;
  static_assert(kMaxEmissionRate == kMaxParticlesLimit, "the warning names one limit for both");
  if (warning && !clamped.empty()) {
    *warning = prefix + "clamped to " + std::to_string(kMaxParticlesLimit) +
               ", the most a phone can draw: " + clamped;
  }
  if (warning && !c.blendIsExact()) {
    *warning += (warning->empty() ? prefix : std::string("; ")) + "blend " + std::to_string(c.blendFuncSource) +
                ", " + std::to_string(c.blendFuncDestination) + " is drawn as " + describeBlend(c.blendMode());
  }
  if (warning && !ignored.empty()) *warning += (warning->empty() ? prefix : std::string("; ")) + ignored;
  if (warning && !r.notFinite().empty()) {
    std::string keys;
    for (const std::string& key : r.notFinite()) keys += (keys.empty() ? "" : ", ") + key;
    *warning += (warning->empty() ? prefix : std::string("; ")) + "not a finite number, the default is used: " + keys;
  }
  return c;
}

}  // namespace eng
