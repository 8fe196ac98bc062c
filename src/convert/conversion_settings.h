#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

// How a source picture's pixels become picture pixels.
enum class Resampling {
    point,  // the one source pixel under the centre of each picture pixel
    area,   // the average of the source area each picture pixel covers
};

// How the sampled colours are reduced to GRB words when the diffusion switch is on.
enum class Dithering {
    sierraLite,      // serpentine Sierra Lite diffusion of the truncation error
    floydSteinberg,  // serpentine Floyd-Steinberg diffusion towards the nearest level
    atkinson,        // serpentine Atkinson diffusion (three quarters of the error passed on)
    ordered,         // 8 by 8 Bayer thresholds between the two nearest levels
    none,            // plain reduction, as with the switch off
};

// Where the source lies in the 320 by 200 picture.
enum class Framing {
    fit,      // the whole source, aspect kept, black margins
    fill,     // the picture covered, aspect kept, the part around the focus kept
    stretch,  // the whole source stretched to 320 by 200
};

// A picture pixel's proportions on the monitor, width to height, in lowest terms. The fitting
// keeps the source's proportions as a monitor with such pixels shows them.
struct PixelAspect {
    std::int32_t width = 1;
    std::int32_t height = 1;

    bool operator==(const PixelAspect&) const = default;
};

inline constexpr PixelAspect kSquarePixels{1, 1};
// The board's 320 by 200 fills a 4:3 monitor: each pixel is 1.2 times as tall as it is wide.
inline constexpr PixelAspect kMonitorPixels{5, 6};
// Neither term of an aspect is larger, and neither side more than four times the other.
inline constexpr std::int32_t kMaxAspectTerm = 1000;
inline constexpr std::int32_t kMaxAspectRatio = 4;

// The point of the source that the fill framing keeps in the middle of the picture, as far as
// the picture stays inside the source: fractions of the source's width and height in units of
// 1 / kFocusUnit, 0 the left or top edge. The default is the centre.
inline constexpr std::int32_t kFocusUnit = 10000;
struct FramingFocus {
    std::int32_t x = kFocusUnit / 2;
    std::int32_t y = kFocusUnit / 2;

    bool operator==(const FramingFocus&) const = default;
};

// Everything that decides where the source lies in the picture. Made from a framing alone, it has
// square pixels and the centre as its focus, as the program has always framed.
struct FrameChoice {
    Framing framing = Framing::fit;
    PixelAspect aspect = kSquarePixels;
    FramingFocus focus{};

    FrameChoice() = default;
    FrameChoice(Framing f) : framing(f) {}  // NOLINT(google-explicit-constructor)
    FrameChoice(Framing f, PixelAspect a, FramingFocus at) : framing(f), aspect(a), focus(at) {}

    bool operator==(const FrameChoice&) const = default;
};

// The tone and colour of the fitted samples, changed before the reduction; the defaults change
// nothing. Each in whole units: brightness and contrast in percent of the full range, saturation
// in percent of the sample's own, gamma in hundredths.
struct Adjustments {
    static constexpr int kMinBrightness = -100, kMaxBrightness = 100;
    static constexpr int kMinContrast = -100, kMaxContrast = 100;
    static constexpr int kMinSaturation = 0, kMaxSaturation = 200;
    static constexpr int kMinGamma = 20, kMaxGamma = 500;

    int brightness = 0;    // -100 every sample black, 100 every sample white
    int contrast = 0;      // -100 every sample mid-grey, 100 every sample black or white
    int saturation = 100;  // 0 grey, 200 twice as far from grey
    int gamma = 100;       // above 100 lightens the mid-tones, below darkens them

    bool IsNeutral() const { return *this == Adjustments{}; }
    bool operator==(const Adjustments&) const = default;
};

// The choices a user makes about the conversion of a picture; the defaults are the conversion
// the program has always made.
struct ConversionSettings {
    constexpr ConversionSettings() = default;
    // The four choices of the reduction and framing, as they were first written out in order;
    // everything else at its default.
    constexpr ConversionSettings(Resampling r, Dithering d = Dithering::sierraLite,
                                 bool linear = false, Framing f = Framing::fit)
        : resampling(r), dithering(d), linearLight(linear), framing(f) {}

    Resampling resampling = Resampling::point;
    Dithering dithering = Dithering::sierraLite;
    bool linearLight = false;  // diffuse or threshold in linear light instead of sRGB values
    Framing framing = Framing::fit;
    PixelAspect pixelAspect = kSquarePixels;
    FramingFocus focus{};  // used by the fill framing only
    Adjustments adjustments;

    FrameChoice Frame() const { return {framing, pixelAspect, focus}; }

    bool operator==(const ConversionSettings&) const = default;
};

// The names by which the command line and the stored settings know each choice.
template <typename Choice>
struct ChoiceName {
    Choice choice;
    std::string_view name;
};

std::span<const ChoiceName<Resampling>> ResamplingNames();
std::span<const ChoiceName<Dithering>> DitheringNames();
std::span<const ChoiceName<Framing>> FramingNames();

std::string_view NameOf(Resampling choice);
std::string_view NameOf(Dithering choice);
std::string_view NameOf(Framing choice);

// The choice a name stands for; nothing for a name no choice has.
std::optional<Resampling> ParseResampling(std::string_view name);
std::optional<Dithering> ParseDithering(std::string_view name);
std::optional<Framing> ParseFraming(std::string_view name);

// A pixel aspect as the command line and the stored settings give it: "square", "monitor", a
// number (the width over the height, at most three decimals: "0.833") or "W:H" in whole numbers
// up to kMaxAspectTerm; nothing for any other text or an aspect beyond kMaxAspectRatio.
std::optional<PixelAspect> ParsePixelAspect(std::string_view text);
// "square", "monitor" or "W:H", which ParsePixelAspect reads back.
std::string PixelAspectName(PixelAspect aspect);

// A focus as "X,Y", each a fraction from 0 to 1 with at most four decimals ("0.25,1");
// nothing for any other text.
std::optional<FramingFocus> ParseFocus(std::string_view text);
// "X,Y" as ParseFocus reads it back, without trailing zeros: "0.5,0.5".
std::string FocusName(FramingFocus focus);

}  // namespace quorvel
