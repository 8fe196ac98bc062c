#pragma once

#include <memory>

#include "codecs/picture_rows.h"
#include "platform/positional_source.h"

namespace quorvel {

// A WebP file (the first frame of an animation) through libwebp, decoded whole within
// kMaxWholeDecodeBytes: libwebp decodes into a whole picture. Alpha is composed over black and
// an ICC profile other than sRGB is converted to sRGB. A failure (no rows) on failure.
RowsResult OpenWebpRows(std::unique_ptr<PositionalSource> source);

}  // namespace quorvel
