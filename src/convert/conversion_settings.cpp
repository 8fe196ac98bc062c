/*
 * Turns the conversion's choices into text and back: resampling, dithering and framing through
 * tables of names, pixel aspects and focus points through integer parsing. Each table serves both
 * directions, so a name written out is read back as the same choice. Decimal reads numbers as
 * scaled integers, Reduced brings an aspect to lowest terms, and the Parse functions return
 * nothing for text they refuse.
 */
#include "convert/conversion_settings.h"

#include <array>
#include <numeric>

namespace quorvel {

namespace {

constexpr std::array kResamplingNames = {
    ChoiceName<Resampling>{Resampling::point, "point"},
    ChoiceName<Resampling>{Resampling::area, "area"},
};

constexpr std::array kDitheringNames = {
    ChoiceName<Dithering>{Dithering::sierraLite, "sierra-lite"},
    ChoiceName<Dithering>{Dithering::floydSteinberg, "floyd-steinberg"},
    ChoiceName<Dithering>{Dithering::atkinson, "atkinson"},
    ChoiceName<Dithering>{Dithering::ordered, "ordered"},
    ChoiceName<Dithering>{Dithering::none, "none"},
};

constexpr std::array kFramingNames = {
    ChoiceName<Framing>{Framing::fit, "fit"},
    ChoiceName<Framing>{Framing::fill, "fill"},
    ChoiceName<Framing>{Framing::stretch, "stretch"},
};

// Gives an empty name for a choice the table lacks.
template <typename Choice, std::size_t N>
std::string_view Find(const std::array<ChoiceName<Choice>, N>& names, Choice choice) {
    for (const auto& entry : names)
        if (entry.choice == choice) return entry.name;
    return {};
}

// Matches exactly, letter case included, so "Area" is not found.
template <typename Choice, std::size_t N>
std::optional<Choice> Find(const std::array<ChoiceName<Choice>, N>& names, std::string_view name) {
    for (const auto& entry : names)
        if (entry.name == name) return entry.choice;
    return std::nullopt;
}

constexpr std::string_view kSquareName = "square";
constexpr std::string_view kMonitorName = "monitor";

// A plain decimal number ("12", "0.25", ".5") times 10^places; nothing for a sign, an exponent,
// more decimals than places or a value beyond limit.
std::optional<std::int64_t> Decimal(std::string_view text, int places, std::int64_t limit) {
    // Holds the digits so far with the point left out: "0.25" at three places runs 0, 2, 25, and
    // the padding below makes it 250.
    std::int64_t scaled = 0;
    int digits = 0;
    int decimals = -1;  // none until the point
    for (const char c : text) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        // A second point falls through to here and is refused as a non-digit. Digits beyond places
        // are refused even when they are zeros.
        if (c < '0' || c > '9' || decimals == places) return std::nullopt;
        scaled = scaled * 10 + (c - '0');
        // Checked after each digit, so the next multiplication starts from at most limit, however
        // long the text is.
        if (scaled > limit) return std::nullopt;
        ++digits;
        if (decimals >= 0) ++decimals;
    }
    if (digits == 0) return std::nullopt;
    // Without a point decimals is still -1, and the whole number is padded by all the places.
    for (int i = std::max(decimals, 0); i < places; ++i) {
        scaled *= 10;
        if (scaled > limit) return std::nullopt;
    }
    return scaled;
}

std::optional<PixelAspect> Reduced(std::int64_t width, std::int64_t height) {
    // Comparing products keeps the ratio test exact in integers. The term limit waits until after
    // the division, so 1250 over 1000 is judged as 5 over 4.
    if (width <= 0 || height <= 0 || width > kMaxAspectRatio * height ||
        height > kMaxAspectRatio * width)
        return std::nullopt;
    const std::int64_t d = std::gcd(width, height);
    width /= d;
    height /= d;
    if (width > kMaxAspectTerm || height > kMaxAspectTerm) return std::nullopt;
    return PixelAspect{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

// Decimals of an aspect given as a number; of a focus.
constexpr int kAspectPlaces = 3;
// Has to stay 10 to the power of kAspectPlaces: ParsePixelAspect scales the number by one and
// reduces it over the other.
constexpr std::int64_t kAspectScale = 1000;
constexpr int kFocusPlaces = 4;
static_assert(kFocusUnit == 10000, "a focus has four decimals");

std::string FocusFraction(std::int32_t value) {
    std::string text = std::to_string(value / kFocusUnit);
    if (const std::int32_t rest = value % kFocusUnit; rest != 0) {
        // Adding the unit keeps leading zeros: 50 gives 10050, then "0050", trimmed to "005" for
        // 0.005. As rest is not zero, the trimming stops at a digit.
        std::string decimals = std::to_string(kFocusUnit + rest).substr(1);
        while (decimals.back() == '0') decimals.pop_back();
        text += "." + decimals;
    }
    return text;
}

}  // namespace

std::span<const ChoiceName<Resampling>> ResamplingNames() { return kResamplingNames; }
std::span<const ChoiceName<Dithering>> DitheringNames() { return kDitheringNames; }
std::span<const ChoiceName<Framing>> FramingNames() { return kFramingNames; }

std::string_view NameOf(Resampling choice) { return Find(kResamplingNames, choice); }
std::string_view NameOf(Dithering choice) { return Find(kDitheringNames, choice); }
std::string_view NameOf(Framing choice) { return Find(kFramingNames, choice); }

std::optional<Resampling> ParseResampling(std::string_view name) {
    return Find(kResamplingNames, name);
}
std::optional<Dithering> ParseDithering(std::string_view name) {
    return Find(kDitheringNames, name);
}
std::optional<Framing> ParseFraming(std::string_view name) { return Find(kFramingNames, name); }

std::optional<PixelAspect> ParsePixelAspect(std::string_view text) {
    if (text == kSquareName) return kSquarePixels;
    if (text == kMonitorName) return kMonitorPixels;
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        const auto width = Decimal(text.substr(0, colon), 0, kMaxAspectTerm);
        const auto height = Decimal(text.substr(colon + 1), 0, kMaxAspectTerm);
        // Decimal accepts a trailing point even at zero places, so "4.:3" would pass as 4 and 3
        // without this search for points.
        if (!width || !height || text.substr(0, colon).find('.') != std::string_view::npos ||
            text.substr(colon + 1).find('.') != std::string_view::npos)
            return std::nullopt;
        return Reduced(*width, *height);
    }
    const auto scaled = Decimal(text, kAspectPlaces, kMaxAspectRatio * kAspectScale);
    if (!scaled) return std::nullopt;
    return Reduced(*scaled, kAspectScale);
}

std::string PixelAspectName(PixelAspect aspect) {
    if (aspect == kSquarePixels) return std::string(kSquareName);
    if (aspect == kMonitorPixels) return std::string(kMonitorName);
    return std::to_string(aspect.width) + ":" + std::to_string(aspect.height);
}

std::optional<FramingFocus> ParseFocus(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // The limit holds each part to 0 through 1. A second comma lands in the y text, where Decimal
    // refuses it.
    const auto x = Decimal(text.substr(0, comma), kFocusPlaces, kFocusUnit);
    const auto y = Decimal(text.substr(comma + 1), kFocusPlaces, kFocusUnit);
    if (!x || !y) return std::nullopt;
    return FramingFocus{static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y)};
}

std::string FocusName(FramingFocus focus) {
    return FocusFraction(focus.x) + "," + FocusFraction(focus.y);
}

}  // namespace quorvel
