#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/boot_command.h"
#include "cli/cli_commands.h"
#include "version_info.h"

namespace {

using namespace quorvel::cli;

constexpr std::string_view kUsage =
    "usage: quorvel-cli convert INPUT [--no-diffusion] [-o OUTPUT]\n"
    "       quorvel-cli export INPUT.d88 -o OUTPUT\n"
    "       quorvel-cli info INPUT.d88\n"
    "       quorvel-cli boot DISK.d88 [-o BOARD.png] [--selector 0|4|8|12] [--scale 1|2|4]\n"
    "       quorvel-cli compare ORIGINAL CONVERTED\n"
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
    "boot     runs the disk's boot sector on an emulated machine with the board at the selector\n"
    "         (default 0) and writes what the board then shows as a PNG file (default: DISK\n"
    "         with .png), scaled 1, 2 or 4 times; fails when the loader does not finish or the\n"
    "         board's memory differs from the disk's VRAM image\n"
    "compare  prints the PSNR and mean CIEDE2000 of CONVERTED (.d88, .ram or .bmp) against\n"
    "         ORIGINAL fitted into the same rectangle by area average, margins excluded\n"
    "\n"
    "Options may stand before or after the file names.\n"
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
    std::optional<std::string> selector;
    std::optional<std::string> scale;
};

// An option's value, from "--name VALUE" or "--name=VALUE"; false when arg is not the option.
bool TakeValue(std::string_view name, int argc, char** argv, int& i,
               std::optional<std::string>& value, std::optional<std::string>& error) {
    const std::string_view arg = argv[i];
    if (arg == name) {
        if (i + 1 >= argc) {
            error = "option " + std::string(name) + " needs a value";
            return true;
        }
        if (value) error = "option " + std::string(name) + " given twice";
        value = argv[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        if (value) error = "option " + std::string(name) + " given twice";
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    return false;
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
        } else if (std::optional<std::string> error;
                   TakeValue("--selector", argc, argv, i, args.selector, error) ||
                   TakeValue("--scale", argc, argv, i, args.scale, error)) {
            if (error) return error;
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

// value as one of the numbers allowed, or std::nullopt.
std::optional<int> OneOf(const std::string& value, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (value == std::to_string(a)) return a;
    return std::nullopt;
}

bool HasExtension(const std::filesystem::path& path, std::initializer_list<const char*> allowed) {
    const std::string ext = LowerExtension(path);
    for (const char* a : allowed)
        if (ext == a) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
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
    if (command != "boot" && (args.selector || args.scale))
        return UsageError("--selector and --scale belong to boot");
    const std::vector<std::string> files(args.positional.begin() + 1, args.positional.end());
    if (command == "convert") {
        if (files.size() != 1) return UsageError("convert takes one input file");
        ConvertRequest request{files[0], {}, !args.noDiffusion};
        request.output = args.output ? std::filesystem::path(*args.output)
                                     : std::filesystem::path(files[0]).replace_extension(".d88");
        if (!HasExtension(request.output, {".d88", ".ram", ".bmp"}))
            return UsageError("the output must end in .d88, .ram or .bmp: " +
                              request.output.string());
        return RunConvert(request, std::cerr);
    }
    if (command == "export") {
        if (files.size() != 1) return UsageError("export takes one input file");
        if (args.noDiffusion) return UsageError("--no-diffusion belongs to convert");
        if (!args.output) return UsageError("export needs -o OUTPUT");
        ExportRequest request{files[0], *args.output};
        if (!HasExtension(request.output, {".ram", ".bmp"}))
            return UsageError("the output must end in .ram or .bmp: " + request.output.string());
        return RunExport(request, std::cerr);
    }
    if (command == "info") {
        if (files.size() != 1) return UsageError("info takes one input file");
        if (args.output) return UsageError("info takes no -o");
        if (args.noDiffusion) return UsageError("--no-diffusion belongs to convert");
        return RunInfo(files[0], std::cout, std::cerr);
    }
    if (command == "boot") {
        if (files.size() != 1) return UsageError("boot takes one disk image");
        if (args.noDiffusion) return UsageError("--no-diffusion belongs to convert");
        BootRequest request{files[0], {}, 0, 1};
        request.output = args.output ? std::filesystem::path(*args.output)
                                     : std::filesystem::path(files[0]).replace_extension(".png");
        if (!HasExtension(request.output, {".png"}))
            return UsageError("the output must end in .png: " + request.output.string());
        if (args.selector) {
            const auto selector = OneOf(*args.selector, {0, 4, 8, 12});
            if (!selector) return UsageError("--selector must be 0, 4, 8 or 12");
            request.selector = *selector;
        }
        if (args.scale) {
            const auto scale = OneOf(*args.scale, {1, 2, 4});
            if (!scale) return UsageError("--scale must be 1, 2 or 4");
            request.scale = *scale;
        }
        return RunBoot(request, std::cout, std::cerr);
    }
    if (command == "compare") {
        if (files.size() != 2) return UsageError("compare takes an original and a converted file");
        if (args.output) return UsageError("compare takes no -o");
        if (args.noDiffusion) return UsageError("--no-diffusion belongs to convert");
        return RunCompare(files[0], files[1], std::cout, std::cerr);
    }
    return UsageError("unknown command " + command);
}
