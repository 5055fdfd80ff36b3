// Reads a whole input script before anything runs, so a mistake anywhere stops the run before
// the game starts. Pure: text in, commands or the first error with its line out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/desktop/script.hpp"

namespace desktop {

struct ScriptError {
  int line = 0;
  std::string message;
};

struct ScriptParse {
  std::vector<Command> commands;
  // line 0: no error.
  ScriptError error;
  bool ok() const { return error.line == 0; }
};

// Every command as its own object: for texts held in memory (tests, the fuzzer).
ScriptParse parseScript(std::string_view text);

// The same parse of a script's file, keeping the text itself and 8 bytes a command
// (CommandList) instead of a command object a line: a script takes about twice its size.
struct ScriptRead {
  CommandList commands;
  ScriptError error;
  bool ok() const { return error.line == 0; }
};
ScriptRead readScript(std::string text);

}  // namespace desktop
