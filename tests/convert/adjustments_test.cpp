#include "convert/adjustments.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "convert/picture_conversion.h"
#include "platform/crc32.h"
#include "support/picture_fixtures.h"

namespace quorvel {
namespace {

using testing::FunctionSource;
using testing::Gradient;
using testing::Grey;
using testing::PictureWord;

Adjustments With(int brightness, int contrast, int saturation, int gamma) {
    return {brightness, contrast, saturation, gamma};
}

TEST(Adjustments, NeutralValuesGiveEverySampleBack) {
    const SampleAdjuster neutral{Adjustments{}};
    for (int v = 0; v < 256; ++v) ASSERT_EQ(neutral.Tone(v), v);
    // Every value in every channel, beside values of the other channels that pull the luma
    // both ways.
    for (int v = 0; v < 256; ++v)
        for (int other : {0, 1, 127, 128, 254, 255}) {
            for (const Rgb c :
                 {Rgb{v, other, 255 - other}, Rgb{other, v, other}, Rgb{other, 255 - other, v}})
                ASSERT_EQ(neutral.Adjust(c), c);
        }
    // Saturation alone at 100 and a gamma of 1.00 keep every value too.
    EXPECT_EQ(GammaCurve(100)[77], 77 * 200);
}

// The ends of each range, on dark, mid and light values.
TEST(Adjustments, EachAdjustmentReachesItsEnds) {
    struct Case {
        Adjustments adjustments;
        int in;
        int out;
    } const cases[] = {
        {With(100, 0, 100, 100), 0, 255},  {With(100, 0, 100, 100), 200, 255},
        {With(-100, 0, 100, 100), 255, 0}, {With(-100, 0, 100, 100), 30, 0},
        {With(0, -100, 100, 100), 0, 128}, {With(0, -100, 100, 100), 255, 128},
        {With(0, 100, 100, 100), 127, 0},  {With(0, 100, 100, 100), 128, 255},
        {With(0, 100, 100, 100), 0, 0},    {With(0, 100, 100, 100), 255, 255},
        {With(0, 50, 100, 100), 64, 1},    {With(0, 50, 100, 100), 160, 193},
        {With(0, -50, 100, 100), 0, 64},   {With(0, -50, 100, 100), 255, 191},
        {With(50, 0, 100, 100), 100, 228}, {With(-50, 0, 100, 100), 200, 73},
        {With(0, 0, 100, 20), 128, 8},     {With(0, 0, 100, 500), 128, 222},
        {With(0, 0, 100, 200), 64, 128},   {With(0, 0, 100, 50), 128, 64},
        {With(0, 0, 100, 20), 255, 255},   {With(0, 0, 100, 500), 0, 0},
    };
    for (const Case& c : cases) {
        const Adjustments& a = c.adjustments;
        EXPECT_EQ(SampleAdjuster(a).Tone(c.in), c.out)
            << a.brightness << " " << a.contrast << " " << a.gamma << " at " << c.in;
    }
    // Saturation 0 is grey at the sample's luma; 200 doubles each channel's distance from it.
    EXPECT_EQ(SampleAdjuster(With(0, 0, 0, 100)).Adjust({255, 0, 0}), (Rgb{76, 76, 76}));
    EXPECT_EQ(SampleAdjuster(With(0, 0, 0, 100)).Adjust({10, 200, 90}), (Rgb{131, 131, 131}));
    EXPECT_EQ(SampleAdjuster(With(0, 0, 200, 100)).Adjust({100, 120, 140}), (Rgb{84, 124, 164}));
    EXPECT_EQ(SampleAdjuster(With(0, 0, 200, 100)).Adjust({10, 200, 90}), (Rgb{0, 255, 49}));
}

// The gamma curve matches the power it stands for, to the rounding of its own scale.
TEST(Adjustments, GammaCurveFollowsThePower) {
    for (int gamma : {20, 45, 99, 101, 180, 220, 500}) {
        const auto curve = GammaCurve(gamma);
        EXPECT_EQ(curve[0], 0);
        EXPECT_EQ(curve[255], 51000);
        for (int v = 1; v < 255; ++v) {
            const double want = 51000 * std::pow(v / 255.0, 100.0 / gamma);
            ASSERT_LE(std::abs(curve[v] - want), 0.5 + 1e-6) << gamma << " at " << v;
        }
    }
}

// Every step of each slider moves each value one way only: brightness and gamma up, contrast
// away from mid-grey, saturation away from the sample's luma.
TEST(Adjustments, EachAdjustmentIsMonotonic) {
    // Each value's tone under every step of a slider, the others held off neutral.
    const auto tones = [](int first, int last, int step, auto adjustments) {
        std::vector<std::array<std::int32_t, 256>> t;
        for (int n = first; n <= last; n += step) {
            const SampleAdjuster adjuster(adjustments(n));
            t.emplace_back();
            for (int v = 0; v < 256; ++v) t.back()[v] = adjuster.Tone(v);
        }
        return t;
    };
    const auto brightness = tones(Adjustments::kMinBrightness, Adjustments::kMaxBrightness, 1,
                                  [](int b) { return With(b, 20, 100, 130); });
    const auto gamma = tones(Adjustments::kMinGamma, Adjustments::kMaxGamma, 3,
                             [](int g) { return With(-10, 0, 100, g); });
    const auto contrast = tones(Adjustments::kMinContrast, Adjustments::kMaxContrast, 1,
                                [](int c) { return With(0, c, 100, 100); });
    for (int v = 0; v < 256; ++v) {
        for (std::size_t i = 1; i < brightness.size(); ++i)
            ASSERT_LE(brightness[i - 1][v], brightness[i][v])
                << "brightness step " << i << " at " << v;
        for (std::size_t i = 1; i < gamma.size(); ++i)
            ASSERT_LE(gamma[i - 1][v], gamma[i][v]) << "gamma step " << i << " at " << v;
        for (std::size_t i = 1; i < contrast.size(); ++i) {
            if (v >= 128)
                ASSERT_LE(contrast[i - 1][v], contrast[i][v])
                    << "contrast step " << i << " at " << v;
            else
                ASSERT_GE(contrast[i - 1][v], contrast[i][v])
                    << "contrast step " << i << " at " << v;
        }
    }
    const Rgb samples[] = {{10, 200, 90}, {255, 0, 0}, {128, 130, 127}, {3, 3, 250}};
    for (const Rgb& s : samples) {
        const std::int32_t luma1000 = 299 * s.red + 587 * s.green + 114 * s.blue;
        const auto away = [&](std::int32_t v) { return 1000 * v - luma1000; };
        for (int sat = Adjustments::kMinSaturation; sat < Adjustments::kMaxSaturation; ++sat) {
            const Rgb a = SampleAdjuster(With(0, 0, sat, 100)).Adjust(s);
            const Rgb b = SampleAdjuster(With(0, 0, sat + 1, 100)).Adjust(s);
            ASSERT_GE((b.red - a.red) * away(s.red), 0) << sat;
            ASSERT_GE((b.green - a.green) * away(s.green), 0) << sat;
            ASSERT_GE((b.blue - a.blue) * away(s.blue), 0) << sat;
        }
    }
}

// Gamma before brightness, and both before saturation: the other orders give other values.
TEST(Adjustments, AreMadeInTheirOrder) {
    // Gamma 2 takes 64 to 127.75, then brightness adds 51: 179 (brightness first gives 171).
    EXPECT_EQ(SampleAdjuster(With(20, 0, 100, 200)).Tone(64), 179);
    // Contrast pivots on mid-grey after brightness has moved the value: 100 + 51 = 151 is 23.5
    // above it, doubled to 47 (contrast first gives 123).
    EXPECT_EQ(SampleAdjuster(With(20, 50, 100, 100)).Tone(100), 175);
    // Red brightened to (255, 51, 51) and then made grey at its luma: 112 (grey first gives 127).
    EXPECT_EQ(SampleAdjuster(With(20, 0, 0, 100)).Adjust({255, 0, 0}), (Rgb{112, 112, 112}));
}

std::vector<std::uint8_t> Convert(const PixelSource& source, const ConversionSettings& settings,
                                  bool diffusion = true) {
    std::vector<std::uint8_t> picture(kPictureBytes, 0xA5);
    ConvertIntoPicture(source, settings, diffusion, PictureBytes(picture.data(), kPictureBytes));
    return picture;
}

// The fit's black margins are no part of the picture: no adjustment lights them.
TEST(AdjustedConversion, ChangesThePictureButNotItsMargins) {
    for (const Resampling resampling : {Resampling::point, Resampling::area}) {
        FunctionSource source(640, 200, [](std::int32_t, std::int32_t) { return Grey(90); });
        ConversionSettings settings;
        settings.resampling = resampling;
        settings.adjustments.brightness = 100;
        const std::vector<std::uint8_t> picture = Convert(source, settings);
        EXPECT_EQ(PictureWord(picture, 0, 0), 0x0000) << NameOf(resampling);
        EXPECT_EQ(PictureWord(picture, 319, 199), 0x0000) << NameOf(resampling);
        EXPECT_EQ(PictureWord(picture, 0, 50), 0xFFFF) << NameOf(resampling);
        EXPECT_EQ(PictureWord(picture, 319, 149), 0xFFFF) << NameOf(resampling);
    }
}

// Pinned pictures of adjusted conversions, which must be the same on every machine.
TEST(AdjustedConversion, BusySourceMatchesThePinnedPictures) {
    struct {
        Adjustments adjustments;
        Resampling resampling;
        std::uint32_t crc;
    } const cases[] = {
        {With(15, 30, 140, 160), Resampling::point, 0x7E5468AB},
        {With(-40, -20, 60, 35), Resampling::area, 0xD3F32A19},
        {With(0, 0, 100, 250), Resampling::area, 0x161CE566},
    };
    for (const auto& c : cases) {
        ConversionSettings settings;
        settings.resampling = c.resampling;
        settings.adjustments = c.adjustments;
        const std::vector<std::uint8_t> picture =
            Convert(FunctionSource(1297, 731, Gradient), settings);
        EXPECT_EQ(Crc32(picture), c.crc) << c.adjustments.brightness << " " << c.adjustments.gamma;
        settings.adjustments = {};
        EXPECT_NE(picture, Convert(FunctionSource(1297, 731, Gradient), settings));
    }
}

}  // namespace
}  // namespace quorvel
