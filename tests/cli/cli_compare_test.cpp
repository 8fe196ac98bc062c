/*
 * Checks the figures `compare` prints for a converted picture beside its original: PSNR, mean
 * CIEDE2000 and the number of pixels compared. The originals are generated here and converted by
 * the program itself, and the figures must agree whether the result is a disk, a memory image or a
 * BMP.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_runner.h"
#include "support/bmp_writer.h"

namespace quorvel {
namespace {

using testing::Bmp24;
using testing::Contains;
using testing::Gradient;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

// What compare prints after the file name.
std::string Readout(const std::string& out) { return out.substr(out.find(": ") + 2); }

TEST(CliCompare, ColoursTheBoardShowsExactlyCompareEqual) {
    TempDir dir;
    // Every channel a 5- or 6-bit value widened as the board widens it.
    WriteBytes(dir / "exact.bmp", Bmp24(320, 200, [](std::int32_t x, std::int32_t y) {
                   // 320 columns and 200 rows take x % 32 and y % 64 through all their values, so
                   // every level of each channel occurs.
                   const std::uint32_t r = x % 32, g = y % 64, b = (x + y) % 32;
                   return (r << 3 | r >> 2) | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2) << 16;
               }));
    ASSERT_EQ(RunCli(dir, {"convert", "exact.bmp", "--no-diffusion"}).status, 0);
    auto r = RunCli(dir, {"compare", "exact.bmp", "exact.d88"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Equal pixels give a mean squared error of 0, for which PSNR has no finite value. All 320 *
    // 200 = 64000 pixels count, as the picture fills the screen.
    EXPECT_EQ(r.out, "exact.d88: PSNR infinite, mean CIEDE2000 0.000, 64000 pixels compared\n");
}

TEST(CliCompare, DiskRamAndBmpOfOneConversionReadTheSame) {
    TempDir dir;
    WriteBytes(dir / "wide.bmp", Bmp24(640, 480, Gradient));
    for (const char* output : {"wide.d88", "wide.ram", "wide-out.bmp"})
        ASSERT_EQ(RunCli(dir, {"convert", "wide.bmp", "-o", output}).status, 0);
    const auto disk = RunCli(dir, {"compare", "wide.bmp", "wide.d88"});
    ASSERT_EQ(disk.status, 0) << disk.err;
    EXPECT_TRUE(Contains(disk.out, " dB, mean CIEDE2000 ")) << disk.out;
    // 480 rows shrink to 200, and 640 * 200 / 480 = 266.67 is cut to 266 columns, so 266 * 200 =
    // 53200 pixels count and the empty sides don't.
    EXPECT_TRUE(Contains(disk.out, ", 53200 pixels compared")) << disk.out;  // 266 columns
    for (const char* other : {"wide.ram", "wide-out.bmp"}) {
        const auto r = RunCli(dir, {"compare", "wide.bmp", other});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Readout(r.out), Readout(disk.out)) << other;
    }
}

// A picture that fits to no row (321 by 1) has nothing to compare: the conversion is written, and
// both commands say so and succeed.
TEST(CliCompare, APictureThatCoversNoPixelHasNoReadout) {
    TempDir dir;
    // Fitted to 320 columns, the height is 1 * 320 / 321, just under 1, which is cut to 0 rows.
    WriteBytes(dir / "thin.bmp", Bmp24(321, 1, Gradient));
    const auto converted = RunCli(dir, {"convert", "thin.bmp", "--report"});
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.err, "");
    EXPECT_EQ(converted.out, "thin.d88: no readout: the picture fitted covers no pixel\n");
    EXPECT_EQ(ReadBytes(dir / "thin.d88").size(), 366256u);
    const auto compared = RunCli(dir, {"compare", "thin.bmp", "thin.d88"});
    EXPECT_EQ(compared.status, 0) << compared.err;
    EXPECT_EQ(compared.out, converted.out);
}

TEST(CliCompare, UnreadableFilesAndUsageErrors) {
    TempDir dir;
    WriteBytes(dir / "pic.bmp", Bmp24(64, 40, Gradient));
    ASSERT_EQ(RunCli(dir, {"convert", "pic.bmp"}).status, 0);
    WriteBytes(dir / "short.d88", std::vector<std::uint8_t>(1000, 0));
    // named is text the error must contain: the file at fault for status 1, the usage text for
    // status 2. In the second case pic.d88 exists but is refused as the original, so the status is
    // still 1.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* named;
    } cases[] = {
        {{"compare", "missing.bmp", "pic.d88"}, 1, "missing.bmp"},
        {{"compare", "pic.d88", "pic.d88"}, 1, "pic.d88"},
        {{"compare", "pic.bmp", "short.d88"}, 1, "short.d88"},
        {{"compare", "pic.bmp"}, 2, "usage:"},
        {{"compare", "pic.bmp", "pic.d88", "-o", "x.ram"}, 2, "usage:"},
    };
    for (const auto& c : cases) {
        const auto r = RunCli(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << ' ' << c.args.back();
        EXPECT_TRUE(Contains(r.err, c.named)) << r.err;
        // A failed comparison prints nothing on standard output, so a script can't mistake part of
        // a readout for a result.
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace quorvel
