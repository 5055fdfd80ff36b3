// The desktop host: runs the game in a window, or headless for tests, demos and QA scripts.
// See docs/desktop-host.md; `bellhop --help` lists the options.
#include <cstdio>
#include <filesystem>

#include "host/desktop/autoplay.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/run_loop.hpp"

namespace {
// The runtime asset tree and the autoplay's segments are built next to the program.
std::filesystem::path programFolder(const char* argv0) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  return (ec ? std::filesystem::absolute(argv0) : self).parent_path();
}
}  // namespace

int main(int argc, char** argv) {
  desktop::OptionsParse parsed = desktop::parseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "bellhop: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(desktop::usage().c_str(), stdout);
    return 0;
  }
  const std::filesystem::path folder = programFolder(argv[0]);
  desktop::Options& options = parsed.options;
  if (options.autoplay && options.autoplayDir.empty())
    options.autoplayDir = desktop::defaultAutoplayFolder(folder);
  return desktop::runDesktop(options, options.assets.empty() ? folder / "assets" : options.assets);
}
