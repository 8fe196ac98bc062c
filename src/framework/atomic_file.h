#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>

#include "framework/commit_mode.h"
#include "framework/exceptions.h"
#include "framework/file.h"
#include "framework/os_save.h"

namespace quorvel {

// The folder syncs of a batch's saves, put off and done once for each folder. A save flushes its
// file before the rename either way, so that a crash leaves each target old or new, never a mix;
// what waits is only the folder's record of the rename, which a crash before Sync may lose,
// leaving the old file (or none, where there was none). Saves from many threads into one folder,
// each syncing the folder after its rename, would wait for one another there.
class FolderSyncs {
public:
    FolderSyncs() = default;
    FolderSyncs(const FolderSyncs&) = delete;
    FolderSyncs& operator=(const FolderSyncs&) = delete;
    // Syncs what is still put off.
    ~FolderSyncs();

    // Syncs each folder put off since the last Sync, once.
    void Sync();

    // While it lives, the saves that the thread which made it commits put off their folder's
    // sync to syncs.
    class Scope {
    public:
        explicit Scope(FolderSyncs& syncs);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FolderSyncs* m_outer;
    };

private:
    friend class AtomicFile;
    void PutOff(const std::filesystem::path& folder);

    std::mutex m_mutex;
    std::set<std::filesystem::path> m_folders;
};

// Writes a file so that the target is either replaced whole or left as it was: the bytes go to a
// new temporary file in the folder of the file that is replaced, written through the descriptor
// that created it, which Commit flushes, gives the replaced file's permissions, owner and group
// (a new file keeps what the umask allowed), renames over it and syncs the folder (or puts that
// off to the thread's FolderSyncs). A target that is a symbolic link stays one: the file it leads
// to is replaced. Destroyed without a successful Commit, it removes the temporary file.
class AtomicFile : public CFile {
public:
    // Throws CFileException when the target may not be replaced: accessDenied for a read-only file
    // or folder, isDirectory, notRegularFile, symlinkLoop, folderNotFound, emptyName, or the
    // cause the temporary file could not be created for.
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    // Throws CFileException; after a failure the target is untouched and the temporary file gone.
    // With noReplace, a file or link at the target's name, however recently it came, fails the
    // commit with alreadyExists: the new file only ever takes a free name.
    void Commit(CommitMode mode = CommitMode::replace);

private:
    [[noreturn]] void Fail(CFileException::Cause cause) const;
    // Closes and removes the temporary file.
    void Discard();

    std::filesystem::path m_target;  // as given, for messages
    std::filesystem::path m_file;    // the file replaced: the target with its links followed
    std::optional<os::PathStatus> m_replaced;
    std::filesystem::path m_temporary;
    os::HeldTemporary* m_held = nullptr;
    std::unique_ptr<CStdioFile> m_stream;
    bool m_committed = false;
};

// From now on SIGINT, SIGTERM and SIGHUP remove the temporary files of saves in progress before
// they end the program as they would have (a signal the program was started ignoring stays
// ignored), and SIGXFSZ is ignored, so that a write past the file-size limit fails with
// fileTooLarge. On Windows, so do the console's events that end a program. For the programs'
// start.
void RemoveTemporaryFilesOnSignals();

// The file a save to target writes: target with its symbolic links followed, the last one too
// when nothing is where it leads. Throws CFileException with symlinkLoop or the cause a link could
// not be read for. status tells what is at the file.
std::filesystem::path SavedFile(const std::filesystem::path& target, os::PathStatus& status);
std::filesystem::path SavedFile(const std::filesystem::path& target);

// Writes bytes to path through AtomicFile.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         CommitMode mode = CommitMode::replace);

}  // namespace quorvel
