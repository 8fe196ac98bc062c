/*
 * Saves files on a POSIX system and checks that the new bytes either take the place of the old
 * ones whole, or that the save fails with a named cause and leaves the old bytes and no stray
 * file. Tests other than the no-replace one go through SaveCause, which turns the exception of a
 * save into a value, and then look at the target and at the folder's entries. What the system
 * permits depends on the user, so some steps change owners when run as root, and one check runs in
 * a child process with fewer rights.
 */
#include "framework/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "framework/exceptions.h"
#include "no_replace_commit.h"
#include "support/other_users.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The two differ in length and in every byte, so a file that was cut short or mixed from both
// equals neither.
const std::vector<std::uint8_t> kOld(300, 0x01);
const std::vector<std::uint8_t> kNew(500, 0x02);

// The cause with which saving kNew to path fails; none when it succeeds.
CFileException::Cause SaveCause(const fs::path& path) {
    // Only a CFileException becomes a cause; an exception of another type leaves this function and
    // fails the test.
    try {
        WriteFileAtomically(path, kNew);
    } catch (const CFileException& e) {
        return e.m_cause;
    }
    return CFileException::none;
}

fs::perms Mode(const fs::path& path) { return fs::status(path).permissions(); }

// Runs check in a child process that has given up the superuser's rights when the tests run as
// root, so that the system's permission checks apply; true when check returned true.
bool AsOrdinaryUser(const std::function<bool()>& check) {
    if (geteuid() != 0) return check();
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. Exit code 2 makes a failed change count as false.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        // _exit ends the child without running exit handlers or flushing the output buffers it
        // copied from the parent, so nothing is printed twice.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code and counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The umask belongs to the whole process, so it is put back in the destructor, which also runs
// when an ASSERT leaves the test early.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_old(umask(mask)) {}
    ~UmaskScope() { umask(m_old); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_old;
};

TEST(AtomicFile, NewFileTakesWhatTheUmaskAllows) {
    TempDir dir;
    // A new file gets 0666 without the bits of the mask: 0666 less 077 is 0600, less 022 is 0644,
    // less 002 is 0664.
    for (auto [mask, expected] : {std::pair{mode_t{077}, fs::perms{0600}},
                                  {mode_t{022}, fs::perms{0644}},
                                  {mode_t{002}, fs::perms{0664}}}) {
        UmaskScope scope(mask);
        // The mask is written in decimal (077 gives "new63"), so each round saves to a name that
        // is still free.
        const auto path = dir / ("new" + std::to_string(mask));
        ASSERT_EQ(SaveCause(path), CFileException::none);
        EXPECT_EQ(Mode(path), expected) << std::oct << mask;
    }
}

TEST(AtomicFile, ExistingFileKeepsItsModeOwnerAndGroup) {
    TempDir dir;
    const auto path = dir / "kept.bin";
    WriteBytes(path, kOld);
    // Under the common umask 022 a new file would get 0644, so 0640 afterwards shows that the mode
    // was carried over.
    fs::permissions(path, fs::perms{0640});
    // Only the superuser may give a file away; anyone else keeps his own ids.
    const bool giveAway = geteuid() == 0;
    if (giveAway) {
        ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);
    }
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    ASSERT_EQ(SaveCause(path), CFileException::none);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(ReadBytes(path), kNew);
    // Another inode number means a new file took the name, so the equal mode and ids below had to
    // be copied to it.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

// Read-only is what the mode says, for the superuser too: a file or folder that no one may
// write is refused. For anyone else the system's access check decides as well.
TEST(AtomicFile, TargetsThatMayNotBeWrittenAreRefused) {
    // The ordinary user below must reach the folder wherever TMPDIR points.
    TempDir dir(testing::TempFolderOthersReach());
    const auto readOnly = dir / "read-only.bin";
    WriteBytes(readOnly, kOld);
    fs::permissions(readOnly, fs::perms{0444});
    EXPECT_EQ(SaveCause(readOnly), CFileException::accessDenied);
    EXPECT_EQ(ReadBytes(readOnly), kOld);

    fs::create_directory(dir / "closed");
    WriteBytes(dir / "closed" / "inside.bin", kOld);
    fs::permissions(dir / "closed", fs::perms{0555});
    EXPECT_EQ(SaveCause(dir / "closed" / "inside.bin"), CFileException::accessDenied);
    EXPECT_EQ(SaveCause(dir / "closed" / "new.bin"), CFileException::accessDenied);
    // An ordinary user cannot remove entries from a 0555 folder, so its write bit is given back
    // before the test ends.
    fs::permissions(dir / "closed", fs::perms{0755});
    EXPECT_EQ(ReadBytes(dir / "closed" / "inside.bin"), kOld);

    // Others may write, its owner may not.
    const auto notForOwner = dir / "not-for-owner.bin";
    WriteBytes(notForOwner, kOld);
    // The system looks at the owner's bits alone for the owner: 0466 lets him read only, although
    // group and others may write.
    fs::permissions(notForOwner, fs::perms{0466});
    // Anyone may create files in the folder now, so the refusal must come from the file's own
    // mode.
    fs::permissions(dir.path(), fs::perms{0777});
    // As root, the file goes to the user id that the child takes on; otherwise the user running
    // the tests owns it already.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(notForOwner.c_str(), 65534, 65534), 0);
    }
    EXPECT_TRUE(
        AsOrdinaryUser([&] { return SaveCause(notForOwner) == CFileException::accessDenied; }));
    EXPECT_EQ(ReadBytes(notForOwner), kOld);
    EXPECT_EQ(dir.Entries().size(), 3u);
}

