#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/bitmap_info.h"
#include "platform/failure.h"
#include "platform/global_memory.h"

namespace quorvel {

// A BMP file is a 14-byte file header in front of a packed DIB; the header gives the file's size
// and where in the file the pixel rows start.
using BmpFileHeaderBytes = std::array<std::uint8_t, kBitmapFileHeaderBytes>;

// The file header for a packed DIB of packedBytes whose rows start pixelOffset bytes into it.
BmpFileHeaderBytes MakeBmpFileHeader(std::uint32_t pixelOffset, std::uint32_t packedBytes);

// The BMP file form of a packed DIB, as programs take "image/bmp": the file header, then the block
// as it stands. Empty when the block is shorter than its header and colour table, its header is
// not of the 40-byte family, or the file would not fit a file header's 32-bit sizes.
std::vector<std::uint8_t> BmpFileFromPackedDib(std::span<const std::uint8_t> packed);

// The packed DIB inside a BMP file: header, masks and colour table, then the rows from the file
// header's pixel offset, any gap before them left out. A failure when the bytes do not start with
// a file header or the pixel offset lies inside the header and colour table or past the end. The
// DIB itself is not judged here: the import checks it.
Result<GlobalMemory> PackedDibFromBmpFile(std::span<const std::uint8_t> file);

}  // namespace quorvel
