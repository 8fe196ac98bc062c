#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "convert/picture_format.h"
#include "platform/bitmap_info.h"

namespace quorvel {

// The picture leaves the program as a 320 by 200 bottom-up 16-bit bit-field DIB: a 40-byte
// header, the red, green and blue masks of the 5-6-5 layout, then rows of 640 bytes, the
// picture's bottom row first.
inline constexpr std::uint16_t kPictureBitCount = 16;

inline constexpr std::size_t kPictureInfoBytes = kBitmapInfoHeaderBytes + kRgbMaskBytes;
inline constexpr std::size_t kPictureRowBytes = 2 * kPictureWidth;
inline constexpr std::size_t kPackedPictureBytes = kPictureInfoBytes + kPictureBytes;
inline constexpr std::size_t kPictureBmpFileBytes = kBitmapFileHeaderBytes + kPackedPictureBytes;
static_assert(kPictureInfoBytes == 52 && kPackedPictureBytes == 128052 &&
              kPictureBmpFileBytes == 128066);

// The header and masks from which the picture's section is created; biSizeImage is 0.
std::array<std::uint8_t, kPictureInfoBytes> PictureBitmapInfo();

}  // namespace quorvel
