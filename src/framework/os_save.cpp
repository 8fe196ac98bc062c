#include "framework/os_save.h"

#include <signal.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <tuple>

#include "framework/utf8_path.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// <windows.h> names ReplaceFileW so; this file defines os::ReplaceFile.
#undef ReplaceFile
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#endif

namespace quorvel::os {

namespace {

using NativeString = std::filesystem::path::string_type;

// Random characters at the end of a temporary name, and the tries before giving up.
constexpr std::size_t kRandomCharacters = 6;
constexpr int kCreateAttempts = 100;
constexpr std::size_t kDefaultNameLimit = 255;

// The temporary files of the saves in progress, kept where a signal handler may read them: a
// list that only grows, its entries reused once released, so that the handler never meets freed
// memory. An entry's name is written only inside a creation (see Creation), and the handler reads
// the names only once no creation is under way and none may start, so no name is read while it
// changes.
enum EntryState : int { kFree, kFilling, kHeld };
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

struct HeldTemporary {
    std::atomic<int> state{kFilling};
    NativeString path;
    HeldTemporary* next = nullptr;  // set before the entry is in the list, never changed
};

namespace {

std::atomic<HeldTemporary*> g_entries{nullptr};
// Creations under way, and whether an ending signal has come; a creation that begins after the
// signal creates nothing.
std::atomic<int> g_creating{0};
std::atomic<bool> g_ending{false};

// A free entry taken for name, or a new one added to the list.
HeldTemporary* TakeEntry(const std::filesystem::path& name) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(name, ec);
    NativeString path = (ec ? name : absolute).native();
    for (HeldTemporary* entry = g_entries.load(); entry != nullptr; entry = entry->next) {
        int expected = kFree;
        if (!entry->state.compare_exchange_strong(expected, kFilling)) continue;
        entry->path = std::move(path);
        return entry;
    }
    auto* entry = new HeldTemporary;
    entry->path = std::move(path);
    entry->next = g_entries.load();
    while (!g_entries.compare_exchange_weak(entry->next, entry)) {
    }
    return entry;
}

void Pause() {
#ifdef _WIN32
    Sleep(1);
#else
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
#endif
}

void RemoveHeld() {
    // A creation in another thread finishes, its file held, before the names are read.
    while (g_creating.load() != 0) Pause();
    for (HeldTemporary* entry = g_entries.load(); entry != nullptr; entry = entry->next) {
        if (entry->state.load() != kHeld) continue;
#ifdef _WIN32
        _wunlink(entry->path.c_str());
#else
        unlink(entry->path.c_str());
#endif
    }
}

extern "C" void OnEndingSignal(int signal) {
    const int interrupted = errno;
    // An ending signal that comes while another is removing the files, in whichever thread,
    // waits here for that one to end the program, rather than ending it halfway.
    if (g_ending.exchange(true)) {
        for (;;) Pause();
    }
    RemoveHeld();
#ifdef _WIN32
    std::signal(signal, SIG_DFL);
#else
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Let through here, so that no other ending signal handled first can stand in its way.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
#endif
    // The default action is back; raised again, the signal ends the program, with the
    // interrupted code's errno as it was should it return.
    std::raise(signal);
    errno = interrupted;
}

// The name stem cut to at most bytes, never inside a UTF-8 sequence.
std::string CutName(const std::string& name, std::size_t bytes) {
    if (name.size() <= bytes) return name;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

std::filesystem::path TemporaryName(const std::filesystem::path& file, std::size_t nameLimit,
                                    std::mt19937_64& random) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string suffix = ".";
    for (std::size_t i = 0; i < kRandomCharacters; ++i) suffix += kAlphabet[pick(random)];
    // A leading dot keeps the file out of plain listings.
    const std::size_t room = nameLimit > suffix.size() + 1 ? nameLimit - suffix.size() - 1 : 0;
    const std::string name = "." + CutName(Utf8Text(file.filename()), room) + suffix;
    return file.has_parent_path() ? file.parent_path() / Utf8Path(name) : Utf8Path(name);
}

}  // namespace

#ifdef _WIN32

int StatPath(const std::filesystem::path& path, bool followLink, PathStatus& status) {
    std::error_code ec;
    const auto st =
        followLink ? std::filesystem::status(path, ec) : std::filesystem::symlink_status(path, ec);
    status = {};
    if (st.type() == std::filesystem::file_type::not_found) return 0;
    if (ec) return ec.default_error_condition().value();
    status.exists = true;
    status.link = st.type() == std::filesystem::file_type::symlink;
    status.regular = st.type() == std::filesystem::file_type::regular;
    status.directory = st.type() == std::filesystem::file_type::directory;
    status.mode = static_cast<std::uint32_t>(st.permissions());
    return 0;
}

bool MayWrite(const std::filesystem::path& path, const PathStatus& status, bool) {
    return (status.mode & 0222) != 0 && _waccess(path.c_str(), 2) == 0;
}

static std::size_t NameLimit(const std::filesystem::path&) { return kDefaultNameLimit; }

static std::FILE* CreateExclusive(const std::filesystem::path& candidate, bool) {
    const int fd =
        _wopen(candidate.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        _close(fd);
        _wunlink(candidate.c_str());
        errno = error;
    }
    return file;
}

void TakePermissions(std::FILE*, const PathStatus&) {}

static int ErrnoOfLastError() {
    const auto error = static_cast<int>(GetLastError());
    return std::error_code(error, std::system_category()).default_error_condition().value();
}

static void SyncFolder(const std::filesystem::path&) {}

// Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
static int MoveToFreeName(const std::filesystem::path& temporary,
                          const std::filesystem::path& file) {
    if (MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    return ErrnoOfLastError();
}

// ReplaceFileW keeps the replaced file's streams and access list; a file that is not there yet is
// moved into place. The attributes (hidden, archive, ...) are given back in any case, since not
// every implementation of the call merges them.
static int ReplaceInOneStep(const std::filesystem::path& temporary,
                            const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Full paths: wine's ReplaceFileW refuses relative ones.
        std::error_code ec;
        const std::filesystem::path replaced = std::filesystem::absolute(file, ec);
        const std::filesystem::path replacement = std::filesystem::absolute(temporary, ec);
        if (ec) return ec.default_error_condition().value();
        if (!ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return ErrnoOfLastError();
        if (GetFileAttributesW(file.c_str()) != attributes)
            SetFileAttributesW(file.c_str(), attributes);
        return 0;
    }
    if (MoveFileExW(temporary.c_str(), file.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return ErrnoOfLastError();
}

void RemoveTemporariesOnSignals() {
    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, OnEndingSignal);
}

#else

int StatPath(const std::filesystem::path& path, bool followLink, PathStatus& status) {
    struct stat info {};
    status = {};
    if ((followLink ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0)
        return errno == ENOENT ? 0 : errno;
    status.exists = true;
    status.link = S_ISLNK(info.st_mode);
    status.regular = S_ISREG(info.st_mode);
    status.directory = S_ISDIR(info.st_mode);
    status.mode = info.st_mode & 07777;
    status.owner = info.st_uid;
    status.group = info.st_gid;
    return 0;
}

bool MayWrite(const std::filesystem::path& path, const PathStatus& status, bool folder) {
    if ((status.mode & 0222) == 0) return false;
    return faccessat(AT_FDCWD, path.c_str(), folder ? W_OK | X_OK : W_OK, AT_EACCESS) == 0;
}

static std::size_t NameLimit(const std::filesystem::path& folder) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kDefaultNameLimit;
}

static std::FILE* CreateExclusive(const std::filesystem::path& candidate, bool ownerOnly) {
    // The system takes the umask off the mode, as for any new file.
    const mode_t mode = ownerOnly ? 0600 : 0666;
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        unlink(candidate.c_str());
        errno = error;
    }
    return file;
}

void TakePermissions(std::FILE* file, const PathStatus& status) {
    const int fd = fileno(file);
    const auto owner = static_cast<uid_t>(status.owner);
    const auto group = static_cast<gid_t>(status.group);
    bool kept = fchown(fd, owner, group) == 0;
    // A member of the group may keep the group without being the owner; the mode below depends
    // only on whether the owner was kept, so this result is not needed.
    if (!kept) std::ignore = fchown(fd, static_cast<uid_t>(-1), group);
    mode_t mode = status.mode & 07777;
    if (!kept) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    (void)fchmod(fd, mode);
}

static void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems cannot sync a folder; the rename stands either way.
    (void)fsync(fd);
    ::close(fd);
}

static int MoveToFreeName(const std::filesystem::path& temporary,
                          const std::filesystem::path& file) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only a kernel or file system that lacks the flag leads to the fallback.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
#endif
    // A second name for the file, which the system refuses to give when it is taken.
    if (link(temporary.c_str(), file.c_str()) != 0) return errno;
    // The file is in place; a temporary name that stays is only a second name for it.
    (void)unlink(temporary.c_str());
    return 0;
}

