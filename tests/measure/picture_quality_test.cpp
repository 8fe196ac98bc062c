/*
 * Checks the colour difference, the sRGB to Lab conversion and the picture measure that must agree
 * with both. The first two are held against tabulated values. The measure is then run on uniform
 * pictures, where one pixel's error equals the mean, so expected results can be worked out by hand
 * or from Ciede2000 and SrgbToLab directly.
 */
#include "measure/picture_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "measure/colour_difference.h"
#include "support/picture_fixtures.h"

namespace quorvel {
namespace {

using testing::FunctionSource;
using testing::Grey;

// One pair of Lab colours and its difference to four decimals. Neighbouring rows can sit on either
// side of a jump: moving the second b from 0.0009 to 0.0011 takes the hue difference across 180
// degrees and the result from 7.1792 to 7.2195.
struct DeltaCase {
    CieLab first;
    CieLab second;
    double expected;
};

// Pairs from Sharma, Wu and Dalal's CIEDE2000 test data, chosen to reach the formula's corners:
// the hue wrap around 0 and 360 degrees, neutral colours, and the blue rotation term.
const DeltaCase kDeltaCases[] = {
    {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
    {{50.0, 3.1571, -77.2803}, {50.0, 0.0, -82.7485}, 2.8615},
    {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
    {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
    {{50.0, -1.0, 2.0}, {50.0, 0.0, 0.0}, 2.3669},
    {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0009}, 7.1792},
    {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0011}, 7.2195},
    {{50.0, -0.001, 2.49}, {50.0, 0.0009, -2.49}, 4.8045},
    {{50.0, -0.001, 2.49}, {50.0, 0.0011, -2.49}, 4.7461},
    {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
    {{50.0, 2.5, 0.0}, {61.0, -5.0, 29.0}, 22.8977},
    {{50.0, 2.5, 0.0}, {56.0, -27.0, -3.0}, 31.9030},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
    {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(Ciede2000, MatchesThePublishedPairs) {
    for (const DeltaCase& c : kDeltaCases) {
        // The tolerance is half a unit of the table's fourth decimal.
        EXPECT_NEAR(Ciede2000(c.first, c.second), c.expected, 5e-5)
            << c.first.L << ' ' << c.first.a << ' ' << c.first.b;
        // The difference is symmetric, so swapping the colours must not change it.
        EXPECT_NEAR(Ciede2000(c.second, c.first), c.expected, 5e-5);
    }
}

TEST(SrgbToLab, KnownColours) {
    const struct {
        Rgb8 rgb;
        CieLab lab;
    } cases[] = {
        {{0, 0, 0}, {0.0, 0.0, 0.0}},
        {{255, 255, 255}, {100.0, 0.0, 0.0}},
        {{255, 0, 0}, {53.2408, 80.0925, 67.2032}},
        {{0, 0, 255}, {32.2970, 79.1875, -107.8602}},
    };
    for (const auto& c : cases) {
        const CieLab lab = SrgbToLab(c.rgb);
        // Red and blue alone tell the four cases apart; the casts print them as numbers rather
        // than characters.
        EXPECT_NEAR(lab.L, c.lab.L, 0.01) << int(c.rgb.red) << ' ' << int(c.rgb.blue);
        EXPECT_NEAR(lab.a, c.lab.a, 0.01);
        EXPECT_NEAR(lab.b, c.lab.b, 0.01);
    }
}

std::vector<std::uint8_t> UniformPicture(std::uint16_t word) {
    std::vector<std::uint8_t> bytes(kPictureBytes);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // Low byte first, so 0x8210 is stored as 0x10, 0x82.
        bytes[i] = static_cast<std::uint8_t>(word);
        bytes[i + 1] = static_cast<std::uint8_t>(word >> 8);
    }
    return bytes;
}

// The span owns nothing: the vector must hold at least kPictureBytes bytes and outlive the call
// that reads it.
std::span<const std::uint8_t, kPictureBytes> View(const std::vector<std::uint8_t>& bytes) {
    return std::span<const std::uint8_t, kPictureBytes>(bytes.data(), kPictureBytes);
}

TEST(PictureQuality, PsnrAndCiede2000OfKnownDifferences) {
    FunctionSource grey(320, 200, [](std::int32_t, std::int32_t) { return Grey(128); });
    const FittedPicture original = FitByAreaAverage(grey);

    // 0x8210 shows as 132, 130, 132: errors 4, 2 and 4 give a mean square of 12.
    const PictureQuality q = MeasurePictureQuality(original, View(UniformPicture(0x8210)));
    EXPECT_EQ(q.pixels, FittedPicture::kPixels);
    EXPECT_NEAR(q.psnr, 10.0 * std::log10(255.0 * 255.0 / 12.0), 1e-9);
    EXPECT_NEAR(q.meanCiede2000, Ciede2000(SrgbToLab({128, 128, 128}), SrgbToLab({132, 130, 132})),
                1e-9);
    // Rules out a match above in which both sides are 0.
    EXPECT_GT(q.meanCiede2000, 0.3);

    // The colour 0x8210 shows, taken as the original: nothing differs.
    FunctionSource exact(320, 200, [](std::int32_t, std::int32_t) { return 0x00848284u; });
    const PictureQuality same =
        MeasurePictureQuality(FitByAreaAverage(exact), View(UniformPicture(0x8210)));
    EXPECT_TRUE(std::isinf(same.psnr));
    EXPECT_EQ(same.meanCiede2000, 0.0);
}

TEST(PictureQuality, MarginsAreLeftOut) {
    FunctionSource source(640, 480, [](std::int32_t, std::int32_t) { return 0x00848284u; });
    const FittedPicture original = FitByAreaAverage(source);
    std::vector<std::uint8_t> picture = UniformPicture(0x8210);
    const PictureQuality q = MeasurePictureQuality(original, View(picture));
    // 480 rows shrink to 200, so 640 columns become 640 * 200 / 480 = 266.67, cut to 266.
    EXPECT_EQ(q.pixels, std::size_t{266} * 200);
    EXPECT_TRUE(std::isinf(q.psnr));

    // The null function would throw if called, so an empty source must be fitted without reading a
    // pixel.
    const FittedPicture none = FitByAreaAverage(FunctionSource(0, 0, nullptr));
    const PictureQuality empty = MeasurePictureQuality(none, View(picture));
    EXPECT_EQ(empty.pixels, 0u);
}

}  // namespace
}  // namespace quorvel
