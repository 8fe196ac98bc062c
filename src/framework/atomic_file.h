#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "framework/file.h"

namespace quorvel {

// Writes a file so that the target is either replaced whole or left as it was: the bytes go to a
// temporary file in the target's folder, which Commit flushes, gives the target's permissions and
// renames over the target. Destroyed without a successful Commit, it removes the temporary file.
class CAtomicFile : public CFile {
public:
    // Throws CFileException when the temporary file cannot be created.
    explicit CAtomicFile(std::filesystem::path target);
    ~CAtomicFile() override;
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    // Throws CFileException; after a failure the target is untouched and the temporary file gone.
    void Commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::unique_ptr<CStdioFile> m_file;
    bool m_committed = false;
};

// Writes bytes to path through CAtomicFile.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace quorvel
