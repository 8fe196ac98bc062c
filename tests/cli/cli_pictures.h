#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Picture files for the command-line tests, built byte by byte so that the tests do not depend
// on the program's own writers.
namespace quorvel::testing {

inline void PokeLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Red in bits 0-7, green in 8-15, blue in 16-23.
using PixelColour = std::function<std::uint32_t(std::int32_t x, std::int32_t y)>;

// An uncompressed 24-bit bottom-up BMP file of the colours; compression as asked. Images wider
// than 4096 pixels get a header only.
inline std::vector<std::uint8_t> Bmp24(std::int32_t width, std::int32_t height,
                                       const PixelColour& colour, std::uint32_t compression = 0) {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t pixels = width > 4096 ? 0 : stride * height;
    std::vector<std::uint8_t> file(54 + pixels);
    file[0] = 'B';
    file[1] = 'M';
    PokeLe32(file, 2, static_cast<std::uint32_t>(file.size()));
    PokeLe32(file, 10, 54);
    PokeLe32(file, 14, 40);
    PokeLe32(file, 18, static_cast<std::uint32_t>(width));
    PokeLe32(file, 22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    PokeLe32(file, 30, compression);
    for (std::int32_t y = 0; y < height && pixels != 0; ++y) {
        std::uint8_t* row = file.data() + 54 + stride * (height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            row[3 * x] = static_cast<std::uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(c);
        }
    }
    return file;
}

// Pixel (x, y) has red (x*7 + y*3), green (x*y + 13) and blue ((x^y)*5), all modulo 256.
inline std::vector<std::uint8_t> GradientBmp(std::int32_t width, std::int32_t height,
                                             std::uint32_t compression = 0) {
    return Bmp24(
        width, height,
        [](std::int32_t x, std::int32_t y) {
            return static_cast<std::uint32_t>(((x * 7 + y * 3) & 0xFF) |
                                              ((x * y + 13) & 0xFF) << 8 |
                                              (((x ^ y) * 5) & 0xFF) << 16);
        },
        compression);
}

}  // namespace quorvel::testing
