// Writes a photo-like picture (smooth gradients, soft shapes and fine grain) as photo.jpg and
// photo.png, for the decoder benchmarks; with COUNT, COUNT different JPEG files photo-00.jpg and
// on instead, each the scene moved a little further to the left, for the batch benchmark.
// Usage: write_photo FOLDER [WIDTH HEIGHT [COUNT]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "photo_scene.h"
#include "support/picture_encoders.h"

namespace {

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4 && argc != 5) {
        std::cerr << "usage: write_photo FOLDER [WIDTH HEIGHT [COUNT]]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int width = argc >= 4 ? std::atoi(argv[2]) : 6000;
    const int height = argc >= 4 ? std::atoi(argv[3]) : 4000;
    const int count = argc == 5 ? std::atoi(argv[4]) : 0;
    const auto colour = quorvel::bench::PhotoScene(width, height);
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
