#pragma once

#include <string>

#include "cli/command_table.h"

namespace quorvel::cli {

// The synopsis of every command, or of one, as the first lines of a usage message.
std::string UsageLines();
std::string UsageLines(const CommandSpec& command);
// The whole help: every command with every option; or one command's.
std::string ProgramHelp();
std::string CommandHelpText(const CommandSpec& command);
// An option as the help heads its entry, "-o, --output FILE".
std::string OptionSpelling(const OptionSpec& option);
// A command's help, the picture formats put in.
std::string CommandText(const CommandSpec& command);
// The picture formats as the help names them: "BMP, PNG, JPEG, GIF or WebP".
std::string PictureFormatNames();
// An option's help, its choices put in.
std::string OptionText(const OptionSpec& option);

// Prints the message and the usage lines, of the command when one is given, on standard error;
// the usage error's exit status.
int UsageError(const std::string& message, const CommandSpec* command = nullptr);

}  // namespace quorvel::cli
