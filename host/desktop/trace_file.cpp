#include "host/desktop/trace_file.hpp"

#include <cerrno>
#include <cstring>

namespace desktop {
namespace {
constexpr std::size_t kBufferBytes = 256 * 1024;
}

std::unique_ptr<TraceFile> TraceFile::open(const std::string& where, std::string& error) {
  if (where == "-") return std::unique_ptr<TraceFile>(new TraceFile(stdout, false));
  std::FILE* file = std::fopen(where.c_str(), "w");
  if (!file) {
    error = "cannot write the trace to " + where + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<TraceFile>(new TraceFile(file, true));
}

TraceFile::TraceFile(std::FILE* file, bool owned) : file_(file), owned_(owned) {
  buffer_.reserve(kBufferBytes + 4096);
}

TraceFile::~TraceFile() {
  flush();
  if (owned_) std::fclose(file_);
}

void TraceFile::write(std::string_view line) {
  buffer_.append(line);
  buffer_ += '\n';
  if (buffer_.size() >= kBufferBytes) flush();
}

void TraceFile::flush() {
  if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  buffer_.clear();
  std::fflush(file_);
}

}  // namespace desktop
