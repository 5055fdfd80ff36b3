// Where trace lines go: a file or standard output, gathered in memory and written in large
// pieces so tracing costs the run little. Flushed when asked (every frame, so a run that dies
// keeps what its frames traced) and when closed. A recording (--record) is written the same way.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace desktop {

class TraceFile {
 public:
  // "-" is standard output. Null with `error` set when the file cannot be opened. `what` names
  // the contents in messages ("cannot write the recording to …").
  static std::unique_ptr<TraceFile> open(const std::string& where, std::string& error,
                                         const std::string& what = "the trace");
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  void write(std::string_view line);
  // Writes out what is gathered. False once a write has failed (a full disk): the trace is
  // incomplete, error() says why, and every later line is dropped.
  bool flush();
  const std::string& error() const { return error_; }

 private:
  TraceFile(std::FILE* file, bool owned, std::string name, std::string what);
  std::FILE* file_;
  bool owned_;
  std::string name_;  // for the message
  std::string what_;
  std::string error_;  // empty while every write has worked
  std::string buffer_;
};

}  // namespace desktop
