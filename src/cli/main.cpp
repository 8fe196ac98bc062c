#include <iostream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/cli_commands.h"
#include "cli/command_table.h"
#include "cli/console.h"
#include "cli/name_text.h"
#include "cli/option_values.h"
#include "cli/standard_output.h"
#include "cli/usage_text.h"
#include "framework/atomic_file.h"
#include "framework/standard_streams.h"
#include "platform/pixel_limit.h"
#include "version_info.h"

namespace {

using namespace quorvel::cli;

int Run(const std::vector<std::string>& argv) {
    Arguments args;
    if (auto error = ParseArguments(argv, args)) return UsageError(*error);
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
    const CommandSpec* spec = FindCommand(command);
    if (!spec) return UsageError("unknown command " + NameText(command));
    if (args.Has("--help")) {
        std::cout << CommandHelpText(*spec);
        return kExitSuccess;
    }
    if (const auto foreign = ForeignOption(args, *spec))
        return UsageError(std::string(*foreign) + " does not belong to " + command, spec);

    if (const auto value = args.Value("--max-pixels")) {
        const auto pixels = PixelCount(*value);
        if (!pixels)
            return UsageError(
                "--max-pixels must be a number from 1 to " + std::to_string(kMaxPixelsAccepted),
                spec);
        quorvel::SetMaxPicturePixels(*pixels);
    }

    const CommandLine line{*spec, args, {args.positional.begin() + 1, args.positional.end()}};
    for (const std::string& file : line.files)
        if (file.empty()) return UsageError("empty file name as " + command + "'s input", spec);
    if (const auto output = args.Value("--output"); output && output->empty())
        return UsageError("empty file name after -o", spec);
    return spec->run(line);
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
