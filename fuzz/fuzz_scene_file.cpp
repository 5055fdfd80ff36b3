// Arbitrary bytes as a scene file: either a scene comes out or one error line, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/timeline/scene_data.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto spec = eng::parseSceneData(std::string_view(reinterpret_cast<const char*>(data), size), "Fuzz.csb", &error);
  if (!spec && error.rfind("scene Fuzz.csb: ", 0) != 0) __builtin_trap();  // every fault names the file
  return 0;
}
