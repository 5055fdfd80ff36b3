// Runs a program (no shell) and checks what it did: its exit status, texts on standard error,
// files it should have written, and its trace on standard output. The trace must be JSON lines with
// a number "t" that never goes back and a string "ev", ending with "quit" carrying the exit status;
// with --expect, the trace's events of the kinds the file names must begin with the file's lines,
// in order (each line's fields must match; others are not compared).
//
//   host_trace_check --status N --work DIR [--expect FILE] [--stderr-has TEXT]...
//                    [--file-exists PATH]... [--no-trace] -- PROGRAM ARGS...
//
// --stderr-has and --file-exists may be given more than once; every one must hold. The work
// folder is emptied before the run, so files the run should write can live there.
#include <fcntl.h>
#include <jansson.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Check {
  int status = 0;
  fs::path work;
  fs::path expect;
  std::vector<std::string> stderrHas;
  std::vector<fs::path> filesExist;
  bool noTrace = false;
  std::vector<std::string> command;
};

int failures = 0;
void fail(const std::string& what) {
  std::fprintf(stderr, "host_trace_check: %s\n", what.c_str());
  ++failures;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

bool parseArgs(int argc, char** argv, Check& c) {
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc && a != "--no-trace") return false;
    if (a == "--status")
      c.status = std::atoi(argv[++i]);
    else if (a == "--work")
      c.work = argv[++i];
    else if (a == "--expect")
      c.expect = argv[++i];
    else if (a == "--stderr-has")
      c.stderrHas.emplace_back(argv[++i]);
    else if (a == "--file-exists")
      c.filesExist.emplace_back(argv[++i]);
    else if (a == "--no-trace")
      c.noTrace = true;
    else
      return false;
  }
  for (++i; i < argc; ++i) c.command.emplace_back(argv[i]);
  return !c.command.empty() && !c.work.empty();
}

// The program's exit status, its output in out/err files under `work`.
int run(const Check& c, const fs::path& out, const fs::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  std::vector<std::string> args = c.command;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    fail("cannot run " + c.command[0] + ": " + std::strerror(error));
    return -1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<json_t*> parseTrace(const std::string& text, int status) {
  std::vector<json_t*> events;
  double last = 0;
  for (const std::string& line : linesOf(text)) {
    json_error_t error;
    json_t* e = json_loads(line.c_str(), 0, &error);
    const json_t* t = json_object_get(e, "t");
    if (!json_is_object(e) || !json_is_number(t) || !json_is_string(json_object_get(e, "ev"))) {
      fail("not a trace line: " + line);
      json_decref(e);
      continue;
    }
    if (json_number_value(t) + 1e-9 < last) fail("time goes back at: " + line);
    last = json_number_value(t);
    events.push_back(e);
  }
  if (events.empty()) {
    fail("the trace is empty");
    return events;
  }
  json_t* end = events.back();
  if (std::strcmp(json_string_value(json_object_get(end, "ev")), "quit") != 0 ||
      json_integer_value(json_object_get(end, "status")) != status)
    fail("the trace does not end with quit status " + std::to_string(status));
  return events;
}

void matchExpected(const std::vector<json_t*>& events, const fs::path& file) {
  std::vector<json_t*> expected;
  std::set<std::string> kinds;
  for (const std::string& line : linesOf(readAll(file))) {
    json_t* e = json_loads(line.c_str(), 0, nullptr);
    if (!json_is_string(json_object_get(e, "ev"))) {
      fail("bad expectation line: " + line);
      json_decref(e);
      continue;
    }
    kinds.insert(json_string_value(json_object_get(e, "ev")));
    expected.push_back(e);
  }
  std::size_t k = 0;
  for (json_t* e : events) {
    if (k == expected.size()) break;
    if (!kinds.count(json_string_value(json_object_get(e, "ev")))) continue;
    const char* key;
    json_t* want;
    json_object_foreach(expected[k], key, want) {
      if (!json_equal(json_object_get(e, key), want)) {
        char* got = json_dumps(e, JSON_COMPACT);
        char* wanted = json_dumps(expected[k], JSON_COMPACT);
        fail("event " + std::to_string(k + 1) + " of the expected kinds is " + got + ", expected " +
             wanted);
        std::free(got);
        std::free(wanted);
        break;
      }
    }
    ++k;
  }
  if (k < expected.size())
    fail("the trace has only " + std::to_string(k) + " of the " + std::to_string(expected.size()) +
         " expected events");
  for (json_t* e : expected) json_decref(e);
}

}  // namespace

int main(int argc, char** argv) {
  Check c;
  if (!parseArgs(argc, argv, c)) {
    std::fprintf(stderr,
                 "usage: host_trace_check --status N --work DIR [--expect FILE] "
                 "[--stderr-has TEXT]... [--file-exists PATH]... [--no-trace] -- PROGRAM "
                 "ARGS...\n");
    return 2;
  }
  fs::remove_all(c.work);
  fs::create_directories(c.work);
  const fs::path out = c.work / "stdout", err = c.work / "stderr";
  const int status = run(c, out, err);
  const std::string errors = readAll(err);
  const std::string trace = readAll(out);
  if (status != c.status)
    fail("exit status " + std::to_string(status) + ", expected " + std::to_string(c.status));
  for (const std::string& text : c.stderrHas)
    if (errors.find(text) == std::string::npos) fail("standard error lacks: " + text);
  for (const fs::path& file : c.filesExist) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0)
      fail("no file (or an empty one): " + file.string());
  }
  if (c.noTrace && !trace.empty()) fail("something ran: the trace is not empty");
  if (!c.expect.empty()) {
    const std::vector<json_t*> events = parseTrace(trace, status);
    matchExpected(events, c.expect);
    for (json_t* e : events) json_decref(e);
  }
  if (failures) std::fprintf(stderr, "--- standard error of the run:\n%s", errors.c_str());
  return failures ? 1 : 0;
}
