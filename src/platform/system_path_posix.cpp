/*
 * Returns the path unchanged, since POSIX calls need no prefix.
 */
#include "platform/system_path.h"

namespace quorvel {

std::filesystem::path SystemPath(const std::filesystem::path& path) { return path; }

}  // namespace quorvel
