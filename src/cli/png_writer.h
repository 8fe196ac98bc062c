#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace quorvel::cli {

struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;  // red, green, blue per pixel, rows top to bottom
};

class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The image as the bytes of an 8-bit truecolour PNG file; throws PngError when the encoder fails.
std::vector<std::uint8_t> EncodePng(const RgbImage& image);

}  // namespace quorvel::cli
