#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/positional_source.h"

namespace quorvel {

// A regular file opened for reading at any position, without a mapping: a file that another
// program cuts short reads as shorter, never as a fault.
class PositionalFile : public PositionalSource {
public:
    // Null with ec set when the file cannot be opened or is not a regular file: a folder gives
    // is_a_directory, a pipe, socket or device invalid_seek.
    static std::unique_ptr<PositionalFile> Open(const std::filesystem::path& path,
                                                std::error_code& ec);
    ~PositionalFile() override;
    PositionalFile(const PositionalFile&) = delete;
    PositionalFile& operator=(const PositionalFile&) = delete;

    std::uint64_t Size() const override { return m_size; }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                       std::error_code& ec) override;

private:
    PositionalFile(std::intptr_t handle, std::uint64_t size) : m_handle(handle), m_size(size) {}

    std::intptr_t m_handle;  // the system's handle or descriptor
    std::uint64_t m_size;
};

}  // namespace quorvel
