// What the asset tools (check-assets, render-scene, particle-preview) share on their command
// lines: --help and -h print the usage on standard output with status 0; a bad argument is one
// line on standard error with status 2; values such as WxH and X,Y are read whole or refused.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tools {

inline constexpr int kBadArguments = 2;

// --help or -h anywhere on the line.
inline bool wantsHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

inline int printUsage(const char* usage) {
  std::fputs(usage, stdout);
  return 0;
}

// "TOOL: WHY (TOOL --help shows the usage)" on standard error; the status for bad arguments.
inline int refuse(const char* tool, const std::string& why) {
  std::fprintf(stderr, "%s: %s (%s --help shows the usage)\n", tool, why.c_str(), tool);
  return kBadArguments;
}

// "WxH", both whole numbers from `least` to `most`.
inline std::optional<std::pair<int, int>> parseSize(const std::string& text, int least, int most) {
  int w = 0, h = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &end) != 2) return std::nullopt;
  if (w < least || h < least || w > most || h > most) return std::nullopt;
  return std::make_pair(w, h);
}

// "X,Y", two numbers.
inline std::optional<std::pair<float, float>> parsePoint(const std::string& text) {
  float x = 0, y = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%f,%f%c", &x, &y, &end) != 2) return std::nullopt;
  return std::make_pair(x, y);
}

// A number and nothing else.
inline std::optional<double> parseNumber(const std::string& text) {
  double value = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%lf%c", &value, &end) != 1) return std::nullopt;
  return value;
}

// The runtime asset tree the build puts next to the tools (build/assets), or "" when there is
// none.
inline std::filesystem::path builtAssetsBesideProgram() {
  std::error_code error;
  const std::filesystem::path beside =
      std::filesystem::canonical("/proc/self/exe", error).parent_path() / "assets";
  return !error && std::filesystem::is_directory(beside, error) ? beside : std::filesystem::path();
}

// A path as someone at the current folder would type it: relative when it lies below it.
inline std::string shown(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return path.string();
  const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
  const std::filesystem::path relative = absolute.lexically_relative(here);
  if (relative.empty() || *relative.begin() == "..") return absolute.string();
  return relative.string();
}

}  // namespace tools
