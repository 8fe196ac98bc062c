#include "measure/picture_quality.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include "measure/colour_difference.h"

namespace quorvel {

namespace {

constexpr double kPeak = 255.0;

// The CIEDE2000 arithmetic is most of a readout's own time: its rows are shared among threads.
constexpr unsigned kMaxThreads = 8;

double Squared(int a, int b) {
    const double d = a - b;
    return d * d;
}

// The colour difference of each pixel of rows first to last - 1, 0 outside the source and where
// the colours are equal.
void MeasureRows(const FittedPicture& original,
                 std::span<const std::uint8_t, kPictureBytes> picture, int first, int last,
                 std::vector<double>& differences) {
    for (int y = first; y < last; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            const std::size_t at = std::size_t{kPictureWidth} * y + x;
            if (!original.inside[at]) continue;
            const Rgb8 want = original.pixels[at];
            const Rgb8 got = WidenGrb(PictureWordAt(picture.data(), x, y));
            if (want != got) differences[at] = Ciede2000(SrgbToLab(want), SrgbToLab(got));
        }
    }
}

// Every pixel's colour difference, the bands of rows measured side by side where threads can be
// had (a platform without them measures all in this one).
std::vector<double> MeasureDifferences(const FittedPicture& original,
                                       std::span<const std::uint8_t, kPictureBytes> picture) {
    std::vector<double> differences(FittedPicture::kPixels, 0.0);
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    const int band = (kPictureHeight + static_cast<int>(threads) - 1) / static_cast<int>(threads);
    // std::thread rather than std::jthread, which emscripten's library lacks.
    std::vector<std::thread> workers;
    for (int first = band; first < kPictureHeight; first += band) {
        const int last = std::min(first + band, kPictureHeight);
        try {
            workers.emplace_back(
                [&, first, last] { MeasureRows(original, picture, first, last, differences); });
        } catch (const std::system_error&) {
            MeasureRows(original, picture, first, last, differences);
        }
    }
    MeasureRows(original, picture, 0, std::min(band, kPictureHeight), differences);
    for (std::thread& worker : workers) worker.join();
    return differences;
}

}  // namespace

PictureQuality MeasurePictureQuality(const FittedPicture& original,
                                     std::span<const std::uint8_t, kPictureBytes> picture) {
    PictureQuality quality;
    const std::vector<double> perPixel = MeasureDifferences(original, picture);
    // Summed in the picture's order, so that the figures do not depend on the threads.
    double squares = 0;
    double differences = 0;
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            const std::size_t at = std::size_t{kPictureWidth} * y + x;
            if (!original.inside[at]) continue;
            const Rgb8 want = original.pixels[at];
            const Rgb8 got = WidenGrb(PictureWordAt(picture.data(), x, y));
            squares += Squared(want.red, got.red) + Squared(want.green, got.green) +
                       Squared(want.blue, got.blue);
            if (want != got) differences += perPixel[at];
            ++quality.pixels;
        }
    }
    if (quality.pixels == 0) return quality;
    const double count = static_cast<double>(quality.pixels);
    const double mse = squares / (3.0 * count);
    quality.psnr =
        mse == 0 ? std::numeric_limits<double>::infinity() : 10.0 * std::log10(kPeak * kPeak / mse);
    quality.meanCiede2000 = differences / count;
    return quality;
}

std::string QualityText(const PictureQuality& q) {
    char psnr[32];
    if (std::isinf(q.psnr))
        std::snprintf(psnr, sizeof psnr, "infinite");
    else
        std::snprintf(psnr, sizeof psnr, "%.2f dB", q.psnr);
    char line[128];
    std::snprintf(line, sizeof line, "PSNR %s, mean CIEDE2000 %.3f, %zu pixels compared", psnr,
                  q.meanCiede2000, q.pixels);
    return line;
}

}  // namespace quorvel
