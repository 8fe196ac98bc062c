#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

#include "cli_runner.h"

namespace quorvel {
namespace {

using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

constexpr std::size_t kImage = 131072;

struct ErrorCase {
    std::vector<std::string> args;
    std::string file;    // the name the message reports
    std::string reason;  // the whole reason after the name
};

// A failure is one line, "quorvel-cli: FILE: REASON", status 1, whatever the command.
void ExpectFailure(const TempDir& dir, const ErrorCase& c,
                   const testing::CliOptions& options = {}) {
    const auto r = RunCli(dir, c.args, options);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.status, 1) << shown;
    EXPECT_EQ(r.err, "quorvel-cli: " + c.file + ": " + c.reason + "\n") << shown;
}

// A disk image, a RAM file and a BMP file of the same picture, and a folder for each extension.
class CliErrors : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(dir / "pic.ram", std::vector<std::uint8_t>(kImage, 0x11));
        ASSERT_EQ(RunCli(dir, {"convert", "pic.ram", "-o", "pic.d88"}).status, 0);
        ASSERT_EQ(RunCli(dir, {"convert", "pic.ram", "-o", "pic.bmp"}).status, 0);
        for (const char* name : {"folder.ram", "folder.bmp", "folder.d88"})
            std::filesystem::create_directory(dir / name);
#ifndef _WIN32
        for (const char* name : {"loop.ram", "loop.bmp", "loop.d88"})
            std::filesystem::create_symlink(name, dir / name);
        // No program writes to it: whoever opened it to wait for one would hang.
        ASSERT_EQ(mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
#endif
    }

    TempDir dir;
};

TEST_F(CliErrors, EachCauseHasOneTextInEveryCommand) {
    const ErrorCase cases[] = {
        {{"convert", "folder.ram"}, "folder.ram", "is a directory"},
        {{"convert", "folder.bmp"}, "folder.bmp", "is a directory"},
        {{"export", "folder.d88", "-o", "x.ram"}, "folder.d88", "is a directory"},
        {{"info", "folder.d88"}, "folder.d88", "is a directory"},
        {{"convert", "pic.ram", "-o", "folder.d88"}, "folder.d88", "is a directory"},
        {{"convert", "pic.ram", "-o", "folder.ram"}, "folder.ram", "is a directory"},
        {{"convert", "pic.ram", "-o", "folder.bmp"}, "folder.bmp", "is a directory"},
        {{"export", "pic.d88", "-o", "folder.bmp"}, "folder.bmp", "is a directory"},
        {{"convert", "missing.ram"}, "missing.ram", "file not found"},
        {{"convert", "missing.bmp"}, "missing.bmp", "file not found"},
        {{"info", "missing.d88"}, "missing.d88", "file not found"},
        {{"convert", "none/pic.bmp"}, "none/pic.bmp", "folder not found"},
        {{"convert", "pic.ram", "-o", "none/x.d88"}, "none/x.d88", "folder not found"},
        {{"convert", "pic.ram", "-o", "none/x.ram"}, "none/x.ram", "folder not found"},
        {{"convert", "pic.ram", "-o", "none/x.bmp"}, "none/x.bmp", "folder not found"},
        {{"export", "pic.d88", "-o", "none/x.bmp"}, "none/x.bmp", "folder not found"},
#ifndef _WIN32  // Windows has no FIFOs, and links only for administrators.
        {{"convert", "loop.ram"}, "loop.ram", "symbolic-link loop"},
        {{"convert", "loop.bmp"}, "loop.bmp", "symbolic-link loop"},
        {{"export", "loop.d88", "-o", "x.ram"}, "loop.d88", "symbolic-link loop"},
        {{"info", "loop.d88"}, "loop.d88", "symbolic-link loop"},
        {{"convert", "fifo.bmp"}, "fifo.bmp", "not a regular file"},
#endif
    };
    for (const ErrorCase& c : cases) ExpectFailure(dir, c);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.ram"));
}

// An output folder that is a file, or a link that leads nowhere, says so, and is left as it was.
TEST_F(CliErrors, OutputFoldersThatAreNoneSayWhy) {
    WriteBytes(dir / "file", std::vector<std::uint8_t>(4, 1));
    std::vector<ErrorCase> cases = {
        {{"convert", "pic.ram", "--out-dir", "file"}, "file", "not a directory"},
        {{"convert", "pic.ram", "--out-dir", "file/sub"}, "file/sub", "not a directory"},
        {{"convert", "pic.ram", "-o", "file/x.d88"}, "file/x.d88", "not a directory"},
    };
#ifndef _WIN32  // Links are for administrators on Windows.
    std::filesystem::create_symlink("nowhere", dir / "dangling");
    cases.push_back(
        {{"convert", "pic.ram", "--out-dir", "dangling"}, "dangling", "folder not found"});
#endif
    for (const ErrorCase& c : cases) ExpectFailure(dir, c);
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling"));
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
#endif
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "file"));
}

