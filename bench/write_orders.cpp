// Writes the photo-like scene of write_photo in the orders a decoder gives its own way: an Adam7
// PNG (photo-adam7.png), an interlaced GIF of 256 colours (photo-interlaced.gif) and a JPEG that
// its EXIF orientation turns a quarter clockwise (photo-turned.jpg; photo-upright.jpg is the same
// without the turn), for bench/compare_pixel_orders.sh; photo.gif is the GIF stored in order.
// Usage: write_orders FOLDER [WIDTH HEIGHT]
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "photo_scene.h"
#include "support/picture_encoders.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::cerr << "usage: write_orders FOLDER [WIDTH HEIGHT]\n";
        return 2;
    }
    namespace testing = quorvel::testing;
    const std::filesystem::path folder = argv[1];
    const int width = argc == 4 ? std::atoi(argv[2]) : 6000;
    const int height = argc == 4 ? std::atoi(argv[3]) : 4000;
    const auto colour = quorvel::bench::PhotoScene(width, height);
    testing::WriteBytes(
        folder / "photo-adam7.png",
        testing::EncodePng(width, height,
                           [&](int x, int y) { return testing::Opaque(colour(x, y)); },
                           {.interlaced = true}));
    // 3 bits of red and green and 2 of blue.
    testing::GifForm gif{.interlaced = true, .palette = std::vector<std::uint32_t>(256)};
    for (std::uint32_t i = 0; i < 256; ++i)
        gif.palette[i] = (i >> 5) * 255 / 7 << 16 | (i >> 2 & 7) * 255 / 7 << 8 | (i & 3) * 255 / 3;
    const auto index = [&](int x, int y) {
        const std::uint32_t c = colour(x, y);
        return static_cast<std::uint8_t>((c & 0xE0) | (c >> 11 & 0x1C) | (c >> 22 & 0x03));
    };
    testing::WriteBytes(folder / "photo-interlaced.gif",
                        testing::EncodeGif(width, height, index, gif));
    gif.interlaced = false;
    testing::WriteBytes(folder / "photo.gif", testing::EncodeGif(width, height, index, gif));
    testing::WriteBytes(folder / "photo-upright.jpg",
                        testing::EncodeJpeg(width, height, colour, {.quality = 90}));
    testing::WriteBytes(
        folder / "photo-turned.jpg",
        testing::EncodeJpeg(width, height, colour, {.quality = 90, .exifOrientation = 6}));
    return 0;
}
