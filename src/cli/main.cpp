#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/batch_convert.h"
#include "cli/boot_command.h"
#include "cli/cli_commands.h"
#include "cli/console.h"
#include "cli/name_text.h"
#include "cli/standard_output.h"
#include "cli/terminal.h"
#include "cli/usage_text.h"
#include "framework/atomic_file.h"
#include "framework/standard_streams.h"
#include "framework/utf8_path.h"
#include "platform/pixel_limit.h"
#include "version_info.h"

namespace {

using namespace quorvel::cli;
using quorvel::Utf8Path;

// More threads than this gain nothing on any machine the program meets.
constexpr unsigned kMaxJobs = 1024;

struct OptionSpec {
    std::string_view name;
    std::string_view alias;
    bool takesValue;
};

constexpr OptionSpec kOptionSpecs[] = {
    {"--output", "-o", true},      {"--out-dir", "", true},     {"--jobs", "-j", true},
    {"--no-diffusion", "", false}, {"--no-clobber", "", false}, {"--report", "", false},
    {"--selector", "", true},      {"--scale", "", true},       {"--help", "-h", false},
    {"--version", "", false},      {"--resample", "", true},    {"--dither", "", true},
    {"--linear", "", false},       {"--frame", "", true},       {"--max-pixels", "", true},
};

int UsageError(const std::string& message, const CommandHelp* command = nullptr) {
    std::cerr << "quorvel-cli: " << message << "\n\n"
              << (command ? UsageLines(*command) : UsageLines());
    return kExitUsage;
}

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string_view, std::string> options;  // by long name; flags hold ""

    bool Has(std::string_view name) const { return options.count(name) != 0; }
    std::optional<std::string> Value(std::string_view name) const {
        const auto it = options.find(name);
        return it == options.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

const OptionSpec* FindOption(std::string_view arg) {
    for (const OptionSpec& o : kOptionSpecs)
        if (arg == o.name || (!o.alias.empty() && arg == o.alias)) return &o;
    return nullptr;
}

// Parses options wherever they stand, "--name VALUE" or "--name=VALUE"; returns an error message
// on a usage error.
std::optional<std::string> Parse(const std::vector<std::string>& argv, Arguments& args) {
    const std::size_t argc = argv.size();
    bool optionsEnded = false;
    for (std::size_t i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            args.positional.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const OptionSpec* known = FindOption(arg.substr(0, equals));
        if (!known) return "unknown option " + NameText(arg);
        if (args.Has(known->name)) return "option " + std::string(known->name) + " given twice";
        std::string value;
        if (equals != std::string_view::npos) {
            if (!known->takesValue) return "option " + std::string(known->name) + " takes no value";
            value = arg.substr(equals + 1);
        } else if (known->takesValue) {
            if (i + 1 >= argc) return "option " + NameText(arg) + " needs a value";
            value = argv[++i];
        }
        args.options.emplace(known->name, std::move(value));
    }
    return std::nullopt;
}

// The first option given that the command does not take, if any.
std::optional<std::string_view> ForeignOption(const Arguments& args, const CommandHelp& command) {
    for (const auto& given : args.options) {
        const std::string_view name = given.first;
        if (name == "--help") continue;
        const bool taken = std::any_of(command.options.begin(), command.options.end(),
                                       [name](const OptionHelp& o) { return o.option == name; });
        if (!taken) return name;
    }
    return std::nullopt;
}

// value as one of the numbers allowed, or std::nullopt.
std::optional<int> OneOf(const std::string& value, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (value == std::to_string(a)) return a;
    return std::nullopt;
}

// No picture can have more pixels than the largest width times the largest height.
constexpr std::uint64_t kMaxPixelsAccepted = 1ull << 32;

std::optional<std::uint64_t> PixelCount(const std::string& value) {
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end != value.data() + value.size() || n == 0 ||
        n > kMaxPixelsAccepted)
        return std::nullopt;
    return n;
}

std::optional<unsigned> JobCount(const std::string& value) {
    unsigned n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end != value.data() + value.size() || n == 0 || n > kMaxJobs)
        return std::nullopt;
    return n;
}

