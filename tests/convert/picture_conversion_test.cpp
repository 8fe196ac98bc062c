#include "convert/picture_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "convert/area_resampling.h"
#include "convert/picture_sampling.h"
#include "convert/srgb_linear.h"
#include "platform/crc32.h"
#include "support/picture_fixtures.h"

namespace quorvel {

void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

namespace {

using testing::Colour;
using testing::FunctionSource;
using testing::Gradient;
using testing::Grey;
using testing::PictureWord;

std::vector<std::uint8_t> Convert(const PixelSource& source, const ConversionSettings& settings,
                                  bool diffusion = true) {
    std::vector<std::uint8_t> picture(kPictureBytes, 0xA5);
    ConvertIntoPicture(source, settings, diffusion, PictureBytes(picture.data(), kPictureBytes));
    return picture;
}

// The samples of every picture row, as the settings' sampling gives them.
std::vector<RowSamples> Samples(const PixelSource& source, Resampling resampling, Framing framing) {
    const auto rows = SamplePicture(source, resampling, framing);
    std::vector<RowSamples> samples(kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) rows->Row(y, samples[y]);
    return samples;
}

TEST(ConversionSettings, EveryChoiceHasOneNameAndTheDefaultsAreTheProgramsOwn) {
    for (const auto& entry : ResamplingNames()) {
        EXPECT_EQ(NameOf(entry.choice), entry.name);
        EXPECT_EQ(ParseResampling(entry.name), entry.choice);
    }
    for (const auto& entry : DitheringNames()) {
        EXPECT_EQ(NameOf(entry.choice), entry.name);
        EXPECT_EQ(ParseDithering(entry.name), entry.choice);
    }
    for (const auto& entry : FramingNames()) {
        EXPECT_EQ(NameOf(entry.choice), entry.name);
        EXPECT_EQ(ParseFraming(entry.name), entry.choice);
    }
    EXPECT_EQ(DitheringNames().size(), 5u);
    EXPECT_EQ(ParseDithering("Atkinson"), std::nullopt);
    EXPECT_EQ(ParseFraming(""), std::nullopt);
    const ConversionSettings defaults;
    EXPECT_EQ(NameOf(defaults.resampling), "point");
    EXPECT_EQ(NameOf(defaults.dithering), "sierra-lite");
    EXPECT_EQ(NameOf(defaults.framing), "fit");
    EXPECT_FALSE(defaults.linearLight);
}

// Words of a uniform grey 320 by 200 source: row 0 from column 0, row 1 from column 319 (both
// in scan order). The red and blue levels around 128 are 123 (word bits 0x1EF for both) and
// 132 (0x210), the green ones 125 (0x7C00) and 130 (0x8000).
struct DitherCase {
    const char* name;
    ConversionSettings settings;
    std::uint32_t grey;
    std::array<std::uint16_t, 6> row0;
    std::array<std::uint16_t, 6> row1;
};

void PrintTo(const DitherCase& c, std::ostream* os) { *os << c.name; }

class HandWorked : public ::testing::TestWithParam<DitherCase> {};

TEST_P(HandWorked, FirstWordsOfTheFirstTwoRows) {
    const DitherCase& c = GetParam();
    FunctionSource source(320, 200, [&](auto, auto) { return Grey(c.grey); });
    const std::vector<std::uint8_t> picture = Convert(source, c.settings);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(PictureWord(picture, i, 0), c.row0[i]) << "row 0 column " << i;
        EXPECT_EQ(PictureWord(picture, 319 - i, 1), c.row1[i]) << "row 1 column " << 319 - i;
    }
}

ConversionSettings Dither(Dithering kind, bool linear = false) {
    ConversionSettings s;
    s.dithering = kind;
    s.linearLight = linear;
    return s;
}

// Tones are the 8-bit values times 257: grey 128 is 32896, red levels 31611 and 33924, green
// 32125 and 33410.
// Floyd-Steinberg: pixel 0 takes the nearer levels, 132 and 130, errors -1028 and -514. Red
// shares -449, -192, -321, -64 (7, 3, 5, 1 sixteenths, truncated), the -2 left over goes ahead
// with the 7: pixel 1 has 32445, nearer 123; green -226 ahead gives 32670, nearer 125: 0x7DEF.
// Its errors +834 and +545 (ahead +366 and +239) bring pixel 2 back to 132 and 130: 0x8210.
// Atkinson: an eighth of -1028 is -128 (truncated) to each of six neighbours, a quarter of the
// error lost; pixel 1 has red 32768, 1156 from 33924 and 1157 from 31611: 132 again, and green
// 32832 gives 130. Pixel 2 carries two eighths, red 32640 and green 32768: 0x7DEF.
// Ordered: pixel x of row 0 has the matrix entry 0, 32, 8, 40, 2, 34; red goes up while
// (32896 - 31611) * 128 = 164480 is above (2b + 1) * 2313, up to b = 35; green while 98688 is
// above (2b + 1) * 1285, up to b = 37. Entry 40 takes both down: 0x7DEF. Row 1 runs 26, 58,
// 18, 50, 24, 56 from column 319.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HandWorked,
    ::testing::Values(
        DitherCase{"floyd_steinberg",
                   Dither(Dithering::floydSteinberg),
                   128,
                   {0x8210, 0x7DEF, 0x8210, 0x81EF, 0x7E10, 0x81EF},
                   {0x8210, 0x7DEF, 0x8210, 0x8210, 0x7DEF, 0x8210}},
        DitherCase{"atkinson",
                   Dither(Dithering::atkinson),
                   128,
                   {0x8210, 0x8210, 0x7DEF, 0x8210, 0x8210, 0x81EF},
                   {0x81EF, 0x8210, 0x7E10, 0x7DEF, 0x81EF, 0x8210}},
        DitherCase{"ordered",
                   Dither(Dithering::ordered),
                   128,
                   {0x8210, 0x8210, 0x8210, 0x7DEF, 0x8210, 0x8210},
                   {0x8210, 0x7DEF, 0x8210, 0x7DEF, 0x8210, 0x7DEF}},
        // In linear light grey 128 is 14146, red levels 12980 and 15122, green 13440 and 14629:
        // pixel 0 has errors -976 and -483, and from pixel 3 on the words part from sRGB's.
        DitherCase{"floyd_steinberg_linear",
                   Dither(Dithering::floydSteinberg, true),
                   128,
                   {0x8210, 0x7DEF, 0x8210, 0x7DEF, 0x8210, 0x81EF},
                   {0x8210, 0x81EF, 0x7E10, 0x81EF, 0x7E10, 0x81EF}},
        DitherCase{"sierra_lite_linear",
                   Dither(Dithering::sierraLite, true),
                   128,
                   {0x8210, 0x7DEF, 0x8210, 0x7DEF, 0x8210, 0x81EF},
                   {0x8210, 0x7DEF, 0x8210, 0x81EF, 0x7E10, 0x8210}},
        // Grey 129 is 33153: red and blue go up up to entry 42 ((33153 - 31611) * 128 > 85 *
        // 2313), green up to 50 (1028 * 128 > 101 * 1285); entry 50 parts them: 0x81EF.
        DitherCase{"ordered_at_the_edge",
                   Dither(Dithering::ordered),
                   129,
                   {0x8210, 0x8210, 0x8210, 0x8210, 0x8210, 0x8210},
                   {0x8210, 0x7DEF, 0x8210, 0x81EF, 0x8210, 0x7DEF}},
        DitherCase{"none",
                   Dither(Dithering::none),
                   128,
                   {0x8210, 0x8210, 0x8210, 0x8210, 0x8210, 0x8210},
                   {0x8210, 0x8210, 0x8210, 0x8210, 0x8210, 0x8210}}),
    [](const auto& info) { return std::string(info.param.name); });

