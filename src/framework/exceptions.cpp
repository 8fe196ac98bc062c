#include "framework/exceptions.h"

#include <cerrno>

namespace quorvel {

CFileException::CFileException(Cause cause, std::filesystem::path fileName)
    : CException(fileName.string() + ": " + Reason(cause)),
      m_cause(cause),
      m_strFileName(std::move(fileName)) {}

CFileException::Cause CFileException::CauseFromErrno(int error) {
    switch (error) {
        case 0: return none;
        case ENOENT: return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
        case ELOOP:
        case EISDIR: return badPath;
        case EMFILE:
        case ENFILE: return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS: return accessDenied;
        case EBADF: return invalidFile;
        case EBUSY: return sharingViolation;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG: return diskFull;
        case ESPIPE: return badSeek;
        case EIO: return hardIO;
#ifdef EDEADLK
        case EDEADLK: return lockViolation;
#endif
        default: return genericException;
    }
}

const char* CFileException::Reason(Cause cause) {
    switch (cause) {
        case none: return "no error";
        case genericException: return "unknown file error";
        case fileNotFound: return "file not found";
        case badPath: return "invalid path";
        case tooManyOpenFiles: return "too many open files";
        case accessDenied: return "access denied";
        case invalidFile: return "invalid file handle";
        case removeCurrentDir: return "cannot remove the current directory";
        case directoryFull: return "directory full";
        case badSeek: return "seek failed";
        case hardIO: return "hardware I/O error";
        case sharingViolation: return "sharing violation";
        case lockViolation: return "lock violation";
        case diskFull: return "disk full";
        case endOfFile: return "read past the end of the file";
    }
    return "unknown file error";
}

}  // namespace quorvel
