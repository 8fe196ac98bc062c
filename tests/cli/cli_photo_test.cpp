#include <gtest/gtest.h>

#include <algorithm>

#include "cli_runner.h"
#include "support/picture_encoders.h"

namespace quorvel {
namespace {

using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

std::uint32_t Colour(int x, int y) {
    return static_cast<std::uint32_t>((x * 5) & 0xFF) | static_cast<std::uint32_t>(y & 0xFF) << 8 |
           0x80u << 16;
}

testing::Rgba ColourRgba(int x, int y) { return testing::Opaque(Colour(x, y)); }

// The content tells the format, whatever the name says.
TEST(CliPhoto, ConvertReadsEachFormatByItsContent) {
    TempDir dir;
    WriteBytes(dir / "jpeg.png", testing::EncodeJpeg(640, 480, Colour));
    WriteBytes(dir / "png.jpg", testing::EncodePng(640, 480, ColourRgba));
    WriteBytes(dir / "gif.webp", testing::EncodeGif(64, 48, [](int x, int) {
                   return static_cast<std::uint8_t>(x % 4);
               }));
    WriteBytes(dir / "webp.gif", testing::EncodeWebp(64, 48, ColourRgba));
    for (const char* file : {"jpeg.png", "png.jpg", "gif.webp", "webp.gif"}) {
        const auto r = RunCli(dir, {"convert", file, "-o", "out.ram"});
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
        EXPECT_EQ(ReadBytes(dir / "out.ram").size(), 131072u) << file;
    }
}

// The readout reads the original photo as convert reads it, in either command.
TEST(CliPhoto, QualityReadoutOfPhotos) {
    TempDir dir;
    WriteBytes(dir / "photo.jpg", testing::EncodeJpeg(1280, 960, Colour));
    WriteBytes(dir / "photo.png", testing::EncodePng(640, 480, ColourRgba));
    for (const std::string file : {"photo.jpg", "photo.png"}) {
        const std::string disk = file + ".d88";
        const auto report = RunCli(dir, {"convert", file, "-o", disk, "--report"});
        EXPECT_EQ(report.status, 0) << file << ": " << report.err;
        EXPECT_EQ(report.out.rfind(disk + ": PSNR ", 0), 0u) << report.out;
        const auto compare = RunCli(dir, {"compare", file, disk});
        EXPECT_EQ(compare.status, 0) << file << ": " << compare.err;
        EXPECT_EQ(compare.out, report.out);
    }
}

TEST(CliPhoto, BrokenPhotosSayWhyAndWriteNothing) {
    TempDir dir;
    auto jpeg = testing::EncodeJpeg(256, 256, Colour);
    jpeg.resize(jpeg.size() / 2);
    WriteBytes(dir / "cut.jpg", jpeg);
    auto png = testing::EncodePng(256, 256, ColourRgba);
    std::fill(png.begin() + 60, png.end() - 12, std::uint8_t{0x5A});
    WriteBytes(dir / "damaged.png", png);
    // Cut inside their signatures.
    WriteBytes(dir / "seven.png", std::span(png).first(7));
    WriteBytes(dir / "two.jpg", std::span(jpeg).first(2));
    WriteBytes(dir / "riff.webp", std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 9, 9, 9, 9, 'W'});
    // A lossless JPEG: the same picture under the marker of that process.
    auto lossless = testing::EncodeJpeg(16, 16, Colour);
    const std::uint8_t kBaseline[] = {0xFF, 0xC0};
    const auto frame =
        std::search(lossless.begin(), lossless.end(), std::begin(kBaseline), std::end(kBaseline));
    ASSERT_NE(frame, lossless.end());
    frame[1] = 0xC3;
    WriteBytes(dir / "lossless.jpg", lossless);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"cut.jpg", "truncated pixel data"},
        {"damaged.png", "damaged picture data"},
        {"seven.png", "truncated picture file"},
        {"two.jpg", "truncated picture file"},
        {"riff.webp", "truncated picture file"},
        {"lossless.jpg", "unsupported JPEG process (lossless or hierarchical)"},
    };
    for (const auto& c : cases) {
        const auto r = RunCli(dir, {"convert", c.file, "-o", "new.d88"});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "new.d88"));
}

}  // namespace
}  // namespace quorvel
