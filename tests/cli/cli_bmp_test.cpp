/*
 * Runs the command-line program in a temporary folder on generated BMP files and checks its exit
 * status, messages and output files. `convert` turns a BMP into a disk, a raw memory image or a
 * preview BMP, `export` reads a disk back out, and `compare` measures a disk against its original,
 * so some tests send one picture along two routes and expect equal bytes. Other pictures are
 * pinned by a CRC of their pixel bytes. Status 1 stands for a file that can't be used and 2 for
 * wrong arguments; the tests of both also check that nothing was written.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

#include "cli_runner.h"
#include "support/bmp_writer.h"

namespace quorvel {
namespace {

using testing::Bmp24;
using testing::Gradient;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

// 320 by 200 pixels of two bytes each: 320 * 200 * 2 = 128000. A full memory image is 131072
// bytes, so 3072 bytes follow the picture.
constexpr std::size_t kPictureBytes = 128000;
constexpr std::size_t kBmpFileBytes = 128066;

// Covers at most the first 128000 bytes, so what follows the picture can't change the result. The
// minimum keeps crc32 inside a shorter file, which then fails the comparison instead of being read
// past its end.
std::uint32_t PictureCrc(const std::vector<std::uint8_t>& image) {
    return static_cast<std::uint32_t>(
        crc32(0, image.data(), static_cast<uInt>(std::min(image.size(), kPictureBytes))));
}

// The pictures are those of a separate model of the fitting and diffusion.
TEST(CliBmp, ConvertFitsABmpFileWithAndWithoutDiffusion) {
    TempDir dir;
    WriteBytes(dir / "wide.bmp", Bmp24(640, 480, Gradient));
    // Without -o the disk takes the input's name with the extension .d88, which the export below
    // relies on.
    auto r = RunCli(dir, {"convert", "wide.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli(dir, {"export", "wide.d88", "-o", "wide.ram"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto image = ReadBytes(dir / "wide.ram");
    // Has to stop the test when it fails: image.begin() + kPictureBytes below is valid only in a
    // file at least that long.
    ASSERT_EQ(image.size(), 131072u);
    EXPECT_EQ(PictureCrc(image), 0xA1228F87u);
    EXPECT_TRUE(std::all_of(image.begin() + kPictureBytes, image.end(),
                            [](std::uint8_t b) { return b == 0; }));

    r = RunCli(dir, {"convert", "--no-diffusion", "wide.bmp", "-o", "flat.ram"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PictureCrc(ReadBytes(dir / "flat.ram")), 0xDFE9CE7Au);
}

TEST(CliBmp, PicturesAreWrittenAsBmpFiles) {
    TempDir dir;
    // 97 pixels of three bytes make 291, which BMP rows pad to 292, so a reader that ignored the
    // padding would skew the picture.
    WriteBytes(dir / "pic.bmp", Bmp24(97, 61, Gradient));
    ASSERT_EQ(RunCli(dir, {"convert", "pic.bmp", "-o", "preview.bmp"}).status, 0);
    ASSERT_EQ(RunCli(dir, {"convert", "pic.bmp", "-o", "pic.d88"}).status, 0);
    auto r = RunCli(dir, {"export", "pic.d88", "-o", "disk.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto preview = ReadBytes(dir / "preview.bmp");
    EXPECT_EQ(preview.size(), kBmpFileBytes);
    // The direct preview and the one read back from the disk must agree byte for byte, so the
    // detour over the disk may change nothing.
    EXPECT_EQ(ReadBytes(dir / "disk.bmp"), preview);
    EXPECT_EQ(preview[0], 'B');
    EXPECT_EQ(preview[1], 'M');

    // The written BMP reads back, 1:1 and without diffusion, as the same picture.
    ASSERT_EQ(RunCli(dir, {"convert", "pic.bmp", "-o", "pic.ram"}).status, 0);
    ASSERT_EQ(RunCli(dir, {"convert", "preview.bmp", "--no-diffusion", "-o", "back.ram"}).status,
              0);
    EXPECT_EQ(ReadBytes(dir / "back.ram"), ReadBytes(dir / "pic.ram"));
}

TEST(CliBmp, UnloadableFilesSayWhyAndWriteNothing) {
    TempDir dir;
    WriteBytes(dir / "text.bmp", std::vector<std::uint8_t>(300, 'x'));
    auto cut = Bmp24(64, 64, Gradient);
    // A row of 64 pixels is 192 bytes, already a multiple of 4 and so unpadded; the 10 bytes cut
    // are real pixel data, not padding.
    cut.resize(cut.size() - 10);
    WriteBytes(dir / "cut.bmp", cut);
    // Compression 4 is BMP's code for embedded JPEG data and gets a reason of its own, while 9
    // gets the general one.
    WriteBytes(dir / "jpeg.bmp", Bmp24(8, 8, Gradient, 4));
    WriteBytes(dir / "odd.bmp", Bmp24(8, 8, Gradient, 9));
    // The header claims 10,000,000,000 pixels and no pixel data follows. Expecting "image too
    // large" and not "truncated pixel data" means the size is judged before the data is missed.
    WriteBytes(dir / "huge.bmp", testing::MakeBmpFile({.width = 100000, .height = 100000}, {}));
    const std::vector<std::uint8_t> existing(10, 0x42);
    WriteBytes(dir / "existing.d88", existing);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {{"text.bmp", "not a BMP file"},
                 {"cut.bmp", "truncated pixel data"},
                 {"odd.bmp", "unsupported compression"},
                 {"huge.bmp", "image too large"},
                 {"jpeg.bmp", "JPEG"},
                 {"missing.bmp", "not found"}};
    for (const auto& c : cases) {
        // Each bad input runs against one output that exists and two that don't, so the checks
        // after the loops cover both overwriting a file and leaving a new one behind.
        for (const char* output : {"existing.d88", "new.d88", "new.bmp"}) {
            auto r = RunCli(dir, {"convert", c.file, "-o", output});
            EXPECT_EQ(r.status, 1) << c.file;
            EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    EXPECT_EQ(ReadBytes(dir / "existing.d88"), existing);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.d88"));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.bmp"));
}

// The conversion options reach the picture: the pictures are those of a separate model of the
// area resampling and the dithers.
TEST(CliBmp, ConversionOptionsChooseTheResamplingDitherAndFraming) {
    TempDir dir;
    // 1297 / 320 and 731 / 200 are both fractions (about 4.05 and 3.66), so area resampling has to
    // weigh source pixels that lie only partly under an output pixel.
    WriteBytes(dir / "busy.bmp", Bmp24(1297, 731, Gradient));
    // A crc of 0 isn't a checksum here: it marks options that spell out the defaults, whose output
    // must equal default.ram in full, the bytes after the picture included.
    const struct {
        std::vector<std::string> options;
        std::uint32_t crc;
    } cases[] = {
        {{"--resample", "area"}, 0x209A4F86u},
        {{"--resample=area", "--dither=floyd-steinberg"}, 0x2620AA7Cu},
        {{"--dither", "atkinson", "--linear", "--resample", "area"}, 0x1692254Du},
        {{"--frame", "fill", "--resample", "area", "--dither", "ordered"}, 0x69EBAF97u},
        {{"--frame=stretch", "--linear", "--dither", "floyd-steinberg"}, 0x76B856FEu},
        {{"--resample", "point", "--dither", "sierra-lite", "--frame", "fit"}, 0},
        // The adjustments as the conversion's own tests pin them; neutral values, however
        // written, change nothing.
        {{"--brightness", "15", "--contrast", "30", "--saturation", "140", "--gamma", "1.6"},
         0x7E5468ABu},
        {{"--resample=area", "--brightness=-40", "--contrast", "-20", "--saturation=60", "--gamma",
          "0.35"},
         0xD3F32A19u},
        {{"--gamma", "2.50", "--resample", "area"}, 0x161CE566u},
        {{"--brightness", "0", "--contrast", "+0", "--saturation", "100", "--gamma", "1.00"}, 0},
    };
    ASSERT_EQ(RunCli(dir, {"convert", "busy.bmp", "-o", "default.ram"}).status, 0);
    for (const auto& c : cases) {
        std::vector<std::string> args{"convert", "busy.bmp", "-o", "out.ram"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = RunCli(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto image = ReadBytes(dir / "out.ram");
        if (c.crc != 0)
            EXPECT_EQ(PictureCrc(image), c.crc) << c.options[0];
        else
            EXPECT_EQ(image, ReadBytes(dir / "default.ram"));
    }
}

// A value outside an adjustment's range, or not a number of its kind, is a usage error that
// says the range, and nothing is written.
TEST(CliBmp, AdjustmentValuesOutsideTheirRangesAreRefused) {
    TempDir dir;
    WriteBytes(dir / "pic.bmp", Bmp24(4, 4, Gradient));
    const std::string brightness = "--brightness must be a whole number from -100 to 100";
    const std::string contrast = "--contrast must be a whole number from -100 to 100";
    const std::string saturation = "--saturation must be a whole number from 0 to 200";
    const std::string gamma = "--gamma must be a number from 0.2 to 5.0 in steps of 0.01";
    // The cases sit just past a limit (101, 201, 0.19, 5.01) or are malformed, and the message
    // quotes the value as typed, even when it is empty. 99999999999 doesn't fit a 32-bit integer
    // and must be refused, not wrapped into the range.
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--brightness", "101"}, brightness + ", not \"101\""},
        {{"--brightness=-101"}, brightness + ", not \"-101\""},
        {{"--brightness", "1.5"}, brightness + ", not \"1.5\""},
        {{"--brightness="}, brightness + ", not \"\""},
        {{"--contrast", "++3"}, contrast + ", not \"++3\""},
        {{"--contrast", "99999999999"}, contrast + ", not \"99999999999\""},
        {{"--saturation", "201"}, saturation + ", not \"201\""},
        {{"--saturation", "50%"}, saturation + ", not \"50%\""},
        {{"--saturation", "-1"}, saturation + ", not \"-1\""},
        {{"--gamma", "0.19"}, gamma + ", not \"0.19\""},
        {{"--gamma", "5.01"}, gamma + ", not \"5.01\""},
        {{"--gamma", "1.234"}, gamma + ", not \"1.234\""},
        {{"--gamma", "1."}, gamma + ", not \"1.\""},
        {{"--gamma", ".5"}, gamma + ", not \".5\""},
        {{"--gamma", "-1"}, gamma + ", not \"-1\""},
        {{"--gamma", "1,5"}, gamma + ", not \"1,5\""},
    };
    for (const auto& c : cases) {
        for (const char* command : {"convert", "compare"}) {
            std::vector<std::string> args{command, "pic.bmp"};
            // compare needs a second file, but pic.d88 is never made. Status 2 rather than 1 shows
            // that the option's value is refused before the missing disk is noticed.
            if (std::string(command) == "compare") args.push_back("pic.d88");
            args.insert(args.end(), c.options.begin(), c.options.end());
            const auto r = RunCli(dir, args);
            EXPECT_EQ(r.status, 2) << c.message;
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "quorvel-cli: " + c.message);
        }
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pic.bmp"});
}

TEST(CliBmp, HelpListsEveryConversionChoice) {
    TempDir dir;
    for (const char* command : {"convert", "compare"}) {
        const auto help = RunCli(dir, {command, "--help"});
        for (const char* text :
             {"--resample point|area", "--dither KIND", "sierra-lite", "floyd-steinberg",
              "atkinson", "ordered", "none", "--linear", "--frame fit|fill|stretch"})
            EXPECT_NE(help.out.find(text), std::string::npos) << command << ": " << text;
    }
}

// The readout fits the original as the picture was framed: convert --report and compare with the
// same options agree, and compare with another framing measures something else.
TEST(CliBmp, ReadoutFollowsTheFraming) {
    TempDir dir;
    // 900 by 400 is wider in shape than 320 by 200, so the framings differ: fill scales by 200 /
    // 400 to 450 columns and cuts 130 of them, while fit scales by 320 / 900 to about 142 rows.
    WriteBytes(dir / "wide.bmp", Bmp24(900, 400, Gradient));
    const std::vector<std::string> options{"--frame", "fill", "--resample", "area"};
    std::vector<std::string> args{"convert", "wide.bmp", "-o", "out.d88", "--report"};
    args.insert(args.end(), options.begin(), options.end());
    const auto converted = RunCli(dir, args);
    ASSERT_EQ(converted.status, 0) << converted.err;
    args = {"compare", "wide.bmp", "out.d88"};
    args.insert(args.end(), options.begin(), options.end());
    const auto same = RunCli(dir, args);
    ASSERT_EQ(same.status, 0) << same.err;
    // Whole outputs can be compared because both start with the same disk name.
    EXPECT_EQ(same.out, converted.out);
    const auto fitted = RunCli(dir, {"compare", "wide.bmp", "out.d88"});
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    EXPECT_NE(fitted.out, same.out);
}

TEST(CliBmp, UsageErrors) {
    TempDir dir;
    WriteBytes(dir / "pic.bmp", Bmp24(4, 4, Gradient));
    // The cases mix unknown output extensions, options given to a command that doesn't take them,
    // unknown values and a missing value. No pic.d88 exists, so status 2 again means the arguments
    // were checked first.
    for (auto args : std::vector<std::vector<std::string>>{
             {"convert", "pic.bmp", "-o", "pic.png"},
             {"export", "pic.d88", "--no-diffusion", "-o", "x.bmp"},
             {"info", "pic.d88", "--no-diffusion"},
             {"export", "pic.d88", "-o", "x.png"},
             {"convert", "pic.bmp", "--dither", "bayer"},
             {"convert", "pic.bmp", "--resample=cubic"},
             {"convert", "pic.bmp", "--frame"},
             {"compare", "pic.bmp", "pic.d88", "--dither", "bayer"},
             {"export", "pic.d88", "-o", "x.bmp", "--resample", "area"},
             {"info", "pic.d88", "--linear"}}) {
        auto r = RunCli(dir, args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args.back();
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pic.bmp"});
}

}  // namespace
}  // namespace quorvel
