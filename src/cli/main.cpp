#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_commands.h"
#include "version_info.h"

namespace {

using namespace quorvel::cli;

constexpr std::string_view kUsage =
    "usage: quorvel-cli convert [--no-diffusion] [CONVERSION OPTIONS] [-o OUTPUT] [--] INPUT\n"
    "       quorvel-cli export -o OUTPUT [--] INPUT.d88\n"
    "       quorvel-cli info [--] INPUT.d88\n"
    "       quorvel-cli --help | --version\n"
    "\n"
    "convert  turns a picture into a bootable D88 disk image. INPUT ending in .ram is a RAM file\n"
    "         (a raw 131072-byte VRAM image), taken as it is; any other INPUT is a BMP file,\n"
    "         fitted into 320x200 and reduced to 16-bit colour with error diffusion\n"
    "         (--no-diffusion: without). OUTPUT ending in .d88 is a disk image, .ram the raw\n"
    "         image, .bmp a 16-bit BMP file of the picture; without -o the output is INPUT\n"
    "         with its extension replaced by .d88\n"
    "export   writes the VRAM image of a D88 disk image as a RAM file (OUTPUT.ram) or its\n"
    "         picture as a 16-bit BMP file (OUTPUT.bmp)\n"
    "info     checks a D88 disk image and prints its geometry, its boot sector and the CRC-32\n"
    "         of its VRAM image\n"
    "\n"
    "conversion options, for a BMP input (defaults first):\n"
    "  --resample point|area    point: one source pixel per picture pixel; area: the average of\n"
    "                           the source area each picture pixel covers\n"
    "  --dither sierra-lite|floyd-steinberg|atkinson|ordered|none\n"
    "                           how the colours are reduced while diffusion is on; ordered is an\n"
    "                           8x8 Bayer matrix, none the plain reduction of --no-diffusion\n"
    "  --linear                 dither in linear light rather than on the sRGB values\n"
    "  --frame fit|fill|stretch fit: the whole picture with black margins; fill: 320x200\n"
    "                           covered, the centre kept; stretch: the whole picture, aspect lost\n"
    "\n"
    "Options may stand before or after the file names.\n"
    "--  ends the options: every argument after it is a file name, also one that starts with -\n"
    "exit status: 0 success, 1 unreadable or malformed input, 2 usage error\n";

int UsageError(const std::string& message) {
    std::cerr << "quorvel-cli: " << message << "\n\n" << kUsage;
    return kExitUsage;
}

struct Arguments {
    std::vector<std::string> positional;
    std::optional<std::string> output;
    bool help = false;
    bool version = false;
    bool noDiffusion = false;
    quorvel::ConversionSettings settings;
    // The first conversion option given, for the commands that take none.
    std::optional<std::string> conversionOption;
};

// The choices of a conversion option as the usage lists them: "a|b|c".
template <typename Choice>
std::string ChoiceList(std::span<const quorvel::ChoiceName<Choice>> names) {
    std::string list;
    for (const auto& entry : names) list += (list.empty() ? "" : "|") + std::string(entry.name);
    return list;
}

// Takes the value of a conversion option that names one of its choices; an error message when
// the value is missing or names none.
template <typename Choice>
std::optional<std::string> TakeChoice(std::string_view option,
                                      std::optional<std::string_view> value,
                                      std::optional<Choice> (*parse)(std::string_view),
                                      std::span<const quorvel::ChoiceName<Choice>> names,
                                      Choice& choice) {
    if (!value) return "option " + std::string(option) + " needs one of " + ChoiceList(names);
    const std::optional<Choice> parsed = parse(*value);
    if (!parsed)
        return "option " + std::string(option) + " takes " + ChoiceList(names) + ", not " +
               std::string(*value);
    choice = *parsed;
    return std::nullopt;
}

// "--name" of "--name=value".
std::string_view OptionName(std::string_view arg) { return arg.substr(0, arg.find('=')); }

std::optional<std::string_view> OptionValue(std::string_view arg) {
    const auto equals = arg.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return arg.substr(equals + 1);
}

// Parses options wherever they stand; returns an error message on a usage error.
std::optional<std::string> Parse(int argc, char** argv, Arguments& args) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            args.positional.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            args.help = true;
        } else if (arg == "--version") {
            args.version = true;
        } else if (arg == "--no-diffusion") {
            args.noDiffusion = true;
        } else if (arg == "--linear") {
            args.settings.linearLight = true;
            if (!args.conversionOption) args.conversionOption = arg;
        } else if (auto name = OptionName(arg);
                   name == "--resample" || name == "--dither" || name == "--frame") {
            std::optional<std::string_view> value = OptionValue(arg);
            if (!value && i + 1 < argc) value = argv[++i];
            std::optional<std::string> error;
            if (name == "--resample")
                error = TakeChoice(name, value, quorvel::ParseResampling,
                                   quorvel::ResamplingNames(), args.settings.resampling);
            else if (name == "--dither")
                error = TakeChoice(name, value, quorvel::ParseDithering, quorvel::DitheringNames(),
                                   args.settings.dithering);
            else
                error = TakeChoice(name, value, quorvel::ParseFraming, quorvel::FramingNames(),
                                   args.settings.framing);
            if (error) return error;
            if (!args.conversionOption) args.conversionOption = std::string(name);
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc) return "option " + std::string(arg) + " needs a file name";
            if (args.output) return "option -o given twice";
            args.output = argv[++i];
        } else if (arg.starts_with("--output=")) {
            if (args.output) return "option -o given twice";
            args.output = std::string(arg.substr(9));
        } else {
            return "unknown option " + std::string(arg);
        }
    }
    return std::nullopt;
}