// In linear light grey 129 is 14387: red goes up only up to entry 41 ((14387 - 12980) * 128 >
// 83 * 2142), so column 7 of row 0, entry 42, parts from the sRGB picture.
TEST(Ordered, LinearLightMovesTheThresholds) {
    FunctionSource source(320, 200, [](auto, auto) { return Grey(129); });
    EXPECT_EQ(PictureWord(Convert(source, Dither(Dithering::ordered)), 7, 0), 0x8210);
    EXPECT_EQ(PictureWord(Convert(source, Dither(Dithering::ordered, true)), 7, 0), 0x81EF);
}

// With the switch off no kind dithers: every word is the plain reduction.
TEST(Dithering, SwitchOffMeansThePlainReductionWhateverTheKind) {
    for (Resampling resampling : {Resampling::point, Resampling::area}) {
        ConversionSettings settings;
        settings.resampling = resampling;
        settings.dithering = Dithering::none;
        const std::vector<std::uint8_t> plain = Convert(FunctionSource(97, 61, Gradient), settings);
        for (const auto& entry : DitheringNames())
            for (bool linear : {false, true}) {
                settings.dithering = entry.choice;
                settings.linearLight = linear;
                EXPECT_EQ(Convert(FunctionSource(97, 61, Gradient), settings, false), plain)
                    << NameOf(resampling) << " " << entry.name << (linear ? " linear" : "");
            }
    }
}

