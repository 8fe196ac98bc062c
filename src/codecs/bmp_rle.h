#pragma once

#include <cstdint>
#include <span>

#include "platform/dib_error.h"
#include "platform/dib_format.h"

namespace quorvel {

// Decodes RLE8 or RLE4 data (format.compression) into zero-filled bottom-up rows of the same
// depth; pixels is format.pixelBytes long. Runs past a row's end are clipped; pixels past the last
// row give badRle; data that ends before the end-of-bitmap mark gives truncatedPixels.
DibError DecodeDibRle(const DibFormat& format, std::span<const std::uint8_t> data,
                      std::span<std::uint8_t> pixels);

}  // namespace quorvel
