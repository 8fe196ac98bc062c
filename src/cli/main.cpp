/*
 * Takes the program from its raw arguments to its exit status. main() readies the streams and the
 * signal handling, Run() settles the general requests first, then checks the command and its
 * options, and calls the command's run function. FinishStandardOutput gets the resulting status
 * and returns the one the process ends with.
 */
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
    const CommandSpec* entry = FindCommand(command);
    if (!entry) return UsageError("unknown command " + NameText(command));
    // Comes before the check for foreign options, so "export --help --linear" still prints
    // export's help.
    if (args.Has("--help")) {
        std::cout << CommandHelpText(*entry);
        return kExitSuccess;
    }
    if (const auto foreign = ForeignOption(args, *entry))
        return UsageError(std::string(*foreign) + " does not belong to " + command, entry);

    // The limit has to be set before entry->run() reads a picture.
    if (const auto value = args.Value("--max-pixels")) {
        const auto pixels = PixelCount(*value);
        if (!pixels)
            return UsageError(
                "--max-pixels must be a number from 1 to " + std::to_string(kMaxPixelsAccepted),
                entry);
        quorvel::SetMaxPicturePixels(*pixels);
    }

    // The first positional is the command itself, so the files begin at the second; the list is
    // known not to be empty here.
    const CommandLine line{*entry, args, {args.positional.begin() + 1, args.positional.end()}};
    for (const std::string& file : line.files)
        if (file.empty()) return UsageError("empty file name as " + command + "'s input", entry);
    if (const auto output = args.Value("--output"); output && output->empty())
        return UsageError("empty file name after -o", entry);
    return entry->run(line);
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first because on POSIX systems a newly opened file takes the lowest free descriptor,
    // and could otherwise end up as standard output.
    if (!quorvel::OpenClosedStandardStreams()) return kExitBadInput;
    PrepareStandardStreams();
    quorvel::RemoveTemporaryFilesOnSignals();
    CheckedStandardOutput out;
    const int status = Run(ProgramArguments(argc, argv));
    return FinishStandardOutput(status, out, std::cerr);
}
