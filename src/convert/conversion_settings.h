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

// The choices a user makes about the conversion of a picture; the defaults are the conversion
// the program has always made.
struct ConversionSettings {
    Resampling resampling = Resampling::point;
    Dithering dithering = Dithering::sierraLite;
    bool linearLight = false;  // diffuse or threshold in linear light instead of sRGB values
    Framing framing = Framing::fit;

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
