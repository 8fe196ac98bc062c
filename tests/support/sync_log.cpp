/*
 * Stands in front of the C library's fsync, renameat2 and rename: the first two make the system
 * call directly and, when it succeeds, append an event to one list guarded by a mutex. A test
 * empties the list with TakeSyncEvents, runs a save, takes the list again and hands it to the two
 * search functions. A failed call leaves no event.
 */
#include "support/sync_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <utility>

namespace quorvel::testing {

namespace {

std::mutex g_mutex;
std::vector<SyncEvent> g_events;

std::filesystem::path Absolute(const char* path) {
    std::error_code ec;
    // weakly_canonical also takes a name that no longer exists, as the old name is after its
    // rename: the part that exists is resolved and the rest appended.
    std::filesystem::path absolute = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path) : absolute;
}

void Note(SyncEvent event) {
    const std::lock_guard lock(g_mutex);
    g_events.push_back(std::move(event));
}

}  // namespace

std::vector<SyncEvent> TakeSyncEvents() {
    const std::lock_guard lock(g_mutex);
    return std::exchange(g_events, {});
}

std::size_t RenameAfterItsSync(const std::vector<SyncEvent>& events,
                               const std::filesystem::path& target) {
    const std::filesystem::path name = std::filesystem::weakly_canonical(target);
    const auto renamed = std::find_if(events.begin(), events.end(), [&](const SyncEvent& e) {
        return e.kind == SyncEvent::Kind::rename && e.to == name;
    });
    EXPECT_NE(renamed, events.end()) << target << " was not renamed into place";
    // EXPECT_NE does not stop the function, so this return keeps end() from being dereferenced
    // below.
    if (renamed == events.end()) return events.size();
    // The search stops at the rename, so a later sync does not count. For the events sync of
    // a.tmp, rename of a.tmp to a, sync of the folder, the result is 1.
    const auto synced =
        std::find(events.begin(), renamed, SyncEvent{SyncEvent::Kind::fileSync, renamed->path, {}});
    EXPECT_NE(synced, renamed) << target << " was renamed before its bytes were flushed";
    return static_cast<std::size_t>(renamed - events.begin());
}

std::vector<std::filesystem::path> FolderSyncsIn(const std::vector<SyncEvent>& events) {
    std::vector<std::filesystem::path> folders;
    for (const SyncEvent& e : events)
        if (e.kind == SyncEvent::Kind::folderSync) folders.push_back(e.path);
    return folders;
}

}  // namespace quorvel::testing

using quorvel::testing::SyncEvent;

extern "C" int fsync(int fd) {
    const int saved = errno;
    struct stat info {};
    const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    std::error_code ec;
    const std::filesystem::path file =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    // The look-ups above may have set errno; the caller must not see their errors.
    errno = saved;
    const int result = static_cast<int>(syscall(SYS_fsync, fd));
    if (result == 0)
        quorvel::testing::Note(
            {folder ? SyncEvent::Kind::folderSync : SyncEvent::Kind::fileSync, file, {}});
    return result;
}

extern "C" int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
                         unsigned int flags) noexcept {
    const int result =
        static_cast<int>(syscall(SYS_renameat2, oldFolder, oldPath, newFolder, newPath, flags));
    if (result == 0)
        quorvel::testing::Note({SyncEvent::Kind::rename, quorvel::testing::Absolute(oldPath),
                                quorvel::testing::Absolute(newPath)});
    return result;
}

extern "C" int rename(const char* oldPath, const char* newPath) noexcept {
    // Goes through the renameat2 above, which notes the event.
    return renameat2(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0);
}
