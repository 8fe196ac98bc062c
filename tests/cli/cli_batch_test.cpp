#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "cli_runner.h"
#include "support/bmp_writer.h"

namespace quorvel {
namespace {

using testing::Bmp24;
using testing::Contains;
using testing::Gradient;
using testing::ReadBytes;
using testing::RunCli;
using testing::ShellQuote;
using testing::Slurp;
using testing::TempDir;
using testing::WriteBytes;

std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Sixteen pictures of different sizes, one RAM file and one file that is no picture.
std::vector<std::string> MakeInputs(const TempDir& dir) {
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i) {
        const std::string name = "pic" + std::to_string(i) + ".bmp";
        WriteBytes(dir / name, Bmp24(40 + 61 * i, 300 - 13 * i, Gradient));
        names.push_back(name);
    }
    WriteBytes(dir / "raw.ram", std::vector<std::uint8_t>(131072, 0x5A));
    WriteBytes(dir / "broken.bmp", std::vector<std::uint8_t>(100, 'x'));
    names.insert(names.begin() + 5, "raw.ram");
    names.insert(names.begin() + 9, "broken.bmp");
    return names;
}

TEST(CliBatch, ParallelRunsWriteAndSayWhatASerialRunDoes) {
    TempDir dir;
    const std::vector<std::string> inputs = MakeInputs(dir);
    std::vector<testing::CliResult> runs;
    for (const char* jobs : {"1", "8"}) {
        std::vector<std::string> args = {"convert", "--report",  "--jobs",
                                         jobs,      "--out-dir", std::string("out") + jobs};
        args.insert(args.end(), inputs.begin(), inputs.end());
        runs.push_back(RunCli(dir, args));
    }
    for (const auto& r : runs) {
        EXPECT_EQ(r.status, 1);
        // The one failure, on one line naming the file; nothing else while not on a terminal.
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_TRUE(Contains(r.err, "broken.bmp") && Contains(r.err, "not a BMP file")) << r.err;
        EXPECT_EQ(Lines(r.out), inputs.size() - 1) << r.out;
    }
    // The folder and the name are joined with the system's separator.
    EXPECT_TRUE(
        Contains(runs[0].out, Utf8Text(std::filesystem::path("out1") / "raw.d88") + ": no readout"))
        << runs[0].out;
    for (const std::string& input : inputs) {
        if (input == "broken.bmp") {
            EXPECT_FALSE(std::filesystem::exists(dir / "out1" / "broken.d88"));
            continue;
        }
        const std::string output = std::filesystem::path(input).replace_extension(".d88").string();
        const auto serial = ReadBytes(dir / "out1" / output);
        EXPECT_EQ(serial.size(), 366256u) << output;
        EXPECT_EQ(ReadBytes(dir / "out8" / output), serial) << output;
    }
    // The same report lines, in the order of the inputs.
    std::string eight = runs[1].out;
    for (std::size_t at; (at = eight.find("out8")) != std::string::npos;)
        eight.replace(at, 4, "out1");
    EXPECT_EQ(eight, runs[0].out);
}

// Not on Windows: closed descriptors and signals. Its C runtime keeps the standard descriptors, and
// a console program is ended by a control event.
#ifndef _WIN32
// Started with stdin, stdout or stderr closed, as a daemon may start it, the program writes
// nothing meant for those streams into the files it opens: every disk image is the same as with
// the streams open. Each round gives the race many chances: many small inputs, half of them
// failing.
TEST(CliBatch, ClosedStandardStreamsTakeNothingIntoTheOutputs) {
    constexpr int kPictures = 40;
    constexpr int kRounds = 6;
    TempDir dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < kPictures; ++i) {
        const std::string index = std::to_string(i);
        WriteBytes(dir / ("p" + index + ".bmp"), Bmp24(20 + i, 10 + i, Gradient));
        WriteBytes(dir / ("x" + index + ".bmp"), std::vector<std::uint8_t>(50, 'x'));
        inputs.insert(inputs.end(), {"p" + index + ".bmp", "x" + index + ".bmp"});
    }
    const auto convert = [&](const std::string& folder, const std::string& closing) {
        std::vector<std::string> args = {"convert", "--report", "--jobs", "8", "--out-dir", folder};
        args.insert(args.end(), inputs.begin(), inputs.end());
        return RunCli(dir, args, {.redirect = closing});
    };
    ASSERT_EQ(convert("reference", "").status, 1);
    const struct {
        const char* closing;
        std::size_t errLines;
        std::size_t outLines;
        const char* errHas;
    } cases[] = {
        {">&-", kPictures + 1, 0, "quorvel-cli: standard output: invalid file handle\n"},
        {"2>&-", 0, kPictures, ""},
        {"<&-", kPictures, kPictures, "x0.bmp: not a BMP file"},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            const auto r = convert("out", c.closing);
            EXPECT_EQ(r.status, 1) << c.closing;
            EXPECT_EQ(Lines(r.err), c.errLines) << c.closing << ": " << r.err;
            EXPECT_TRUE(Contains(r.err, c.errHas)) << c.closing << ": " << r.err;
            EXPECT_EQ(Lines(r.out), c.outLines) << c.closing << ": " << r.out;
            for (int i = 0; i < kPictures; ++i) {
                const std::string output = "p" + std::to_string(i) + ".d88";
                ASSERT_TRUE(ReadBytes(dir / "out" / output) ==
                            ReadBytes(dir / "reference" / output))
                    << c.closing << ": " << output << " is "
                    << std::filesystem::file_size(dir / "out" / output) << " bytes";
            }
            std::filesystem::remove_all(dir / "out");
        }
    }
}

