#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quorvel {

// Thrown by archives and files, caught by the document open and save sequences.
class CException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CArchiveException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7
    };

    CArchiveException(Cause cause, const std::string& what) : CException(what), m_cause(cause) {}

    Cause m_cause;
};

class CFileException : public CException {
public:
    // The first fourteen are the framework's standard causes, one message text each; the rest
    // tell a failure more exactly and are reported as the standard cause StandardCause gives.
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,  // the target may not be written: read-only file or folder, file system
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
        permissionDenied,  // the system refused the file to this user
        isDirectory,
        folderNotFound,
        symlinkLoop,
        nameTooLong,
        fileTooLarge,  // over the process's or the file system's file-size limit
        notRegularFile,
        emptyName,
        alreadyExists,  // a save that may not replace a file found one there
        notDirectory,   // a path used as a folder names something else
    };
    static constexpr Cause kLastStandardCause = endOfFile;

    CFileException(Cause cause, std::filesystem::path fileName);

    // The cause a C library errno value stands for.
    static Cause CauseFromErrno(int error);
    // The same for a failure on path: a missing file whose folder is missing too gives
    // folderNotFound.
    static Cause CauseFromErrno(int error, const std::filesystem::path& path);

    // The one short English text for each cause, for the command-line tool.
    static const char* Reason(Cause cause);
    // The standard cause that reports cause where only those have texts.
    static Cause StandardCause(Cause cause);

    Cause m_cause;
    std::filesystem::path m_strFileName;
};

}  // namespace quorvel
