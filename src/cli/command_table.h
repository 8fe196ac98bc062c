#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

struct CommandLine;

// One value an option takes, with what the help says of it ("" when the name says enough).
struct Choice {
    std::string name;
    std::string_view note;
};

enum class ChoiceStyle {
    either,       // "a (note), b or c"
    definitions,  // "a: note; b: note"
};

// An option as the parser reads it and the help shows it.
struct OptionSpec {
    std::string_view name;   // the long name the parser knows it by, "--output"
    std::string_view alias;  // "-o", or ""
    std::string_view value;  // what the help shows for its value, "FILE"; "" for a flag, and for
                             // an option of choices that lists them instead
    std::string_view text;   // the help; "{}" stands for the choices
    std::vector<Choice> (*choices)() = nullptr;  // the values it takes, when it has a list
    ChoiceStyle style = ChoiceStyle::either;

    bool TakesValue() const { return !value.empty() || choices; }
};

struct CommandSpec {
    std::string_view name;
    std::string_view synopsis;            // after "quorvel-cli "
    std::string_view text;                // the help; "{formats}" stands for the picture formats
    std::span<const OptionSpec> options;  // every option the command takes
    std::string_view exitStatus;
    int (*run)(const CommandLine& line);
};

std::span<const CommandSpec> Commands();
const CommandSpec* FindCommand(std::string_view name);
// The options every command takes: --help and --version.
std::span<const OptionSpec> ProgramOptions();
// The option any command knows by arg, its long name or its alias; nullptr for none.
const OptionSpec* FindOption(std::string_view arg);

// The option's choices as its text and the usage errors list them.
std::string ChoiceText(const OptionSpec& option);
std::string ChoiceBar(const OptionSpec& option);  // "a|b|c"

}  // namespace quorvel::cli
