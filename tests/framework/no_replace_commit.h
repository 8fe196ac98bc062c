#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "framework/atomic_file.h"
#include "framework/exceptions.h"
#include "support/temp_dir.h"

namespace quorvel::testing {

// A no-replace commit takes a free name, and refuses one that a file or a link took after the
// save began or before, leaving what is there as it was and no temporary file; a link that leads
// nowhere takes its name too. POSIX only: a Windows user may not make symbolic links by default.
inline void ExpectNoReplaceCommitsTakeOnlyFreeNames() {
    const std::vector<std::uint8_t> before(300, 0x01);
    const std::vector<std::uint8_t> saved(500, 0x02);
    TempDir dir;
    WriteFileAtomically(dir / "free.bin", saved, CommitMode::noReplace);
    EXPECT_EQ(ReadBytes(dir / "free.bin"), saved);

    WriteBytes(dir / "early.bin", before);
    std::filesystem::create_symlink("early.bin", dir / "early-link.bin");
    std::filesystem::create_symlink("nowhere.bin", dir / "dangling.bin");
    const struct {
        const char* name;
        bool comesLate;  // made between the save's start and its commit
        bool link;
        bool leadsNowhere = false;
    } cases[] = {
        {"late.bin", true, false},           {"late-link.bin", true, true},
        {"early.bin", false, false},         {"early-link.bin", false, true},
        {"dangling.bin", false, true, true},
    };
    for (const auto& c : cases) {
        const std::filesystem::path target = dir / c.name;
        CFileException::Cause cause = CFileException::none;
        try {
            AtomicFile file(target);
            file.Write(saved);
            if (c.comesLate && c.link) std::filesystem::create_symlink("early.bin", target);
            if (c.comesLate && !c.link) WriteBytes(target, before);
            file.Commit(CommitMode::noReplace);
        } catch (const CFileException& e) {
            cause = e.m_cause;
        }
        EXPECT_EQ(cause, CFileException::alreadyExists) << c.name;
        EXPECT_EQ(std::filesystem::is_symlink(target), c.link) << c.name;
        if (c.leadsNowhere)
            EXPECT_FALSE(std::filesystem::exists(target)) << c.name;
        else
            EXPECT_EQ(ReadBytes(target), before) << c.name;
    }
    EXPECT_EQ(dir.Entries().size(), 6u);
}

}  // namespace quorvel::testing
