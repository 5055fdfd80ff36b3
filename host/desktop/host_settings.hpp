// What the host decides for the game beyond the engine: the two store addresses the main menu
// opens. Set once from the command line before launch.
#pragma once

#include <string>

namespace desktop {

struct HostSettings {
  static constexpr const char* kDefaultMoreAppsUrl = "market://search?q=pub:Bellhop%20Games";
  static constexpr const char* kDefaultRateUrl = "market://details?id=com.bellhop.game";
  std::string moreAppsUrl = kDefaultMoreAppsUrl;
  std::string rateUrl = kDefaultRateUrl;
};

void setHostSettings(HostSettings settings);
const std::string& moreAppsUrl();
const std::string& rateUrl();

}  // namespace desktop
