// The page's options come from its address (?size=12x) and are read by the desktop's option
// parser as --size=12x; a message about one names it as the person wrote it.
#pragma once

#include <string>
#include <vector>

namespace web {

// `error`: the desktop parser's message for `args` (the page's --name=value arguments). Returns
// it with the option as written in the address: `--size "12x" is not …` becomes
// `size=12x is not …`, `--until needs …` becomes `until needs …`.
std::string pageOptionMessage(const std::string& error, const std::vector<std::string>& args);

}  // namespace web
