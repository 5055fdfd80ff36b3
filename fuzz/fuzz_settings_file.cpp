// Arbitrary bytes as the settings file: the store opens (empty or with what it could read) and
// writes a file it can read back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/log.hpp"
#include "engine/store/settings_store.hpp"
#include "fuzz_scratch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path dir = [] {
    eng::setLogToStderr(false);
    return fuzz::scratch("bellhop-fuzz-settings");
  }();
  for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
  const auto file = dir / "settings.json";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    eng::SettingsStore store(file);
    store.setBool("fuzzed", true);
    if (!store.sync()) __builtin_trap();
  }
  eng::SettingsStore again(file);
  if (!again.getBool("fuzzed", false)) __builtin_trap();
  return 0;
}