// Diffusion keeps a flat colour's mean on its own scale, sRGB values or linear light; the two
// scales differ enough to tell them apart.
TEST(Dithering, DiffusionKeepsTheMeanToneOnItsScale) {
    constexpr int kGrey = 100;  // red levels 99 and 107: linear light 8177, 8352 (grey) and 9635
    FunctionSource source(320, 200, [](auto, auto) { return Grey(kGrey); });
    auto meanRed = [](const std::vector<std::uint8_t>& picture, bool linear) {
        double sum = 0;
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const int red = (PictureWord(picture, x, y) >> 5) & 0x1F;
                const int value = (red << 3) | (red >> 2);
                sum += linear ? kSrgbToLinear[value] : value * 257.0;
            }
        return sum / (kPictureWidth * kPictureHeight);
    };
    const double srgbTarget = kGrey * 257.0;
    const double linearTarget = kSrgbToLinear[kGrey];
    const auto srgb = Convert(source, Dither(Dithering::floydSteinberg));
    EXPECT_NEAR(meanRed(srgb, false), srgbTarget, 0.0005 * srgbTarget);
    EXPECT_GT(std::abs(meanRed(srgb, true) - linearTarget), 0.0005 * linearTarget);
    // The default Sierra Lite drops errors that halve to nothing and is not among these.
    for (Dithering kind : {Dithering::floydSteinberg, Dithering::sierraLite})
        EXPECT_NEAR(meanRed(Convert(source, Dither(kind, true)), true), linearTarget,
                    0.0005 * linearTarget)
            << NameOf(kind);
}

// The linear table is the sRGB transfer function, rounded.
TEST(Dithering, LinearTableIsTheSrgbCurve) {
    for (int v = 0; v < 256; ++v) {
        const double s = v / 255.0;
        const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(kSrgbToLinear[v], linear * 65535, 0.51) << v;
    }
}

// Sources made of blocks that line up with the picture's cells: the area average of each cell
// is its block's colour exactly, which is also what the cell's centre shows.
struct UniformCellCase {
    std::int32_t width;
    std::int32_t height;
    Framing framing;
    std::int32_t blockWidth;
    std::int32_t blockHeight;
};

void PrintTo(const UniformCellCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " " << NameOf(c.framing);
}

class UniformCells : public ::testing::TestWithParam<UniformCellCase> {};

