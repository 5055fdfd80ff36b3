/*
 * Rewrites the start of a desktop parser message into the address's spelling, by finding the
 * argument whose flag the message begins with.
 */
#include "host/web/page_options.hpp"

#include "host/desktop/text_numbers.hpp"

namespace web {

std::string pageOptionMessage(const std::string& error, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    const auto equals = arg.find('=');
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos) continue;
    const std::string flag = arg.substr(0, equals);
    const std::string name = flag.substr(2), value = arg.substr(equals + 1);
    const std::string withValue = flag + " " + desktop::quoteText(value);
    // Tried before the bare flag, which would match too and leave the quoted value in the text.
    if (error.rfind(withValue, 0) == 0) return name + "=" + value + error.substr(withValue.size());
    if (error.rfind(flag + " ", 0) == 0) return name + error.substr(flag.size());
  }
  return error;
}

}  // namespace web
