#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "convert/conversion_settings.h"

namespace quorvel::cli {

// More threads than this gain nothing on any machine the program meets.
inline constexpr unsigned kMaxJobs = 1024;
// No picture can have more pixels than the largest width times the largest height.
inline constexpr std::uint64_t kMaxPixelsAccepted = 1ull << 32;

// Each: the value as the option takes it, or std::nullopt when it is none of its values.
std::optional<unsigned> JobCount(const std::string& value);
std::optional<std::uint64_t> PixelCount(const std::string& value);
std::optional<int> OneOf(const std::string& value, std::span<const int> allowed);

// A whole number from min to max, a sign allowed; hundredths of a number from min / 100 to
// max / 100 written with at most two decimals ("0.25", "2", "1.5").
std::optional<int> WholeNumberIn(const std::string& value, int min, int max);
std::optional<int> HundredthsIn(const std::string& value, int min, int max);

// "--scale must be 1, 2 or 4": the usage error of an option of choices given another value.
std::string MustBeOneOf(std::string_view option);

// The conversion options given, over the defaults; an error message for a value that names no
// choice.
std::optional<std::string> TakeConversionOptions(const Arguments& args,
                                                 ConversionSettings& settings);

}  // namespace quorvel::cli
