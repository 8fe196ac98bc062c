/*
 * Builds the usage and help texts from the command table, so a new command or option appears
 * without a change here. ProgramHelp joins the usage lines, each command's CommandHelpText and the
 * general notes. Placeholders in the table's texts are filled in first and Wrap then breaks the
 * result into lines, so inserted names count towards the width. UsageError prints the short form
 * and hands back the exit status.
 */
#include "cli/usage_text.h"

#include <algorithm>
#include <iostream>

#include "cli/cli_commands.h"
#include "codecs/picture_formats.h"

namespace quorvel::cli {

namespace {

constexpr std::size_t kLineWidth = 79;

constexpr std::size_t kTextIndent = 2;
// Column, counted from 0, where the options' descriptions start.
constexpr std::size_t kOptionColumn = 24;

constexpr std::string_view kGeneral[] = {
    "Options may stand before or after the file names.",
    "--  ends the options: every argument after it is a file name, also one that starts with -",
    "quorvel-cli COMMAND --help shows one command's help.",
};

// Appends text broken into lines of at most kLineWidth, every line indented by indent and the
// first one starting at column start (already filled by the caller).
void Wrap(std::string& out, std::string_view text, std::size_t indent, std::size_t start) {
    std::size_t column = start;
    // True until a word stands on the current line. It stops a break or a space before the first
    // word, so a word too long for the width is put out whole and does not leave an empty line
    // ahead of it.
    bool lineEmpty = true;
    while (!text.empty()) {
        // The last word has no space after it. find then gives npos, which min turns into the rest
        // of the text.
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        // The space goes with the word. The clamp matters for the last word, since removing more
        // than the view holds is undefined.
        text.remove_prefix(std::min(end + 1, text.size()));
        // The 1 is the space before the word. A word that ends exactly at column 79 still fits.
        if (!lineEmpty && column + 1 + word.size() > kLineWidth) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    out += '\n';
}

}  // namespace

std::string UsageLines() {
    std::string out;
    // Only the first command gets "usage: ". The later ones get seven spaces, which line up under
    // it.
    for (const CommandSpec& c : Commands())
        out += std::string(out.empty() ? "usage: " : "       ") + "quorvel-cli " +
               std::string(c.synopsis) + '\n';
    out += "       quorvel-cli COMMAND --help\n";
    out += "       quorvel-cli --help | --version\n";
    return out;
}

std::string UsageLines(const CommandSpec& command) {
    return "usage: quorvel-cli " + std::string(command.synopsis) + "\n       quorvel-cli " +
           std::string(command.name) + " --help\n";
}

std::string CommandHelpText(const CommandSpec& command) {
    std::string out = "quorvel-cli " + std::string(command.synopsis) + '\n';
    out.append(kTextIndent, ' ');
    Wrap(out, CommandText(command), kTextIndent, kTextIndent);
    for (const OptionSpec& o : command.options) {
        std::string head(kTextIndent, ' ');
        head += OptionSpelling(o);
        // At least two spaces must separate the spelling from its description. A spelling of 20
        // characters makes head 22 long and is padded to 24. One of 21 makes it 23 and gets a line
        // of its own, with the description starting below at the same column.
        if (head.size() + 1 >= kOptionColumn) {
            out += head + '\n';
            head.assign(kOptionColumn, ' ');
        } else {
            head.resize(kOptionColumn, ' ');
        }
        out += head;
        Wrap(out, OptionText(o), kOptionColumn, kOptionColumn);
    }
    out.append(kTextIndent, ' ');
    Wrap(out, "exit status: " + std::string(command.exitStatus), kTextIndent, kTextIndent);
    return out;
}

std::string ProgramHelp() {
    std::string out = UsageLines();
    for (const CommandSpec& c : Commands()) out += '\n' + CommandHelpText(c);
    out += '\n';
    // Each note is wrapped separately with no indent, so it starts on a new line.
    for (std::string_view line : kGeneral) Wrap(out, line, 0, 0);
    return out;
}

std::string OptionSpelling(const OptionSpec& option) {
    std::string spelling = option.alias.empty() ? "" : std::string(option.alias) + ", ";
    spelling += option.name;
    // A value name such as FILE takes precedence over the list of choices. An option with neither
    // is a plain switch and shows only its names.
    if (!option.value.empty())
        spelling += " " + std::string(option.value);
    else if (option.choices)
        spelling += " " + ChoiceBar(option);
    return spelling;
}

std::string CommandText(const CommandSpec& command) {
    std::string text(command.text);
    constexpr std::string_view kFormats = "{formats}";
    // Only the first placeholder is replaced, and a text without one is returned unchanged.
    if (const std::size_t at = text.find(kFormats); at != std::string::npos)
        text.replace(at, kFormats.size(), PictureFormatNames());
    return text;
}

std::string PictureFormatNames() {
    const std::span<const PictureFormatEntry> formats = PictureFormats();
    std::string names;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // The separator goes before each name but the first: " or " before the last, a comma
        // before the others. Two names give "A or B", and one stands alone.
        if (i != 0) names += i + 1 == formats.size() ? " or " : ", ";
        names += formats[i].name;
    }
    return names;
}

std::string OptionText(const OptionSpec& option) {
    std::string text(option.text);
    // ChoiceText is called only when the text has a "{}", so an option without choices never gets
    // there. Only the first "{}" is filled.
    if (const std::size_t at = text.find("{}"); at != std::string::npos)
        text.replace(at, 2, ChoiceText(option));
    return text;
}

int UsageError(const std::string& message, const CommandSpec* command) {
    std::cerr << "quorvel-cli: " << message << "\n\n"
              << (command ? UsageLines(*command) : UsageLines());
    return kExitUsage;
}

}  // namespace quorvel::cli
