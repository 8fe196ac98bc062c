#pragma once

#include <array>
#include <vector>

#include "cli/command_table.h"

namespace quorvel::cli {

// How many times 320x200 the boot command's picture may be.
inline constexpr std::array<int, 3> kBoardPictureScales = {1, 2, 4};

// The values of the options that take one of a list, from the lists the conversion and the
// machine use, each with what the help says of it.
std::vector<Choice> ResamplingChoices();
std::vector<Choice> DitheringChoices();
std::vector<Choice> FramingChoices();
std::vector<Choice> SelectorChoices();
std::vector<Choice> ScaleChoices();

}  // namespace quorvel::cli
