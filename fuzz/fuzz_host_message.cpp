// Feeds arbitrary bytes to the game as messages from the host: nothing may crash or leak, and
// whatever is not understood changes nothing but the log: the settings file reads the same
// before and after, nothing is set and nothing is sent back. What may be understood is read here
// on its own (a JSON object naming "returnFromBanner" or "returnFromUnity", with a string
// "bundleid" among its "calling_method_params"), and then only that message's keys may be set.
#include <jansson.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/HostBridge.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/engine.hpp"
#include "fuzz_scratch.hpp"

namespace {

enum class Meaning { Nothing, Banner, Unity };

Meaning meaningOf(const std::uint8_t* data, std::size_t size) {
  json_error_t error;
  json_t* root = json_loadb(reinterpret_cast<const char*>(data), size, 0, &error);
  if (!root) return Meaning::Nothing;
  Meaning meaning = Meaning::Nothing;
  const char* name = json_string_value(json_object_get(root, "calling_method_name"));
  const json_t* params = json_object_get(root, "calling_method_params");
  if (name && json_is_string(json_object_get(params, "bundleid"))) {
    const std::string method = name;
    if (method == "returnFromBanner") meaning = Meaning::Banner;
    if (method == "returnFromUnity") meaning = Meaning::Unity;
  }
  json_decref(root);
  return meaning;
}

bool mayBeSet(Meaning meaning, const std::string& key) {
  switch (meaning) {
    case Meaning::Banner:
      return key == "adData" || key == "scaleY";
    case Meaning::Unity:
      return key == "unityAdLoaded" || (key.starts_with("video") && key.ends_with("Viewed"));
    case Meaning::Nothing:
      break;
  }
  return false;
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Heard {
  std::vector<std::string> set, sent;
};
Heard heard;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static eng::Engine* engine = [] {
    eng::setLogToStderr(false);
    auto* e = new eng::Engine({fuzz::scratch("bellhop-fuzz-host-message") / "settings.json"});
    e->view().setFrameSize({1280, 720});
    e->host().setSender([](const std::string& json) { heard.sent.push_back(json); });
    e->settings().setWriteObserver(
        [](const std::string& key, const eng::SettingValue&) { heard.set.push_back(key); });
    // Settings a launch leaves, so that a message that wrongly clears or rewrites them shows.
    e->settings().setInt("adData", 90);
    e->settings().setBool("scaleY", true);
    e->settings().setString("adImagePath", "NULL");
    e->settings().flushIfDirty();
    return e;
  }();
  heard = {};
  const std::string before = readAll(engine->settings().path());
  HostBridge::receive(std::string(reinterpret_cast<const char*>(data), size));
  engine->settings().flushIfDirty();
  const Meaning meaning = meaningOf(data, size);
  for (const std::string& key : heard.set)
    if (!mayBeSet(meaning, key)) __builtin_trap();  // a message set what it may not
  if (meaning == Meaning::Nothing && readAll(engine->settings().path()) != before) __builtin_trap();
  for (const std::string& json : heard.sent)
    if (meaning != Meaning::Banner || json != R"({"calling_method_name":"hideAd"})")
      __builtin_trap();
  return 0;
}
