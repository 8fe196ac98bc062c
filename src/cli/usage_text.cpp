#include "cli/usage_text.h"

#include <algorithm>
#include <array>

#include "machine/boot_emulator.h"
#include "platform/pixel_limit.h"

namespace quorvel::cli {

namespace {

constexpr std::size_t kLineWidth = 79;

// The boot command's help quotes the limit.
static_assert(quorvel::kBootInstructionLimit == 2'000'000);
constexpr std::size_t kTextIndent = 2;
constexpr std::size_t kOptionColumn = 24;

// Every command takes it; the parser knows it apart from the options.
constexpr OptionHelp kEndOfOptions{
    "--", "--",
    "end the options: every argument after it is a file name, also one that starts with -"};

// The conversion choices; each names its default first.
constexpr OptionHelp kResampleOption{
    "--resample", "--resample point|area",
    "point: the one source pixel under the centre of each picture pixel; area: the average of "
    "the whole source area a picture pixel covers, for less aliasing"};
constexpr OptionHelp kDitherOption{
    "--dither", "--dither KIND",
    "how the colours are reduced while diffusion is on: sierra-lite (the serpentine diffusion), "
    "floyd-steinberg, atkinson, ordered (an 8x8 Bayer matrix) or none (as --no-diffusion)"};
constexpr OptionHelp kLinearOption{"--linear", "--linear",
                                   "dither in linear light rather than on the sRGB values"};
constexpr OptionHelp kFrameOption{
    "--frame", "--frame fit|fill|stretch",
    "fit: the whole picture with black margins; fill: 320x200 covered, the picture's centre "
    "kept; stretch: the whole picture without its aspect ratio"};

// The readers' limit is quoted in megapixels; the option counts pixels.
static_assert(quorvel::kDefaultMaxPixels == 256'000'000);
constexpr OptionHelp kMaxPixelsOption{
    "--max-pixels", "--max-pixels N",
    "refuse a picture of more than N pixels before decoding it (default 256000000, 256 "
    "megapixels: any photo); the same limit holds for the readout"};

constexpr std::array kConvertOptions{
    OptionHelp{"--output", "-o, --output FILE",
               "the output of a single INPUT, by its extension: .d88 a disk image, .ram the raw "
               "VRAM image, .bmp a 16-bit BMP file of the picture"},
    OptionHelp{"--out-dir", "--out-dir DIR",
               "write each output into DIR, which is created when missing"},
    OptionHelp{"--no-diffusion", "--no-diffusion", "reduce the colours without error diffusion"},
    OptionHelp{"--jobs", "-j, --jobs N",
               "convert N inputs at a time (default: the number of processors); the outputs and "
               "messages are the same as with one at a time"},
    OptionHelp{"--no-clobber", "--no-clobber",
               "refuse to replace an existing output; that input counts as failed"},
    OptionHelp{"--report", "--report",
               "print each output's PSNR and mean CIEDE2000 against its input, as compare does"},
    kResampleOption,
    kDitherOption,
    kLinearOption,
    kFrameOption,
    kMaxPixelsOption,
    kEndOfOptions,
};

constexpr std::array kExportOptions{
    OptionHelp{"--output", "-o, --output FILE",
               "required: OUTPUT.ram for the VRAM image, OUTPUT.bmp for the picture"},
    kEndOfOptions,
};

constexpr std::array kBootOptions{
    OptionHelp{"--output", "-o, --output FILE",
               "the PNG file of the board's picture (default: DISK with .png)"},
    OptionHelp{"--selector", "--selector N",
               "where the board sits: selector 0, 4, 8 or 12 (default 0)"},
    OptionHelp{"--scale", "--scale N", "write the picture 1, 2 or 4 times 320x200 (default 1)"},
    kEndOfOptions,
};

constexpr std::array kInfoOptions{kEndOfOptions};
// The conversion options that made CONVERTED; the framing sets the rectangle ORIGINAL is fitted
// into, and the others are taken so that one set of options can follow both commands.
constexpr std::array kCompareOptions{kResampleOption, kDitherOption,    kLinearOption,
                                     kFrameOption,    kMaxPixelsOption, kEndOfOptions};

constexpr std::array kCommands{
    CommandHelp{"convert", "convert [OPTIONS] [--] INPUT...",
                "Turns each INPUT into a bootable D88 disk image. An INPUT ending in .ram is a "
                "RAM file (a raw 131072-byte VRAM image), taken as it is; any other INPUT is a "
                "picture, BMP, PNG, JPEG, GIF or WebP as its content shows, fitted into 320x200 "
                "with its aspect ratio kept and reduced to 16-bit colour with serpentine error "
                "diffusion, unless the conversion options choose otherwise. Each INPUT gives its "
                "own output: its "
                "name with .d88, beside it or in DIR. A failing input does not stop the others; "
                "each failure gets one line on standard error. On a terminal a progress line "
                "shows how many are done and the current file.",
                kConvertOptions,
                "0 every input converted; 1 any input could not be read or its output not "
                "written; 2 usage error, also for two inputs that would write the same output "
                "(then nothing is written)"},
    CommandHelp{"export", "export -o OUTPUT [--] INPUT.d88",
                "Writes the VRAM image of a D88 disk image as a RAM file (OUTPUT.ram) or its "
                "picture as a 16-bit BMP file (OUTPUT.bmp).",
                kExportOptions,
                "0 written; 1 the disk image could not be read or the output not written; 2 "
                "usage error"},
    CommandHelp{"info", "info [--] INPUT.d88",
                "Checks a D88 disk image and prints its geometry, whether its boot sector holds "
                "the standard VAB loader, and the CRC-32 of its VRAM image.",
                kInfoOptions,
                "0 the image is well formed; 1 it could not be read or is malformed; 2 usage "
                "error"},
    CommandHelp{"boot", "boot [OPTIONS] [--] DISK.d88",
                "Runs the disk's boot sector on an emulated Z80 machine with the VAB board, "
                "serving the ROM's sector reads from the disk through its track table and sector "
                "headers as the machine's firmware finds them, and writes what the board then "
                "shows as a PNG file, each 5- and 6-bit channel widened to 8 bits. Prints where "
                "the loader found the board, how many sectors it read and whether the board's "
                "memory equals the disk's VRAM image.",
                kBootOptions,
                "0 the board holds the disk's VRAM image; 1 the disk could not be read, the "
                "loader did not reach its final loop within 2000000 instructions, or the board's "
                "memory differs from the disk's VRAM image; 2 usage error"},
    CommandHelp{"compare", "compare [OPTIONS] [--] ORIGINAL CONVERTED",
                "Prints how close CONVERTED (a .d88 disk image, a .ram RAM file or a .bmp file, "
                "read without diffusion) is to ORIGINAL, the picture it was made from, read as "
                "convert reads it: the PSNR "
                "in dB and the mean CIEDE2000 colour difference against ORIGINAL fitted into the "
                "same rectangle with an area-average filter, the black margins left out. Give it "
                "the conversion options CONVERTED was made with: --frame decides the rectangle; "
                "the others change nothing in the measure.",
                kCompareOptions, "0 compared; 1 a file could not be read; 2 usage error"},
};

constexpr std::string_view kGeneral[] = {
    "Options may stand before or after the file names.",
    "--  ends the options: every argument after it is a file name, also one that starts with -",
    "quorvel-cli COMMAND --help shows one command's help.",
};

// Appends text broken into lines of at most kLineWidth, every line indented by indent and the
// first one starting at column start (already filled by the caller).
void Wrap(std::string& out, std::string_view text, std::size_t indent, std::size_t start) {
    std::size_t column = start;
    bool lineEmpty = true;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!lineEmpty && column + 1 + word.size() > kLineWidth) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    out += '\n';
}

}  // namespace

