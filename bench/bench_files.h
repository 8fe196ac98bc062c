#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace quorvel::bench {

// A folder of its own under the system's temporary folder, removed with its files.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("quorvel-bench-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// An uncompressed 24-bit bottom-up BMP file of a busy pattern, written row by row.
inline void WriteBmp24(const std::filesystem::path& path, std::int32_t width, std::int32_t height) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t offBits = 54;
    std::vector<std::uint8_t> header(offBits);
    auto put32 = [&header](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, offBits + stride * static_cast<std::uint32_t>(height));
    put32(10, offBits);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    header[26] = 1;
    header[28] = 24;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), offBits);
    std::vector<std::uint8_t> row(stride);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::uint32_t i = 0; i < stride; ++i) row[i] = static_cast<std::uint8_t>(i * 7 + y);
        out.write(reinterpret_cast<const char*>(row.data()), stride);
    }
}

}  // namespace quorvel::bench
