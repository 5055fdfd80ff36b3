// Plays the phone's Java side: hears every message the game sends, answers the banner request,
// keeps track of whether the banner shows, and saves photos to the gallery. Messages it does
// not know are logged and otherwise ignored.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/platform/engine.hpp"

namespace desktop {

class HostStandIn {
 public:
  // `bannerHeight` 0: the banner request is never answered.
  HostStandIn(eng::Engine& engine, int bannerHeight);
  ~HostStandIn();
  HostStandIn(const HostStandIn&) = delete;
  HostStandIn& operator=(const HostStandIn&) = delete;
  // Becomes the receiver of everything the game sends.
  void install();

  // The game's message, as the sender receives it.
  void receive(const std::string& json);
  // A message from the host to the game (a script's `host` line, an answer); it reaches the
  // game at the start of the next frame.
  void post(const std::string& json);

  // What "savePhoto" does with the photo the game left in the writable folder: by default it is
  // copied into the desktop's gallery (photo_gallery.hpp); the web host offers it as a download.
  using PhotoSaver = std::function<void(const std::filesystem::path& photo)>;
  void setPhotoSaver(PhotoSaver saver) { photoSaver_ = std::move(saver); }

  // The strip the banner covers: shown after "showAd", gone after "hideAd".
  bool bannerShown() const { return bannerShown_; }
  int bannerHeight() const { return bannerHeight_; }

 private:
  eng::Engine& engine_;
  int bannerHeight_;
  bool bannerShown_ = false;
  PhotoSaver photoSaver_;
};

}  // namespace desktop
