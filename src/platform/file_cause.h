#pragma once

#include <filesystem>

namespace quorvel {

// The file system's causes of a failure: the one list that the framework's file exception throws
// and that every load or save failure carries.
struct FileCauses {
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

    // The cause a C library errno value stands for.
    static Cause CauseFromErrno(int error);
    // The same for a failure on path: a missing file whose folder is missing too gives
    // folderNotFound.
    static Cause CauseFromErrno(int error, const std::filesystem::path& path);

    // The one short English text for each cause.
    static const char* Reason(Cause cause);
    // The standard cause that reports cause where only those have texts.
    static Cause StandardCause(Cause cause);
};

using FileCause = FileCauses::Cause;

}  // namespace quorvel
