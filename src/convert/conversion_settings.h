#pragma once

#include <optional>
#include <span>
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
    fill,     // the picture covered, aspect kept, the source's centre cropped
    stretch,  // the whole source stretched to 320 by 200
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
    Adjustments adjustments;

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

}  // namespace quorvel
