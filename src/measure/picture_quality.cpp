#include "measure/picture_quality.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "measure/colour_difference.h"

namespace quorvel {

namespace {

constexpr double kPeak = 255.0;

double Squared(int a, int b) {
    const double d = a - b;
    return d * d;
}

}  // namespace

PictureQuality MeasurePictureQuality(const FittedPicture& original,
                                     std::span<const std::uint8_t, kPictureBytes> picture) {
    PictureQuality quality;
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
            if (want != got) differences += Ciede2000(SrgbToLab(want), SrgbToLab(got));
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
