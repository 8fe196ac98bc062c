#include <gtest/gtest.h>

#include <string>

#include "cli/name_text.h"

namespace quorvel::cli {
namespace {

TEST(NameText, ControlCharactersAreQuotedAsTheShellReadsThem) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"photo.bmp", "photo.bmp"},
        {"it's a \\ é.bmp", "it's a \\ é.bmp"},
        {"a\033]0;title\a.bmp", "$'a\\033]0;title\\a.bmp'"},
        {"\033[2J", "$'\\033[2J'"},
        {"tab\there\nnew\rline", "$'tab\\there\\nnew\\rline'"},
        {"del\x7F", "$'del\\177'"},
        {"it's\n\\", "$'it\\'s\\n\\\\'"},
        // C1 controls as UTF-8, a stray byte and a cut sequence, each byte on its own.
        {"\xC2\x9B"
         "2J",
         "$'\\302\\2332J'"},
        {"raw\x9B", "$'raw\\233'"},
        {"cut\xE3\x81", "$'cut\\343\\201'"},
        {"\xC0\xAF", "$'\\300\\257'"},
        {"日本\x1b語", "$'日本\\033語'"},
    };
    for (const auto& c : cases) EXPECT_EQ(NameText(c.name), c.shown) << c.shown;
}

}  // namespace
}  // namespace quorvel::cli
