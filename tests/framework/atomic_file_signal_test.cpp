#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "framework/atomic_file.h"
#include "framework/exceptions.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::TempDir;

const std::vector<std::uint8_t> kBytes(10000, 0x5A);

// A signal that ends the program during a save takes the temporary file with it, and the program
// still ends by that signal.
TEST(AtomicFileSignals, EndingSignalsRemoveTheTemporaryFile) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        EXPECT_EXIT(
            {
                RemoveTemporaryFilesOnSignals();
                CAtomicFile file(dir / "out.bin");
                file.Write(kBytes);
                std::raise(signal);
            },
            ::testing::KilledBySignal(signal), "")
            << signal;
        EXPECT_TRUE(dir.Entries().empty()) << signal;
    }
}

// Saves kBytes under a file-size limit of 4 KiB; exits 0 when that failed as fileTooLarge.
[[noreturn]] void SaveBeyondTheSizeLimit(const std::filesystem::path& path) {
    RemoveTemporaryFilesOnSignals();
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    CFileException::Cause cause = CFileException::none;
    try {
        WriteFileAtomically(path, kBytes);
    } catch (const CFileException& e) {
        cause = e.m_cause;
    }
    std::exit(cause == CFileException::fileTooLarge ? 0 : 1);
}

// Past the file-size limit a write fails with its own cause instead of killing the program.
TEST(AtomicFileSignals, TheFileSizeLimitIsAnError) {
    TempDir dir;
    EXPECT_EXIT(SaveBeyondTheSizeLimit(dir / "big.bin"), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace quorvel
