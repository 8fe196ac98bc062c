// The safe save on Windows: what the system has instead of modes, owners and FIFOs.
#include <gtest/gtest.h>

#include <string>

#include "framework/atomic_file.h"
#include "framework/exceptions.h"
#include "framework/utf8_path.h"
#include "platform/windows_api.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Length and value both differ, so a partly replaced file matches neither.
const std::vector<std::uint8_t> kOld(300, 0x01);
const std::vector<std::uint8_t> kNew(500, 0x02);

TEST(AtomicFileWindows, AReadOnlyFileIsRefusedAndKept) {
    TempDir dir;
    const auto path = dir / "read-only.bin";
    WriteBytes(path, kOld);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    CFileException::Cause cause = CFileException::none;
    try {
        WriteFileAtomically(path, kNew);
    } catch (const CFileException& e) {
        cause = e.m_cause;
    }
    // Windows does not delete a read-only file, so the attribute is cleared before the folder
    // goes. The exception was caught above, so this line is reached whether the save failed or
    // not.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(cause, CFileException::accessDenied);
    EXPECT_EQ(ReadBytes(path), kOld);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"read-only.bin"});
}

TEST(AtomicFileWindows, TheReplaceKeepsTheFilesAttributes) {
    TempDir dir;
    const auto path = dir / "hidden.bin";
    WriteBytes(path, kOld);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    WriteFileAtomically(path, kNew);
    EXPECT_EQ(ReadBytes(path), kNew);
    // The mask leaves out other attributes that the system may set. HIDDEN is the telling one,
    // since a newly made file does not have it by itself.
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"hidden.bin"});
}

// Names outside the ANSI code page, and a path past the old limit of 260 characters.
TEST(AtomicFileWindows, JapaneseAndLongPathsAreSavedAndReplaced) {
    TempDir dir;
    auto folder = dir.path();
    // On Windows the native size counts UTF-16 units, as the old limit does. Each round adds 49: a
    // separator, 8 for the prefix and 40 for the letters.
    while (folder.native().size() < 300)
        folder /= Utf8Path("写真のフォルダ_" + std::string(40, 'f'));
    std::filesystem::create_directories(folder);
    const auto path = folder / Utf8Path("ディスク.d88");
    ASSERT_GT(path.native().size(), 260u);
    // The first save makes the file and the second replaces it, so both ways are tried with the
    // long path.
    WriteFileAtomically(path, kOld);
    WriteFileAtomically(path, kNew);
    EXPECT_EQ(ReadBytes(path), kNew);
}

}  // namespace
}  // namespace quorvel
