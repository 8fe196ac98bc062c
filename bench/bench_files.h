/*
 * Makes BMP input of a chosen size for benchmarks, holding only one row in memory so that even
 * large files cost little to create.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace quorvel::bench {

// An uncompressed 24-bit bottom-up BMP file of a busy pattern, written row by row.
inline void WriteBmp24(const std::filesystem::path& path, std::int32_t width, std::int32_t height) {
    // The stride is rounded up to four bytes: width 3 gives 9 bytes of pixels and a stride of 12.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t offBits = 54;
    // Starts as zeros, so fields not set below, compression among them, stay 0, which means
    // uncompressed.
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
        // Neighbouring bytes differ by 7 and successive rows by 1, modulo 256; padding bytes get
        // the pattern too.
        for (std::uint32_t i = 0; i < stride; ++i) row[i] = static_cast<std::uint8_t>(i * 7 + y);
        out.write(reinterpret_cast<const char*>(row.data()), stride);
    }
}

}  // namespace quorvel::bench
