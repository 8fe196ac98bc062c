/*
 * Checks that ResolveDocumentPath turns links and relative names into the absolute path of the
 * file itself, and that IsSameDocumentPath knows when two paths mean one file. Both run against
 * real entries in a temporary folder, including names with no file behind them.
 */
#include "framework/document_path.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::TempDir;
using testing::WriteBytes;

#ifndef _WIN32  // Links are for administrators on Windows.
TEST(ResolveDocumentPath, FollowsLinksToTheFileAndMakesThePathAbsolute) {
    TempDir dir;
    std::filesystem::create_directories(dir / "pictures");
    WriteBytes(dir / "pictures" / "real.d88", std::vector<std::uint8_t>{1});
    // A relative link to an absolute one to the file: both are followed.
    std::filesystem::create_symlink(dir / "pictures" / "real.d88", dir / "pictures" / "abs.d88");
    std::filesystem::create_symlink("pictures/abs.d88", dir / "rel.d88");

    // Path equality compares the spelling, so the result must name real.d88 itself and not merely
    // lead to it.
    EXPECT_EQ(ResolveDocumentPath(dir / "rel.d88"), dir / "pictures" / "real.d88");
    EXPECT_EQ(ResolveDocumentPath(dir / "pictures" / ".." / "pictures" / "real.d88"),
              dir / "pictures" / "real.d88");
    EXPECT_TRUE(ResolveDocumentPath("relative.d88").is_absolute());
}

TEST(ResolveDocumentPath, LeavesLinksThatLeadNowhereForTheOpenToRefuse) {
    TempDir dir;
    std::filesystem::create_symlink(dir / "loop-b", dir / "loop-a");
    std::filesystem::create_symlink(dir / "loop-a", dir / "loop-b");
    std::filesystem::create_symlink(dir / "gone.d88", dir / "dangling.d88");

    // A loop has no end to resolve to, so the path comes back as it was given and nothing is
    // thrown.
    EXPECT_EQ(ResolveDocumentPath(dir / "loop-a"), dir / "loop-a");
    // The link is still followed to the name it holds, although no file is there.
    EXPECT_EQ(ResolveDocumentPath(dir / "dangling.d88"), dir / "gone.d88");
    EXPECT_EQ(ResolveDocumentPath(dir / "missing.d88"), dir / "missing.d88");
}

#endif

TEST(IsSameDocumentPath, TextOrTheFileSystemsOwnIdentity) {
    TempDir dir;
    WriteBytes(dir / "a.d88", std::vector<std::uint8_t>{1});
    // Both files hold the same byte, so equal contents cannot be what makes two paths the same.
    WriteBytes(dir / "b.d88", std::vector<std::uint8_t>{1});
    std::filesystem::create_hard_link(dir / "a.d88", dir / "also-a.d88");

    EXPECT_TRUE(IsSameDocumentPath(dir / "a.d88", dir / "a.d88"));
    // With no file to look up, only the equal text can answer true.
    EXPECT_TRUE(IsSameDocumentPath(dir / "gone.d88", dir / "gone.d88"));
    // The names differ, but a hard link is the same file to the file system.
    EXPECT_TRUE(IsSameDocumentPath(dir / "a.d88", dir / "also-a.d88"));
    EXPECT_FALSE(IsSameDocumentPath(dir / "a.d88", dir / "b.d88"));
    EXPECT_FALSE(IsSameDocumentPath(dir / "a.d88", dir / "gone.d88"));
    // Where the file system tells case apart, so does the comparison.
    if (!std::filesystem::exists(dir / "A.D88")) {
        EXPECT_FALSE(IsSameDocumentPath(dir / "a.d88", dir / "A.D88"));
    }
}

}  // namespace
}  // namespace quorvel
