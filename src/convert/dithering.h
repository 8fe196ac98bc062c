#pragma once

#include <memory>

#include "convert/conversion_settings.h"
#include "convert/picture_fitting.h"
#include "convert/picture_sampling.h"

namespace quorvel {

// Reduces sampled rows to GRB words.
class RowReducer {
public:
    virtual ~RowReducer() = default;
    // Writes the 320 words of picture row y. Rows come in order, 0 to 199, each once.
    virtual void Reduce(int y, const RowSamples& samples, PictureBytes picture) = 0;
};

// The reducer of a dithering choice. With diffusion off there is no dithering whatever the
// choice: the plain reduction, as with `none`. Linear light changes the diffusing and ordered
// kinds only.
std::unique_ptr<RowReducer> MakeRowReducer(Dithering dithering, bool linearLight, bool diffusion);

}  // namespace quorvel
