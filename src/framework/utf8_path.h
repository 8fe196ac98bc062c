#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel {

// Paths and UTF-8 text, the same on every system: a narrow path string means the ANSI code page
// on Windows, so text from the command line and for messages goes through char8_t.
inline std::filesystem::path Utf8Path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace quorvel
