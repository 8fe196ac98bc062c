#pragma once

#include "convert/pixel_source.h"
#include "convert/sample_rows.h"

namespace quorvel {

// Reduces sampled rows to GRB words.
class RowReducer {
public:
    virtual ~RowReducer() = default;
    // Writes the 320 words of picture row y. Rows come in order, 0 to 199, each once.
    virtual void Reduce(int y, const RowSamples& samples, PictureBytes picture) = 0;
};

}  // namespace quorvel
