/*
 * Keeps one process-wide settings object, holding the defaults until setHostSettings replaces it
 * whole; the getters return references into it.
 */
#include "host/desktop/host_settings.hpp"

#include <utility>

namespace desktop {
namespace {
HostSettings& slot() {
  static HostSettings settings;
  return settings;
}
}  // namespace

void setHostSettings(HostSettings settings) {
  slot() = std::move(settings);
}
const std::string& moreAppsUrl() {
  return slot().moreAppsUrl;
}
const std::string& rateUrl() {
  return slot().rateUrl;
}

}  // namespace desktop
