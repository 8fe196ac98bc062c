#pragma once

#include <array>

#include "convert/grb_reduction.h"
#include "convert/picture_format.h"

namespace quorvel {

// One picture row of 8-bit samples.
using RowSamples = std::array<Rgb, kPictureWidth>;

// The picture's samples, row by row.
class SampleRows {
public:
    virtual ~SampleRows() = default;
    // The samples of picture row y. Rows are asked for in order, 0 to 199, each once.
    virtual void Row(int y, RowSamples& out) = 0;
};

}  // namespace quorvel