TEST_P(UniformCells, AreaGivesEachCellsColourExactly) {
    const UniformCellCase& c = GetParam();
    FunctionSource source(c.width, c.height, [&](std::int32_t x, std::int32_t y) {
        const std::uint32_t bx = static_cast<std::uint32_t>(x / c.blockWidth);
        const std::uint32_t by = static_cast<std::uint32_t>(y / c.blockHeight);
        return (bx * 2654435761u ^ by * 40503u) & 0xFFFFFF;
    });
    const std::vector<RowSamples> area = Samples(source, Resampling::area, c.framing);
    const std::vector<RowSamples> point = Samples(source, Resampling::point, c.framing);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            ASSERT_EQ(area[y][x], point[y][x]) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, UniformCells,
    ::testing::Values(UniformCellCase{320, 200, Framing::fit, 1, 1},
                      UniformCellCase{640, 400, Framing::fit, 2, 2},
                      UniformCellCase{960, 600, Framing::fit, 3, 3},
                      UniformCellCase{320, 100, Framing::fit, 1, 1},  // black rows above, below
                      UniformCellCase{160, 100, Framing::fit, 1, 1},  // four cells per pixel
                      UniformCellCase{1, 1, Framing::fit, 1, 1},
                      UniformCellCase{960, 400, Framing::fill, 2, 2},  // 160 columns cut a side
                      UniformCellCase{640, 200, Framing::stretch, 2, 1},
                      UniformCellCase{160, 600, Framing::stretch, 1, 3},
                      // cells taller than the rows a cell sums before it must weigh them
                      UniformCellCase{160, 52000, Framing::stretch, 1, 260}),
    [](const auto& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
               std::string(NameOf(info.param.framing));
    });

// Cells cut through pixels. 800 by 500 has cells 2.5 pixels wide: cell 0 takes pixels 0 and 1
// whole and half of pixel 2, cell 1 the other half and pixels 3 and 4. With red 3x and green
// 255 - 3x: red (0 + 3 + 6/2) / 2.5 = 2.4 and (6/2 + 9 + 12) / 2.5 = 9.6, green 252.6 and
// 245.4, rounded to 2, 10, 253 and 245.
TEST(Area, CellEdgesWeighTheirShareOfAPixel) {
    FunctionSource ramp(800, 500, [](std::int32_t x, std::int32_t) {
        const auto v = static_cast<std::uint32_t>(3 * x);
        return (v & 0xFF) | ((255 - v) & 0xFF) << 8;
    });
    const std::vector<RowSamples> s = Samples(ramp, Resampling::area, Framing::fit);
    EXPECT_EQ(s[100][0], (Rgb{2, 253, 0}));
    EXPECT_EQ(s[100][1], (Rgb{10, 245, 0}));
}

// 640 by 480 has cells 2.4 pixels wide from -64: cell 26 covers -1.6 to 0.8, a third of it on
// white, and cell 293 639.2 to 641.6.
TEST(Area, MarginsAreBlackAndCellsAcrossTheEdgeTakeTheirShare) {
    FunctionSource white(640, 480, [](auto, auto) { return Grey(255); });
    const std::vector<RowSamples> s = Samples(white, Resampling::area, Framing::fit);
    const std::pair<int, std::int32_t> columns[] = {{25, 0},    {26, 85},  {27, 255},
                                                    {292, 255}, {293, 85}, {294, 0}};
    for (auto [x, v] : columns)
        for (int y : {0, 199}) EXPECT_EQ(s[y][x], (Rgb{v, v, v})) << x << ", " << y;
}

// Each source pixel the picture covers is read once, row by row from the top.
TEST(Area, ReadsEachCoveredPixelOnceTopToBottom) {
    struct {
        std::int32_t width, height;
        Framing framing;
        int reads;
        std::int32_t lastRow;
    } const cases[] = {
        {640, 480, Framing::fit, 640 * 480, 479},     {960, 400, Framing::fill, 640 * 400, 399},
        {100, 900, Framing::stretch, 100 * 900, 899}, {5000, 7, Framing::fit, 5000 * 7, 6},
        {480, 960, Framing::fill, 480 * 300, 629},  // rows 330 to 629
    };
    for (const auto& c : cases) {
        FunctionSource source(c.width, c.height, Gradient);
        Samples(source, Resampling::area, c.framing);
        EXPECT_EQ(source.reads, c.reads) << c.width << "x" << c.height;
        EXPECT_EQ(source.lastRowRead, c.lastRow);
    }
}

