// Prints the command-line tool's table of commands for the manual-page check, one line each:
// "command NAME", "option NAME [ALIAS]", "choice OPTION VALUE", and for each picture format that
// convert reads "format NAME EXTENSION...".
#include <iostream>

#include "cli/command_table.h"
#include "codecs/picture_formats.h"

namespace {

void PrintOption(const quorvel::cli::OptionSpec& option) {
    std::cout << "option " << option.name;
    if (!option.alias.empty()) std::cout << ' ' << option.alias;
    std::cout << '\n';
    if (option.choices)
        for (const auto& choice : option.choices())
            std::cout << "choice " << option.name << ' ' << choice.name << '\n';
}

}  // namespace

int main() {
    for (const auto& option : quorvel::cli::ProgramOptions()) PrintOption(option);
    for (const auto& command : quorvel::cli::Commands()) {
        std::cout << "command " << command.name << '\n';
        for (const auto& option : command.options) PrintOption(option);
    }
    for (const auto& format : quorvel::PictureFormats()) {
        std::cout << "format " << format.name;
        for (const auto extension : format.extensions) std::cout << ' ' << extension;
        std::cout << '\n';
    }
    return 0;
}
