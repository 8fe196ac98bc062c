#pragma once

// A plain, slow model of the picture import, written from the rules rather than from the fast
// code: every position and index is formed per pixel, and the errors live in one array covering
// the whole picture. The tests hold the default conversion to it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "convert/picture_format.h"

namespace quorvel::testing {

using PixelRead = std::function<std::uint32_t(std::int32_t x, std::int32_t y)>;

inline std::vector<std::uint8_t> ReferenceScan(std::int32_t width, std::int32_t height,
                                               const PixelRead& read, bool diffusion) {
    const double w = width;
    const double h = height;
    double s = w * 0.003125;
    if (s < h * 0.005) s = h * 0.005;
    const double ox = (w - s * 319.0) * 0.5;
    const double oy = (h - s * 199.0) * 0.5;
    auto index = [](double biased) { return static_cast<std::int64_t>(biased) - 10000; };

    // err[y][x + 1][channel] is the error carried to picture pixel (x, y); columns 0 and 321 and
    // row 200 take the shares that fall off the picture.
    std::vector<std::vector<std::array<int, 3>>> err(
        201, std::vector<std::array<int, 3>>(322, std::array<int, 3>{0, 0, 0}));
    std::vector<std::uint8_t> picture(kPictureBytes);
    for (int y = 0; y < 200; ++y) {
        const std::int64_t ry = index(((y * s) + oy) + 10000.0);
        const int d = y % 2 == 0 ? 1 : -1;
        for (int i = 0; i < 320; ++i) {
            const int x = d > 0 ? i : 319 - i;
            const std::int64_t rx = index(((x * s) + ox) + 10000.0);
            int rgb[3] = {0, 0, 0};
            if (rx >= 0 && rx < width && ry >= 0 && ry < height) {
                const std::uint32_t v =
                    read(static_cast<std::int32_t>(rx), static_cast<std::int32_t>(ry));
                rgb[0] = v & 0xFF;
                rgb[1] = (v >> 8) & 0xFF;
                rgb[2] = (v >> 16) & 0xFF;
            }
            if (diffusion)
                for (int c = 0; c < 3; ++c) rgb[c] = std::clamp(rgb[c] + err[y][x + 1][c], 0, 255);
            const int word = ((rgb[1] & 0xFC) << 8) | ((rgb[0] & 0xF8) << 2) | (rgb[2] >> 3);
            picture[640 * y + 2 * x] = static_cast<std::uint8_t>(word);
            picture[640 * y + 2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
            if (!diffusion) continue;
            const int back[3] = {(rgb[0] & 0xF8) | (rgb[0] >> 5), (rgb[1] & 0xFC) | (rgb[1] >> 6),
                                 (rgb[2] & 0xF8) | (rgb[2] >> 5)};
            for (int c = 0; c < 3; ++c) {
                const int e = rgb[c] - back[c];
                const int half = e / 2;
                const int quarter = half / 2;
                err[y][x + d + 1][c] += half;
                err[y + 1][x + 1][c] += quarter;
                err[y + 1][x - d + 1][c] += quarter;
            }
        }
    }
    return picture;
}

}  // namespace quorvel::testing
