#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

namespace quorvel {

// A whole file mapped privately and copy-on-write: reading it loads only the pages touched, and
// writes through Bytes() stay in this process and never reach the file. The file must not be
// shortened while it is mapped.
class CMappedFile {
public:
    // Null with ec set when the file cannot be opened or mapped, or is not a regular file: a folder
    // gives is_a_directory, a pipe or device invalid_seek.
    static std::unique_ptr<CMappedFile> Open(const std::filesystem::path& path,
                                             std::error_code& ec);
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    std::span<std::uint8_t> Bytes() const { return {m_data, m_size}; }
    // The whole pages inside range (a part of Bytes()) are not needed for now: their memory goes
    // back to the system, and a later read loads them from the file again, losing what was
    // written to them.
    void ReleasePages(std::span<const std::uint8_t> range) const;

private:
    CMappedFile(std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t* m_data;
    std::size_t m_size;
};

}  // namespace quorvel
