#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorvel::cli {

struct OptionHelp {
    std::string_view option;    // the long name the parser knows it by, e.g. "--output"
    std::string_view spelling;  // as the help shows it, e.g. "-o, --output FILE"
    std::string_view text;
};

struct CommandHelp {
    std::string_view name;
    std::string_view synopsis;  // after "quorvel-cli "
    std::string_view text;
    std::span<const OptionHelp> options;  // every option the command takes
    std::string_view exitStatus;
};

std::span<const CommandHelp> Commands();
const CommandHelp* FindCommand(std::string_view name);

// The synopsis of every command, or of one, as the first lines of a usage message.
std::string UsageLines();
std::string UsageLines(const CommandHelp& command);
// The whole help: every command with every option; or one command's.
std::string ProgramHelp();
std::string CommandHelpText(const CommandHelp& command);

}  // namespace quorvel::cli
