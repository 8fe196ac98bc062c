#include "convert/adjustments.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// The value scale the tone line is worked out on: 200 units to one step of an 8-bit value.
constexpr std::int64_t kUnits = 200;
constexpr std::int64_t kWhite = 255 * kUnits;
constexpr std::int64_t kMidGrey = kWhite / 2;  // 127.5
// Brightness 100 moves a value by the whole range.
constexpr std::int64_t kBrightnessStep = kWhite / 100;

// Rec. 601 luma weights, in thousandths.
constexpr std::int64_t kRedWeight = 299;
constexpr std::int64_t kGreenWeight = 587;
constexpr std::int64_t kBlueWeight = 114;
constexpr std::int64_t kWeights = kRedWeight + kGreenWeight + kBlueWeight;

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// a / b to the nearest whole number, halves up (b above zero).
constexpr std::int64_t RoundDiv(std::int64_t a, std::int64_t b) {
    return FloorDiv(2 * a + b, 2 * b);
}

constexpr std::int32_t Clamped(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, 255));
}

constexpr double kLn2 = 0.6931471805599453;

// ln x for x above zero: x = m * 2^k with m in [0.5, 1), ln m = 2 atanh((m - 1) / (m + 1)).
double Log(double x) {
    int k = 0;
    const double m = std::frexp(x, &k);
    const double t = (m - 1) / (m + 1);
    const double t2 = t * t;
    double term = t;
    double sum = 0;
    for (int n = 1; n < 60; n += 2) {
        sum += term / n;
        term *= t2;
    }
    return 2 * sum + k * kLn2;
}

// e^y for y at most zero: e^y = 2^k * e^r with r in [0, ln 2).
double Exp(double y) {
    const double k = std::floor(y / kLn2);
    const double r = y - k * kLn2;
    double term = 1;
    double sum = 1;
    for (int n = 1; n < 30; ++n) {
        term = term * r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

}  // namespace

std::array<std::int32_t, 256> GammaCurve(int gamma) {
    std::array<std::int32_t, 256> curve{};
    for (int v = 0; v < 256; ++v) curve[v] = static_cast<std::int32_t>(v * kUnits);
    if (gamma == 100) return curve;
    const double exponent = 100.0 / gamma;
    for (int v = 1; v < 255; ++v) {
        const double power = Exp(exponent * Log(v / 255.0));
        curve[v] = static_cast<std::int32_t>(
            std::clamp<double>(std::floor(static_cast<double>(kWhite) * power + 0.5), 0, kWhite));
    }
    return curve;
}

SampleAdjuster::SampleAdjuster(const Adjustments& adjustments)
    : m_saturation(adjustments.saturation) {
    // Contrast scales the distance from mid-grey by num / den: down to nothing at -100, without
    // end at 100, where every value goes to black or white.
    const int c = adjustments.contrast;
    const std::int64_t num = c < 0 ? 100 + c : 100;
    const std::int64_t den = c > 0 ? 100 - c : 100;
    const std::array<std::int32_t, 256> curve = GammaCurve(adjustments.gamma);
    for (int v = 0; v < 256; ++v) {
        const std::int64_t fromGrey =
            curve[v] + adjustments.brightness * kBrightnessStep - kMidGrey;
        if (den == 0)
            m_tone[v] = fromGrey < 0 ? 0 : 255;
        else
            m_tone[v] = Clamped(RoundDiv(kMidGrey * den + fromGrey * num, kUnits * den));
    }
}

Rgb SampleAdjuster::Adjust(const Rgb& sample) const {
    const Rgb c{m_tone[sample.red], m_tone[sample.green], m_tone[sample.blue]};
    if (m_saturation == 100) return c;
    const std::int64_t luma = kRedWeight * c.red + kGreenWeight * c.green + kBlueWeight * c.blue;
    const auto channel = [&](std::int32_t v) {
        return Clamped(RoundDiv(100 * luma + m_saturation * (kWeights * v - luma), 100 * kWeights));
    };
    return {channel(c.red), channel(c.green), channel(c.blue)};
}

AdjustedRows::AdjustedRows(SampleRows& rows, const Adjustments& adjustments,
                           const PictureFrame& frame)
    : m_rows(rows), m_adjuster(adjustments) {
    for (int x = 0; x < kPictureWidth; ++x)
        m_columnInside[x] = InsideSource(frame.columns, SampleIndex(frame.columns, x));
    for (int y = 0; y < kPictureHeight; ++y)
        m_rowInside[y] = InsideSource(frame.rows, SampleIndex(frame.rows, y));
}

void AdjustedRows::Row(int y, RowSamples& out) {
    m_rows.Row(y, out);
    if (!m_rowInside[y]) return;
    for (int x = 0; x < kPictureWidth; ++x)
        if (m_columnInside[x]) out[x] = m_adjuster.Adjust(out[x]);
}

}  // namespace quorvel
