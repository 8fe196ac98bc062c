#pragma once

#include <filesystem>
#include <vector>

// The program this is built into (add sync_log.cpp to its sources) has its own fsync, rename and
// renameat2 in front of the C library's, which do the same and note each call in order, so that
// a test sees what a save makes durable and when. Linux only: a descriptor's file is read from
// /proc.
namespace quorvel::testing {

struct SyncEvent {
    enum class Kind { fileSync, folderSync, rename };
    Kind kind;
    std::filesystem::path path;  // the file or folder synced, or the name renamed from
    std::filesystem::path to;    // the name renamed to

    bool operator==(const SyncEvent&) const = default;
};

// The calls since the last time, every path absolute with its links followed, and forgets them.
std::vector<SyncEvent> TakeSyncEvents();

// Where among events the save to target was renamed into place, checking (as a test failure)
// that the very file renamed was synced before; events.size() when it was not renamed.
std::size_t RenameAfterItsSync(const std::vector<SyncEvent>& events,
                               const std::filesystem::path& target);

// The folders synced, in order.
std::vector<std::filesystem::path> FolderSyncsIn(const std::vector<SyncEvent>& events);

}  // namespace quorvel::testing
