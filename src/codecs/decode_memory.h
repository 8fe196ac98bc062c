#pragma once

#include <cstdint>
#include <filesystem>

#include "codecs/picture_rows.h"

namespace quorvel {

// Memory any decode holds besides the picture: buffers, rows, a colour transform.
inline constexpr std::uint64_t kDecodeBaseBytes = 8u << 20;

// The most memory decoding the picture file at path for request may hold at once, from its header
// alone: kDecodeBaseBytes, and for a picture that a decoder or its library holds whole (a
// progressive JPEG's coefficients, a lossless or animated WebP) what it holds of its pixels; a
// lossy WebP's output at the size it is decoded at for request. A file that cannot be read, or
// whose header is over the pixel limit, needs kDecodeBaseBytes: its reading stops there.
std::uint64_t EstimateDecodeMemory(const std::filesystem::path& path,
                                   const DecodeRequest& request = {});

}  // namespace quorvel
