// The two store pages the main menu opens: the maker's developer page and this app's page.
// Settings of the build: the host may replace them at start-up.
#pragma once

#include <string>

namespace StoreAddresses {

const std::string& moreApps();
const std::string& rate();
void set(std::string moreAppsUrl, std::string rateUrl);

}  // namespace StoreAddresses