// Cells too large to sum in 64 bits are never met by a decoded picture; the source is then
// sampled by points, with no more reads than points.
TEST(Area, SourcesBeyondExactSumsArePointSampled) {
    FunctionSource huge(1 << 30, 3, [](auto, auto) { return Grey(200); });
    ConversionSettings area;
    area.resampling = Resampling::area;
    Convert(huge, area);
    EXPECT_LE(huge.reads, kPictureWidth * kPictureHeight);
}

// Point sampling under the other framings, positions formed as the fit framing forms them.
TEST(Framing, PointSamplesOfFillAndStretch) {
    // Each pixel's colour is its own position.
    const Colour position = [](std::int32_t x, std::int32_t y) {
        return static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 12;
    };
    auto at = [](const std::vector<RowSamples>& s, int x, int y) {
        const Rgb c = s[y][x];
        const std::uint32_t v = static_cast<std::uint32_t>(c.red | c.green << 8 | c.blue << 16);
        return std::pair<int, int>(v & 0xFFF, v >> 12);
    };
    struct {
        std::int32_t width, height;
        Framing framing;
        std::pair<int, int> first, last;  // the source pixels of picture (0, 0) and (319, 199)
    } const cases[] = {
        {640, 480, Framing::fill, {1, 41}, {639, 439}},    // step 2, 40 rows cut top and bottom
        {640, 480, Framing::stretch, {1, 1}, {639, 478}},  // steps 2 and 2.4
        {1000, 200, Framing::fill, {340, 0}, {659, 199}},  // step 1, centre 320 columns
        {200, 400, Framing::fill, {0, 137}, {199, 262}},   // step 0.625
        {160, 800, Framing::stretch, {0, 2}, {159, 798}},  // steps 0.5 and 4
    };
    for (const auto& c : cases) {
        FunctionSource source(c.width, c.height, position);
        const std::vector<RowSamples> s = Samples(source, Resampling::point, c.framing);
        EXPECT_EQ(at(s, 0, 0), c.first) << c.width << "x" << c.height << NameOf(c.framing);
        EXPECT_EQ(at(s, 319, 199), c.last) << c.width << "x" << c.height << NameOf(c.framing);
    }
}

// Pinned pictures of a busy source for choices beyond the defaults, as a separate model of the
// conversion gives them (cells as exact fractions, levels searched one by one). The arithmetic
// is all in integers, or doubles in a fixed order, so they are the same on every machine.
TEST(Conversion, BusySourceMatchesThePinnedPictures) {
    auto settings = [](Resampling r, Dithering d, bool linear, Framing f) {
        return ConversionSettings{r, d, linear, f};
    };
    struct {
        ConversionSettings settings;
        std::uint32_t crc;
    } const cases[] = {
        {settings(Resampling::area, Dithering::sierraLite, false, Framing::fit), 0x209A4F86},
        {settings(Resampling::area, Dithering::floydSteinberg, false, Framing::fit), 0x2620AA7C},
        {settings(Resampling::area, Dithering::atkinson, true, Framing::fit), 0x1692254D},
        {settings(Resampling::area, Dithering::ordered, false, Framing::fill), 0x69EBAF97},
        {settings(Resampling::point, Dithering::floydSteinberg, true, Framing::stretch),
         0x76B856FE},
        {settings(Resampling::area, Dithering::none, false, Framing::stretch), 0xC15813A0},
    };
    for (const auto& c : cases) {
        FunctionSource source(1297, 731, Gradient);
        const ConversionSettings& s = c.settings;
        EXPECT_EQ(Crc32(Convert(source, s)), c.crc)
            << NameOf(s.resampling) << " " << NameOf(s.dithering)
            << (s.linearLight ? " linear " : " ") << NameOf(s.framing);
    }
}

}  // namespace
}  // namespace quorvel
