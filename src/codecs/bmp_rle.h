#pragma once

#include <cstdint>
#include <span>
#include <system_error>

#include "platform/dib_format.h"
#include "platform/picture_cause.h"
#include "platform/positional_source.h"

namespace quorvel {

// Decodes RLE8 or RLE4 data (format.compression), read in pieces from source from offset on, into
// zero-filled bottom-up rows of the same depth; pixels is format.pixelBytes long. Runs past a
// row's end are clipped at a cost that does not grow with their length; pixels past the last row
// give badRle; data that ends before the
// end-of-bitmap mark gives truncatedPixels; a read that fails gives fileError with ec set.
PictureCause DecodeDibRle(const DibFormat& format, PositionalSource& source, std::uint64_t offset,
                          std::span<std::uint8_t> pixels, std::error_code& ec);

}  // namespace quorvel
