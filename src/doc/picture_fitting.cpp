#include "doc/picture_fitting.h"

#include <algorithm>
#include <array>

#include "platform/byte_order.h"

namespace quorvel {

namespace {

// The column and row factors, multiplied in: dividing by 320 and 200 rounds differently.
constexpr double kColumnFactor = 0.003125;
constexpr double kRowFactor = 0.005;

// One error-row entry per picture column plus a guard entry at either end.
constexpr int kErrorEntries = kPictureWidth + 2;

// A pixel's three channels, or the error carried to it.
struct Rgb {
    std::int32_t red;
    std::int32_t green;
    std::int32_t blue;
};

using ErrorRow = std::array<Rgb, kErrorEntries>;

constexpr std::uint32_t kRedShift = 0;
constexpr std::uint32_t kGreenShift = 8;
constexpr std::uint32_t kBlueShift = 16;
constexpr std::uint32_t kChannelMask = 0xFF;

constexpr std::int32_t kFiveBitKeep = 0xF8;
constexpr std::int32_t kSixBitKeep = 0xFC;

constexpr std::uint16_t Quantise(const Rgb& c) {
    return static_cast<std::uint16_t>(((c.green & kSixBitKeep) << 8) |
                                      ((c.red & kFiveBitKeep) << 2) | (c.blue >> 3));
}

constexpr std::int32_t FiveBitError(std::int32_t v) { return v - ((v & kFiveBitKeep) | (v >> 5)); }
constexpr std::int32_t SixBitError(std::int32_t v) { return v - ((v & kSixBitKeep) | (v >> 6)); }

constexpr std::int32_t Clamp(std::int32_t v) { return std::clamp<std::int32_t>(v, 0, 255); }

// Sierra Lite: half ahead in the row, a quarter below and a quarter below-behind.
void Spread(std::int32_t error, std::int32_t Rgb::*channel, Rgb& ahead, Rgb& below,
            Rgb& belowBehind) {
    const std::int32_t half = error / 2;
    const std::int32_t quarter = half / 2;
    ahead.*channel += half;
    below.*channel += quarter;
    belowBehind.*channel += quarter;
}

}  // namespace

PictureFitting FitToPicture(std::int32_t width, std::int32_t height) {
    const double w = width;
    const double h = height;
    double step = w * kColumnFactor;
    if (step < h * kRowFactor) step = h * kRowFactor;
    return {step, (w - step * (kPictureWidth - 1.0)) * 0.5,
            (h - step * (kPictureHeight - 1.0)) * 0.5};
}

std::int64_t SourceIndex(double biased) {
    // Positions of any real bitmap stay far inside the 64-bit range.
    return static_cast<std::int64_t>(biased) - static_cast<std::int64_t>(kIndexBias);
}

std::int64_t SampleColumn(const PictureFitting& fit, int x) {
    return SourceIndex(((x * fit.step) + fit.originX) + kIndexBias);
}

std::int64_t SampleRow(const PictureFitting& fit, int y) {
    return SourceIndex(((y * fit.step) + fit.originY) + kIndexBias);
}

std::vector<bool> SampledRows(std::int32_t width, std::int32_t height) {
    std::vector<bool> sampled(static_cast<std::size_t>(std::max<std::int32_t>(height, 0)));
    const PictureFitting fit = FitToPicture(width, height);
    for (int y = 0; y < kPictureHeight; ++y)
        if (const std::int64_t row = SampleRow(fit, y); row >= 0 && row < height)
            sampled[static_cast<std::size_t>(row)] = true;
    return sampled;
}

void ScanIntoPicture(const PixelSource& source, bool diffusion, PictureBytes picture) {
    const std::int64_t width = source.Width();
    const std::int64_t height = source.Height();
    const PictureFitting fit = FitToPicture(source.Width(), source.Height());

    // A column's index depends on x alone, so each is formed once, exactly as for every pixel.
    std::array<std::int64_t, kPictureWidth> columns;
    for (int x = 0; x < kPictureWidth; ++x) columns[x] = SampleColumn(fit, x);

    std::array<ErrorRow, 2> errors{};
    for (int y = 0; y < kPictureHeight; ++y) {
        ErrorRow& current = errors[y % 2];
        ErrorRow& next = errors[1 - y % 2];
        next.fill({});

        const std::int64_t ry = SampleRow(fit, y);
        const bool rowInside = ry >= 0 && ry < height;
        const int direction = y % 2 == 0 ? 1 : -1;
        int x = direction > 0 ? 0 : kPictureWidth - 1;
        for (int i = 0; i < kPictureWidth; ++i, x += direction) {
            Rgb c{0, 0, 0};
            const std::int64_t rx = columns[x];
            if (rowInside && rx >= 0 && rx < width) {
                const std::uint32_t v =
                    source.Read(static_cast<std::int32_t>(rx), static_cast<std::int32_t>(ry));
                c = {static_cast<std::int32_t>((v >> kRedShift) & kChannelMask),
                     static_cast<std::int32_t>((v >> kGreenShift) & kChannelMask),
                     static_cast<std::int32_t>((v >> kBlueShift) & kChannelMask)};
            }
            if (diffusion) {
                const Rgb& carried = current[x + 1];
                c = {Clamp(c.red + carried.red), Clamp(c.green + carried.green),
                     Clamp(c.blue + carried.blue)};
            }
            const std::uint16_t word = Quantise(c);
            StoreLe16(picture.data() + PictureWordOffset(x, y), word);
            if (diffusion) {
                Rgb& ahead = current[x + direction + 1];
                Rgb& below = next[x + 1];
                Rgb& belowBehind = next[x - direction + 1];
                Spread(FiveBitError(c.red), &Rgb::red, ahead, below, belowBehind);
                Spread(SixBitError(c.green), &Rgb::green, ahead, below, belowBehind);
                Spread(FiveBitError(c.blue), &Rgb::blue, ahead, below, belowBehind);
            }
        }
    }
}

}  // namespace quorvel
