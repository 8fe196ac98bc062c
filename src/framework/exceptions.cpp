/*
 * Builds a file error's text from name and reason before the name is moved away.
 */
#include "framework/exceptions.h"

#include "framework/utf8_path.h"

namespace quorvel {

CFileException::CFileException(Cause cause, std::filesystem::path fileName)
    : CException(Utf8Text(fileName) + ": " + Reason(cause)),
      m_cause(cause),
      m_strFileName(std::move(fileName)) {}

}  // namespace quorvel
