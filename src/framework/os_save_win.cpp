#include <fcntl.h>
#include <io.h>
#include "platform/windows_api.h"
// <windows.h> names ReplaceFileW so; os_save.h declares os::ReplaceFile.
#undef ReplaceFile

#include <cerrno>
#include <system_error>

#include "framework/os_save.h"
#include "framework/os_save_system.h"
#include "platform/system_path.h"

namespace quorvel::os {

namespace {

constexpr std::size_t kDefaultNameLimit = 255;

int ErrnoOf(DWORD error) {
    return std::error_code(static_cast<int>(error), std::system_category())
        .default_error_condition()
        .value();
}

int ErrnoOfLastError() { return ErrnoOf(GetLastError()); }

// The system calls this in a thread of its own, the program's other threads running on. Every
// event that would end the program takes the temporary files of the saves in progress with it,
// and then goes on to the handlers before this one and at last to the system's, which end the
// program as they would have.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: detail::RemoveHeldForEnding(); return FALSE;
        default: return FALSE;
    }
}

}  // namespace

// The C library's stat cannot take the \\?\ form of a long path.
int StatPath(const std::filesystem::path& path, bool, PathStatus& status) {
    status = {};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
        return ErrnoOf(error);
    }
    const DWORD attributes = data.dwFileAttributes;
    status.exists = true;
    status.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.regular = !status.directory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
    // As the C library tells them: everyone may read, and write unless the file is read-only.
    status.mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    if (status.directory) status.mode |= 0111;
    return 0;
}

// Windows keeps who may write in access lists, which the replace call then keeps; what stops a
// save here is the read-only attribute.
bool MayWrite(const std::filesystem::path&, const PathStatus& status, bool) {
    return (status.mode & 0222) != 0;
}

void TakePermissions(std::FILE*, const PathStatus&) {}

int RemoveFile(const std::filesystem::path& file) {
    return DeleteFileW(SystemPath(file).c_str()) ? 0 : ErrnoOfLastError();
}

void RemoveTemporariesOnSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

namespace detail {

std::size_t NameLimit(const std::filesystem::path&) { return kDefaultNameLimit; }

// Shared for deletion, so that the ending event's handler may remove the file while its save
// still writes it.
std::FILE* CreateExclusive(const std::filesystem::path& candidate, bool) {
    const std::filesystem::path name = SystemPath(candidate);
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOfLastError();
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        if (fd < 0)
            CloseHandle(handle);
        else
            _close(fd);
        DeleteFileW(name.c_str());
        errno = error;
    }
    return file;
}

void SyncFolder(const std::filesystem::path&) {}

// Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
int MoveToFreeName(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    if (MoveFileExW(SystemPath(temporary).c_str(), SystemPath(file).c_str(),
                    MOVEFILE_WRITE_THROUGH))
        return 0;
    return ErrnoOfLastError();
}

// ReplaceFileW keeps the replaced file's streams and access list; a file that is not there yet is
// moved into place. The attributes (hidden, archive, ...) are given back in any case, since not
// every implementation of the call merges them.
int ReplaceInOneStep(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    // Full paths: wine's ReplaceFileW refuses relative ones.
    std::error_code ec;
    const std::filesystem::path replaced = SystemPath(std::filesystem::absolute(file, ec));
    const std::filesystem::path replacement = SystemPath(std::filesystem::absolute(temporary, ec));
    if (ec) return ec.default_error_condition().value();
    const DWORD attributes = GetFileAttributesW(replaced.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (!ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return ErrnoOfLastError();
        if (GetFileAttributesW(replaced.c_str()) != attributes)
            SetFileAttributesW(replaced.c_str(), attributes);
        return 0;
    }
    if (MoveFileExW(replacement.c_str(), replaced.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return ErrnoOfLastError();
}

NativeString HeldName(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    return SystemPath(ec ? file : absolute).native();
}

// A file still open for writing is only marked for removal, and goes when the program ends.
void RemoveHeldName(const NativeString& name) { DeleteFileW(name.c_str()); }

void Pause() { Sleep(1); }

// The console's events come in a thread of their own, which a creation never holds up.
void HoldEndingSignals() {}
void LetEndingSignalsIn() {}

}  // namespace detail

}  // namespace quorvel::os
