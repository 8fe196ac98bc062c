/*
 * Supplies the values that options with a fixed list take, for the help and the usage errors.
 * Names and numbers come from the lists of the conversion settings and the boot emulator, in the
 * order given there, and only the notes are written here. Those are views of string literals, so a
 * Choice may outlive the call that made it.
 */
#include "cli/option_choices.h"

#include <span>
#include <string>

#include "convert/conversion_settings.h"
#include "machine/boot_emulator.h"

namespace quorvel::cli {

namespace {

// Each switch names every choice, so that a new one cannot go without its help.
std::string_view Note(Resampling choice) {
    switch (choice) {
        case Resampling::point:
            return "the one source pixel under the centre of each picture pixel";
        case Resampling::area:
            return "the average of the whole source area a picture pixel covers, for less "
                   "aliasing";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::string_view Note(Dithering choice) {
    switch (choice) {
        case Dithering::sierraLite: return "the serpentine diffusion";
        // With an empty note ChoiceText prints the name alone.
        case Dithering::floydSteinberg: return "";
        case Dithering::atkinson: return "";
        case Dithering::ordered: return "an 8x8 Bayer matrix";
        case Dithering::none: return "as --no-diffusion";
    }
    return {};
}

std::string_view Note(Framing choice) {
    switch (choice) {
        case Framing::fit: return "the whole picture with black margins";
        case Framing::fill: return "320x200 covered, the part around --focus kept (the centre)";
        case Framing::stretch: return "the whole picture without its aspect ratio";
    }
    return {};
}

// The overload of Note is picked by Kind, so a further enumeration needs its own Note and nothing
// else here.
template <typename Kind>
std::vector<Choice> Described(std::span<const ChoiceName<Kind>> names) {
    std::vector<Choice> choices;
    for (const auto& entry : names)
        choices.push_back({std::string(entry.name), Note(entry.choice)});
    return choices;
}

// Numbers get no notes, so 1 and 2 are listed as "1 or 2".
std::vector<Choice> Numbers(std::span<const int> values) {
    std::vector<Choice> choices;
    for (int value : values) choices.push_back({std::to_string(value), {}});
    return choices;
}

}  // namespace

std::vector<Choice> ResamplingChoices() { return Described(ResamplingNames()); }
std::vector<Choice> DitheringChoices() { return Described(DitheringNames()); }
std::vector<Choice> FramingChoices() { return Described(FramingNames()); }
std::vector<Choice> SelectorChoices() { return Numbers(kBoardSelectors); }
std::vector<Choice> ScaleChoices() { return Numbers(kBoardPictureScales); }

}  // namespace quorvel::cli
