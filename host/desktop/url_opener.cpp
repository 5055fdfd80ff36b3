/*
 * Checks an address and, when it passes and there is a display, starts xdg-open for it without
 * waiting. Each started process id goes into running_, which reap() goes through to collect the
 * programs that have exited.
 */
#include "host/desktop/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/base/log.hpp"
#include "host/desktop/text_numbers.hpp"

extern char** environ;

namespace desktop {

bool isOpenableUrl(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  const auto colon = url.find("://");
  if (colon == std::string::npos || colon + 3 == url.size()) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme == "http" || scheme == "https" || scheme == "market";
}

UrlOpener::~UrlOpener() {
  reap();
}

bool UrlOpener::open(const std::string& url) {
  if (!isOpenableUrl(url)) {
    eng::log("url: refused %s: only http, https and market addresses are opened",
             quoteText(url).c_str());
    return false;
  }
  if (!hasDisplay_) {
    eng::log("url: no display; %s recorded, not opened", url.c_str());
    return false;
  }
  // posix_spawnp takes an argv of writable char pointers, so both strings are copied into locals.
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (error != 0) {
    eng::log("url: cannot run xdg-open for %s: %s", url.c_str(), std::strerror(error));
    return false;
  }
  eng::log("url: opening %s", url.c_str());
  running_.push_back(pid);
  return true;
}

void UrlOpener::reap() {
  // With WNOHANG, waitpid gives 0 while the program still runs, which keeps its entry. A process
  // id or -1 drops it, so no id is waited for again after it was collected.
  std::erase_if(running_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace desktop
