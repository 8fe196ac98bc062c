/*
 * Encodes small photos, runs the built program on them and checks its exit status, messages and
 * output files. Each test writes its pictures into its own TempDir and starts the program there
 * through RunCli, so arguments and error texts use bare file names. Good pictures must convert
 * with status 0. Pictures that are cut, damaged, too large or hostile must end with status 1 and a
 * message naming the file, and a bad option value with status 2.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

#include "cli_runner.h"
#include "support/picture_encoders.h"

namespace quorvel {
namespace {

using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

// Red follows the column in steps of 5, green the row, and blue stays at 0x80. At (60, 2) red is
// 300 & 0xFF = 44 and green 2, which gives 0x80022C.
std::uint32_t Colour(int x, int y) {
    return static_cast<std::uint32_t>((x * 5) & 0xFF) | static_cast<std::uint32_t>(y & 0xFF) << 8 |
           0x80u << 16;
}

testing::Rgba ColourRgba(int x, int y) { return testing::Opaque(Colour(x, y)); }

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro and Clang through __has_feature, so both are asked.
// DecompressionBombsStaySmall reads the result.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// A zlib stream of mebibytes MiB of zeros in about a thousandth of that: one flushed block of a
// mebibyte, repeated, then an empty last block and the checksum.
std::vector<std::uint8_t> ZeroBomb(std::uint32_t mebibytes) {
    constexpr std::uint32_t kMebibyte = 1u << 20;
    constexpr std::uint32_t kAdlerBase = 65521;
    // One mebibyte of output space is ample for a mebibyte of zeros, so a single deflate call
    // takes all the input and finishes the flush.
    std::vector<std::uint8_t> zeros(kMebibyte), block(kMebibyte);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // Each call compresses the same zeros through the same stream. A full flush ends on a byte
    // boundary and forgets the earlier data, so what the next call produces refers to nothing
    // before it.
    const auto flushed = [&] {
        z.next_in = zeros.data();
        z.avail_in = kMebibyte;
        z.next_out = block.data();
        z.avail_out = kMebibyte;
        deflate(&z, Z_FULL_FLUSH);
        return std::vector<std::uint8_t>(block.data(), z.next_out);
    };
    std::vector<std::uint8_t> out = flushed();
    // Only the first call's output carries the zlib header. This second one is bare block data,
    // which is why it can be appended any number of times.
    const std::vector<std::uint8_t> repeated = flushed();
    deflateEnd(&z);
    // Counting starts at 1 because out already holds the first mebibyte.
    for (std::uint32_t k = 1; k < mebibytes; ++k)
        out.insert(out.end(), repeated.begin(), repeated.end());
    // Over zeros the checksum's first sum stays 1 and the second counts the bytes.
    const std::uint32_t adler =
        static_cast<std::uint32_t>(std::uint64_t{mebibytes} * kMebibyte % kAdlerBase) << 16 | 1;
    // These two bytes are an empty final block with fixed codes. The stream was never finished
    // through deflate, so its end is written by hand.
    out.insert(out.end(), {0x03, 0x00});
    // The checksum goes out highest byte first, as zlib streams need. For 1000 MiB the count is
    // 1048576000 % 65521 = 43437, so the bytes are A9 AD 00 01.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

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
        // From the second file on, out.ram already exists with the right size, so the status check
        // is what shows that this run succeeded.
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
        // The photo's full name stays in the disk's name, so the two photos get separate disks.
        const std::string disk = file + ".d88";
        const auto report = RunCli(dir, {"convert", file, "-o", disk, "--report"});
        EXPECT_EQ(report.status, 0) << file << ": " << report.err;
        EXPECT_EQ(report.out.rfind(disk + ": PSNR ", 0), 0u) << report.out;
        const auto compare = RunCli(dir, {"compare", file, disk});
        EXPECT_EQ(compare.status, 0) << file << ": " << compare.err;
        // The readout starts with the disk's name, so the two texts can match only because both
        // commands are given the same one.
        EXPECT_EQ(compare.out, report.out);
    }
}

TEST(CliPhoto, BrokenPhotosSayWhyAndWriteNothing) {
    TempDir dir;
    auto jpeg = testing::EncodeJpeg(256, 256, Colour);
    jpeg.resize(jpeg.size() / 2);
    WriteBytes(dir / "cut.jpg", jpeg);
    auto png = testing::EncodePng(256, 256, ColourRgba);
    // The fill spares the 8-byte signature and the 25-byte IHDR chunk at the front and the 12-byte
    // IEND chunk at the end. The file still looks like a PNG, and the error has to come from its
    // picture data.
    std::fill(png.begin() + 60, png.end() - 12, std::uint8_t{0x5A});
    WriteBytes(dir / "damaged.png", png);
    // Cut inside their signatures.
    WriteBytes(dir / "seven.png", std::span(png).first(7));
    WriteBytes(dir / "two.jpg", std::span(jpeg).first(2));
    WriteBytes(dir / "riff.webp", std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 9, 9, 9, 9, 'W'});
    // A lossless JPEG: the same picture under the marker of that process.
    auto lossless = testing::EncodeJpeg(16, 16, Colour);
    const std::uint8_t kBaseline[] = {0xFF, 0xC0};
    // FF C0 opens the frame header of a baseline JPEG, and C3 in place of C0 declares the lossless
    // process. The assertion keeps the write below from going through the end iterator.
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
        // Exactly one newline means one line of error text, without a usage text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "new.d88"));
}

// Pictures over the pixel limit are refused, in convert and in the readout, with the picture's
// size and the limit; --max-pixels sets the limit.
TEST(CliPhoto, PicturesOverThePixelLimitAreRefused) {
    TempDir dir;
    // 65536 x 65536 is 2^32 pixels, a product that would wrap to 0 in 32 bits. The file has no
    // picture data, so the refusal must rest on the header's size.
    WriteBytes(dir / "huge.png", testing::PngHeaderOnly(65536, 65536, false));
    WriteBytes(dir / "photo.png", testing::EncodePng(2000, 1500, ColourRgba));
    ASSERT_EQ(RunCli(dir, {"convert", "photo.png", "-o", "photo.d88"}).status, 0);
    // The photo has 2000 x 1500 = 3000000 pixels. A limit of 2999999 is one too few, yet both
    // figures round to 3 megapixels in the message.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"convert", "huge.png", "-o", "new.d88"},
         "quorvel-cli: huge.png: picture too large: 4295 megapixels, the limit is 256\n"},
        {{"convert", "photo.png", "-o", "new.d88", "--max-pixels", "2999999"},
         "quorvel-cli: photo.png: picture too large: 3 megapixels, the limit is 3\n"},
        {{"compare", "photo.png", "photo.d88", "--max-pixels=1000000"},
         "quorvel-cli: photo.png: picture too large: 3 megapixels, the limit is 1\n"},
    };
    for (const auto& c : cases) {
        const auto r = RunCli(dir, c.args);
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_EQ(r.err, c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "new.d88"));
    // A picture of exactly the limit is converted and measured.
    const auto report =
        RunCli(dir, {"convert", "photo.png", "-o", "r.d88", "--report", "--max-pixels", "3000000"});
    EXPECT_EQ(report.status, 0) << report.err;
    // 4294967297 is one above the highest value allowed. These are usage errors, hence status 2
    // and not the 1 of a refused picture.
    for (const char* value : {"0", "-1", "x", "4294967297", ""}) {
        const auto r =
            RunCli(dir, {"convert", "photo.png", "-o", "new.d88", "--max-pixels", value});
        EXPECT_EQ(r.status, 2) << value;
        EXPECT_EQ(r.err.rfind("quorvel-cli: --max-pixels must be a number from 1 to 4294967296", 0),
                  0u)
            << r.err;
    }
}

// A PNG of a megabyte whose text or profile would inflate to 1000 MiB stays within an address
// space of 400 MB: text is never inflated, a profile only up to its limit.
TEST(CliPhoto, DecompressionBombsStaySmall) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more than the limit";
    TempDir dir;
    const auto bomb = ZeroBomb(1000);
    // A zTXt chunk holds a keyword, a zero byte, a compression method byte and then the zlib
    // stream. The iCCP chunk below has the same layout with a profile name.
    std::vector<std::uint8_t> text{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    text.insert(text.end(), bomb.begin(), bomb.end());
    std::vector<std::uint8_t> profile{'i', 'c', 'c', 0, 0};
    profile.insert(profile.end(), bomb.begin(), bomb.end());
    WriteBytes(dir / "text.png",
               testing::EncodePng(64, 48, ColourRgba, {.chunks = {{"zTXt", text}}}));
    WriteBytes(dir / "profile.png",
               testing::EncodePng(64, 48, ColourRgba, {.chunks = {{"iCCP", profile}}}));
    // ulimit counts in KiB. The semicolon makes it a command of its own in the shell that then
    // starts the program, which inherits the limit.
    const testing::CliOptions limited{.prefix = "ulimit -v 400000;"};
    const auto converted = RunCli(dir, {"convert", "text.png", "-o", "text.d88"}, limited);
    EXPECT_EQ(converted.status, 0) << converted.err;
    const auto refused = RunCli(dir, {"convert", "profile.png", "-o", "profile.d88"}, limited);
    EXPECT_EQ(refused.status, 1);
    // The exact message shows that the program refused the profile itself and did not die at the
    // memory limit.
    EXPECT_EQ(refused.err, "quorvel-cli: profile.png: unreadable colour profile\n");
}

}  // namespace
}  // namespace quorvel
