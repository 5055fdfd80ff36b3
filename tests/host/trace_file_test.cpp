// The trace's file: what a flush puts on disk, and a write that fails.
#include "host/desktop/trace_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_dirs.hpp"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing trace fails the comparison
// instead of stopping the test.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TraceFile, AFlushPutsEveryLineOnDiskWhileTheFileStaysOpen) {
  const fs::path dir = testing_support::freshTestDir();
  std::string error;
  auto trace = desktop::TraceFile::open((dir / "trace.jsonl").string(), error);
  ASSERT_TRUE(trace) << error;
  trace->write(R"({"t":0.0,"ev":"key","key":"back"})");
  trace->write(R"({"t":0.0,"ev":"effects.stop"})");
  // The trace object is still alive here, so the bytes read next got there through the flush, not
  // through its destructor.
  EXPECT_TRUE(trace->flush());
  EXPECT_EQ(readAll(dir / "trace.jsonl"),
            "{\"t\":0.0,\"ev\":\"key\",\"key\":\"back\"}\n{\"t\":0.0,\"ev\":\"effects.stop\"}\n");
  EXPECT_EQ(trace->error(), "");
}

TEST(TraceFile, AFullDiskFailsTheFlushAndSaysSo) {
  std::string error;
  // Linux lets /dev/full be opened but refuses every write with ENOSPC, so opening succeeds and
  // the failure first shows at the flush.
  auto trace = desktop::TraceFile::open("/dev/full", error);
  ASSERT_TRUE(trace) << error;
  trace->write(R"({"t":0.0,"ev":"effects.stop"})");
  EXPECT_FALSE(trace->flush());
  EXPECT_EQ(trace->error(), "cannot write the trace to /dev/full: No space left on device");
  trace->write(R"({"t":0.1,"ev":"effects.stop"})");
  EXPECT_FALSE(trace->flush()) << "a trace with a hole stays failed";
}

}  // namespace
