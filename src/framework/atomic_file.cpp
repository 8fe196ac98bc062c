/*
 * Saves a file by writing a temporary one beside it and moving that to the target's name. The
 * constructor follows links and checks the target and its folder up front, Write fills the
 * temporary file, and Commit closes it, moves it and sees to the folder's sync; without a Commit
 * the destructor discards it. A Scope points the thread at a FolderSyncs that collects those
 * syncs; with none, each is done at once.
 */
#include "framework/atomic_file.h"

#include <cerrno>
#include <system_error>

#include "framework/exceptions.h"

namespace quorvel {

namespace {

// Links followed before the chain counts as a loop, as the system counts them.
constexpr int kMaxLinks = 40;

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Where this thread's commits put off their folder syncs; null: each syncs its folder at once.
thread_local FolderSyncs* t_folderSyncs = nullptr;

}  // namespace

FolderSyncs::~FolderSyncs() { Sync(); }

void FolderSyncs::Sync() {
    std::set<std::filesystem::path> folders;
    {
        // The lock covers only the swap, so threads putting off further folders do not wait for
        // the disk; those folders stay for the next Sync.
        const std::lock_guard lock(m_mutex);
        folders.swap(m_folders);
    }
    for (const std::filesystem::path& folder : folders) os::SyncFolder(folder);
}

void FolderSyncs::PutOff(const std::filesystem::path& folder) {
    // Whatever the current folder is by the time of the sync.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    const std::lock_guard lock(m_mutex);
    m_folders.insert(ec ? folder : std::move(absolute));
}

// Scopes nest: each restores the one it found, so they must end in reverse order on the thread
// that made them.
FolderSyncs::Scope::Scope(FolderSyncs& syncs) : m_outer(t_folderSyncs) { t_folderSyncs = &syncs; }

FolderSyncs::Scope::~Scope() { t_folderSyncs = m_outer; }

std::filesystem::path SavedFile(const std::filesystem::path& target, os::PathStatus& status) {
    auto failWith = [&target](int error, const std::filesystem::path& at) {
        throw CFileException(CFileException::CauseFromErrno(error, at), target);
    };
    std::filesystem::path file = target;
    for (int links = 0;; ++links) {
        if (int error = os::StatPath(file, false, status)) failWith(error, file);
        if (!status.link) return file;
        // Tested once another link is found, so 40 links are followed and a 41st fails.
        if (links == kMaxLinks) throw CFileException(CFileException::symlinkLoop, target);
        std::error_code ec;
        const std::filesystem::path to = std::filesystem::read_symlink(file, ec);
        if (ec) failWith(ec.default_error_condition().value(), file);
        // A relative link counts from its own folder, not the current one: /a/b leading to c gives
        // /a/c.
        file = to.is_absolute() ? to : FolderOf(file) / to;
    }
}

std::filesystem::path SavedFile(const std::filesystem::path& target) {
    os::PathStatus status;
    return SavedFile(target, status);
}

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target)) {
    if (m_target.empty()) Fail(CFileException::emptyName);
    auto failWith = [this](int error, const std::filesystem::path& at) {
        Fail(CFileException::CauseFromErrno(error, at));
    };

    os::PathStatus status;
    m_file = SavedFile(m_target, status);
    if (status.exists) {
        if (status.directory) Fail(CFileException::isDirectory);
        if (!status.regular) Fail(CFileException::notRegularFile);
        if (!os::MayWrite(m_file, status, false)) Fail(CFileException::accessDenied);
        m_replaced = status;
    }

    const std::filesystem::path folder = FolderOf(m_file);
    os::PathStatus folderStatus;
    if (int error = os::StatPath(folder, true, folderStatus)) failWith(error, folder);
    if (!folderStatus.exists) Fail(CFileException::folderNotFound);
    if (!folderStatus.directory) Fail(CFileException::notDirectory);
    if (!os::MayWrite(folder, folderStatus, true)) Fail(CFileException::accessDenied);

    // Cleared so that an errno left by some earlier call is not reported; if it is still 0 after a
    // failure, EIO stands in.
    errno = 0;
    std::FILE* stream =
        os::CreateTemporaryBeside(m_file, m_replaced.has_value(), m_temporary, m_held);
    if (stream == nullptr) failWith(errno != 0 ? errno : EIO, m_file);
    m_stream = std::make_unique<CStdioFile>(stream, m_temporary);
}

AtomicFile::~AtomicFile() {
    if (!m_committed) Discard();
}

void AtomicFile::Discard() {
    // An empty name marks the work as done, so the destructor's call after a failed Commit does
    // nothing.
    if (m_temporary.empty()) return;
    m_stream.reset();
    os::RemoveFile(m_temporary);
    os::ReleaseTemporary(m_held);
    m_held = nullptr;
    m_temporary.clear();
}

void AtomicFile::Fail(CFileException::Cause cause) const { throw CFileException(cause, m_target); }

std::size_t AtomicFile::Read(std::span<std::uint8_t>) { Fail(CFileException::accessDenied); }

void AtomicFile::Write(std::span<const std::uint8_t> buffer) {
    try {
        m_stream->Write(buffer);
    } catch (const CFileException& e) {
        // The stream was opened under the temporary name; the cause is thrown again with the
        // target the caller gave.
        Fail(e.m_cause);
    }
}

// Under noReplace a dangling link counts as a taken name: nothing would be replaced, but m_file
// differs from m_target.
void AtomicFile::Commit(CommitMode mode) {
    const bool replace = mode == CommitMode::replace;
    auto failWith = [this](CFileException::Cause cause) {
        Discard();
        Fail(cause);
    };
    // What stood at the name when the save began; the move below refuses what came since.
    if (!replace && (m_replaced || m_file != m_target)) failWith(CFileException::alreadyExists);
    try {
        // Needs the stream still open, and comes before the move so that the file already has its
        // permissions when it appears at the target.
        if (m_replaced) os::TakePermissions(m_stream->Stream(), *m_replaced);
        // Buffered bytes may fail to be written only now, so closing comes before the move: a full
        // disk leaves the target alone.
        m_stream->Close();
    } catch (const CFileException& e) {
        failWith(e.m_cause);
    }
    const int error =
        replace ? os::ReplaceFile(m_temporary, m_file) : os::PlaceNewFile(m_temporary, m_file);
    if (error == EEXIST && !replace) failWith(CFileException::alreadyExists);
    if (error) failWith(CFileException::CauseFromErrno(error, m_file));
    if (t_folderSyncs != nullptr)
        t_folderSyncs->PutOff(FolderOf(m_file));
    else
        os::SyncFolder(FolderOf(m_file));
    os::ReleaseTemporary(m_held);
    m_held = nullptr;
    m_committed = true;
}

void RemoveTemporaryFilesOnSignals() { os::RemoveTemporariesOnSignals(); }

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         CommitMode mode) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit(mode);
}

}  // namespace quorvel
