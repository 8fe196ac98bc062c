#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "framework/atomic_file.h"
#include "framework/exceptions.h"
#include "support/temp_dir.h"

namespace quorvel::testing {

// A no-replace commit takes a free name, and refuses one that a file or a link took after the
// save began or before, leaving what is there as it was and no temporary file.
inline void ExpectNoReplaceCommitsTakeOnlyFreeNames() {
    const std::vector<std::uint8_t> before(300, 0x01);
    const std::vector<std::uint8_t> saved(500, 0x02);
    TempDir dir;
    WriteFileAtomically(dir / "free.bin", saved, CommitMode::noReplace);
    EXPECT_EQ(ReadBytes(dir / "free.bin"), saved);

    WriteBytes(dir / "early.bin", before);
    const struct {
        const char* name;
        bool comesLate;  // made between the save's start and its commit
        bool link;
    } cases[] = {
        {"late.bin", true, false},
        {"late-link.bin", true, true},
        {"early.bin", false, false},
    };
    for (const auto& c : cases) {
        const std::filesystem::path target = dir / c.name;
        CFileException::Cause cause = CFileException::none;
        try {
            CAtomicFile file(target);
            file.Write(saved);
            if (c.comesLate && c.link) std::filesystem::create_symlink("early.bin", target);
            if (c.comesLate && !c.link) WriteBytes(target, before);
            file.Commit(CommitMode::noReplace);
        } catch (const CFileException& e) {
            cause = e.m_cause;
        }
        EXPECT_EQ(cause, CFileException::alreadyExists) << c.name;
        EXPECT_EQ(std::filesystem::is_symlink(target), c.link) << c.name;
        EXPECT_EQ(ReadBytes(target), before) << c.name;
    }
    EXPECT_EQ(dir.Entries().size(), 4u);
}

}  // namespace quorvel::testing
