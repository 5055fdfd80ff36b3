// Feeds arbitrary bytes to the input-script parser: it must never crash, leak or loop, and its
// answer must be consistent: commands without an error, or an error on a line the text has
// and no commands; and a script file's way of keeping them (the text and where each command's
// line starts, each command read again from it) must give back the same commands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/desktop/script_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const desktop::ScriptParse parsed = desktop::parseScript(text);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < size; ++i) lines += text[i] == '\n';
  lines += size > 0 && text.back() != '\n';
  if (parsed.ok()) {
    if (parsed.commands.size() > lines) std::abort();
    int previous = 0;
    for (const desktop::Command& c : parsed.commands) {
      if (c.line <= previous || static_cast<std::size_t>(c.line) > lines) std::abort();
      previous = c.line;
    }
  } else {
    if (parsed.error.line < 1 || static_cast<std::size_t>(parsed.error.line) > lines) std::abort();
    if (parsed.error.message.empty() || !parsed.commands.empty()) std::abort();
  }
  const desktop::ScriptRead read = desktop::readScript(std::string(text));
  if (read.error.line != parsed.error.line || read.error.message != parsed.error.message) std::abort();
  if (read.commands.size() != parsed.commands.size()) std::abort();
  for (std::size_t i = 0; i < parsed.commands.size(); ++i)
    if (!(read.commands[i] == parsed.commands[i])) std::abort();
  return 0;
}
