/*
 * Turns calls into JSON text for the host, and the host's JSON text into settings writes. Outgoing
 * names pass through envelope(), and an empty result stops the send. Incoming text is narrowed
 * step by step in receive(): it must parse, carry one of two known names and hold a bundleid
 * string that is a whole decimal integer before a handler runs. The handlers share no state of
 * their own; they write to the settings, and an accepted banner height also sends hideAd back.
 */
#include "core/HostBridge.hpp"

#include <jansson.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/SettingsKeys.hpp"
#include "engine/base/log.hpp"
#include "engine/base/text_excerpt.hpp"
#include "engine/platform/engine.hpp"

namespace HostBridge {
namespace {

struct JsonFree {
  void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonFree>;

// The host writes numbers as decimal text. Anything else is not a number, never 0.
bool decimal(const char* text, int& out) {
  // from_chars skips no spaces and takes no plus sign. "12a" parses as 12 but stops before the
  // end, so it is refused, as is a number too large for int.
  const char* end = text + std::strlen(text);
  if (text == end) return false;
  const auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end;
}

// 0 and 5 switch unityAdLoaded, 12 sets video12Viewed, and an unlisted number such as 7 changes
// nothing.
void returnFromUnity(int value) {
  if (value == 0) return keys::write(keys::unityAdLoaded, true);
  if (value == 5) return keys::write(keys::unityAdLoaded, false);
  if (std::find(std::begin(keys::kVideoNumbers), std::end(keys::kVideoNumbers), value) !=
      std::end(keys::kVideoNumbers))
    eng::Engine::current().settings().setBool(keys::videoViewed(value), true);
}

void returnFromBanner(int height) {
  // Every screen laid out after it is squashed into what the banner leaves: the game keeps at
  // least half of the screen's height (exactly half is fine), or it would be too small to play.
  const eng::View& view = eng::Engine::current().view();
  const int screenHeight = static_cast<int>(view.scaleY() * view.designSize().height);
  // Integer division rounds down: on a screen 1281 high, 640 is the largest height accepted and
  // 641 is refused.
  if (height < 0 || height > screenHeight / 2) {
    eng::log(
        "returnFromBanner: banner height %d does not fit a screen %d pixels high (the game "
        "keeps at least half of it); ignored",
        height, screenHeight);
    return;
  }
  keys::write(keys::adData, height);
  keys::write(keys::scaleY, true);
  sendMessage("hideAd");
}

}  // namespace

std::string envelope(const std::string& name, const Params* params) {
  if (name.empty()) return {};
  Json root(json_object());
  json_object_set_new(root.get(), "calling_method_name", json_stringn(name.data(), name.size()));
  if (params) {
    json_t* object = json_object();
    for (const auto& [key, value] : *params)
      json_object_set_new(object, key.c_str(), json_stringn(value.data(), value.size()));
    // json_object_set_new takes over the reference, so root now owns object and releases it with
    // itself.
    json_object_set_new(root.get(), "calling_method_params", object);
  }
  char* text = json_dumps(root.get(), JSON_COMPACT | JSON_ENSURE_ASCII | JSON_PRESERVE_ORDER);
  if (!text) {
    eng::log("host message %s could not be written (text that is not UTF-8?); not sent",
             eng::excerpt(name).c_str());
    return {};
  }
  std::string out(text);
  // Jansson allocated the text with malloc, so the caller gets a copy and the buffer is freed
  // here.
  std::free(text);
  return out;
}

void sendMessage(const std::string& name) {
  const std::string text = envelope(name, nullptr);
  if (!text.empty()) eng::Engine::current().host().send(text);
}

void sendMessageWithParams(const std::string& name, const Params& params) {
  const std::string text = envelope(name, &params);
  if (!text.empty()) eng::Engine::current().host().send(text);
}

void receive(const std::string& json) {
  json_error_t error;
  Json root(json_loadb(json.data(), json.size(), 0, &error));
  if (!root) {
    eng::log("error: on line %d: %s", error.line, error.text);
    return;
  }
  const char* name = json_string_value(json_object_get(root.get(), "calling_method_name"));
  if (!name) return;
  const std::string method = name;
  if (method != "returnFromUnity") eng::log("in helper");
  if (method != "returnFromUnity" && method != "returnFromBanner") return;

  // json_object_get answers null for a null or non-object argument, so missing parameters end here
  // too. Both given and bundleid are borrowed from root: they must not be released or used after
  // it.
  json_t* given = json_object_get(json_object_get(root.get(), "calling_method_params"), "bundleid");
  if (!given) return;
  const char* bundleid = json_string_value(given);
  if (!bundleid) {
    // The Java side sends text; a bare number (or anything else) is not what it sends, and is
    // not taken for one.
    char* written = json_dumps(given, JSON_COMPACT | JSON_ENCODE_ANY);
    eng::log("%s: bundleid %s is not text; ignored", method.c_str(),
             eng::excerpt(written ? written : "?").c_str());
    // written is null when the dump failed, which free accepts.
    std::free(written);
    return;
  }
  int value = 0;
  if (!decimal(bundleid, value)) {
    eng::log("%s: bundleid \"%s\" is not a decimal integer; ignored", method.c_str(),
             eng::excerpt(bundleid).c_str());
    return;
  }
  if (method == "returnFromUnity")
    returnFromUnity(value);
  else
    returnFromBanner(value);
}

void install() {
  eng::Engine::current().host().setReceiver([](const std::string& json) { receive(json); });
}

}  // namespace HostBridge
