#pragma once

#include <filesystem>
#include <fstream>
#include <system_error>

#if defined(__linux__)
#include <sys/fsuid.h>
#include <unistd.h>
#endif

namespace quorvel::testing {

// Takes the right to write into a folder from this process for the guard's life: the folder's
// write bits go and, for a process that permissions do not bind (root), files are meanwhile
// reached as the unprivileged user "nobody". Holds() says whether writing really fails.
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
        using std::filesystem::perms;
        std::filesystem::permissions(m_folder, perms::owner_read | perms::owner_exec |
                                                   perms::group_read | perms::group_exec |
                                                   perms::others_read | perms::others_exec);
#if defined(__linux__)
        if (geteuid() == 0) {
            setfsuid(kNobody);
            m_bDropped = true;
        }
#endif
    }
    ~UnwritableFolder() {
#if defined(__linux__)
        if (m_bDropped) setfsuid(0);
#endif
        std::error_code ec;
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ec);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool Holds() const {
        const std::filesystem::path probe = m_folder / "probe";
        if (std::ofstream(probe)) {
            std::error_code ec;
            std::filesystem::remove(probe, ec);
            return false;
        }
        return true;
    }

private:
#if defined(__linux__)
    static constexpr uid_t kNobody = 65534;
#endif
    std::filesystem::path m_folder;
    bool m_bDropped = false;
};

}  // namespace quorvel::testing