static int ReplaceInOneStep(const std::filesystem::path& temporary,
                            const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    return ec ? ec.default_error_condition().value() : 0;
}

void RemoveTemporariesOnSignals() {
    constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP};
    for (int signal : kEnding) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        // The handler stays for a second signal, which waits for the first; none of them may
        // interrupt the handler in its own thread, where that wait would never end.
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        for (int ending : kEnding) sigaddset(&action.sa_mask, ending);
        sigaction(signal, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

// Keeps the ending signals off while a temporary file is created and not yet held.
class SignalBlock {
public:
    SignalBlock() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
        pthread_sigmask(SIG_BLOCK, &ending, &m_old);
    }
    ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t m_old;
};

#endif

namespace {

// Counts a creation under way for the signal handler; the ending signals are kept off this thread
// meanwhile, so that the handler never waits here for a creation it interrupted.
class Creation {
public:
    Creation() { g_creating.fetch_add(1); }
    ~Creation() { g_creating.fetch_sub(1); }
    Creation(const Creation&) = delete;
    Creation& operator=(const Creation&) = delete;

    bool Ending() const { return g_ending.load(); }

private:
#ifndef _WIN32
    SignalBlock m_block;  // constructed first, so released last
#endif
};

}  // namespace

std::FILE* CreateTemporaryBeside(const std::filesystem::path& file, bool ownerOnly,
                                 std::filesystem::path& created, HeldTemporary*& held) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const std::size_t nameLimit = NameLimit(folder);
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::filesystem::path candidate = TemporaryName(file, nameLimit, random);
        const Creation creation;
        if (creation.Ending()) {
            errno = EINTR;
            return nullptr;
        }
        HeldTemporary* entry = TakeEntry(candidate);
        std::FILE* opened = CreateExclusive(candidate, ownerOnly);
        if (opened != nullptr) {
            entry->state.store(kHeld);
            held = entry;
            created = candidate;
            return opened;
        }
        entry->state.store(kFree);
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

void ReleaseTemporary(HeldTemporary* held) {
    if (held != nullptr) held->state.store(kFree);
}

int ReplaceFile(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    if (int error = ReplaceInOneStep(temporary, file)) return error;
    SyncFolder(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
    return 0;
}

int PlaceNewFile(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    if (int error = MoveToFreeName(temporary, file)) return error;
    SyncFolder(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
    return 0;
}

}  // namespace quorvel::os