std::span<const CommandHelp> Commands() { return kCommands; }

const CommandHelp* FindCommand(std::string_view name) {
    for (const CommandHelp& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

std::string UsageLines() {
    std::string out;
    for (const CommandHelp& c : kCommands)
        out += std::string(out.empty() ? "usage: " : "       ") + "quorvel-cli " +
               std::string(c.synopsis) + '\n';
    out += "       quorvel-cli COMMAND --help\n";
    out += "       quorvel-cli --help | --version\n";
    return out;
}

std::string UsageLines(const CommandHelp& command) {
    return "usage: quorvel-cli " + std::string(command.synopsis) + "\n       quorvel-cli " +
           std::string(command.name) + " --help\n";
}

std::string CommandHelpText(const CommandHelp& command) {
    std::string out = "quorvel-cli " + std::string(command.synopsis) + '\n';
    out.append(kTextIndent, ' ');
    Wrap(out, command.text, kTextIndent, kTextIndent);
    for (const OptionHelp& o : command.options) {
        std::string head(kTextIndent, ' ');
        head += o.spelling;
        if (head.size() + 1 >= kOptionColumn) {
            out += head + '\n';
            head.assign(kOptionColumn, ' ');
        } else {
            head.resize(kOptionColumn, ' ');
        }
        out += head;
        Wrap(out, o.text, kOptionColumn, kOptionColumn);
    }
    out.append(kTextIndent, ' ');
    Wrap(out, "exit status: " + std::string(command.exitStatus), kTextIndent, kTextIndent);
    return out;
}

std::string ProgramHelp() {
    std::string out = UsageLines();
    for (const CommandHelp& c : kCommands) out += '\n' + CommandHelpText(c);
    out += '\n';
    for (std::string_view line : kGeneral) Wrap(out, line, 0, 0);
    return out;
}

}  // namespace quorvel::cli
