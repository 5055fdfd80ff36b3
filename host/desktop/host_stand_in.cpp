/*
 * Answers the game's JSON messages in place of the phone's host. After install(), what the game
 * sends reaches receive(), which acts on the method name: it posts a banner reply, flips the
 * banner flag or saves a photo.
 */
#include "host/desktop/host_stand_in.hpp"

#include <jansson.h>

#include <cstdlib>
#include <ctime>

#include "engine/base/log.hpp"
#include "engine/base/text_excerpt.hpp"
#include "host/desktop/photo_gallery.hpp"

namespace desktop {
namespace {
// Where the game leaves the photo it asks to save.
constexpr const char* kPhotoName = "GalleryImageName.png";
}  // namespace

HostStandIn::HostStandIn(eng::Engine& engine, int bannerHeight)
    : engine_(engine), bannerHeight_(bannerHeight) {}

HostStandIn::~HostStandIn() {
  // The sender captures this, so it is removed before the object goes.
  engine_.host().setSender({});
}

void HostStandIn::install() {
  engine_.host().setSender([this](const std::string& json) { receive(json); });
}

void HostStandIn::post(const std::string& json) {
  eng::log("host: to the game: %s", eng::excerpt(json).c_str());
  engine_.host().post(json);
}

void HostStandIn::receive(const std::string& json) {
  eng::log("host: from the game: %s", eng::excerpt(json).c_str());
  // Malformed JSON gives a null root, which these jansson calls accept; the method is then empty
  // and nothing matches.
  json_t* root = json_loadb(json.data(), json.size(), 0, nullptr);
  const char* name = json_string_value(json_object_get(root, "calling_method_name"));
  // Copied because name points into root, which is released below.
  const std::string method = name ? name : "";
  const bool hasParams = json_object_get(root, "calling_method_params") != nullptr;
  json_decref(root);

  if (method == "loadAdMobBanner") {
    // Only the request with parameters is the one the Java side answers.
    if (!hasParams || bannerHeight_ == 0) return;
    // The height travels as text under bundleid: 50 is sent as "50".
    json_t* answer =
        json_pack("{s:s, s:{s:s}}", "calling_method_name", "returnFromBanner",
                  "calling_method_params", "bundleid", std::to_string(bannerHeight_).c_str());
    char* text = json_dumps(answer, JSON_COMPACT | JSON_PRESERVE_ORDER);
    json_decref(answer);
    if (text) post(text);
    // json_dumps hands over an allocated string, and freeing null is harmless.
    std::free(text);
  } else if (method == "showAd") {
    bannerShown_ = true;
  } else if (method == "hideAd") {
    bannerShown_ = false;
  } else if (method == "savePhoto") {
    const std::filesystem::path photo = engine_.files().writablePath() / kPhotoName;
    if (photoSaver_)
      photoSaver_(photo);
    else
      saveToGallery(photo, std::time(nullptr));
  }
}

}  // namespace desktop
