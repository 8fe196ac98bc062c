// Prints the quality readout (the PSNR of compare) of the picture the document makes of each
// picture file, for both resamplings and every dither. Without files, three photo-like pictures
// are made (fine texture, a city of windows, fabric) as BMP files.
// usage: conversion_quality [PICTURE...]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "doc/picture_file_quality.h"
#include "doc/quorvel_doc.h"
#include "measure/picture_quality.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace quorvel;

std::optional<VramImage> Convert(const std::filesystem::path& file,
                                 const ConversionSettings& settings) {
    // A new document for each conversion, so nothing carries over from the row before. The
    // settings must be in place before the load, which converts with them.
    CQuorvelDoc doc;
    doc.OnNewDocument();
    doc.m_conversion = settings;
    if (!doc.LoadBmpFile(file)) return std::nullopt;
    return doc.m_vram;
}

// Photo-like test pictures: value noise of several octaves for texture, and sharp detail.
std::uint32_t Hash(std::int64_t x, std::int64_t y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                      static_cast<std::uint32_t>(y) * 19349663u ^ seed * 83492791u;
    // The shifts fold high bits into the low ones, which matter most because callers take a mask
    // or a remainder of the result. The same position and seed give the same value, so the
    // pictures are identical on each run.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

double Noise(double x, double y, std::uint32_t seed) {
    // Bilinear interpolation between hashed values at the four surrounding whole-number points;
    // the result stays within 0 and 1. At x = 2.5, tx is 0.5, halfway between the values at 2 and
    // 3.
    const double fx = std::floor(x), fy = std::floor(y);
    const double tx = x - fx, ty = y - fy;
    auto at = [&](int dx, int dy) {
        return (Hash(static_cast<std::int64_t>(fx) + dx, static_cast<std::int64_t>(fy) + dy, seed) &
                0xFFFF) /
               65535.0;
    };
    const double top = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
    const double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

// Octaves from the picture's size down to two pixels, each half as strong as the one before.
double Fractal(double x, double y, double size, std::uint32_t seed) {
    double sum = 0, weight = 0, amplitude = 1;
    // For size 3000 the scales run 750, 375, 187.5 and so on to about 2.9, nine octaves with
    // weights 1, 0.7, 0.49 and on. Each takes its own seed so that their patterns do not line up.
    // The size must be at least 8, or no octave runs and the final division is zero by zero.
    for (double scale = size / 4; scale >= 2; scale /= 2, amplitude *= 0.7) {
        sum += amplitude * Noise(x / scale, y / scale, seed++);
        weight += amplitude;
    }
    // Dividing by the total weight brings the sum back to between 0 and 1.
    return sum / weight;
}

// Clamped before the cast, because converting an out-of-range double to a byte is undefined.
std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Red goes in the lowest byte: Pack(250, 220, 120) is 0x78DCFA.
std::uint32_t Pack(double r, double g, double b) {
    return std::uint32_t{Byte(r)} | std::uint32_t{Byte(g)} << 8 | std::uint32_t{Byte(b)} << 16;
}

struct Made {
    const char* name;
    std::int32_t width, height;
    quorvel::testing::Colour colour;
};

std::vector<Made> MadePictures() {
    return {
        {"foliage.bmp", 3000, 2000,
         [](std::int32_t x, std::int32_t y) {
             // The fine noise is centred on zero, adding at most 35 either way, so light stays
             // between 25 and 245 and green never clips.
             const double n = Fractal(x, y, 3000, 1), fine = Noise(x / 2.5, y / 2.5, 99);
             const double light = 60 + 150 * n + 70 * (fine - 0.5);
             return Pack(light * 0.55, light, light * 0.35 + 40 * Noise(x / 40.0, y / 40.0, 7));
         }},
        {"city.bmp", 2400, 1600,
         [](std::int32_t x, std::int32_t y) {
             // A block is 160 pixels wide and sets the height and wall shade of one building.
             // Windows repeat in cells of 7 by 9 pixels, with panes of 5 by 6.
             const std::int32_t block = x / 160, storey = y / 9, column = x / 7;
             const bool building = y > 300 + static_cast<int>(Hash(block, 0, 3) % 600);
             if (!building) return Pack(90 + y / 8, 140 + y / 10, 230 - y / 12);
             const bool window = x % 7 >= 2 && y % 9 >= 3;
             // Hashed by cell and not by pixel, so a whole pane is either lit or dark; about one
             // in three is lit.
             const bool lit = Hash(column, storey, 5) % 3 == 0;
             const double wall = 70 + Hash(block, 1, 3) % 60;
             if (window) return lit ? Pack(250, 220, 120) : Pack(30, 40, 60);
             return Pack(wall, wall * 0.9, wall * 0.8);
         }},
        {"fabric.bmp", 1600, 1200,
         [](std::int32_t x, std::int32_t y) {
             // Diagonal stripes with a period of about 4.7 pixels, detail that is finer than the
             // fitted picture can hold.
             const double stripes = std::sin((x * 0.9 + y * 0.5) * 1.3) * 0.5 + 0.5;
             const double shade = Fractal(x, y, 1600, 11);
             // Subtracting a double keeps this signed, from -20 to 20; an integer 20 would wrap in
             // the hash's unsigned type.
             const double grain = (Hash(x, y, 13) % 41) - 20.0;
             return Pack(120 + 100 * shade + 50 * stripes + grain,
                         40 + 90 * shade + 30 * stripes + grain, 90 + 60 * shade + grain);
         }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    quorvel::testing::TempDir dir;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    if (files.empty())
        for (const Made& m : MadePictures()) {
            const std::vector<std::uint8_t> bmp =
                quorvel::testing::Bmp24(m.width, m.height, m.colour);
            // The temporary stream closes at the end of this statement, so the file is complete
            // before it is read back.
            std::ofstream(dir / m.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bmp.data()),
                       static_cast<std::streamsize>(bmp.size()));
            files.push_back(dir / m.name);
        }

    struct Row {
        const char* label;
        Dithering dithering;
        bool linear;
    };
    const Row rows[] = {{"sierra-lite", Dithering::sierraLite, false},
                        {"floyd-steinberg", Dithering::floydSteinberg, false},
                        {"atkinson", Dithering::atkinson, false},
                        {"ordered", Dithering::ordered, false},
                        {"none", Dithering::none, false},
                        {"floyd-steinberg --linear", Dithering::floydSteinberg, true}};
    std::printf("PSNR in dB of the quality readout (against the picture fitted by area average)\n");
    std::printf("%-28s %-26s %8s %8s %8s\n", "picture", "dither", "point", "area", "gain");
    for (const auto& file : files) {
        for (const Row& row : rows) {
            // Index 0 holds point and index 1 area, matching the comparison used as the index
            // below.
            double psnr[2] = {0, 0};
            for (Resampling resampling : {Resampling::point, Resampling::area}) {
                const auto vram = Convert(file, {resampling, row.dithering, row.linear, {}});
                // A failed conversion becomes a failed Result, so the one check below covers it
                // and a failed measurement alike. Only the first kPictureBytes of the video memory
                // are measured.
                const Result<PictureQuality> quality =
                    vram ? MeasurePictureFileQuality(file, std::span(*vram).first<kPictureBytes>())
                         : Result<PictureQuality>(
                               DetailFailure(Failure::Kind::loadFailed, file, ""));
                if (!quality) {
                    std::fprintf(stderr, "%s: cannot be read\n", file.string().c_str());
                    return 1;
                }
                psnr[resampling == Resampling::area] = quality.value().psnr;
            }
            // The gain is area minus point: 20.00 and 21.50 dB print +1.50, meaning area came
            // closer to the reference.
            std::printf("%-28s %-26s %8.2f %8.2f %+8.2f\n", file.filename().string().c_str(),
                        row.label, psnr[0], psnr[1], psnr[1] - psnr[0]);
        }
    }
    return 0;
}
