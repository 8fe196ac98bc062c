/*
 * Sorts a command line into options and positional arguments, then lets a caller check the options
 * against one command. Parsing accepts an option known to any command, so ForeignOption has to
 * follow once the command is known.
 */
#include "cli/arguments.h"

#include <algorithm>

#include "cli/name_text.h"

namespace quorvel::cli {

std::optional<std::string> Arguments::Value(std::string_view name) const {
    const auto it = options.find(name);
    return it == options.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// Returns an error text, or nullopt on success; after an error args holds what was read before it.
// Reading starts at 1 because argv[0] is the program.
std::optional<std::string> ParseArguments(const std::vector<std::string>& argv, Arguments& args) {
    const std::size_t argc = argv.size();
    bool optionsEnded = false;
    for (std::size_t i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" and an empty argument count as positional, as does everything after "--".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            args.positional.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only long options split at "=". Without one, equals is npos and substr yields the whole
        // argument.
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const OptionSpec* known = FindOption(arg.substr(0, equals));
        if (!known) return "unknown option " + NameText(arg);
        if (args.Has(known->name)) return "option " + std::string(known->name) + " given twice";
        std::string value;
        if (equals != std::string_view::npos) {
            if (!known->TakesValue())
                return "option " + std::string(known->name) + " takes no value";
            // Nothing after "=" gives an empty value, which still counts as given.
            value = arg.substr(equals + 1);
        } else if (known->TakesValue()) {
            if (i + 1 >= argc) return "option " + NameText(arg) + " needs a value";
            // The next argument is taken whatever it looks like, even "--", and the loop then
            // skips it.
            value = argv[++i];
        }
        args.options.emplace(known->name, std::move(value));
    }
    return std::nullopt;
}

// Returns the first option the command does not list, or nullopt when all fit; --help fits every
// command.
std::optional<std::string_view> ForeignOption(const Arguments& args, const CommandSpec& command) {
    for (const auto& given : args.options) {
        const std::string_view name = given.first;
        if (name == "--help") continue;
        const bool taken = std::any_of(command.options.begin(), command.options.end(),
                                       [name](const OptionSpec& o) { return o.name == name; });
        if (!taken) return name;
    }
    return std::nullopt;
}

}  // namespace quorvel::cli
