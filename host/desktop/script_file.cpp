#include "host/desktop/script_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/desktop/script_parser.hpp"

namespace fs = std::filesystem;

namespace desktop {
namespace {

// Why a file that opened is not one to read a script from; "" for a regular file.
const char* notAScript(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

// The whole file, or "" with `why` set. Opened without blocking and checked before a byte is
// read, so a FIFO or a device named by mistake cannot hold the run up.
std::string readScriptText(const fs::path& file, std::string& why) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ENOENT ? "no such file" : std::strerror(errno);
    return {};
  }
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    why = std::strerror(errno);
  } else if (const char* problem = notAScript(info.st_mode); *problem) {
    why = problem;
  } else {
    char chunk[65536];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
      if (n > 0) {
        text.append(chunk, static_cast<std::size_t>(n));
      } else if (errno != EINTR) {
        why = std::strerror(errno);
        break;
      }
    }
  }
  ::close(fd);
  return why.empty() ? text : std::string();
}

}  // namespace

std::optional<ScriptFile> loadScriptFile(const fs::path& file, std::string& error) {
  std::string why;
  const std::string text = readScriptText(file, why);
  if (!why.empty()) {
    error = "bellhop: cannot read the script " + file.string() + ": " + why;
    return std::nullopt;
  }
  ScriptParse parsed = parseScript(text);
  if (!parsed.ok()) {
    error = file.string() + ":" + std::to_string(parsed.error.line) + ": " + parsed.error.message;
    return std::nullopt;
  }
  return ScriptFile{file, std::move(parsed.commands)};
}

}  // namespace desktop
