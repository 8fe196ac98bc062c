#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "convert/picture_format.h"
#include "convert/pixel_source.h"

namespace quorvel {

// Where the picture samples the source: the step in source pixels per picture pixel and the
// source position of picture column 0 and row 0.
struct PictureFitting {
    double step;
    double originX;
    double originY;
};

// The column and row factors, multiplied in: dividing by 320 and 200 rounds differently.
inline constexpr double kColumnFactor = 0.003125;
inline constexpr double kRowFactor = 0.005;

PictureFitting FitToPicture(std::int32_t width, std::int32_t height);

// The source index of a position: trunc(biased) - 10000, where biased is the position with
// 10000.0 added in, so that positions just below 0 fall outside the source.
inline constexpr double kIndexBias = 10000.0;
std::int64_t SourceIndex(double biased);

// The source column sampled for picture column x and the source row for picture row y; outside
// 0..width-1 or 0..height-1 the picture pixel is a margin.
std::int64_t SampleColumn(const PictureFitting& fit, int x);
std::int64_t SampleRow(const PictureFitting& fit, int y);

using PictureBytes = std::span<std::uint8_t, kPictureBytes>;

// Fits the source into the picture, takes one sample per picture pixel and writes all 64000 GRB
// words, with serpentine error diffusion when diffusion is true. Reads each picture pixel's
// sample at most once and allocates nothing.
void ScanIntoPicture(const PixelSource& source, bool diffusion, PictureBytes picture);

}  // namespace quorvel
