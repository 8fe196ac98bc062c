#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::cli {

// A file name (or any text taken from the command line) as it may be printed: unchanged when it
// holds no control character, else quoted as the shell's $'...' with each control character,
// invalid UTF-8 byte, backslash and quote escaped, so that a name cannot retitle or clear the
// terminal and still reads back as the name.
std::string NameText(std::string_view name);
std::string NameText(const std::filesystem::path& name);
inline std::string NameText(const std::string& name) { return NameText(std::string_view(name)); }

}  // namespace quorvel::cli
