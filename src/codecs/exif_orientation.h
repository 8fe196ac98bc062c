#pragma once

#include <cstdint>
#include <span>

#include "codecs/held_picture.h"

namespace quorvel {

// The orientation tag of an EXIF block as a JPEG's APP1 segment holds it ("Exif", two zero
// bytes, then a TIFF header and its first directory). Normal when the block has no such tag, or
// is malformed: the picture's own data is good, and only a tag that can be read turns it.
Orientation ReadExifOrientation(std::span<const std::uint8_t> app1);

}  // namespace quorvel
