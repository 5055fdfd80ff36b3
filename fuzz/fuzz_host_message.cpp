// Feeds arbitrary bytes to the game as messages from the host: nothing may crash or leak, and
// whatever is not understood changes nothing but the log.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/HostBridge.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static eng::Engine* engine = [] {
    eng::setLogToStderr(false);
    auto* e = new eng::Engine({"/tmp/bellhop-fuzz-host-message/settings.json"});
    e->view().setFrameSize({1280, 720});
    e->host().setSender([](const std::string&) {});
    return e;
  }();
  HostBridge::receive(std::string(reinterpret_cast<const char*>(data), size));
  engine->settings().flushIfDirty();
  return 0;
}
