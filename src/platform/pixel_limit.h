#pragma once

#include <cstdint>
#include <string>

#include "platform/picture_cause.h"

namespace quorvel {

// The most pixels a picture may have for any reader to decode it. 256 megapixels takes every
// photo a camera makes (the largest single shots are about 150 megapixels, merged pixel-shift
// shots about 240) and a scanned page at 1200 dpi, while a header that claims 65536 by 65536
// pixels in a few hundred bytes is refused before any pixel work.
inline constexpr std::uint64_t kDefaultMaxPixels = 256'000'000;
inline constexpr std::uint64_t kPixelsPerMegapixel = 1'000'000;

// The limit every reader applies, for the whole process; kDefaultMaxPixels until set.
std::uint64_t MaxPicturePixels();
// Sets the limit (at least one pixel); the command line's --max-pixels.
void SetMaxPicturePixels(std::uint64_t pixels);

// tooManyPixels when a picture of width by height pixels is over the limit. The size of the
// last picture refused on this thread is kept for PixelLimitText.
PictureCause CheckPicturePixels(std::int64_t width, std::int64_t height);

// "picture too large: N megapixels, the limit is M" for the last picture refused on this thread.
std::string PixelLimitText();
// A pixel count in megapixels as the message gives it: whole from 100 up, three significant
// digits below.
std::string MegapixelText(std::uint64_t pixels);

}  // namespace quorvel
