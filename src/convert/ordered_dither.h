#pragma once

#include <memory>

#include "convert/row_reducer.h"
#include "convert/tone_scale.h"

namespace quorvel {

// Ordered dithering with the 8 by 8 Bayer matrix: each channel's tone goes to the level below
// it or the one above, the upper one when the tone's place between them, in 128ths, is above
// the pixel's threshold 2 * b + 1 (b the matrix entry, 0 to 63). A tone on a level stays there.
std::unique_ptr<RowReducer> MakeOrderedDither(const ToneScale& scale);

}  // namespace quorvel
