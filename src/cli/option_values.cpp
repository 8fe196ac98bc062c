/*
 * Turns the text of command-line options into checked values and stores them in a
 * ConversionSettings. The parsing functions return std::nullopt unless the whole text is an
 * accepted value. The Take functions treat a missing option as success and leave the caller's
 * default in place. For a bad value they return a message that names the option and quotes the
 * value. TakeConversionOptions runs them one after another and stops at the first message, so
 * settings may already be partly changed when it fails.
 */
#include "cli/option_values.h"

#include <algorithm>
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
    // An option that was not given and one that was taken both return std::nullopt. Only a
    // returned string means failure.
    if (!value) return std::nullopt;
    const std::optional<Choice> parsed = parse(*value);
    // The message lists the choices from the command table. FindOption's result is dereferenced
    // unchecked, so option must be a name that the table holds.
    if (!parsed)
        return std::string(option) + " takes " + ChoiceBar(*FindOption(option)) + ", not \"" +
               NameText(*value) + "\"";
    choice = *parsed;
    return std::nullopt;
}

// Sets the adjustment from the option's value when the option was given; an error message when
// the value is none of the option's.
std::optional<std::string> TakeWholeNumber(const Arguments& args, std::string_view option, int min,
                                           int max, int& adjustment) {
    const auto value = args.Value(option);
    if (!value) return std::nullopt;
    // The bounds are inclusive, and the same min and max go into the message, so the check and the
    // text cannot drift apart.
    const std::optional<int> n = WholeNumberIn(*value, min, max);
    if (!n)
        return std::string(option) + " must be a whole number from " + std::to_string(min) +
               " to " + std::to_string(max) + ", not \"" + NameText(*value) + "\"";
    adjustment = *n;
    return std::nullopt;
}

std::optional<std::string> TakeAdjustments(const Arguments& args, Adjustments& adjustments) {
    using A = Adjustments;
    if (auto error = TakeWholeNumber(args, "--brightness", A::kMinBrightness, A::kMaxBrightness,
                                     adjustments.brightness))
        return error;
    if (auto error = TakeWholeNumber(args, "--contrast", A::kMinContrast, A::kMaxContrast,
                                     adjustments.contrast))
        return error;
    if (auto error = TakeWholeNumber(args, "--saturation", A::kMinSaturation, A::kMaxSaturation,
                                     adjustments.saturation))
        return error;
    if (const auto value = args.Value("--gamma")) {
        // Gamma is held as an int in hundredths, so "1.5" is stored as 150. The message below
        // writes its range out by hand, so it has to be changed together with kMinGamma and
        // kMaxGamma.
        const std::optional<int> gamma = HundredthsIn(*value, A::kMinGamma, A::kMaxGamma);
        if (!gamma)
            return "--gamma must be a number from 0.2 to 5.0 in steps of 0.01, not \"" +
                   NameText(*value) + "\"";
        adjustments.gamma = *gamma;
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> WholeNumberIn(const std::string& value, int min, int max) {
    const char* first = value.data();
    const char* last = value.data() + value.size();
    // std::from_chars takes a leading minus but no plus, so a plus is stepped over here.
    if (first != last && *first == '+') ++first;
    int n = 0;
    const auto [end, error] = std::from_chars(first, last, n);
    // Comparing end with last refuses trailing text: "12px" parses as 12 but stops at the p. A
    // number too large for int comes back as an error code, and "+" alone leaves nothing to parse.
    if (first == last || error != std::errc() || end != last || n < min || n > max)
        return std::nullopt;
    return n;
}

std::optional<int> HundredthsIn(const std::string& value, int min, int max) {
    // Without a dot, find gives npos and substr(0, npos) takes the whole value, so "2" has the
    // whole part "2" and no decimals.
    const std::size_t dot = value.find('.');
    const std::string whole = value.substr(0, dot);
    const std::string decimals = dot == std::string::npos ? "" : value.substr(dot + 1);
    const auto digits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Both parts must be plain digits, which rules out signs, spaces and a second dot. ".5" fails
    // for its empty whole part and "2." for its empty decimals. The length limits keep std::stoi
    // from throwing and the result at or below 99999.
    if (whole.empty() || whole.size() > 3 || !digits(whole) || decimals.size() > 2 ||
        !digits(decimals) || (dot != std::string::npos && decimals.empty()))
        return std::nullopt;
    // A single decimal is tenths and is multiplied by 10: "1.5" gives 100 + 50 = 150. Two decimals
    // are hundredths already: "1.05" gives 100 + 5 = 105.
    const int n = std::stoi(whole) * 100 +
                  (decimals.empty() ? 0 : std::stoi(decimals) * (decimals.size() == 1 ? 10 : 1));
    if (n < min || n > max) return std::nullopt;
    return n;
}

std::optional<unsigned> JobCount(const std::string& value) {
    unsigned n = 0;
    // For an unsigned type std::from_chars accepts no sign, so "-1" is refused instead of wrapping
    // to a huge count.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end != value.data() + value.size() || n == 0 || n > kMaxJobs)
        return std::nullopt;
    return n;
}

std::optional<std::uint64_t> PixelCount(const std::string& value) {
    std::uint64_t n = 0;
    // The count is parsed in 64 bits because the limit itself, 4294967296, is accepted and does
    // not fit in 32.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end != value.data() + value.size() || n == 0 ||
        n > kMaxPixelsAccepted)
        return std::nullopt;
    return n;
}

std::optional<int> OneOf(const std::string& value, std::span<const int> allowed) {
    // The texts are compared, not the numbers, so "01" and "+1" do not match an allowed 1.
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
    // Unlike the other settings, this one is assigned even when the option is missing, so a true
    // value set beforehand does not survive.
    settings.linearLight = args.Has("--linear");
    if (auto error = TakeAdjustments(args, settings.adjustments)) return error;
    return std::nullopt;
}

}  // namespace quorvel::cli