#ifndef _WIN32  // POSIX permissions and a second user; Windows keeps access in access lists.
TEST_F(CliErrors, UnreadableFilesArePermissionDeniedEverywhere) {
    const testing::UnprivilegedCli unprivileged;
    if (!unprivileged.Options()) GTEST_SKIP() << unprivileged.WhyNot();
    // The other user may enter the folder, but read none of the files.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec);
    for (const char* name : {"pic.ram", "pic.bmp", "pic.d88"})
        std::filesystem::permissions(dir / name, std::filesystem::perms::none);
    const ErrorCase cases[] = {
        {{"convert", "pic.ram", "-o", "x.d88"}, "pic.ram", "permission denied"},
        {{"convert", "pic.bmp", "-o", "x.d88"}, "pic.bmp", "permission denied"},
        {{"export", "pic.d88", "-o", "x.ram"}, "pic.d88", "permission denied"},
        {{"info", "pic.d88"}, "pic.d88", "permission denied"},
    };
    for (const ErrorCase& c : cases) ExpectFailure(dir, c, *unprivileged.Options());
}

// The outputs are refused as cp refuses them, and a refused output stays as it was.
TEST_F(CliErrors, OutputsThatMayNotBeReplacedAreRefused) {
    const std::vector<std::uint8_t> old(10, 0x42);
    WriteBytes(dir / "read-only.d88", old);
    std::filesystem::permissions(dir / "read-only.d88", std::filesystem::perms::owner_read);
    std::filesystem::create_directory(dir / "closed");
    std::filesystem::permissions(dir / "closed", std::filesystem::perms{0555});
    const ErrorCase cases[] = {
        {{"convert", "pic.ram", "-o", "read-only.d88"}, "read-only.d88", "access denied"},
        {{"convert", "pic.ram", "-o", "closed/x.ram"}, "closed/x.ram", "access denied"},
        {{"export", "pic.d88", "-o", "closed/x.bmp"}, "closed/x.bmp", "access denied"},
        {{"convert", "pic.ram", "-o", "loop.d88"}, "loop.d88", "symbolic-link loop"},
        {{"convert", "pic.ram", "-o", "loop.bmp"}, "loop.bmp", "symbolic-link loop"},
    };
    for (const ErrorCase& c : cases) ExpectFailure(dir, c);
    EXPECT_EQ(testing::ReadBytes(dir / "read-only.d88"), old);
    std::filesystem::permissions(dir / "closed", std::filesystem::perms{0755});
    EXPECT_TRUE(TempDir::EntriesOf(dir / "closed").empty());
}

#endif

// --no-clobber keeps every kind of output that is there, a link included, in the same words.
TEST_F(CliErrors, NoClobberRefusesEveryKindOfExistingOutput) {
    const std::vector<std::uint8_t> old(10, 0x42);
    for (const char* name : {"old.d88", "old.ram", "old.bmp"}) WriteBytes(dir / name, old);
    std::vector<const char*> existing = {"old.d88", "old.ram", "old.bmp"};
#ifndef _WIN32  // Links are for administrators on Windows.
    std::filesystem::create_symlink("real/none.d88", dir / "dangling.d88");
    existing.push_back("dangling.d88");
#endif
    const auto before = dir.Entries().size();
    for (const char* name : existing)
        ExpectFailure(dir, {{"convert", "--no-clobber", "pic.ram", "-o", name},
                            name,
                            "exists; not replaced (--no-clobber)"});
    for (const char* name : {"old.d88", "old.ram", "old.bmp"})
        EXPECT_EQ(testing::ReadBytes(dir / name), old) << name;
    EXPECT_EQ(dir.Entries().size(), before);
    EXPECT_EQ(RunCli(dir, {"convert", "--no-clobber", "pic.ram", "-o", "new.d88"}).status, 0);
    EXPECT_EQ(testing::ReadBytes(dir / "new.d88"), testing::ReadBytes(dir / "pic.d88"));
}

#ifndef _WIN32  // The shell's file-size limit; Windows has none.
// Past the file-size limit the save fails as "file too large" and leaves no temporary file.
TEST_F(CliErrors, TheFileSizeLimitIsAFailure) {
    const auto before = dir.Entries().size();
    ExpectFailure(dir, {{"convert", "pic.ram", "-o", "big.d88"}, "big.d88", "file too large"},
                  {.prefix = "ulimit -f 100;"});
    EXPECT_EQ(dir.Entries().size(), before);
}

#endif

TEST_F(CliErrors, LinksAndLongNamesAreOrdinaryOutputs) {
#ifndef _WIN32  // Links are for administrators on Windows.
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_symlink("real/disk.d88", dir / "link.d88");
    ASSERT_EQ(RunCli(dir, {"convert", "pic.ram", "-o", "link.d88"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.d88"));
    EXPECT_EQ(testing::ReadBytes(dir / "real" / "disk.d88"), testing::ReadBytes(dir / "pic.d88"));
#endif

    const std::string longName = std::string(246, 'n') + ".d88";
    const auto r = RunCli(dir, {"convert", "pic.ram", "-o", longName});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::ReadBytes(dir / longName), testing::ReadBytes(dir / "pic.d88"));
}

TEST_F(CliErrors, EmptyFileNamesAreUsageErrors) {
    for (auto args : std::vector<std::vector<std::string>>{{"convert", "pic.ram", "-o", ""},
                                                           {"convert", ""},
                                                           {"export", "", "-o", "x.ram"},
                                                           {"info", ""}}) {
        const auto r = RunCli(dir, args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("empty file name"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace quorvel