TEST(AtomicFile, LinksAreWrittenThroughAndStay) {
    TempDir dir;
    fs::create_directory(dir / "real");
    WriteBytes(dir / "real" / "file.bin", kOld);
    fs::create_symlink("real/file.bin", dir / "link.bin");
    fs::create_symlink(dir / "link.bin", dir / "chain.bin");
    fs::create_symlink("real/made.bin", dir / "dangling.bin");

    for (const char* name : {"link.bin", "chain.bin"}) {
        // The old bytes are put back in each round, so the second link cannot pass on what the
        // first one saved.
        WriteBytes(dir / "real" / "file.bin", kOld);
        ASSERT_EQ(SaveCause(dir / name), CFileException::none) << name;
        EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
        EXPECT_EQ(ReadBytes(dir / "real" / "file.bin"), kNew) << name;
    }
    // The link leads to a name that does not exist yet; the save makes the file there and not in
    // place of the link.
    ASSERT_EQ(SaveCause(dir / "dangling.bin"), CFileException::none);
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.bin"));
    EXPECT_EQ(ReadBytes(dir / "real" / "made.bin"), kNew);

    fs::create_symlink("loop-b.bin", dir / "loop-a.bin");
    fs::create_symlink("loop-a.bin", dir / "loop-b.bin");
    EXPECT_EQ(SaveCause(dir / "loop-a.bin"), CFileException::symlinkLoop);
    // The folder "real" and five links are left; a temporary file would be a seventh entry.
    EXPECT_EQ(dir.Entries().size(), 6u);
    EXPECT_EQ(testing::TempDir::EntriesOf(dir / "real").size(), 2u);
}

TEST(AtomicFile, ANameUpToTheFileSystemLimitCanBeSaved) {
    TempDir dir;
    // With 255 bytes as the limit, these names leave 15, 7, 5 and 0 bytes for whatever a temporary
    // name adds.
    for (std::size_t length : {240u, 248u, 250u, 255u}) {
        const auto path = dir / std::string(length, 'n');
        WriteBytes(path, kOld);
        EXPECT_EQ(SaveCause(path), CFileException::none) << length;
        EXPECT_EQ(ReadBytes(path), kNew) << length;
        fs::remove(path);
    }
    // Multi-byte characters are not cut in two in the temporary name.
    std::string wide;
    while (wide.size() + 3 <= 255) wide += "\xE7\x94\xBB";
    // Each character takes three bytes, so 85 of them fill the 255 exactly.
    EXPECT_EQ(SaveCause(dir / wide), CFileException::none);
    EXPECT_EQ(dir.Entries().size(), 1u);
}

TEST(AtomicFile, OtherKindsOfTargetAreRefused) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(SaveCause(dir / "folder"), CFileException::isDirectory);
    // The FIFO has no reader, so a plain open for writing would wait here instead of failing.
    EXPECT_EQ(SaveCause(dir / "fifo"), CFileException::notRegularFile);
    EXPECT_EQ(SaveCause(dir / "none" / "x.bin"), CFileException::folderNotFound);
    EXPECT_EQ(SaveCause(""), CFileException::emptyName);
    EXPECT_EQ(dir.Entries().size(), 2u);
}

TEST(AtomicFile, ANoReplaceCommitTakesOnlyAFreeName) {
    testing::ExpectNoReplaceCommitsTakeOnlyFreeNames();
}

}  // namespace
}  // namespace quorvel
