#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

// The reflected CRC-32 of zip files (polynomial 04C11DB7h, initial value and final XOR FFFFFFFFh).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace quorvel
