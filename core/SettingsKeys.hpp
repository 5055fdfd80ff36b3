// Every key the game keeps in the settings store, with its type and the value a reader assumes
// while it has never been written. The one list: code reads and writes keys only through these.
#pragma once

#include <cstdint>
#include <string>

namespace keys {

struct BoolKey {
  const char* name;
  bool absent;
};
struct IntKey {
  const char* name;
  std::int32_t absent;
};
struct StringKey {
  const char* name;
  const char* absent;
};

// The touch gate: every screen tests it at touch start.
inline constexpr BoolKey touchState{"touchState", true};
// Background music on; read by every sound holder when it is built.
inline constexpr BoolKey soundState{"soundState", false};
inline constexpr BoolKey effectState{"effectState", false};
// The banner layout: a banner may be requested / a height is known / the height in pixels.
inline constexpr BoolKey bannerAllowed{"bannerAllowed", false};
inline constexpr BoolKey scaleY{"scaleY", false};
inline constexpr IntKey adData{"adData", 0};
inline constexpr BoolKey isAdShowing{"isAdShowing", false};
inline constexpr BoolKey downloadAdImageComplete{"downloadAdImageComplete", false};
inline constexpr BoolKey downloadExitImageComplete{"downloadExitImageComplete", false};
inline constexpr BoolKey downloadThumbImageComplete{"downloadThumbImageComplete", false};
// Written and never read.
inline constexpr BoolKey isOnMain{"isOnMain", false};
inline constexpr StringKey rulesMetaResponce{"rulesMetaResponce", ""};
inline constexpr StringKey rulesExitMetaResponce{"rulesExitMetaResponce", ""};
inline constexpr StringKey adImagePath{"adImagePath", ""};
inline constexpr StringKey newImagePath{"newImagePath", ""};
inline constexpr StringKey exitImagePath{"exitImagePath", ""};
inline constexpr IntKey useCase{"useCase", 0};
inline constexpr IntKey load{"load", 0};
inline constexpr IntKey show{"show", 0};
inline constexpr BoolKey laodingImages{"laodingImages", false};
inline constexpr BoolKey firstStart{"firstStart", false};
inline constexpr BoolKey justOnce{"justOnce", false};
inline constexpr BoolKey isAdLoaded{"isAdLoaded", false};
inline constexpr BoolKey unityAdLoaded{"unityAdLoaded", false};
inline constexpr IntKey HandPointerPosition{"HandPointerPosition", 0};
// "video" + n + "Viewed" for the watched-video numbers the host reports.
inline constexpr int kVideoNumbers[] = {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33};
inline std::string videoViewed(int n) { return "video" + std::to_string(n) + "Viewed"; }

// Reading and writing through the engine's store.
bool read(const BoolKey& key);
std::int32_t read(const IntKey& key);
std::string read(const StringKey& key);
void write(const BoolKey& key, bool value);
void write(const IntKey& key, std::int32_t value);
void write(const StringKey& key, const std::string& value);

}  // namespace keys
