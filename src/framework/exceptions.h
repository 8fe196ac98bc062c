#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/file_cause.h"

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

// A file that could not be opened, read, written or closed, with the file system's cause.
class CFileException : public CException, public FileCauses {
public:
    CFileException(Cause cause, std::filesystem::path fileName);

    Cause m_cause;
    std::filesystem::path m_strFileName;
};

}  // namespace quorvel
