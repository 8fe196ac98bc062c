// Writes a photo-like picture (smooth gradients, soft shapes and fine grain) as photo.jpg and
// photo.png, for the decoder benchmarks; with COUNT, COUNT different JPEG files photo-00.jpg and
// on instead, each the scene moved a little further to the left, for the batch benchmark; with
// "orders", the picture as photo.gif and in the other orders of pixels the decoders meet:
// photo-adam7.png (interlaced), photo-interlaced.gif and photo-turned.jpg (its EXIF block says
// to turn it a quarter clockwise).
// Usage: write_photo FOLDER [WIDTH HEIGHT [COUNT | orders]]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <vector>

#include "support/picture_encoders.h"

namespace {

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Grain from a hash of the position, a few levels either way.
int Grain(int x, int y) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h % 9) - 4;
}

std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4 && argc != 5) {
        std::cerr << "usage: write_photo FOLDER [WIDTH HEIGHT [COUNT]]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int width = argc >= 4 ? std::atoi(argv[2]) : 6000;
    const int height = argc >= 4 ? std::atoi(argv[3]) : 4000;
    const bool orders = argc == 5 && std::string_view(argv[4]) == "orders";
    const int count = argc == 5 && !orders ? std::atoi(argv[4]) : 0;
    const auto colour = [=](int x, int y) {
        const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        const double shape =
            std::sin(u * 9.0 + std::cos(v * 5.0) * 2.0) * std::cos(v * 7.0 - u * 3.0);
        const int g = Grain(x, y);
        const std::uint8_t r = Clamp(40 + 170 * u + 30 * shape + g);
        const std::uint8_t gr = Clamp(60 + 120 * v + 50 * shape + g);
        const std::uint8_t b = Clamp(200 - 150 * u * v + 40 * shape + g);
        return std::uint32_t{r} | std::uint32_t{gr} << 8 | std::uint32_t{b} << 16;
    };
    if (orders) {
        const auto opaque = [&](int x, int y) { return quorvel::testing::Opaque(colour(x, y)); };
        // A palette of 8 reds, 8 greens and 4 blues; each pixel takes the nearest below.
        quorvel::testing::GifForm gif{.palette = {}};
        for (std::uint32_t i = 0; i < 256; ++i)
            gif.palette.push_back((i >> 5) * 0x24 << 16 | (i >> 2 & 7) * 0x24 << 8 |
                                  (i & 3) * 0x55);
        const auto index = [&](int x, int y) {
            const std::uint32_t c = colour(x, y);
            return static_cast<std::uint8_t>((c & 0xE0) | (c >> 8 & 0xE0) >> 3 |
                                             (c >> 16 & 0xC0) >> 6);
        };
        Write(folder / "photo.gif", quorvel::testing::EncodeGif(width, height, index, gif));
        gif.interlaced = true;
        Write(folder / "photo-interlaced.gif",
              quorvel::testing::EncodeGif(width, height, index, gif));
        Write(folder / "photo-adam7.png",
              quorvel::testing::EncodePng(width, height, opaque, {.interlaced = true}));
        Write(folder / "photo-turned.jpg",
              quorvel::testing::EncodeJpeg(width, height, colour,
                                           {.quality = 90, .exifOrientation = 6}));
        return 0;
    }
    if (count <= 0) {
        Write(folder / "photo.jpg",
              quorvel::testing::EncodeJpeg(width, height, colour, {.quality = 90}));
        Write(folder / "photo.png", quorvel::testing::EncodePng(width, height, [&](int x, int y) {
                  return quorvel::testing::Opaque(colour(x, y));
              }));
        return 0;
    }
    // The scene is worked out once, wide enough for every picture's view of it.
    constexpr int kStep = 16;
    const std::size_t sceneWidth = static_cast<std::size_t>(width) + kStep * (count - 1);
    std::vector<std::uint32_t> scene(sceneWidth * height);
    for (int y = 0; y < height; ++y)
        for (std::size_t x = 0; x < sceneWidth; ++x)
            scene[sceneWidth * y + x] = colour(static_cast<int>(x), y);
    for (int n = 0; n < count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "photo-%02d.jpg", n);
        Write(folder / name,
              quorvel::testing::EncodeJpeg(
                  width, height,
                  [&](int x, int y) { return scene[sceneWidth * y + x + std::size_t{kStep} * n]; },
                  {.quality = 90}));
    }
    return 0;
}
