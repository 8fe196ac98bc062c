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
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    CFileException(Cause cause, std::filesystem::path fileName);

    // The cause a C library errno value stands for.
    static Cause CauseFromErrno(int error);

    // A short English reason, for the command-line tool.
    static const char* Reason(Cause cause);

    Cause m_cause;
    std::filesystem::path m_strFileName;
};

}  // namespace quorvel
