// Arbitrary bytes as a particle file (XML or binary property list).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/particles/particle_config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto config =
      eng::parseParticleConfig(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.plist", &error);
  if (!config && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
