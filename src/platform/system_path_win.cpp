#include "platform/system_path.h"

#include "platform/windows_api.h"

#include <string>

namespace quorvel {

namespace {

// What CreateDirectoryW takes without the prefix; files take a little more.
constexpr std::size_t kShortLimit = MAX_PATH - 12;

}  // namespace

std::filesystem::path SystemPath(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (text.empty() || text.starts_with(LR"(\\?\)") || text.starts_with(LR"(\\.\)")) return path;
    // The prefix turns off the system's own clean-up of the path, so the full form made here
    // has it already: backslashes only, no "." or ".." left.
    std::wstring full(GetFullPathNameW(text.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    if (full.size() < kShortLimit) return path;
    if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

}  // namespace quorvel