// The choices of a conversion option as the usage lists them: "a|b|c".
template <typename Choice>
std::string ChoiceList(std::span<const quorvel::ChoiceName<Choice>> names) {
    std::string list;
    for (const auto& entry : names) list += (list.empty() ? "" : "|") + std::string(entry.name);
    return list;
}

// Sets choice from the option's value when the option was given; an error message when the
// value names no choice.
template <typename Choice>
std::optional<std::string> TakeChoice(const Arguments& args, std::string_view option,
                                      std::optional<Choice> (*parse)(std::string_view),
                                      std::span<const quorvel::ChoiceName<Choice>> names,
                                      Choice& choice) {
    const auto value = args.Value(option);
    if (!value) return std::nullopt;
    const std::optional<Choice> parsed = parse(*value);
    if (!parsed)
        return std::string(option) + " takes " + ChoiceList(names) + ", not \"" + NameText(*value) +
               "\"";
    choice = *parsed;
    return std::nullopt;
}

// The conversion options given, over the defaults; an error message for a value that names no
// choice.
std::optional<std::string> TakeConversionOptions(const Arguments& args,
                                                 quorvel::ConversionSettings& settings) {
    if (auto error = TakeChoice(args, "--resample", quorvel::ParseResampling,
                                quorvel::ResamplingNames(), settings.resampling))
        return error;
    if (auto error = TakeChoice(args, "--dither", quorvel::ParseDithering,
                                quorvel::DitheringNames(), settings.dithering))
        return error;
    if (auto error = TakeChoice(args, "--frame", quorvel::ParseFraming, quorvel::FramingNames(),
                                settings.framing))
        return error;
    settings.linearLight = args.Has("--linear");
    return std::nullopt;
}

bool HasExtension(const std::filesystem::path& path, std::initializer_list<const char*> allowed) {
    const std::string ext = LowerExtension(path);
    for (const char* a : allowed)
        if (ext == a) return true;
    return false;
}

int Convert(const Arguments& args, const std::vector<std::string>& files, const CommandHelp& help) {
    if (files.empty()) return UsageError("convert needs an input file", &help);
    const auto output = args.Value("--output");
    const auto outDir = args.Value("--out-dir");
    if (output && files.size() > 1)
        return UsageError("-o names the output of one input; use --out-dir for several", &help);
    if (output && outDir) return UsageError("-o and --out-dir exclude each other", &help);
    if (outDir && outDir->empty()) return UsageError("empty folder name after --out-dir", &help);

    BatchRequest batch;
    batch.threads = std::max(1u, std::thread::hardware_concurrency());
    if (const auto jobs = args.Value("--jobs")) {
        const auto n = JobCount(*jobs);
        if (!n) return UsageError("--jobs must be a number from 1 to 1024", &help);
        batch.threads = *n;
    }
    quorvel::ConversionSettings settings;
    if (auto error = TakeConversionOptions(args, settings)) return UsageError(*error, &help);
    if (outDir) batch.outDir = Utf8Path(*outDir);
    batch.progress = StandardErrorIsTerminal();
    for (const std::string& file : files) {
        ConvertRequest request{
            Utf8Path(file),       {},      !args.Has("--no-diffusion"), args.Has("--no-clobber"),
            args.Has("--report"), settings};
        if (output)
            request.output = Utf8Path(*output);
        else if (outDir)
            request.output = *batch.outDir / Utf8Path(file).filename().replace_extension(".d88");
        else
            request.output = Utf8Path(file).replace_extension(".d88");
        if (!HasExtension(request.output, {".d88", ".ram", ".bmp"}))
            return UsageError(
                "the output must end in .d88, .ram or .bmp: " + NameText(request.output), &help);
        if (request.input.filename().empty())
            return UsageError("not a file name: " + NameText(request.input), &help);
        batch.jobs.push_back(std::move(request));
    }
    if (const auto clash = FindOutputClash(batch.jobs)) return UsageError(*clash, &help);
    return RunConvertBatch(batch, std::cout, std::cerr);
}

