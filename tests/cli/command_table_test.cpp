#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cli/command_table.h"
#include "cli/usage_text.h"

namespace quorvel::cli {
namespace {

// The parser knows an option by its name whichever command it follows, so the name must mean the
// same everywhere.
TEST(CommandTable, EachOptionIsParsedAlikeInEveryCommand) {
    std::map<std::string_view, const OptionSpec*> byName;
    std::map<std::string_view, std::string_view> byAlias;
    for (const OptionSpec& o : ProgramOptions()) byName.emplace(o.name, &o);
    for (const CommandSpec& command : Commands())
        for (const OptionSpec& o : command.options) {
            const auto first = byName.emplace(o.name, &o).first;
            EXPECT_EQ(first->second->alias, o.alias) << command.name << ' ' << o.name;
            EXPECT_EQ(first->second->TakesValue(), o.TakesValue()) << command.name << ' ' << o.name;
            if (!o.alias.empty()) {
                EXPECT_EQ(byAlias.emplace(o.alias, o.name).first->second, o.name) << o.alias;
            }
            if (o.name != "--") {
                EXPECT_EQ(FindOption(o.name), first->second) << o.name;
            }
        }
}

// The help shows every value an option of choices takes, and says what each means where its
// list explains the values one by one.
TEST(CommandTable, TheHelpListsEveryChoice) {
    for (const CommandSpec& command : Commands())
        for (const OptionSpec& o : command.options) {
            if (!o.choices) continue;
            const std::string help = OptionSpelling(o) + " " + OptionText(o);
            for (const Choice& c : o.choices()) {
                EXPECT_NE(help.find(c.name), std::string::npos) << o.name << ' ' << c.name;
                if (o.style == ChoiceStyle::definitions) {
                    EXPECT_FALSE(c.note.empty()) << o.name << ' ' << c.name;
                }
            }
        }
}

}  // namespace
}  // namespace quorvel::cli
