#pragma once

#include <cmath>
#include <cstdint>

// The photo-like scene of the decoder benchmarks: smooth gradients, soft shapes and fine grain,
// as 0xBBGGRR for each pixel of a width by height picture.
namespace quorvel::bench {

// Grain from a hash of the position, a few levels either way.
inline int Grain(int x, int y) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h % 9) - 4;
}

inline std::uint8_t Clamp(double v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline auto PhotoScene(int width, int height) {
    return [=](int x, int y) {
        const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        const double shape =
            std::sin(u * 9.0 + std::cos(v * 5.0) * 2.0) * std::cos(v * 7.0 - u * 3.0);
        const int g = Grain(x, y);
        const std::uint8_t r = Clamp(40 + 170 * u + 30 * shape + g);
        const std::uint8_t gr = Clamp(60 + 120 * v + 50 * shape + g);
        const std::uint8_t b = Clamp(200 - 150 * u * v + 40 * shape + g);
        return std::uint32_t{r} | std::uint32_t{gr} << 8 | std::uint32_t{b} << 16;
    };
}

}  // namespace quorvel::bench
