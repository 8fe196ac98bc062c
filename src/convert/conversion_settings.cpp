#include "convert/conversion_settings.h"

#include <array>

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

template <typename Choice, std::size_t N>
std::string_view Find(const std::array<ChoiceName<Choice>, N>& names, Choice choice) {
    for (const auto& entry : names)
        if (entry.choice == choice) return entry.name;
    return {};
}

template <typename Choice, std::size_t N>
std::optional<Choice> Find(const std::array<ChoiceName<Choice>, N>& names, std::string_view name) {
    for (const auto& entry : names)
        if (entry.name == name) return entry.choice;
    return std::nullopt;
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

}  // namespace quorvel
