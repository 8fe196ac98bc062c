/*
 * Computes a CRC-32 a byte at a time, with a 256-entry table built at compile time.
 */
#include "platform/crc32.h"

#include <array>

namespace quorvel {

namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;

// Entry i is the effect of shifting the eight bits of i out through the register, lowest bit
// first.
constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kReflectedPolynomial : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto kTable = MakeTable();

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    // The low byte picks the table entry that stands for eight single-bit steps.
    for (std::uint8_t b : bytes) crc = kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace quorvel
