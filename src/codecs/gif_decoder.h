#pragma once

#include <memory>

#include "codecs/picture_rows.h"
#include "platform/positional_source.h"

namespace quorvel {

// The first frame of a GIF file through giflib, on a canvas of the logical screen (widened to
// hold the frame): the frame's transparent colour and the canvas around the frame are black. A
// frame without interlacing streams its rows; an interlaced one gives its rows through Deliver in
// the order of its passes, holding none but the latest (read in rows, it is decoded whole
// first). A failure (no rows) when no frame can be found.
RowsResult OpenGifRows(std::unique_ptr<PositionalSource> source);

}  // namespace quorvel
