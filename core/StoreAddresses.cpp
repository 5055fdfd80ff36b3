/*
 * Holds two replaceable addresses in function-local statics, which are built on first use.
 */
#include "core/StoreAddresses.hpp"

namespace StoreAddresses {
namespace {
std::string& moreAppsSlot() {
  static std::string url = "market://search?q=pub:Bellhop%20Games";
  return url;
}
std::string& rateSlot() {
  static std::string url = "market://details?id=com.bellhop.game";
  return url;
}
}  // namespace

const std::string& moreApps() { return moreAppsSlot(); }
const std::string& rate() { return rateSlot(); }
void set(std::string moreAppsUrl, std::string rateUrl) {
  // An empty argument keeps the address already held, so either one can be replaced alone.
  if (!moreAppsUrl.empty()) moreAppsSlot() = std::move(moreAppsUrl);
  if (!rateUrl.empty()) rateSlot() = std::move(rateUrl);
}

}  // namespace StoreAddresses
