// What a save makes durable and in which order: the file before its rename, the folder after it,
// at once or, for the saves of a batch, once for each folder when the batch asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "framework/atomic_file.h"
#include "support/sync_log.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::FolderSyncsIn;
using testing::RenameAfterItsSync;
using testing::SyncEvent;
using testing::TakeSyncEvents;

std::filesystem::path Canonical(const std::filesystem::path& path) {
    return std::filesystem::weakly_canonical(path);
}

TEST(AtomicFileSync, EverySaveFlushesItsFileThenRenamesThenSyncsTheFolder) {
    const testing::TempDir dir;
    const std::vector<std::uint8_t> bytes(700, 0x5A);
    const struct {
        const char* name;
        bool exists;
        CommitMode mode;
    } cases[] = {
        {"new.bin", false, CommitMode::replace},
        {"old.bin", true, CommitMode::replace},
        {"free.bin", false, CommitMode::noReplace},
    };
    for (const auto& c : cases) {
        const std::filesystem::path target = dir / c.name;
        if (c.exists) testing::WriteBytes(target, std::vector<std::uint8_t>(3, 1));
        TakeSyncEvents();
        WriteFileAtomically(target, bytes, c.mode);
        const std::vector<SyncEvent> events = TakeSyncEvents();
        const std::size_t renamed = RenameAfterItsSync(events, target);
        ASSERT_EQ(events.size(), renamed + 2) << c.name;
        EXPECT_EQ(events.back(),
                  (SyncEvent{SyncEvent::Kind::folderSync, Canonical(dir.path()), {}}))
            << c.name;
        EXPECT_EQ(testing::ReadBytes(target), bytes) << c.name;
    }
}

// Saves from several threads into two folders put their folder syncs off: each file is still
// flushed before its rename and in place at once, and each folder is synced once when asked, or
// when the syncs end. Outside a scope, and in a thread without one, a save syncs at once.
TEST(AtomicFileSync, ABatchSyncsEachFolderOnceWhenAsked) {
    const testing::TempDir dir;
    std::filesystem::create_directory(dir / "a");
    std::filesystem::create_directory(dir / "b");
    const std::vector<std::filesystem::path> folders = {Canonical(dir / "a"), Canonical(dir / "b")};
    constexpr int kThreads = 6;
    constexpr int kSavesEach = 4;
    const auto name = [&](int thread, int save) {
        return folders[static_cast<std::size_t>(save % 2)] /
               ("t" + std::to_string(thread) + "-" + std::to_string(save) + ".bin");
    };
    const auto bytes = [](int thread, int save) {
        return std::vector<std::uint8_t>(100 + 10 * save, static_cast<std::uint8_t>(thread));
    };
    TakeSyncEvents();
    {
        FolderSyncs syncs;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                const FolderSyncs::Scope putOff(syncs);
                for (int s = 0; s < kSavesEach; ++s) WriteFileAtomically(name(t, s), bytes(t, s));
            });
        }
        for (std::thread& thread : threads) thread.join();
        const std::vector<SyncEvent> saved = TakeSyncEvents();
        EXPECT_TRUE(FolderSyncsIn(saved).empty());
        for (int t = 0; t < kThreads; ++t) {
            for (int s = 0; s < kSavesEach; ++s) {
                RenameAfterItsSync(saved, name(t, s));
                EXPECT_EQ(testing::ReadBytes(name(t, s)), bytes(t, s));
            }
        }

        WriteFileAtomically(dir / "a" / "alone.bin", bytes(0, 0));
        EXPECT_EQ(FolderSyncsIn(TakeSyncEvents()), std::vector{folders[0]});

        syncs.Sync();
        std::vector<std::filesystem::path> synced = FolderSyncsIn(TakeSyncEvents());
        std::sort(synced.begin(), synced.end());
        EXPECT_EQ(synced, folders);
        syncs.Sync();
        EXPECT_TRUE(TakeSyncEvents().empty());

        const FolderSyncs::Scope putOff(syncs);
        WriteFileAtomically(dir / "b" / "last.bin", bytes(0, 0));
        EXPECT_TRUE(FolderSyncsIn(TakeSyncEvents()).empty());
    }
    EXPECT_EQ(FolderSyncsIn(TakeSyncEvents()), std::vector{folders[1]});
}

}  // namespace
}  // namespace quorvel