// Why the arguments do not suit a command other than convert, if they do not.
std::optional<std::string> OnlyForConvert(const Arguments& args) {
    if (args.noDiffusion) return "--no-diffusion belongs to convert";
    if (args.conversionOption) return *args.conversionOption + " belongs to convert";
    return std::nullopt;
}

bool HasExtension(const std::filesystem::path& path, std::initializer_list<const char*> allowed) {
    const std::string ext = LowerExtension(path);
    for (const char* a : allowed)
        if (ext == a) return true;
    return false;
}

int Run(int argc, char** argv) {
    Arguments args;
    if (auto error = Parse(argc, argv, args)) return UsageError(*error);
    if (args.help) {
        std::cout << kUsage;
        return kExitSuccess;
    }
    if (args.version) {
        std::cout << "quorvel-cli " << quorvel::kVersionString << '\n';
        return kExitSuccess;
    }
    if (args.positional.empty()) return UsageError("no command given");

    const std::string command = args.positional.front();
    const std::vector<std::string> files(args.positional.begin() + 1, args.positional.end());
    for (const std::string& file : files)
        if (file.empty()) return UsageError("empty file name as " + command + "'s input");
    if (args.output && args.output->empty()) return UsageError("empty file name after -o");
    if (command == "convert") {
        if (files.size() != 1) return UsageError("convert takes one input file");
        ConvertRequest request{files[0], {}, !args.noDiffusion, args.settings};
        request.output = args.output ? std::filesystem::path(*args.output)
                                     : std::filesystem::path(files[0]).replace_extension(".d88");
        if (!HasExtension(request.output, {".d88", ".ram", ".bmp"}))
            return UsageError("the output must end in .d88, .ram or .bmp: " +
                              request.output.string());
        return RunConvert(request, std::cerr);
    }
    if (command == "export") {
        if (files.size() != 1) return UsageError("export takes one input file");
        if (auto error = OnlyForConvert(args)) return UsageError(*error);
        if (!args.output) return UsageError("export needs -o OUTPUT");
        ExportRequest request{files[0], *args.output};
        if (!HasExtension(request.output, {".ram", ".bmp"}))
            return UsageError("the output must end in .ram or .bmp: " + request.output.string());
        return RunExport(request, std::cerr);
    }
    if (command == "info") {
        if (files.size() != 1) return UsageError("info takes one input file");
        if (args.output) return UsageError("info takes no -o");
        if (auto error = OnlyForConvert(args)) return UsageError(*error);
        return RunInfo(files[0], std::cout, std::cerr);
    }
    return UsageError("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) { return FinishStandardOutput(Run(argc, argv), std::cerr); }
