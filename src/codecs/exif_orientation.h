#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

// How a stored picture is turned for display, as the EXIF orientation tag numbers it: 1 as
// stored, 2 mirrored, 3 turned half round, 4 flipped, 5 transposed, 6 turned a quarter clockwise,
// 7 transversed, 8 turned a quarter anticlockwise.
enum class Orientation : std::uint8_t {
    normal = 1,
    mirrored,
    halfTurn,
    flipped,
    transposed,
    quarterClockwise,
    transversed,
    quarterAnticlockwise,
};

inline bool SwapsAxes(Orientation o) { return static_cast<int>(o) >= 5; }

// The orientation tag of an EXIF block as a JPEG's APP1 segment holds it ("Exif", two zero
// bytes, then a TIFF header and its first directory). Normal when the block has no such tag, or
// is malformed: the picture's own data is good, and only a tag that can be read turns it.
Orientation ReadExifOrientation(std::span<const std::uint8_t> app1);

}  // namespace quorvel
