/*
 * Declares the command line as constant data and answers lookups in it. Options that read the same
 * for several commands are defined once and copied into each list; kCommands ties a list to its
 * command's help, its exit status text and the function that runs it. FindCommand and FindOption
 * search the tables in order and hand out pointers into them, which stay valid for the whole run
 * because the tables have static storage. ChoiceText and ChoiceBar build their strings afresh on
 * each call from the option's choices function.
 */
#include "cli/command_table.h"

#include <array>

#include "cli/command_lines.h"
#include "cli/option_choices.h"
#include "convert/conversion_settings.h"
#include "machine/boot_emulator.h"
#include "platform/pixel_limit.h"

namespace quorvel::cli {

namespace {

// The boot command's help quotes the limit.
static_assert(quorvel::kBootInstructionLimit == 2'000'000);

// The usage lines show them.
constexpr std::array kProgramOptions{
    OptionSpec{"--help", "-h", "", ""},
    OptionSpec{"--version", "", "", ""},
};

// Every command takes it; the parser knows it apart from the options.
constexpr OptionSpec kEndOfOptions{
    "--", "", "",
    "end the options: every argument after it is a file name, also one that starts with -"};

// The conversion choices; each names its default first.
constexpr OptionSpec kResampleOption{
    "--resample", "", "", "{}", ResamplingChoices, ChoiceStyle::definitions};
// Keeps the style either, so the choices run on inside the sentence. Two of the kinds have no note
// and appear there as the bare name, without parentheses.
constexpr OptionSpec kDitherOption{"--dither", "", "KIND",
                                   "how the colours are reduced while diffusion is on: {}",
                                   DitheringChoices};
// A plain flag: with neither a value nor a choices function, TakesValue() is false.
constexpr OptionSpec kLinearOption{"--linear", "", "",
                                   "dither in linear light rather than on the sRGB values"};
// The value is empty, yet this is no flag: TakesValue() is true because of the choices function,
// and the help text consists of the definitions alone.
constexpr OptionSpec kFrameOption{
    "--frame", "", "", "{}", FramingChoices, ChoiceStyle::definitions};

// The adjustments; their ranges are those of the settings.
static_assert(Adjustments::kMinBrightness == -100 && Adjustments::kMaxBrightness == 100);
static_assert(Adjustments::kMinContrast == -100 && Adjustments::kMaxContrast == 100);
// A percentage with 100 as unchanged, so the range starts at 0 instead of lying evenly around it.
static_assert(Adjustments::kMinSaturation == 0 && Adjustments::kMaxSaturation == 200);
// Gamma is held in hundredths: 20 and 500 are the 0.2 and 5.0 of the help, and one unit is its
// step of 0.01.
static_assert(Adjustments::kMinGamma == 20 && Adjustments::kMaxGamma == 500);
// The numbers in this help and the three below are literals. The assertions above stop the build
// when a range moves, but they do not cover the defaults, which have to be kept in step by hand.
constexpr OptionSpec kBrightnessOption{
    "--brightness", "", "N",
    "lighten (or darken, below 0) the picture by N percent of the whole range, from -100 (black) "
    "to 100 (white); default 0"};
constexpr OptionSpec kContrastOption{
    "--contrast", "", "N",
    "spread the values away from mid-grey (or draw them together, below 0), from -100 (all "
    "mid-grey) to 100 (all black or white); default 0"};
constexpr OptionSpec kSaturationOption{
    "--saturation", "", "PERCENT",
    "the colours' strength in percent of their own, from 0 (grey) to 200; default 100"};
// On a scale from 0 to 1, G = 2 turns 0.25 into 0.25 to the power 1/2 = 0.5, while 0 and 1 stay
// put. This text also states the order of all four adjustments, so a change to that order belongs
// here too.
constexpr OptionSpec kGammaOption{
    "--gamma", "", "G",
    "raise the values to the power 1/G, from 0.2 to 5.0 in steps of 0.01: above 1 lightens the "
    "mid-tones; default 1.0. The adjustments are made in this order, gamma, brightness, "
    "contrast, saturation, on the sRGB values of the fitted picture before its colours are "
    "reduced; the black margins stay black"};

// The readers' limit is quoted in megapixels; the option counts pixels.
static_assert(quorvel::kDefaultMaxPixels == 256'000'000);
// Stands in the lists of convert and compare. Run() in main.cpp checks the value and sets the
// limit before either command starts.
constexpr OptionSpec kMaxPixelsOption{
    "--max-pixels", "", "N",
    "refuse a picture of more than N pixels before decoding it (default 256000000, 256 "
    "megapixels: any photo); the same limit holds for the readout"};

// CommandSpec keeps only a span of this array, so the array must outlive the table; at namespace
// scope it does. FindOption walks these lists, so a command's option becomes known by standing in
// at least one of them.
constexpr std::array kConvertOptions{
    OptionSpec{"--output", "-o", "FILE",
               "the output of a single INPUT, by its extension: .d88 a disk image, .ram the raw "
               "VRAM image, .bmp a 16-bit BMP file of the picture"},
    OptionSpec{"--out-dir", "", "DIR", "write each output into DIR, which is created when missing"},
    OptionSpec{"--no-diffusion", "", "", "reduce the colours without error diffusion"},
    OptionSpec{"--jobs", "-j", "N",
               "convert N inputs at a time (default: the number of processors); the outputs and "
               "messages are the same as with one at a time"},
    OptionSpec{"--no-clobber", "", "",
               "refuse to replace an existing output; that input counts as failed"},
    OptionSpec{
        "--report", "", "",
        "print each output's PSNR and mean CIEDE2000 against its input, as compare does; the "
        "adjustments count as differences"},
    kResampleOption,
    kDitherOption,
    kLinearOption,
    kFrameOption,
    kBrightnessOption,
    kContrastOption,
    kSaturationOption,
    kGammaOption,
    kMaxPixelsOption,
    kEndOfOptions,
};

// Convert, export and boot each word --output for themselves, but FindOption returns convert's
// entry whichever command was given. The alias, and whether a value follows, must therefore stay
// the same in all three.
constexpr std::array kExportOptions{
    OptionSpec{"--output", "-o", "FILE",
               "required: OUTPUT.ram for the VRAM image, OUTPUT.bmp for the picture"},
    kEndOfOptions,
};

// The numbers in place of {} come from kBoardSelectors and kBoardPictureScales, so the help
// follows those lists; the defaults beside them are literals.
constexpr std::array kBootOptions{
    OptionSpec{"--output", "-o", "FILE",
               "the PNG file of the board's picture (default: DISK with .png)"},
    OptionSpec{"--selector", "", "N", "where the board sits: selector {} (default 0)",
               SelectorChoices},
    OptionSpec{"--scale", "", "N", "write the picture {} times 320x200 (default 1)", ScaleChoices},
    kEndOfOptions,
};

// Deduced as an array of one OptionSpec: info has no options of its own beyond the end marker.
constexpr std::array kInfoOptions{kEndOfOptions};
// The conversion options that made CONVERTED; the framing sets the rectangle ORIGINAL is fitted
// into, and the others are taken so that one set of options can follow both commands.
constexpr std::array kCompareOptions{
    kResampleOption, kDitherOption,     kLinearOption, kFrameOption,     kBrightnessOption,
    kContrastOption, kSaturationOption, kGammaOption,  kMaxPixelsOption, kEndOfOptions,
};

// The order is the one Commands() hands out and the one FindOption searches in. Names must differ,
// as FindCommand stops at the first match. The exit status text describes what the run function
// beside it returns, so the two change together.
constexpr std::array kCommands{
    CommandSpec{"convert", "convert [OPTIONS] [--] INPUT...",
                "Turns each INPUT into a bootable D88 disk image. An INPUT ending in .ram is a "
                "RAM file (a raw 131072-byte VRAM image), taken as it is; any other INPUT is a "
                "picture, {formats} as its content shows, fitted into 320x200 "
                "with its aspect ratio kept and reduced to 16-bit colour with serpentine error "
                "diffusion, unless the conversion options choose otherwise. Each INPUT gives its "
                "own output: its "
                "name with .d88, beside it or in DIR. A failing input does not stop the others; "
                "each failure gets one line on standard error. On a terminal a progress line "
                "shows how many are done and the current file.",
                kConvertOptions,
                "0 every input converted; 1 any input could not be read or its output not "
                "written; 2 usage error, also for two inputs that would write the same output "
                "(then nothing is written)",
                RunConvertLine},
    CommandSpec{"export", "export -o OUTPUT [--] INPUT.d88",
                "Writes the VRAM image of a D88 disk image as a RAM file (OUTPUT.ram) or its "
                "picture as a 16-bit BMP file (OUTPUT.bmp).",
                kExportOptions,
                "0 written; 1 the disk image could not be read or the output not written; 2 "
                "usage error",
                RunExportLine},
    CommandSpec{"info", "info [--] INPUT.d88",
                "Checks a D88 disk image and prints its geometry, whether its boot sector holds "
                "the standard VAB loader, and the CRC-32 of its VRAM image.",
                kInfoOptions,
                "0 the image is well formed; 1 it could not be read or is malformed; 2 usage "
                "error",
                RunInfoLine},
    CommandSpec{"boot", "boot [OPTIONS] [--] DISK.d88",
                "Runs the disk's boot sector on an emulated Z80 machine with the VAB board, "
                "serving the ROM's sector reads from the disk through its track table and sector "
                "headers as the machine's firmware finds them, and writes what the board then "
                "shows as a PNG file, each 5- and 6-bit channel widened to 8 bits. Prints where "
                "the loader found the board, how many sectors it read and whether the board's "
                "memory equals the disk's VRAM image.",
                kBootOptions,
                "0 the board holds the disk's VRAM image; 1 the disk could not be read, the "
                "loader did not reach its final loop within 2000000 instructions, or the board's "
                "memory differs from the disk's VRAM image; 2 usage error",
                RunBootLine},
    CommandSpec{"compare", "compare [OPTIONS] [--] ORIGINAL CONVERTED",
                "Prints how close CONVERTED (a .d88 disk image, a .ram RAM file or a .bmp file, "
                "read without diffusion) is to ORIGINAL, the picture it was made from, read as "
                "convert reads it: the PSNR "
                "in dB and the mean CIEDE2000 colour difference against ORIGINAL fitted into the "
                "same rectangle with an area-average filter, the black margins left out. Give it "
                "the conversion options CONVERTED was made with: --frame decides the rectangle; "
                "the others change nothing in the measure.",
                kCompareOptions, "0 compared; 1 a file could not be read; 2 usage error",
                RunCompareLine},
};

// The test for an empty alias matters: without it an empty argument would equal the missing alias
// of --version and be taken for that option.
bool Names(const OptionSpec& option, std::string_view arg) {
    return arg == option.name || (!option.alias.empty() && arg == option.alias);
}

}  // namespace

std::span<const CommandSpec> Commands() { return kCommands; }

// Matches the whole name, case included, so "conv" finds nothing. The nullptr is what Run() turns
// into its unknown command error.
const CommandSpec* FindCommand(std::string_view name) {
    for (const CommandSpec& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

// Neither of these stands in a command's own list, so a search of CommandSpec::options alone does
// not find them.
std::span<const OptionSpec> ProgramOptions() { return kProgramOptions; }

// Tells only that some command knows the option. Whether the command given takes it is a separate
// question, which Run() asks through ForeignOption.
const OptionSpec* FindOption(std::string_view arg) {
    for (const OptionSpec& o : kProgramOptions)
        if (Names(o, arg)) return &o;
    // The end marker closes every command's list but is passed over here, so FindOption("--")
    // gives nullptr.
    for (const CommandSpec& c : kCommands)
        for (const OptionSpec& o : c.options)
            if (o.name != kEndOfOptions.name && Names(o, arg)) return &o;
    return nullptr;
}

// In the style either, the choices 1, 2 and 4 without notes become "1, 2 or 4", and two choices
// become "1 or 2".
std::string ChoiceText(const OptionSpec& option) {
    // An option without a list gets an empty vector and so an empty text.
    const std::vector<Choice> choices = option.choices ? option.choices() : std::vector<Choice>{};
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const Choice& c = choices[i];
        // The colon is written whether or not there is a note, so this style suits lists in which
        // every choice has one.
        if (option.style == ChoiceStyle::definitions) {
            text += (i == 0 ? "" : "; ") + c.name + ": " + std::string(c.note);
            continue;
        }
        // The separator goes before the name. The first position is tested before the last, since
        // a single choice is both and must get no " or ".
        text += i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ";
        text += c.name;
        if (!c.note.empty()) text += " (" + std::string(c.note) + ")";
    }
    return text;
}

// Gives an empty string for an option without choices. The vector that choices() returns lives
// until the loop ends, so the references into it hold.
std::string ChoiceBar(const OptionSpec& option) {
    std::string bar;
    if (option.choices)
        for (const Choice& c : option.choices()) bar += (bar.empty() ? "" : "|") + c.name;
    return bar;
}

}  // namespace quorvel::cli
