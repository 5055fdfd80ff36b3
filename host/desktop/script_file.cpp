#include "host/desktop/script_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

static_assert(kMostScriptBytes == 8388608, "the message names the limit");
constexpr const char* kMostScriptText = "more than a script may have (8 MB, 8388608 bytes)";

std::string tooLarge(std::uintmax_t bytes) {
  char text[160];
  std::snprintf(text, sizeof text, "%ju bytes (%.1f MB) is %s", bytes,
                static_cast<double>(bytes) / (1024.0 * 1024.0), kMostScriptText);
  return text;
}

// The whole file, or "" with `why` set. Opened without blocking and checked before a byte is
// read, so a FIFO or a device named by mistake cannot hold the run up, nor a huge file fill
// the memory. Read into a buffer of the file's size, so the text costs its size once.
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
  } else if (static_cast<std::uintmax_t>(info.st_size) > kMostScriptBytes) {
    why = tooLarge(static_cast<std::uintmax_t>(info.st_size));
  } else {
    // Room for one byte more than the file had: filling it means the file grew since fstat(),
    // and it is read on, up to a byte past the limit.
    text.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t got = 0;
    while (true) {
      if (got == text.size()) {
        if (got > kMostScriptBytes) break;
        text.resize(std::min<std::size_t>(2 * got, kMostScriptBytes + 1));
      }
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        why = std::strerror(errno);
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    if (why.empty() && got > kMostScriptBytes)
      why = std::string("it grew while being read to ") + kMostScriptText;
    text.resize(got);
  }
  ::close(fd);
  if (!why.empty()) return {};
  return text;
}

}  // namespace

std::optional<ScriptFile> loadScriptFile(const fs::path& file, std::string& error) {
  std::string why;
  std::string text = readScriptText(file, why);
  if (!why.empty()) {
    error = "bellhop: cannot read the script " + file.string() + ": " + why;
    return std::nullopt;
  }
  ScriptRead read = readScript(std::move(text));
  if (!read.ok()) {
    error = file.string() + ":" + std::to_string(read.error.line) + ": " + read.error.message;
    return std::nullopt;
  }
  return ScriptFile{file, std::move(read.commands)};
}

}  // namespace desktop
