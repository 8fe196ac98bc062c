/*
 * Runs the built program as a user would and checks its exit status, its texts on both streams and
 * the files it leaves. Each test works in a fresh TempDir, writes its inputs there and passes
 * relative names to RunCli, which starts the program in that folder. Tests that need a disk first
 * make one with convert and then give it to the other commands, often after changing some bytes.
 * Throughout, status 0 is success, 1 a file that cannot be read, accepted or written, and 2 a
 * usage error.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <zlib.h>

#include "cli_runner.h"

namespace quorvel {
namespace {

using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

// A .ram image is 128 KiB.
constexpr std::size_t kImage = 131072;
// A disk is a 688-byte header and 1344 sectors of 272 bytes, each a 16-byte sector header and 256
// bytes of data: 688 + 1344 * 272 = 366256. Over 42 cylinders that makes 32 sectors each. The
// offsets in the tests below are built from the same numbers.
constexpr std::size_t kDisk = 366256;

std::uint32_t Crc(const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Multiplying by 31 runs through all 256 byte values in each block of 256, and the XOR with the
// block number makes neighbouring blocks differ: byte 0 is 0, but byte 256 is 0 ^ 1 = 1. The same
// n gives the same bytes, so a test can call it again to get the expected content.
std::vector<std::uint8_t> Pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 8));
    return bytes;
}

TEST(Cli, ConvertZeroRamFileGivesTheKnownDisk) {
    TempDir dir;
    WriteBytes(dir / "zeros.ram", std::vector<std::uint8_t>(kImage));
    auto r = RunCli(dir, {"convert", "zeros.ram", "-o", "new.d88"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto disk = ReadBytes(dir / "new.d88");
    EXPECT_EQ(disk.size(), kDisk);
    // The checksum pins every byte of the disk, so any change to the layout or the boot sector
    // that convert writes shows up here.
    EXPECT_EQ(Crc(disk), 0x531F5AC3u);

    // Without -o the output takes the input's name; options may follow the file names.
    ASSERT_EQ(RunCli(dir, {"convert", "zeros.ram"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "zeros.d88"), disk);
    // Options are also accepted before the command word.
    ASSERT_EQ(RunCli(dir, {"-o", "second.d88", "convert", "zeros.ram"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "second.d88"), disk);
}

TEST(Cli, ExportAndInfoRoundTrip) {
    TempDir dir;
    const auto image = Pattern(kImage);
    WriteBytes(dir / "pic.ram", image);
    ASSERT_EQ(RunCli(dir, {"convert", "pic.ram", "-o", "pic.d88"}).status, 0);
    auto r = RunCli(dir, {"export", "pic.d88", "-o", "back.ram"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Export must give back the exact bytes, so the path from .ram to disk and back loses nothing.
    EXPECT_EQ(ReadBytes(dir / "back.ram"), image);

    r = RunCli(dir, {"info", "pic.d88"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Eight hexadecimal digits and the terminating zero. The checksum looked for is that of the
    // image, not of the disk file around it.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", Crc(image));
    EXPECT_NE(r.out.find(crc), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("42 cylinders"), std::string::npos) << r.out;
    // The newlines on both sides make this match a whole line, not a part of a longer one.
    EXPECT_NE(r.out.find("\nboot sector: standard VAB loader\n"), std::string::npos) << r.out;

    auto disk = ReadBytes(dir / "pic.d88");
    // Skips the 688-byte disk header and the first sector's 16-byte header to reach the first data
    // byte of the boot sector. XOR with 0xFF is sure to change it, whatever it was. A foreign boot
    // sector is still a valid disk, so info must report it and end with status 0.
    disk[688 + 16] ^= 0xFF;
    WriteBytes(dir / "other-boot.d88", disk);
    r = RunCli(dir, {"info", "other-boot.d88"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nboot sector: not the standard VAB loader\n"), std::string::npos)
        << r.out;
}

// Every command reads and writes in a folder nested past the 260 characters that Windows once
// limited paths to, named in Japanese and given relative to the current folder, and a second
// conversion replaces the disk there.
TEST(Cli, CommandsWorkPastTheOldPathLimit) {
    TempDir dir;
    std::filesystem::path folder;
    // Adds folders until the whole path reaches 300 units of the platform's own path type. One
    // name is 48 UTF-16 units or 62 UTF-8 bytes, so each stays well within the usual limit of 255
    // for a single name.
    while ((dir.path() / folder).native().size() < 300)
        folder /= Utf8Path("写真のフォルダ_" + std::string(40, 'f'));
    const std::filesystem::path full = dir.path() / folder;
    std::filesystem::create_directories(full);
    // The arguments stay relative to dir, because RunCli starts the program there. The test itself
    // reads and writes through the full path.
    const std::string at = Utf8Text(folder) + "/";
    const auto image = Pattern(kImage);
    WriteBytes(full / Utf8Path("写真.ram"), image);
    // Three bytes that are no disk stand where convert will write. The size check at the end shows
    // that they were replaced.
    WriteBytes(full / Utf8Path("ディスク.d88"), std::vector<std::uint8_t>{1, 2, 3});
    // The order matters: convert makes the disk that the other three commands read.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"convert", at + "写真.ram", "-o", at + "ディスク.d88"},
             {"export", at + "ディスク.d88", "-o", at + "戻し.ram"},
             {"boot", at + "ディスク.d88", "-o", at + "起動.png"},
             {"info", at + "ディスク.d88"}}) {
        const auto r = RunCli(dir, args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    }
    EXPECT_EQ(ReadBytes(full / Utf8Path("ディスク.d88")).size(), kDisk);
    EXPECT_EQ(ReadBytes(full / Utf8Path("戻し.ram")), image);
    EXPECT_FALSE(ReadBytes(full / Utf8Path("起動.png")).empty());
}

// Every malformed disk is refused with status 1, one line naming the file, and no output.
TEST(Cli, MalformedDisksAreRefusedAndLeaveOutputsAlone) {
    TempDir dir;
    WriteBytes(dir / "pic.ram", Pattern(kImage));
    ASSERT_EQ(RunCli(dir, {"convert", "pic.ram", "-o", "good.d88"}).status, 0);
    const auto good = ReadBytes(dir / "good.d88");
    // Content that no export would produce, so a refused export that touched the file would be
    // noticed.
    const std::vector<std::uint8_t> existing(77, 0x42);
    WriteBytes(dir / "existing.ram", existing);

    // Each entry is an offset and the value put there. The first five lie in the 688-byte disk
    // header, the others in the headers of eight different sectors: 688 + 272 * 5 + 2 = 2050 is
    // byte 2 of the sixth sector's header. The file keeps its full length, so a check of the size
    // alone would not catch any of them.
    const std::vector<std::pair<std::size_t, std::uint8_t>> damage = {{26, 0x10},
                                                                      {27, 0x20},
                                                                      {29, 0x00},
                                                                      {40, 0x00},
                                                                      {600, 0x01},
                                                                      {688 + 272 * 5 + 2, 0x09},
                                                                      {688 + 272 * 6 + 3, 0x02},
                                                                      {688 + 272 * 7 + 4, 0x08},
                                                                      {688 + 272 * 8 + 6, 0x40},
                                                                      {688 + 272 * 9 + 7, 0x10},
                                                                      {688 + 272 * 10 + 8, 0xA0},
                                                                      {688 + 272 * 11 + 9, 0x01},
                                                                      {688 + 272 * 12 + 14, 0x80}};
    for (auto [offset, value] : damage) {
        // Starts again from the good disk each time, so exactly one byte is wrong and the refusal
        // can only be due to that byte.
        auto bad = good;
        bad[offset] = value;
        WriteBytes(dir / "bad.d88", bad);
        for (auto args :
             std::vector<std::vector<std::string>>{{"export", "bad.d88", "-o", "existing.ram"},
                                                   {"export", "bad.d88", "-o", "new.ram"},
                                                   {"info", "bad.d88"}}) {
            auto r = RunCli(dir, args);
            EXPECT_EQ(r.status, 1) << offset;
            EXPECT_NE(r.err.find("bad.d88"), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        // A refused export must neither change a file that was there before nor create a new one.
        EXPECT_EQ(ReadBytes(dir / "existing.ram"), existing);
        EXPECT_FALSE(std::filesystem::exists(dir / "new.ram"));
    }
    // The cut at 5000 falls inside the sixteenth sector, which starts at 688 + 15 * 272 = 4768.
    WriteBytes(dir / "cut.d88", std::vector<std::uint8_t>(good.begin(), good.begin() + 5000));
    EXPECT_EQ(RunCli(dir, {"export", "cut.d88", "-o", "new.ram"}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.ram"));
}

TEST(Cli, UnreadableInputsGiveStatusOneAndNoOutput) {
    TempDir dir;
    // An image must have 131072 bytes, so this one is present and readable but too short.
    WriteBytes(dir / "short.ram", Pattern(1000));
    WriteBytes(dir / "existing.d88", Pattern(50));
    for (auto args :
         std::vector<std::vector<std::string>>{{"convert", "short.ram", "-o", "existing.d88"},
                                               {"convert", "missing.ram", "-o", "existing.d88"},
                                               {"export", "missing.d88", "-o", "x.ram"},
                                               {"info", "missing.d88"}}) {
        auto r = RunCli(dir, args);
        EXPECT_EQ(r.status, 1) << args[1];
        // The input is the second argument in every case, and the message has to name it.
        EXPECT_NE(r.err.find(args[1]), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(dir / "existing.d88"), Pattern(50));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.ram"));
}

#ifndef _WIN32  // FIFOs and /dev/zero; the Windows build checks the empty file in the next test.
// Only a regular file holding a whole image is a disk: an empty file, a device and a FIFO (with
// no writer, so that waiting for one would hang) are refused without output.
TEST(Cli, ExportAndInfoRefuseWhatIsNotAWholeDiskImage) {
    TempDir dir;
    WriteBytes(dir / "empty.d88", {});
    // Should the program wait on the FIFO after all, RunCli stops it after a minute and gives
    // status -1, so the test fails instead of hanging.
    ASSERT_EQ(mkfifo((dir / "fifo.d88").c_str(), 0600), 0);
    const struct {
        const char* input;
        const char* reason;
    } cases[] = {{"empty.d88", "not a Quorvel disk image: the file ends before the last sector"},
                 {"/dev/zero", "not a regular file"},
                 {"fifo.d88", "not a regular file"}};
    for (const auto& c : cases) {
        for (auto args : std::vector<std::vector<std::string>>{{"export", c.input, "-o", "x.ram"},
                                                               {"export", c.input, "-o", "x.bmp"},
                                                               {"info", c.input}}) {
            auto r = RunCli(dir, args);
            EXPECT_EQ(r.status, 1) << args[0] << " " << c.input;
            EXPECT_EQ(r.err, std::string("quorvel-cli: ") + c.input + ": " + c.reason + "\n");
            EXPECT_EQ(r.out, "");
        }
    }
    // Both output formats are tried above, since the refusal must come before either kind of file
    // is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.ram"));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.bmp"));
}

#endif

TEST(Cli, UsageErrorsGiveStatusTwo) {
    TempDir dir;
    WriteBytes(dir / "a.ram", Pattern(kImage));
    // The disks named here do not exist, yet the status is 2 and not 1: the command line is judged
    // before any file is opened. Naming one input twice is an error too, though convert takes
    // several inputs.
    for (auto args : std::vector<std::vector<std::string>>{
             {},
             {"frobnicate"},
             {"convert"},
             {"convert", "a.ram", "a.ram"},
             {"convert", "a.ram", "-o"},
             {"convert", "a.ram", "-o", "x.txt"},
             {"convert", "a.ram", "--bogus"},
             {"export", "a.d88"},
             {"info"},
             {"convert", "a.ram", "-o", "a.d88", "-o", "b.d88"}}) {
        auto r = RunCli(dir, args);
        // The first case has no arguments at all, so args[0] may not be read for it.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    // The input must be the only file in the folder. RunCli keeps its captured output beside the
    // folder, not in it, so that does not count here.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.ram"});
}

// Each usage error names what is wrong, then shows the usage of the command given, or of every
// command when none is known.
TEST(Cli, UsageErrorsSayWhatIsWrong) {
    TempDir dir;
    WriteBytes(dir / "a.ram", Pattern(kImage));
    const std::string none = RunCli(dir, {}).err;
    ASSERT_EQ(none.rfind("quorvel-cli: no command given\n\nusage: ", 0), 0u) << none;
    // Everything after the blank line is the usage of all commands. It is taken from the program's
    // own output, so a new command does not have to be added here; the assertion before it makes
    // sure that the blank line is there.
    const std::string all = none.substr(none.find("\n\n") + 2);
    // Builds the two usage lines of one command, whose name is the first word of the synopsis.
    // From "info [--] INPUT.d88" the second line becomes "quorvel-cli info --help", indented to
    // stand under the first.
    const auto usage = [](const std::string& synopsis) {
        const std::string command = synopsis.substr(0, synopsis.find(' '));
        return "usage: quorvel-cli " + synopsis + "\n       quorvel-cli " + command + " --help\n";
    };
    const std::string convert = usage("convert [OPTIONS] [--] INPUT...");
    const std::string boot = usage("boot [OPTIONS] [--] DISK.d88");
    // Faults in the form of the options, such as an unknown, repeated or incomplete one, show the
    // usage of all commands even when a command was given. A bad value, an option of another
    // command or a missing output shows only the usage of the command concerned. The -j case also
    // shows that a short name and its long form count as one option, reported under the long name.
    const struct {
        std::vector<std::string> args;
        std::string message;
        std::string usage;
    } cases[] = {
        {{"frobnicate", "a.ram", "a.ram"}, "unknown command frobnicate", all},
        {{"--bogus", "info"}, "unknown option --bogus", all},
        {{"convert", "--no-diffusion=yes", "a.ram"}, "option --no-diffusion takes no value", all},
        {{"boot", "-o"}, "option -o needs a value", all},
        {{"convert", "-j", "2", "--jobs", "3", "a.ram"}, "option --jobs given twice", all},
        {{"info", "--selector", "4", "a.d88"},
         "--selector does not belong to info",
         usage("info [--] INPUT.d88")},
        {{"convert", "--resample", "cubic", "a.ram"},
         "--resample takes point|area, not \"cubic\"",
         convert},
        {{"compare", "--dither=floyd", "a.ram", "a.d88"},
         "--dither takes sierra-lite|floyd-steinberg|atkinson|ordered|none, not \"floyd\"",
         usage("compare [OPTIONS] [--] ORIGINAL CONVERTED")},
        {{"convert", "--frame", "crop", "a.ram"},
         "--frame takes fit|fill|stretch, not \"crop\"",
         convert},
        {{"convert", "--pixel-aspect", "tall", "a.ram"},
         "--pixel-aspect takes square, monitor, a number from 0.25 to 4 with at most three "
         "decimals or W:H in whole numbers up to 1000, not \"tall\"",
         convert},
        {{"compare", "--pixel-aspect=0.2", "a.ram", "a.d88"},
         "--pixel-aspect takes square, monitor, a number from 0.25 to 4 with at most three "
         "decimals or W:H in whole numbers up to 1000, not \"0.2\"",
         usage("compare [OPTIONS] [--] ORIGINAL CONVERTED")},
        {{"convert", "--focus", "0.5", "a.ram"},
         "--focus takes X,Y, each a fraction from 0 to 1 with at most four decimals, not "
         "\"0.5\"",
         convert},
        {{"convert", "--focus=1.5,0", "a.ram"},
         "--focus takes X,Y, each a fraction from 0 to 1 with at most four decimals, not "
         "\"1.5,0\"",
         convert},
        {{"boot", "--selector", "2", "a.d88"}, "--selector must be 0, 4, 8 or 12", boot},
        {{"boot", "--scale=3", "a.d88"}, "--scale must be 1, 2 or 4", boot},
        {{"convert", "-j", "1025", "a.ram"}, "--jobs must be a number from 1 to 1024", convert},
        {{"export", "a.d88"}, "export needs -o OUTPUT", usage("export -o OUTPUT [--] INPUT.d88")},
    };
    for (const auto& c : cases) {
        const auto r = RunCli(dir, c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        // The whole text is compared, so any change of wording, spacing or usage lines in the
        // program must be made here too.
        EXPECT_EQ(r.err, "quorvel-cli: " + c.message + "\n\n" + c.usage);
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.ram"});
}

// After "--" every argument is a file name, also one that starts with a dash.
TEST(Cli, DoubleDashEndsTheOptions) {
    TempDir dir;
    WriteBytes(dir / "-n.ram", Pattern(kImage));
    // The value after -o is taken as it stands, so an output name may start with a dash even
    // before the "--".
    EXPECT_EQ(RunCli(dir, {"convert", "-o", "-x.d88", "--", "-n.ram"}).status, 0);
    // "-o" after "--" is one more input, not the option.
    auto more = RunCli(dir, {"convert", "--", "-n.ram", "-o"});
    // One missing input makes the status 1, but the other input is still converted: -n.d88 can
    // only come from this run, since the one before wrote -x.d88.
    EXPECT_EQ(more.status, 1);
    EXPECT_EQ(more.err, "quorvel-cli: -o: file not found\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "-n.d88"));
    auto r = RunCli(dir, {"info", "--", "-x.d88"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The general help lists "--" at the start of a line, and the help of each command indents it
    // by two spaces.
    EXPECT_NE(RunCli(dir, {"--help"}).out.find("\n--  "), std::string::npos);
    for (const char* command : {"convert", "export", "info", "boot", "compare"})
        EXPECT_NE(RunCli(dir, {command, "--help"}).out.find("\n  --  "), std::string::npos)
            << command;
}

#ifndef _WIN32  // /dev/full; Windows has no device that is always full.
// Output that cannot be written is a failure: status 1 and a line on the error stream.
TEST(Cli, OutputThatCannotBeWrittenFails) {
    TempDir dir;
    WriteBytes(dir / "pic.ram", Pattern(kImage));
    // Makes pic.d88 and pic.bmp, which the commands below need as inputs.
    ASSERT_EQ(RunCli(dir, {"convert", "pic.ram"}).status, 0);
    ASSERT_EQ(RunCli(dir, {"convert", "pic.ram", "-o", "pic.bmp"}).status, 0);
    for (auto args : std::vector<std::vector<std::string>>{
             {"info", "pic.d88"},
             {"--help"},
             {"--version"},
             {"convert", "--help"},
             {"boot", "pic.d88", "-o", "board.png"},
             {"compare", "pic.bmp", "pic.d88"},
             {"convert", "pic.bmp", "--report", "-o", "again.d88"}}) {
        // /dev/full opens normally and fails on writing. A short text can sit in a buffer until
        // the stream is flushed, so the program has to check the stream at its end as well. The
        // output goes to the device, so only the status and the error text are left to check.
        auto r = RunCli(dir, args, {.stdoutTo = "/dev/full"});
        EXPECT_EQ(r.status, 1) << args[0] << ' ' << args.back();
        EXPECT_EQ(r.err, "quorvel-cli: standard output: disk full\n")
            << args[0] << ' ' << args.back();
    }
}

#endif

TEST(Cli, HelpAndVersion) {
    TempDir dir;
    auto help = RunCli(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage:"), std::string::npos);
    // Options that must appear both in the command's own help and in the general one. An empty
    // list means that only the headings and the exit status text are checked.
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"convert",
         {"-o, --output", "--out-dir", "--no-diffusion", "--jobs", "--no-clobber", "--report"}},
        {"export", {"-o, --output"}},
        {"info", {}},
        {"boot", {"-o, --output", "--selector", "--scale"}},
        {"compare", {}},
    };
    for (const auto& [command, options] : commands) {
        auto one = RunCli(dir, {command, "--help"});
        EXPECT_EQ(one.status, 0) << command;
        EXPECT_EQ(one.out.rfind("quorvel-cli " + command, 0), 0u) << one.out;
        EXPECT_NE(one.out.find("exit status: 0"), std::string::npos) << one.out;
        // The space after the name keeps a longer command name from matching.
        EXPECT_NE(help.out.find("quorvel-cli " + command + " "), std::string::npos) << command;
        for (const std::string& option : options) {
            EXPECT_NE(one.out.find(option), std::string::npos) << command << ' ' << option;
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
        }
    }
    // Asking for help does not excuse an unknown command.
    EXPECT_EQ(RunCli(dir, {"frobnicate", "--help"}).status, 2);
    auto version = RunCli(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    // The full text is fixed here, so a new version number has to be entered in this line too.
    EXPECT_EQ(version.out, "quorvel-cli 1.0.0.1\n");
}

}  // namespace
}  // namespace quorvel
