#pragma once

#include <filesystem>

namespace quorvel {

// The path as the system's own file calls take it. On Windows a path whose full form reaches the
// old limit of 260 characters (248 for a folder) becomes that full form with the \\?\ prefix,
// which the wide calls take up to 32767 characters whatever the system's long-path setting; a
// shorter one, and any path elsewhere, stays as it is.
std::filesystem::path SystemPath(const std::filesystem::path& path);

}  // namespace quorvel
