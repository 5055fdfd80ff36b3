// The folders a run writes into (--shots, --gallery): made when missing, but only the last
// folder of the path, so a mistyped path fails at once instead of growing a tree (as root, a
// whole new /nonexistent).
#pragma once

#include <filesystem>
#include <string>

namespace desktop {

// Makes `folder` if it is missing and its parent exists. "" when `folder` is there now; else
// the message, naming `option` ("--shots") and what is missing.
std::string makeOutputFolder(const std::filesystem::path& folder, const std::string& option);

}  // namespace desktop
