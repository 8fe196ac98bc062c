#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_table.h"

namespace quorvel::cli {

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string_view, std::string> options;  // by long name; flags hold ""

    bool Has(std::string_view name) const { return options.count(name) != 0; }
    std::optional<std::string> Value(std::string_view name) const;
};

// Parses the options of every command wherever they stand, "--name VALUE" or "--name=VALUE", after
// the program's name argv[0]; returns an error message on a usage error.
std::optional<std::string> ParseArguments(const std::vector<std::string>& argv, Arguments& args);

// The first option given that the command does not take, if any; --help goes with every command.
std::optional<std::string_view> ForeignOption(const Arguments& args, const CommandSpec& command);

// What a command runs on: the arguments, and the file names after the command's name.
struct CommandLine {
    const CommandSpec& command;
    const Arguments& args;
    std::vector<std::string> files;
};

}  // namespace quorvel::cli