int Boot(const Arguments& args, const std::vector<std::string>& files, const CommandHelp& help) {
    if (files.size() != 1) return UsageError("boot takes one disk image", &help);
    BootRequest request{Utf8Path(files[0]), {}, 0, 1};
    const auto output = args.Value("--output");
    request.output = output ? Utf8Path(*output) : Utf8Path(files[0]).replace_extension(".png");
    if (!HasExtension(request.output, {".png"}))
        return UsageError("the output must end in .png: " + NameText(request.output), &help);
    if (const auto value = args.Value("--selector")) {
        const auto selector = OneOf(*value, {0, 4, 8, 12});
        if (!selector) return UsageError("--selector must be 0, 4, 8 or 12", &help);
        request.selector = *selector;
    }
    if (const auto value = args.Value("--scale")) {
        const auto scale = OneOf(*value, {1, 2, 4});
        if (!scale) return UsageError("--scale must be 1, 2 or 4", &help);
        request.scale = *scale;
    }
    return RunBoot(request, std::cout, std::cerr);
}

int Run(const std::vector<std::string>& argv) {
    Arguments args;
    if (auto error = Parse(argv, args)) return UsageError(*error);
    if (args.Has("--version")) {
        std::cout << "quorvel-cli " << quorvel::kVersionString << '\n';
        return kExitSuccess;
    }
    if (args.positional.empty()) {
        if (args.Has("--help")) {
            std::cout << ProgramHelp();
            return kExitSuccess;
        }
        return UsageError("no command given");
    }

    const std::string command = args.positional.front();
    const CommandHelp* help = FindCommand(command);
    if (!help) return UsageError("unknown command " + NameText(command));
    if (args.Has("--help")) {
        std::cout << CommandHelpText(*help);
        return kExitSuccess;
    }
    if (const auto foreign = ForeignOption(args, *help))
        return UsageError(std::string(*foreign) + " does not belong to " + command, help);

    if (const auto value = args.Value("--max-pixels")) {
        const auto pixels = PixelCount(*value);
        if (!pixels) return UsageError("--max-pixels must be a number from 1 to 4294967296", help);
        quorvel::SetMaxPicturePixels(*pixels);
    }

    const std::vector<std::string> files(args.positional.begin() + 1, args.positional.end());
    for (const std::string& file : files)
        if (file.empty()) return UsageError("empty file name as " + command + "'s input", help);
    if (const auto output = args.Value("--output"); output && output->empty())
        return UsageError("empty file name after -o", help);
    if (command == "convert") return Convert(args, files, *help);
    if (command == "boot") return Boot(args, files, *help);
    if (command == "export") {
        if (files.size() != 1) return UsageError("export takes one input file", help);
        const auto output = args.Value("--output");
        if (!output) return UsageError("export needs -o OUTPUT", help);
        ExportRequest request{Utf8Path(files[0]), Utf8Path(*output)};
        if (!HasExtension(request.output, {".ram", ".bmp"}))
            return UsageError("the output must end in .ram or .bmp: " + NameText(request.output),
                              help);
        return RunExport(request, std::cerr);
    }
    if (command == "info") {
        if (files.size() != 1) return UsageError("info takes one input file", help);
        return RunInfo(Utf8Path(files[0]), std::cout, std::cerr);
    }
    if (files.size() != 2)
        return UsageError("compare takes an original and a converted file", help);
    quorvel::ConversionSettings settings;
    if (auto error = TakeConversionOptions(args, settings)) return UsageError(*error, help);
    return RunCompare(Utf8Path(files[0]), Utf8Path(files[1]), settings, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    if (!quorvel::OpenClosedStandardStreams()) return kExitBadInput;
    PrepareStandardStreams();
    quorvel::RemoveTemporaryFilesOnSignals();
    CheckedStandardOutput out;
    const int status = Run(ProgramArguments(argc, argv));
    return FinishStandardOutput(status, out, std::cerr);
}
