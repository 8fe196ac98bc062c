/*
 * Passes bytes straight to the file, and throws an archive exception when a transfer runs against
 * the direction the archive was opened for.
 */
#include "framework/archive.h"

#include "framework/exceptions.h"

namespace quorvel {

std::size_t CArchive::Read(std::span<std::uint8_t> buffer) {
    if (IsStoring()) throw CArchiveException(CArchiveException::writeOnly, "archive is storing");
    return m_file.Read(buffer);
}

void CArchive::Write(std::span<const std::uint8_t> buffer) {
    if (!IsStoring()) throw CArchiveException(CArchiveException::readOnly, "archive is loading");
    m_file.Write(buffer);
}

}  // namespace quorvel
