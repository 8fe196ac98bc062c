/*
 * Maps C library errno values to the program's file causes, and each cause to its English text and
 * the standard cause it is reported as. Both lookups index one table by the cause's value, so the
 * table must follow the order of the enumeration, which a compile-time check enforces. The errno
 * mapping that also takes a path looks at the file system to tell a missing file from a missing
 * folder.
 */
#include "platform/file_cause.h"

#include <cerrno>
#include <system_error>

namespace quorvel {

namespace {

struct CauseEntry {
    FileCause cause;
    FileCause standard;
    const char* reason;
};

using C = FileCauses;

// Every cause in the order of its value, with the standard cause it reports as and its text.
constexpr CauseEntry kCauses[] = {
    {C::none, C::none, "no error"},
    {C::genericException, C::genericException, "unknown file error"},
    {C::fileNotFound, C::fileNotFound, "file not found"},
    {C::badPath, C::badPath, "invalid path"},
    {C::tooManyOpenFiles, C::tooManyOpenFiles, "too many open files"},
    {C::accessDenied, C::accessDenied, "access denied"},
    {C::invalidFile, C::invalidFile, "invalid file handle"},
    {C::removeCurrentDir, C::removeCurrentDir, "cannot remove the current directory"},
    {C::directoryFull, C::directoryFull, "directory full"},
    {C::badSeek, C::badSeek, "seek failed"},
    {C::hardIO, C::hardIO, "hardware I/O error"},
    {C::sharingViolation, C::sharingViolation, "sharing violation"},
    {C::lockViolation, C::lockViolation, "lock violation"},
    {C::diskFull, C::diskFull, "disk full"},
    {C::endOfFile, C::endOfFile, "read past the end of the file"},
    {C::permissionDenied, C::accessDenied, "permission denied"},
    {C::isDirectory, C::accessDenied, "is a directory"},
    {C::folderNotFound, C::badPath, "folder not found"},
    {C::symlinkLoop, C::badPath, "symbolic-link loop"},
    {C::nameTooLong, C::badPath, "file name too long"},
    {C::fileTooLarge, C::diskFull, "file too large"},
    {C::notRegularFile, C::accessDenied, "not a regular file"},
    {C::emptyName, C::badPath, "empty file name"},
    {C::alreadyExists, C::accessDenied, "exists; not replaced (--no-clobber)"},
    {C::notDirectory, C::badPath, "not a directory"},
};

constexpr bool InOrder() {
    for (std::size_t i = 0; i < std::size(kCauses); ++i)
        if (kCauses[i].cause != static_cast<C::Cause>(i) ||
            kCauses[i].standard > C::kLastStandardCause)
            return false;
    // Catches entries missing at the end of the table. A cause added after notDirectory has to be
    // named here too.
    return kCauses[std::size(kCauses) - 1].cause == C::notDirectory;
}
static_assert(InOrder(), "one entry for each cause, in order, reported as a standard cause");

const CauseEntry& Entry(C::Cause cause) {
    // The cast makes a negative value huge, so one comparison sends values outside the table on
    // either side to genericException.
    const auto at = static_cast<std::size_t>(cause);
    return at < std::size(kCauses) ? kCauses[at] : kCauses[C::genericException];
}

}  // namespace

FileCause FileCauses::CauseFromErrno(int error) {
    switch (error) {
        case 0: return none;
        case ENOENT: return fileNotFound;
        case ENOTDIR: return notDirectory;
        case EINVAL: return badPath;
        case ENAMETOOLONG: return nameTooLong;
        case ELOOP: return symlinkLoop;
        case EISDIR: return isDirectory;
        case EMFILE:
        case ENFILE: return tooManyOpenFiles;
        case EACCES:
        case EPERM: return permissionDenied;
        case EROFS: return accessDenied;
        case EBADF: return invalidFile;
        case EBUSY:
        case ETXTBSY: return sharingViolation;
        case ENOSPC:
#ifdef EDQUOT
        // A used-up disk quota reads as a full disk; the name is not defined on every platform.
        case EDQUOT:
#endif
            return diskFull;
        case EFBIG: return fileTooLarge;
        // A pipe, socket or FIFO cannot be read at a position.
        case ESPIPE: return notRegularFile;
        case EIO: return hardIO;
#ifdef EDEADLK
        case EDEADLK: return lockViolation;
#endif
        default: return genericException;
    }
}

FileCause FileCauses::CauseFromErrno(int error, const std::filesystem::path& path) {
    const Cause cause = CauseFromErrno(error);
    // A bare name such as "a.bmp" has no parent path to look at, so it stays fileNotFound.
    if (cause != fileNotFound || !path.has_parent_path()) return cause;
    std::error_code ec;
    // The error_code form reports trouble without throwing. A folder that cannot be examined does
    // not get the type not_found, so the cause stays fileNotFound; only a folder known to be
    // missing, as for "gone/a.bmp", gives folderNotFound.
    const auto folder = std::filesystem::status(path.parent_path(), ec);
    return folder.type() == std::filesystem::file_type::not_found ? folderNotFound : cause;
}

const char* FileCauses::Reason(Cause cause) { return Entry(cause).reason; }

// For example, symlinkLoop gives badPath, while a standard cause gives itself.
FileCause FileCauses::StandardCause(Cause cause) { return Entry(cause).standard; }

}  // namespace quorvel
