#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

#include "cli_runner.h"

namespace quorvel {
namespace {

using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

constexpr std::size_t kPictureBytes = 128000;
constexpr std::size_t kBmpFileBytes = 128066;

// These tests write their BMP files with their own small writer, not the shared one in support/,
// so that the program is checked against an independent reading of the format.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// An uncompressed 24-bit bottom-up BMP file whose pixel (x, y) has red (x*7 + y*3), green
// (x*y + 13) and blue ((x^y)*5), all modulo 256; compression and size as asked.
std::vector<std::uint8_t> GradientBmp(std::int32_t width, std::int32_t height,
                                      std::uint32_t compression = 0) {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t pixels = width > 4096 ? 0 : stride * height;
    std::vector<std::uint8_t> file(54 + pixels);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<std::uint32_t>(file.size()));
    Put32(file, 10, 54);
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<std::uint32_t>(width));
    Put32(file, 22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    Put32(file, 30, compression);
    for (std::int32_t y = 0; y < height && pixels != 0; ++y) {
        std::uint8_t* row = file.data() + 54 + stride * (height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>((x ^ y) * 5);
            row[3 * x + 1] = static_cast<std::uint8_t>(x * y + 13);
            row[3 * x + 2] = static_cast<std::uint8_t>(x * 7 + y * 3);
        }
    }
    return file;
}

std::uint32_t PictureCrc(const std::vector<std::uint8_t>& image) {
    return static_cast<std::uint32_t>(
        crc32(0, image.data(), static_cast<uInt>(std::min(image.size(), kPictureBytes))));
}

// The pictures are those of a separate model of the fitting and diffusion.
TEST(CliBmp, ConvertFitsABmpFileWithAndWithoutDiffusion) {
    TempDir dir;
    WriteBytes(dir / "wide.bmp", GradientBmp(640, 480));
    auto r = RunCli(dir, {"convert", "wide.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli(dir, {"export", "wide.d88", "-o", "wide.ram"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto image = ReadBytes(dir / "wide.ram");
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
    WriteBytes(dir / "pic.bmp", GradientBmp(97, 61));
    ASSERT_EQ(RunCli(dir, {"convert", "pic.bmp", "-o", "preview.bmp"}).status, 0);
    ASSERT_EQ(RunCli(dir, {"convert", "pic.bmp", "-o", "pic.d88"}).status, 0);
    auto r = RunCli(dir, {"export", "pic.d88", "-o", "disk.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto preview = ReadBytes(dir / "preview.bmp");
    EXPECT_EQ(preview.size(), kBmpFileBytes);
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
    auto cut = GradientBmp(64, 64);
    cut.resize(cut.size() - 10);
    WriteBytes(dir / "cut.bmp", cut);
    WriteBytes(dir / "jpeg.bmp", GradientBmp(8, 8, 4));
    WriteBytes(dir / "odd.bmp", GradientBmp(8, 8, 9));
    WriteBytes(dir / "huge.bmp", GradientBmp(100000, 100000));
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
    WriteBytes(dir / "busy.bmp", GradientBmp(1297, 731));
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

TEST(CliBmp, HelpListsEveryConversionChoice) {
    TempDir dir;
    const auto help = RunCli(dir, {"--help"});
    for (const char* text :
         {"--resample point|area", "--dither sierra-lite|floyd-steinberg|atkinson|ordered|none",
          "--linear", "--frame fit|fill|stretch"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

TEST(CliBmp, UsageErrors) {
    TempDir dir;
    WriteBytes(dir / "pic.bmp", GradientBmp(4, 4));
    for (auto args : std::vector<std::vector<std::string>>{
             {"convert", "pic.bmp", "-o", "pic.png"},
             {"export", "pic.d88", "--no-diffusion", "-o", "x.bmp"},
             {"info", "pic.d88", "--no-diffusion"},
             {"export", "pic.d88", "-o", "x.png"},
             {"convert", "pic.bmp", "--dither", "bayer"},
             {"convert", "pic.bmp", "--resample=cubic"},
             {"convert", "pic.bmp", "--frame"},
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
