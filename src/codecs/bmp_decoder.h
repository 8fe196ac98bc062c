#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "codecs/picture_rows.h"
#include "platform/dib_section.h"
#include "platform/picture_cause.h"
#include "platform/positional_source.h"

namespace quorvel {

// The rows of an image of width by height pixels that will be read, one flag per row, top row
// first. Given to the loader, it reads only those rows of an uncompressed image.
using RowSelection = std::function<std::vector<bool>(std::int32_t width, std::int32_t height)>;

// The BMP file loader: the image at its own size as a DIB section in memory of its own, or the
// failure. The file is read at positions, never mapped: a file that another program cuts
// short while it is read gives truncatedPixels, and the section stays whole whatever happens to
// the file afterwards.
// An uncompressed image is read row by row, within kMaxDibHeapBytes: without rows, all of them;
// with rows, only those that it selects, into a section that holds just those (and may describe
// up to kMaxDibSpanBytes). A run-length image is decoded from the file in pieces, never held
// whole, within kMaxDibHeapBytes.
// When the file cannot be opened or read, the cause is fileError with the file system's cause.
BitmapResult LoadBmpImage(const std::filesystem::path& path, const RowSelection& rows = {});
// The same from any source of bytes.
BitmapResult LoadBmpImage(PositionalSource& source, const RowSelection& rows = {});
// The same for a file held in memory, all rows.
BitmapResult LoadBmpImage(std::span<const std::uint8_t> fileBytes);

// An image's rows read from the source one at a time, top to bottom, as a decoder gives them:
// the way to read every row of a picture of any size with no more than a block of rows held. A
// run-length image is decoded whole within kMaxDibHeapBytes first. A failure as LoadBmpImage's.
RowsResult OpenBmpRows(std::unique_ptr<PositionalSource> source);

// Where a BMP file's pixels lie and how they are laid out, as its headers say, checked against
// the source's size; fileError with ec set when the source cannot be read.
struct BmpLayout {
    DibFormat format;
    std::uint64_t offBits = 0;
};
PictureCause ReadBmpLayout(PositionalSource& source, BmpLayout& layout, std::error_code& ec);

}  // namespace quorvel
