#pragma once

#include <cstdint>
#include <memory>

#include "codecs/picture_rows.h"
#include "platform/positional_source.h"

namespace quorvel {

// A WebP file (the first frame of an animation) through libwebp's incremental decoder, fed from
// the source as its rows are read, so the file is never held whole. A lossy picture larger than
// twice the box of the request is decoded scaled by libwebp to WebpDecodeSize; any other still
// picture at full size (a lossless one is held whole by libwebp itself, up to what the machine
// can give). An animation's first frame is decoded whole within kMaxWholeDecodeBytes. Alpha is
// composed over black and an ICC profile other than sRGB is converted to sRGB. A failure (no
// rows) on failure.
RowsResult OpenWebpRows(std::unique_ptr<PositionalSource> source,
                        const DecodeRequest& request = {});

struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size a lossy WebP of width by height is decoded at for request: the smallest that is at
// least twice the fitted size in each direction, its aspect ratio kept (the side that does not
// decide the fit rounded up); its own size when that is no larger, or the box is zero.
PictureSize WebpDecodeSize(std::int32_t width, std::int32_t height, const DecodeRequest& request);

}  // namespace quorvel
