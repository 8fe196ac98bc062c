// What Windows has instead of the ending signals: the console's events.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "support/bmp_writer.h"

namespace quorvel {
namespace {

using testing::Bmp24;
using testing::CommandLine;
using testing::Gradient;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

std::vector<std::wstring> Names(const std::filesystem::path& folder) {
    std::vector<std::wstring> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename().wstring());
    return names;
}

std::size_t Temporaries(const std::filesystem::path& folder) {
    const std::vector<std::wstring> names = Names(folder);
    return static_cast<std::size_t>(
        std::count_if(names.begin(), names.end(), [](const auto& n) { return n[0] == L'.'; }));
}

// Starts a batch of many saves at a time in dir, sends Ctrl+C to the console it shares with this
// test once at least `saving` temporary files exist, and waits for the batch to end. Whether it
// came to that many.
bool InterruptBatchWhileSaving(const TempDir& dir, const std::vector<std::string>& inputs,
                               std::size_t saving) {
    std::vector<std::string> args = {"convert", "--jobs", "64", "--out-dir", "out"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    std::wstring command = CommandLine(std::filesystem::absolute(QUORVEL_CLI_PATH), args);
    std::filesystem::remove_all(dir / "out");
    std::filesystem::create_directory(dir / "out");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.path().c_str(), &startup, &process))
        return false;
    // Set after the start, which would hand it on to the batch.
    SetConsoleCtrlHandler(nullptr, TRUE);
    bool reached = false;
    while (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        if (Temporaries(dir / "out") >= saving) {
            reached = true;
            break;
        }
    }
    if (reached) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process.hProcess, 1);
    SetConsoleCtrlHandler(nullptr, FALSE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return reached && ended;
}

// Ctrl+C during a batch that saves many files at a time ends it and takes every temporary file
// with it; the outputs it finished are whole. The event goes to a console of the test's own: the
// one a program under wine starts with cannot carry events, and wine 8 sends neither Ctrl+Break
// nor an event to a single process group (the batch is started in none of its own).
TEST(CliConsoleEvents, CtrlCLeavesNoTemporaryFiles) {
    TempDir dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 100; ++i) {
        inputs.push_back("p" + std::to_string(i) + ".bmp");
        WriteBytes(dir / inputs.back(), Bmp24(40 + i, 30 + i, Gradient));
    }
    std::vector<std::string> reference = {"convert", "--out-dir", "reference"};
    reference.insert(reference.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(RunCli(dir, reference).status, 0);

    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    // Now and then the batch ends before enough saves overlap; then it is tried again.
    bool interrupted = false;
    for (int attempt = 0; attempt < 5 && !interrupted; ++attempt)
        interrupted = InterruptBatchWhileSaving(dir, inputs, 9);
    ASSERT_TRUE(interrupted);
    const std::vector<std::wstring> names = Names(dir / "out");
    EXPECT_LT(names.size(), inputs.size());
    for (const std::wstring& name : names) {
        ASSERT_NE(name[0], L'.') << Utf8Text(name);
        EXPECT_EQ(ReadBytes(dir / "out" / name), ReadBytes(dir / "reference" / name))
            << Utf8Text(name);
    }
}

}  // namespace
}  // namespace quorvel
