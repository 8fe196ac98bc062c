#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <system_error>
#include <tuple>

#include "framework/os_save.h"
#include "framework/os_save_system.h"

namespace quorvel::os {

namespace {

constexpr std::size_t kDefaultNameLimit = 255;
constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP};

// The signal mask a creation of a temporary file found, given back when it ends.
thread_local sigset_t t_maskBeforeCreation;

extern "C" void OnEndingSignal(int signal) {
    const int interrupted = errno;
    detail::RemoveHeldForEnding();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Let through here, so that no other ending signal handled first can stand in its way.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    // The default action is back; raised again, the signal ends the program, with the
    // interrupted code's errno as it was should it return.
    std::raise(signal);
    errno = interrupted;
}

}  // namespace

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

int RemoveFile(const std::filesystem::path& file) { return unlink(file.c_str()) == 0 ? 0 : errno; }

void RemoveTemporariesOnSignals() {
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

namespace detail {

std::size_t NameLimit(const std::filesystem::path& folder) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kDefaultNameLimit;
}

std::FILE* CreateExclusive(const std::filesystem::path& candidate, bool ownerOnly) {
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

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems cannot sync a folder; the rename stands either way.
    (void)fsync(fd);
    ::close(fd);
}

int MoveToFreeName(const std::filesystem::path& temporary, const std::filesystem::path& file) {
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

int ReplaceInOneStep(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    return ec ? ec.default_error_condition().value() : 0;
}

NativeString HeldName(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    return (ec ? file : absolute).native();
}

void RemoveHeldName(const NativeString& name) { unlink(name.c_str()); }

void Pause() {
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
}

void HoldEndingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : kEnding) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &t_maskBeforeCreation);
}

void LetEndingSignalsIn() { pthread_sigmask(SIG_SETMASK, &t_maskBeforeCreation, nullptr); }

}  // namespace detail

}  // namespace quorvel::os
