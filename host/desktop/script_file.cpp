#include "host/desktop/script_file.hpp"

#include <fstream>
#include <sstream>

#include "host/desktop/script_parser.hpp"

namespace fs = std::filesystem;

namespace desktop {

std::optional<ScriptFile> loadScriptFile(const fs::path& file, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = "bellhop: cannot read the script " + file.string() + ": no such file";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    error = "bellhop: cannot read the script " + file.string();
    return std::nullopt;
  }
  ScriptParse parsed = parseScript(text.str());
  if (!parsed.ok()) {
    error = file.string() + ":" + std::to_string(parsed.error.line) + ": " + parsed.error.message;
    return std::nullopt;
  }
  return ScriptFile{file, std::move(parsed.commands)};
}

}  // namespace desktop
