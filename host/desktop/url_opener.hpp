// Opens the store addresses the game asks for. Only http, https and market addresses are
// opened, by running xdg-open with the address as its one argument (never through a shell),
// and only where there is a display; a headless run just records them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace desktop {

// An address the desktop may hand to the system: the scheme is http, https or market
// (any case), and the text has no spaces or control characters.
bool isOpenableUrl(const std::string& url);

class UrlOpener {
 public:
  explicit UrlOpener(bool hasDisplay) : hasDisplay_(hasDisplay) {}
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // Logs what it does; returns whether a program was started.
  bool open(const std::string& url);
  // Collects programs that have finished (called once a frame).
  void reap();

 private:
  bool hasDisplay_;
  std::vector<pid_t> running_;
};

}  // namespace desktop
