/*
 * Checks the CRC-32 against its standard check string and an empty input.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/crc32.h"

namespace quorvel {
namespace {

TEST(Crc32, MatchesTheZipCheckValue) {
    const std::string text = "123456789";
    EXPECT_EQ(Crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
              0xCBF43926u);
    // The start value and final inversion cancel out.
    EXPECT_EQ(Crc32({}), 0u);
}

}  // namespace
}  // namespace quorvel
