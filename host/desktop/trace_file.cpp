/*
 * Gathers lines in buffer_ and hands them to the C stream in one fwrite when the buffer is full,
 * on flush() or on destruction. The first failure fills error_, which from then on turns write()
 * and flush() into no-ops.
 */
#include "host/desktop/trace_file.hpp"

#include <cerrno>
#include <cstring>

namespace desktop {
namespace {
constexpr std::size_t kBufferBytes = 256 * 1024;
}

std::unique_ptr<TraceFile> TraceFile::open(const std::string& where, std::string& error,
                                           const std::string& what) {
  if (where == "-")
    return std::unique_ptr<TraceFile>(new TraceFile(stdout, false, "standard output", what));
  std::FILE* file = std::fopen(where.c_str(), "w");
  if (!file) {
    error = "cannot write " + what + " to " + where + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<TraceFile>(new TraceFile(file, true, where, what));
}

TraceFile::TraceFile(std::FILE* file, bool owned, std::string name, std::string what)
    : file_(file), owned_(owned), name_(std::move(name)), what_(std::move(what)) {
  // Room past the threshold lets a line of up to 4096 bytes cross it without a reallocation.
  buffer_.reserve(kBufferBytes + 4096);
}

TraceFile::~TraceFile() {
  flush();
  if (owned_) std::fclose(file_);
}

void TraceFile::write(std::string_view line) {
  if (!error_.empty()) return;
  buffer_.append(line);
  buffer_ += '\n';
  if (buffer_.size() >= kBufferBytes) flush();
}

bool TraceFile::flush() {
  if (!error_.empty()) return false;
  if (buffer_.empty()) return true;
  // Cleared first, so a failure that sets no errno reads as "write error" and not as some stale
  // reason.
  errno = 0;
  const bool written = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size() &&
                       std::fflush(file_) == 0;
  buffer_.clear();
  if (!written) {
    error_ = "cannot write " + what_ + " to " + name_ + ": " +
             (errno ? std::strerror(errno) : "write error");
  }
  return written;
}

}  // namespace desktop
