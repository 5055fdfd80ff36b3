// Where trace lines go: a file or standard output, gathered in memory and written in large
// pieces so tracing costs the run little. Flushed when asked (every frame in a window) and when
// closed.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace desktop {

class TraceFile {
 public:
  // "-" is standard output. Null with `error` set when the file cannot be opened.
  static std::unique_ptr<TraceFile> open(const std::string& where, std::string& error);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  void write(std::string_view line);
  void flush();

 private:
  TraceFile(std::FILE* file, bool owned);
  std::FILE* file_;
  bool owned_;
  std::string buffer_;
};

}  // namespace desktop