// How a batch of many saves at a time ends when sig (a signal's name) comes while at least
// `saving` temporary files exist: the shell's status of the program, 128 and the signal's number
// when the signal ended it.
int KillBatchWhileSaving(const TempDir& dir, const std::vector<std::string>& inputs,
                         const std::string& sig, int saving) {
    std::string command = "cd " + ShellQuote(dir.path().string()) +
                          " || exit 1; set -m; shopt -s nullglob dotglob; rm -rf out; mkdir out; " +
                          ShellQuote(QUORVEL_CLI_PATH) + " convert --jobs 64 --out-dir out";
    for (const std::string& input : inputs) command += " " + input;
    command +=
        " >/dev/null 2>&1 & pid=$!; while kill -0 $pid 2>/dev/null; do t=(out/.*.d88.*); "
        "[ ${#t[@]} -ge " +
        std::to_string(saving) + " ] && break; done; kill -" + sig + " $pid; wait $pid; exit $?";
    const int raw = std::system(("bash -c " + ShellQuote(command) + " 2>/dev/null").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// An ending signal during a batch that saves many files at a time takes every temporary file
// with it.
TEST(CliBatch, EndingSignalsLeaveNoTemporaryFiles) {
    TempDir dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 100; ++i) {
        inputs.push_back("p" + std::to_string(i) + ".bmp");
        WriteBytes(dir / inputs.back(), Bmp24(40 + i, 30 + i, Gradient));
    }
    const struct {
        const char* name;
        int number;
    } signals[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
    for (const auto& sig : signals) {
        // Now and then the batch ends before enough saves overlap; then it is tried again.
        int status = 0;
        for (int attempt = 0; attempt < 5 && status != 128 + sig.number; ++attempt)
            status = KillBatchWhileSaving(dir, inputs, sig.name, 9);
        EXPECT_EQ(status, 128 + sig.number) << sig.name;
        for (const std::string& name : TempDir::EntriesOf(dir / "out"))
            EXPECT_NE(name.front(), '.') << sig.name << ": " << name;
    }
}
#endif

TEST(CliBatch, OutputsGoBesideTheirInputsWithoutOutDir) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    WriteBytes(dir / "a.bmp", Bmp24(30, 20, Gradient));
    WriteBytes(dir / "sub" / "b.bmp", Bmp24(20, 30, Gradient));
    const auto r = RunCli(dir, {"convert", "a.bmp", "sub/b.bmp", "--no-diffusion"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::filesystem::exists(dir / "a.d88"));
    EXPECT_TRUE(std::filesystem::exists(dir / "sub" / "b.d88"));
}

TEST(CliBatch, NoClobberKeepsExistingOutputsAndConvertsTheRest) {
    TempDir dir;
    WriteBytes(dir / "a.bmp", Bmp24(30, 20, Gradient));
    WriteBytes(dir / "b.bmp", Bmp24(20, 30, Gradient));
    const std::vector<std::uint8_t> existing(12, 0x42);
    WriteBytes(dir / "a.d88", existing);
    const auto r = RunCli(dir, {"convert", "--no-clobber", "a.bmp", "b.bmp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    EXPECT_TRUE(Contains(r.err, "a.d88") && Contains(r.err, "--no-clobber")) << r.err;
    EXPECT_EQ(ReadBytes(dir / "a.d88"), existing);
    EXPECT_EQ(ReadBytes(dir / "b.d88").size(), 366256u);
    EXPECT_EQ(RunCli(dir, {"convert", "a.bmp"}).status, 0);
    EXPECT_NE(ReadBytes(dir / "a.d88"), existing);
}

TEST(CliBatch, InputsThatWouldShareAnOutputWriteNothing) {
    TempDir dir;
    for (const char* folder : {"x", "y"}) {
        std::filesystem::create_directory(dir / folder);
        WriteBytes(dir / folder / "p.bmp", Bmp24(30, 20, Gradient));
    }
    WriteBytes(dir / "x" / "p.ram", std::vector<std::uint8_t>(131072, 1));
    std::vector<std::vector<std::string>> cases = {
        {"convert", "x/p.bmp", "x/p.bmp"},
        {"convert", "x/p.bmp", "x/p.ram"},
        {"convert", "x/p.bmp", "y/p.bmp", "--out-dir", "out"},
        {"convert", "x/p.bmp", "./y/../x/p.bmp"},
    };
#ifndef _WIN32  // Links are for administrators on Windows.
    std::filesystem::create_directory_symlink("x", dir / "link");
    cases.push_back({"convert", "x/p.bmp", "link/p.bmp"});
    // A link that leads nowhere yet: the save of p writes q.d88.
    WriteBytes(dir / "y" / "q.bmp", Bmp24(20, 30, Gradient));
    std::filesystem::create_directory(dir / "linked");
    std::filesystem::create_symlink("q.d88", dir / "linked" / "p.d88");
    cases.push_back({"convert", "x/p.bmp", "y/q.bmp", "--out-dir", "linked"});
#endif
    for (const auto& args : cases) {
        const auto r = RunCli(dir, args);
        EXPECT_EQ(r.status, 2) << args[2];
        EXPECT_TRUE(Contains(r.err, "would both be written to")) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    EXPECT_FALSE(std::filesystem::exists(dir / "x" / "p.d88"));
    EXPECT_FALSE(std::filesystem::exists(dir / "y" / "p.d88"));
#ifndef _WIN32
    EXPECT_EQ(TempDir::EntriesOf(dir / "linked"), std::vector<std::string>{"p.d88"});
#endif
}

TEST(CliBatch, UsageErrors) {
    TempDir dir;
    WriteBytes(dir / "a.bmp", Bmp24(4, 4, Gradient));
    for (auto args : std::vector<std::vector<std::string>>{
             {"convert", "a.bmp", "a.bmp", "-o", "x.d88"},
             {"convert", "a.bmp", "-o", "x.d88", "--out-dir", "out"},
             {"convert", "a.bmp", "--jobs", "0"},
             {"convert", "a.bmp", "--jobs=many"},
             {"convert", "a.bmp", "--jobs", "5000"},
             {"convert", "a.bmp", "--out-dir="},
             {"convert", "a.bmp", "--report=yes"},
             {"export", "a.d88", "--report", "-o", "a.ram"},
             {"boot", "a.d88", "--jobs", "2"}}) {
        const auto r = RunCli(dir, args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_TRUE(Contains(r.err, "usage:")) << r.err;
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.bmp"});
}

// Not on Windows: a terminal through script(1), and names with control characters, which Windows
// does not allow.
#ifndef _WIN32
// On a terminal the progress line counts and names the files, and is cleared at the end.
TEST(CliBatch, ProgressLineOnlyOnATerminal) {
    if (std::system("script -qec true /dev/null >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    TempDir dir;
    WriteBytes(dir / "a.bmp", Bmp24(30, 20, Gradient));
    WriteBytes(dir / "b.bmp", Bmp24(20, 30, Gradient));
    const std::string inner = ShellQuote(QUORVEL_CLI_PATH) + " convert --jobs 1 a.bmp b.bmp";
    const auto log = dir.path().parent_path() / (dir.path().filename().string() + ".tty");
    const std::string command = "cd " + ShellQuote(dir.path().string()) + " && script -qec " +
                                ShellQuote(inner) + " /dev/null >" + ShellQuote(log.string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shown = Slurp(log);
    std::filesystem::remove(log);
    EXPECT_TRUE(Contains(shown, "converting 0/2: a.bmp") || Contains(shown, "converting 1/2"))
        << shown;
    EXPECT_TRUE(Contains(shown, "b.bmp")) << shown;
    EXPECT_EQ(shown.back(), '\r') << shown;  // the line is blanked and the cursor back at its start
    EXPECT_TRUE(std::filesystem::exists(dir / "b.d88"));
}

// A name made to retitle and clear the terminal reaches it escaped, in the progress line and in
// the messages.
TEST(CliBatch, ControlCharactersInNamesAreEscaped) {
    if (std::system("script -qec true /dev/null >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    TempDir dir;
    const std::string hostile = R"(a\033]0;owned\a\033[2J.bmp)";
    const std::string raw = "a\x1b]0;owned\x07\x1b[2J.bmp";
    WriteBytes(dir / raw, std::vector<std::uint8_t>(50, 'x'));
    WriteBytes(dir / "b.bmp", Bmp24(30, 20, Gradient));
    const std::string shown = "$'" + hostile + "'";
    const auto r = RunCli(dir, {"convert", raw, "b.bmp"});
    EXPECT_EQ(r.err, "quorvel-cli: " + shown + ": not a BMP file\n");
    const auto usage = RunCli(dir, {"convert", "b.bmp", "-o", raw + ".txt"});
    EXPECT_TRUE(Contains(usage.err, "must end in .d88, .ram or .bmp: $'" + hostile + ".txt'"))
        << usage.err;

    const std::string inner =
        ShellQuote(QUORVEL_CLI_PATH) + " convert --jobs 1 " + ShellQuote(raw) + " b.bmp";
    const auto log = dir.path().parent_path() / (dir.path().filename().string() + ".tty");
    const std::string command = "cd " + ShellQuote(dir.path().string()) + " && script -qec " +
                                ShellQuote(inner) + " /dev/null >" + ShellQuote(log.string());
    // The conversion fails on the first input, so only whether the shell ran matters here.
    EXPECT_NE(std::system(command.c_str()), -1);
    const std::string terminal = Slurp(log);
    std::filesystem::remove(log);
    EXPECT_TRUE(Contains(terminal, shown)) << terminal;
    EXPECT_FALSE(Contains(terminal, "\x1b")) << terminal;
    EXPECT_FALSE(Contains(terminal, "\a")) << terminal;
}
#endif

}  // namespace
}  // namespace quorvel
