#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace quorvel::testing {

// Whether a user with no rights of its own may walk down to path: every folder from the root to
// it lets others search it.
inline bool OthersCanReach(const std::filesystem::path& path) {
    std::filesystem::path folder = std::filesystem::absolute(path);
    for (;;) {
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
        if (folder == folder.root_path()) return true;
        folder = folder.parent_path();
    }
}

// The temporary folder when others may reach it, otherwise /tmp: TMPDIR may well be private.
inline std::filesystem::path TempFolderOthersReach() {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    return OthersCanReach(temp) ? temp : std::filesystem::path("/tmp");
}

}  // namespace quorvel::testing
