#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/file.h"

namespace quorvel {

// Raw byte transfers over a file, in one direction.
class CArchive {
public:
    enum Mode { load, store };

    CArchive(CFile& file, Mode mode) : m_file(file), m_mode(mode) {}

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    // Returns the bytes read: fewer than asked, possibly none, at the end of the file.
    std::size_t Read(std::span<std::uint8_t> buffer);
    void Write(std::span<const std::uint8_t> buffer);

private:
    CFile& m_file;
    Mode m_mode;
};

}  // namespace quorvel
