/*
 * Converts 8-bit sRGB colours to CIE L*a*b* and measures how far apart two such colours are.
 * SrgbToLab undoes the sRGB curve through a table, mixes the linear values into XYZ, divides by
 * the white and bends each ratio with LabF; Ciede2000 then needs only the two L*a*b* values. The
 * table is the one piece of shared state: it is built on first use and only read afterwards, so
 * several threads may call in here at once.
 */
#include "measure/colour_difference.h"

#include <array>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

// sRGB's red, green and blue primaries in XYZ, and the D65 white they add up to.
constexpr double kXr = 0.4124564, kXg = 0.3575761, kXb = 0.1804375;
constexpr double kYr = 0.2126729, kYg = 0.7151522, kYb = 0.0721750;
constexpr double kZr = 0.0193339, kZg = 0.1191920, kZb = 0.9503041;
constexpr double kWhiteX = kXr + kXg + kXb;
constexpr double kWhiteY = kYr + kYg + kYb;
constexpr double kWhiteZ = kZr + kZg + kZb;

// CIE's constants for the cube-root part of L*a*b* and its linear foot.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// A function-local static is initialised once even when several threads arrive together; later
// calls only return the reference.
const std::array<double, 256>& LinearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            t[static_cast<std::size_t>(i)] =
                v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

// The two branches meet at kEpsilon, which is (6/29) cubed: the cube root gives 6/29, and the line
// gives (8 + 16) / 116, again 6/29.
double LabF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }

constexpr double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
constexpr double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

double Pow7(double v) {
    const double v2 = v * v;
    return v2 * v2 * v2 * v;
}

// Hue angle in degrees, 0 to 360; 0 for a neutral colour.
double Hue(double a, double b) {
    // With signed zeros atan2 can give 180 degrees for a neutral colour, so that case is settled
    // first.
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = Degrees(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
}

}  // namespace

CieLab SrgbToLab(Rgb8 colour) {
    const auto& linear = LinearTable();
    const double r = linear[colour.red];
    const double g = linear[colour.green];
    const double b = linear[colour.blue];
    const double fx = LabF((kXr * r + kXg * g + kXb * b) / kWhiteX);
    const double fy = LabF((kYr * r + kYg * g + kYb * b) / kWhiteY);
    const double fz = LabF((kZr * r + kZg * g + kZb * b) / kWhiteZ);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double Ciede2000(const CieLab& first, const CieLab& second) {
    constexpr double k25To7 = 6103515625.0;  // 25 to the 7th power
    const double c1 = std::hypot(first.a, first.b);
    const double c2 = std::hypot(second.a, second.b);
    const double cMean7 = Pow7((c1 + c2) * 0.5);
    // Stretches a* for weak colours: g nears 0.5 at low mean chroma, is about 0.146 at 25 and
    // fades to 0 for vivid colours.
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + k25To7)));
    const double a1 = (1.0 + g) * first.a;
    const double a2 = (1.0 + g) * second.a;
    const double cp1 = std::hypot(a1, first.b);
    const double cp2 = std::hypot(a2, second.b);
    const double hp1 = Hue(a1, first.b);
    const double hp2 = Hue(a2, second.b);

    const double dL = second.L - first.L;
    const double dC = cp2 - cp1;
    double dh = 0.0;
    // A neutral colour has no hue, so the hue difference stays 0 when either chroma is 0.
    if (cp1 * cp2 != 0.0) {
        dh = hp2 - hp1;
        // Takes the short way round the circle: from 350 to 10 degrees the raw -340 becomes 20.
        if (dh > 180.0) dh -= 360.0;
        if (dh < -180.0) dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(Radians(dh * 0.5));

    const double lMean = (first.L + second.L) * 0.5;
    const double cpMean = (cp1 + cp2) * 0.5;
    double hMean = hp1 + hp2;
    // With a neutral colour the sum stays unhalved; its hue counts as 0, so the sum is the other
    // colour's hue.
    if (cp1 * cp2 != 0.0) {
        // Hues more than 180 apart are averaged across the 0 mark: 350 and 20 give (370 - 360) / 2
        // = 5, and 300 and 20 give (320 + 360) / 2 = 340.
        if (std::fabs(hp1 - hp2) <= 180.0)
            hMean *= 0.5;
        else
            hMean = hMean < 360.0 ? (hMean + 360.0) * 0.5 : (hMean - 360.0) * 0.5;
    }

    const double t =
        1.0 - 0.17 * std::cos(Radians(hMean - 30.0)) + 0.24 * std::cos(Radians(2.0 * hMean)) +
        0.32 * std::cos(Radians(3.0 * hMean + 6.0)) - 0.20 * std::cos(Radians(4.0 * hMean - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double cpMean7 = Pow7(cpMean);
    const double rC = 2.0 * std::sqrt(cpMean7 / (cpMean7 + k25To7));
    const double l50 = (lMean - 50.0) * (lMean - 50.0);
    const double sL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sC = 1.0 + 0.045 * cpMean;
    const double sH = 1.0 + 0.015 * cpMean * t;
    // Couples chroma and hue mainly around hue 275, where dTheta peaks at 30. The factor stays
    // above -1.74, so the sum under the final root cannot turn truly negative.
    const double rT = -std::sin(Radians(2.0 * dTheta)) * rC;

    const double l = dL / sL;
    const double c = dC / sC;
    const double h = dH / sH;
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

}  // namespace quorvel
