// The form of a path that the wide calls take past the old limit of 260 characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/system_path.h"
#include "platform/windows_api.h"

namespace quorvel {
namespace {

TEST(SystemPath, OnlyLongPathsTakeThePrefixInTheirFullForm) {
    const std::wstring folder(250, L'f');
    std::wstring current(MAX_PATH, L'\0');
    // On success the call returns the length without the terminator.
    current.resize(GetCurrentDirectoryW(MAX_PATH, current.data()));
    // A drive's root already ends in a backslash.
    if (current.back() != L'\\') current += L'\\';
    const struct {
        std::wstring given;
        std::wstring system;
    } cases[] = {
        {L"", L""},
        {L"a.d88", L"a.d88"},
        {L"C:/short/../a.d88", L"C:/short/../a.d88"},
        {L"C:/" + folder + L"/x/../ディスク.d88", LR"(\\?\C:\)" + folder + L"\\ディスク.d88"},
        {LR"(\\server\share\)" + folder + L"\\a.d88",
         LR"(\\?\UNC\server\share\)" + folder + L"\\a.d88"},
        {folder + L"/./a.d88", LR"(\\?\)" + current + folder + L"\\a.d88"},
        {LR"(\\?\C:\)" + folder + L"\\..\\a.d88", LR"(\\?\C:\)" + folder + L"\\..\\a.d88"},
        {LR"(\\.\pipe\)" + folder, LR"(\\.\pipe\)" + folder},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemPath(c.given).native(), c.system) << c.given.size();
}

}  // namespace
}  // namespace quorvel
