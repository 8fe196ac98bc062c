#include "cli/option_values.h"

#include <charconv>

#include "cli/name_text.h"

namespace quorvel::cli {

namespace {

// Sets choice from the option's value when the option was given; an error message when the
// value names no choice.
template <typename Choice>
std::optional<std::string> TakeChoice(const Arguments& args, std::string_view option,
                                      std::optional<Choice> (*parse)(std::string_view),
                                      Choice& choice) {
    const auto value = args.Value(option);
    if (!value) return std::nullopt;
    const std::optional<Choice> parsed = parse(*value);
    if (!parsed)
        return std::string(option) + " takes " + ChoiceBar(*FindOption(option)) + ", not \"" +
               NameText(*value) + "\"";
    choice = *parsed;
    return std::nullopt;
}

}  // namespace

std::optional<unsigned> JobCount(const std::string& value) {
    unsigned n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end != value.data() + value.size() || n == 0 || n > kMaxJobs)
        return std::nullopt;
    return n;
}

std::optional<std::uint64_t> PixelCount(const std::string& value) {
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end != value.data() + value.size() || n == 0 ||
        n > kMaxPixelsAccepted)
        return std::nullopt;
    return n;
}

std::optional<int> OneOf(const std::string& value, std::span<const int> allowed) {
    for (int a : allowed)
        if (value == std::to_string(a)) return a;
    return std::nullopt;
}

std::string MustBeOneOf(std::string_view option) {
    return std::string(option) + " must be " + ChoiceText(*FindOption(option));
}

std::optional<std::string> TakeConversionOptions(const Arguments& args,
                                                 ConversionSettings& settings) {
    if (auto error = TakeChoice(args, "--resample", ParseResampling, settings.resampling))
        return error;
    if (auto error = TakeChoice(args, "--dither", ParseDithering, settings.dithering)) return error;
    if (auto error = TakeChoice(args, "--frame", ParseFraming, settings.framing)) return error;
    if (const auto value = args.Value("--pixel-aspect")) {
        const auto aspect = ParsePixelAspect(*value);
        if (!aspect)
            return "--pixel-aspect takes square, monitor, a number from 0.25 to 4 with at most "
                   "three decimals or W:H in whole numbers up to 1000, not \"" +
                   NameText(*value) + "\"";
        settings.pixelAspect = *aspect;
    }
    if (const auto value = args.Value("--focus")) {
        const auto focus = ParseFocus(*value);
        if (!focus)
            return "--focus takes X,Y, each a fraction from 0 to 1 with at most four decimals, "
                   "not \"" +
                   NameText(*value) + "\"";
        settings.focus = *focus;
    }
    settings.linearLight = args.Has("--linear");
    return std::nullopt;
}

}  // namespace quorvel::cli
