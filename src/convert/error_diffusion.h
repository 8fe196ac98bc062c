#pragma once

#include <memory>
#include <optional>
#include <span>

#include "convert/row_reducer.h"
#include "convert/tone_scale.h"

namespace quorvel {

// Where a share of a pixel's error goes: columns ahead in the scan direction (negative for
// behind) and rows below, and its weight out of the kernel's divisor.
struct DiffusionTap {
    int ahead;
    int below;
    int weight;
};

// Where the error left after the weighted shares goes (its weight is the divisor less theirs, and
// it takes their rounding too, so that no error is lost).
struct RestTap {
    int ahead;
    int below;
};

struct DiffusionKernel {
    std::span<const DiffusionTap> taps;
    int divisor;
    // None when the weights pass on only part of the error.
    std::optional<RestTap> rest;
};

extern const DiffusionKernel kFloydSteinbergKernel;
extern const DiffusionKernel kAtkinsonKernel;
extern const DiffusionKernel kSierraLiteKernel;

// Serpentine error diffusion on the tone scale: each pixel's tone plus the error carried to it,
// clamped, goes to the nearest level, and the difference is spread by the kernel. Taps reach at
// most two columns and two rows.
std::unique_ptr<RowReducer> MakeErrorDiffusion(const DiffusionKernel& kernel,
                                               const ToneScale& scale);

}  // namespace quorvel
