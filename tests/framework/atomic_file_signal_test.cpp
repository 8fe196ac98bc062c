#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "framework/atomic_file.h"
#include "framework/exceptions.h"
#include "framework/os_save.h"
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
                AtomicFile file(dir / "out.bin");
                file.Write(kBytes);
                std::raise(signal);
            },
            ::testing::KilledBySignal(signal), "")
            << signal;
        EXPECT_TRUE(dir.Entries().empty()) << signal;
    }
}

// Every save under way in any thread, however many, is held for the signal.
[[noreturn]] void SignalDuringManySaves(const std::filesystem::path& folder, int signal) {
    constexpr int kSaves = 64;
    RemoveTemporaryFilesOnSignals();
    std::latch written(kSaves);
    std::latch never(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kSaves; ++i)
        threads.emplace_back([&, i] {
            AtomicFile file(folder / ("out" + std::to_string(i) + ".bin"));
            file.Write(kBytes);
            written.count_down();
            never.wait();
        });
    written.wait();
    std::raise(signal);
    std::abort();
}

// Saves begun and finished in many threads while the signal comes leave only whole files.
[[noreturn]] void SignalAmidSaves(const std::filesystem::path& folder, int signal) {
    constexpr int kThreads = 16;
    RemoveTemporaryFilesOnSignals();
    std::atomic<int> saved{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0;; ++n) {
                try {
                    WriteFileAtomically(
                        folder / ("out" + std::to_string(t) + "-" + std::to_string(n % 4) + ".bin"),
                        kBytes);
                } catch (const CFileException&) {
                }
                saved.fetch_add(1);
            }
        });
    while (saved.load() < 200) std::this_thread::yield();
    kill(getpid(), signal);
    for (;;) pause();
}

TEST(AtomicFileSignals, EverySaveUnderWayIsRemoved) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir held;
        EXPECT_EXIT(SignalDuringManySaves(held.path(), signal), ::testing::KilledBySignal(signal),
                    "")
            << signal;
        EXPECT_TRUE(held.Entries().empty()) << signal << ": " << held.Entries().size();
        TempDir busy;
        EXPECT_EXIT(SignalAmidSaves(busy.path(), signal), ::testing::KilledBySignal(signal), "")
            << signal;
        for (const std::string& name : busy.Entries())
            EXPECT_NE(name.front(), '.') << signal << ": " << name;
    }
}

// Holds many temporary files, then takes a first ending signal; as soon as the removal has begun
// another thread sends the same signal again and again, as a user who presses Ctrl+C twice does.
[[noreturn]] void SecondSignalDuringTheRemoval(const std::filesystem::path& folder, int signal) {
    constexpr int kHeld = 3000;
    RemoveTemporaryFilesOnSignals();
    std::vector<std::filesystem::path> created(kHeld);
    for (std::filesystem::path& name : created) {
        os::HeldTemporary* held = nullptr;
        std::FILE* file = os::CreateTemporaryBeside(folder / "out.bin", false, name, held);
        if (file == nullptr) std::abort();
        std::fclose(file);
    }
    // The newest is held first in the list, so it goes first.
    std::thread again([&] {
        while (access(created.back().c_str(), F_OK) == 0) std::this_thread::yield();
        for (;;) kill(getpid(), signal);
    });
    std::raise(signal);
    std::abort();
}

TEST(AtomicFileSignals, ASecondSignalDoesNotCutTheRemovalShort) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        EXPECT_EXIT(SecondSignalDuringTheRemoval(dir.path(), signal),
                    ::testing::KilledBySignal(signal), "")
            << signal;
        EXPECT_TRUE(dir.Entries().empty()) << signal << ": " << dir.Entries().size();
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
