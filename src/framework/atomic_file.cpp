#include "framework/atomic_file.h"

#include <cerrno>
#include <system_error>

#include "framework/exceptions.h"
#include "framework/os_file.h"

namespace quorvel {

CAtomicFile::CAtomicFile(std::filesystem::path target) : m_target(std::move(target)) {
    if (m_target.empty()) throw CFileException(CFileException::emptyName, m_target);
    std::error_code ec;
    if (std::filesystem::is_directory(m_target, ec))
        throw CFileException(CFileException::isDirectory, m_target);
    errno = 0;
    std::FILE* raw = os::CreateTemporaryBeside(m_target, m_temporary);
    if (raw == nullptr)
        throw CFileException(CFileException::CauseFromErrno(errno != 0 ? errno : EIO, m_target),
                             m_target);
    std::fclose(raw);
    try {
        m_file = std::make_unique<CStdioFile>(m_temporary, CStdioFile::Mode::write);
    } catch (const CFileException& e) {
        std::filesystem::remove(m_temporary, ec);
        throw CFileException(e.m_cause, m_target);
    }
}

CAtomicFile::~CAtomicFile() {
    if (!m_committed) {
        m_file.reset();
        std::error_code ec;
        std::filesystem::remove(m_temporary, ec);
    }
}

std::size_t CAtomicFile::Read(std::span<std::uint8_t>) {
    throw CFileException(CFileException::accessDenied, m_target);
}

void CAtomicFile::Write(std::span<const std::uint8_t> buffer) {
    try {
        m_file->Write(buffer);
    } catch (const CFileException& e) {
        throw CFileException(e.m_cause, m_target);
    }
}

void CAtomicFile::Commit() {
    try {
        m_file->Close();
    } catch (const CFileException& e) {
        throw CFileException(e.m_cause, m_target);
    }
    std::error_code ec;
    auto status = std::filesystem::status(m_target, ec);
    if (!ec && std::filesystem::exists(status)) {
        std::filesystem::permissions(m_temporary, status.permissions(),
                                     std::filesystem::perm_options::replace, ec);
    } else {
        // A new file gets what the user's umask allows for an ordinary file.
        std::filesystem::permissions(
            m_temporary,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read,
            std::filesystem::perm_options::replace, ec);
    }
    std::filesystem::rename(m_temporary, m_target, ec);
    if (ec) throw CFileException(CFileException::CauseFromErrno(ec.value(), m_target), m_target);
    m_committed = true;
}

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    CAtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

}  // namespace quorvel
