/*
 * Boots disks with the program's `boot` command and checks the picture it draws against colours
 * computed here from the same memory image. A patterned .ram file is converted to a disk, the disk
 * is booted to a PNG, and the PNG is decoded and compared pixel by pixel. Damaged copies of a good
 * disk then show which faults stop the boot and which still leave a picture behind.
 */
#include <gtest/gtest.h>

#include <spng.h>

#include <sys/stat.h>

#include <algorithm>

#include "cli_runner.h"

namespace quorvel {
namespace {

using testing::Contains;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

constexpr std::size_t kImage = 131072;
constexpr std::size_t kBootData = 688 + 16;  // the boot sector's data in a written disk
constexpr std::size_t kTrackTable = 32;

// The low byte of i * 167 repeats every 256 bytes; i >> 7 is what makes neighbouring blocks
// differ. Byte 0 is 0, for example, but byte 256 is 0 ^ 2 = 2, so data loaded one 256-byte sector
// off doesn't match.
std::vector<std::uint8_t> Pattern() {
    std::vector<std::uint8_t> bytes(kImage);
    for (std::size_t i = 0; i < kImage; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 167) ^ (i >> 7));
    return bytes;
}

struct Png {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

// Width and height are set only once the pixels are decoded, so a failure at any step leaves them
// 0 and the caller's size check stops the test before it indexes rgb.
Png DecodePng(const std::vector<std::uint8_t>& file) {
    Png png;
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, file.data(), file.size());
    spng_ihdr header{};
    std::size_t size = 0;
    if (spng_get_ihdr(ctx, &header) == 0 &&
        spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size) == 0) {
        png.rgb.resize(size);
        if (spng_decode_image(ctx, png.rgb.data(), size, SPNG_FMT_RGB8, 0) == 0) {
            png.width = header.width;
            png.height = header.height;
        }
    }
    spng_ctx_free(ctx);
    return png;
}

// The colour the board shows for the GRB word at picture pixel (x, y) of a VRAM image.
std::array<std::uint8_t, 3> Shown(const std::vector<std::uint8_t>& vram, int x, int y) {
    const std::size_t at = 2 * (320 * static_cast<std::size_t>(y) + x);
    // Words are stored low byte first. Bytes FF 03 give 0x03FF: green 0, red 31 and blue 31, shown
    // as (255, 0, 255).
    const unsigned w = vram[at] | vram[at + 1] << 8;
    const unsigned g = w >> 10, r = (w >> 5) & 31, b = w & 31;
    // Widening repeats the top bits in the low ones, so the largest value reaches 255: 31 becomes
    // 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
    return {static_cast<std::uint8_t>(r << 3 | r >> 2), static_cast<std::uint8_t>(g << 2 | g >> 4),
            static_cast<std::uint8_t>(b << 3 | b >> 2)};
}

TEST(CliBoot, TheBoardShowsTheDiskPicture) {
    TempDir dir;
    const auto vram = Pattern();
    WriteBytes(dir / "pic.ram", vram);
    ASSERT_EQ(RunCli(dir, {"convert", "pic.ram", "-o", "pic.d88"}).status, 0);

    const struct {
        int selector;
        int scale;
    } cases[] = {{0, 1}, {12, 4}};
    for (const auto& c : cases) {
        auto r = RunCli(dir, {"boot", "pic.d88", "-o", "board.png", "--selector",
                              std::to_string(c.selector), "--scale=" + std::to_string(c.scale)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Contains(r.out, "found at selector " + std::to_string(c.selector))) << r.out;
        // 512 sectors of 256 bytes are the 131072 bytes of the whole image, beyond the visible
        // picture too.
        EXPECT_TRUE(Contains(r.out, "sectors read: 512")) << r.out;
        EXPECT_TRUE(Contains(r.out, "equals the disk's VRAM image")) << r.out;
        EXPECT_EQ(r.err, "");

        const Png png = DecodePng(ReadBytes(dir / "board.png"));
        ASSERT_EQ(png.width, 320u * c.scale);
        ASSERT_EQ(png.height, 200u * c.scale);
        for (std::uint32_t y = 0; y < png.height; ++y)
            for (std::uint32_t x = 0; x < png.width; ++x) {
                // Integer division maps each scale by scale block to one picture pixel: at scale
                // 4, columns 0 to 3 must all show pixel 0.
                const auto want =
                    Shown(vram, static_cast<int>(x) / c.scale, static_cast<int>(y) / c.scale);
                const std::uint8_t* got = png.rgb.data() + 3 * (y * png.width + x);
                ASSERT_TRUE(std::equal(want.begin(), want.end(), got)) << x << ',' << y;
            }
    }
    ASSERT_EQ(RunCli(dir, {"boot", "pic.d88"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "pic.png"));
}

TEST(CliBoot, DisksThatDoNotLoadTheirPictureFail) {
    TempDir dir;
    WriteBytes(dir / "pic.ram", Pattern());
    ASSERT_EQ(RunCli(dir, {"convert", "pic.ram", "-o", "pic.d88"}).status, 0);
    const auto good = ReadBytes(dir / "pic.d88");

    // Track entries take four bytes, and entry 3 is cylinder 1, side 1, as 3 = 2 * 1 + 1. The
    // first two faults keep the boot from finishing, so no PNG appears; the last one finishes with
    // the wrong memory, so the PNG is written although the status is 1.
    const struct {
        const char* name;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        const char* reason;
        bool pictureWritten;
    } cases[] = {
        {"track entry 3 zero",
         kTrackTable + 4 * 3,
         {0, 0, 0, 0},
         "cylinder 1, side 1, sector 1",
         false},
        {"loader spins at its start", kBootData, {0x18, 0xFE}, "final loop", false},
        {"loader starts one sector late", kBootData + 0x39, {0x03}, "differs", true},
    };
    for (const auto& c : cases) {
        // Each fault goes into a fresh copy of the good disk, and the previous PNG is removed
        // below, so no case sees the effects of another.
        auto bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<long>(c.offset));
        WriteBytes(dir / "bad.d88", bad);
        std::filesystem::remove(dir / "bad.png");
        auto r = RunCli(dir, {"boot", "bad.d88"});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_TRUE(Contains(r.err, "bad.d88") && Contains(r.err, c.reason)) << c.name << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(std::filesystem::exists(dir / "bad.png"), c.pictureWritten) << c.name;
    }
}

#ifndef _WIN32  // A shell pipe and a FIFO; Windows has neither by a file name.
// A disk from a pipe or a FIFO is read once, for the boot and for the comparison.
TEST(CliBoot, DisksFromPipesAreReadOnce) {
    TempDir dir;
    WriteBytes(dir / "pic.ram", Pattern());
    ASSERT_EQ(RunCli(dir, {"convert", "pic.ram", "-o", "pic.d88"}).status, 0);
    ASSERT_EQ(mkfifo((dir / "fifo.d88").c_str(), 0600), 0);
    // The FIFO's writer runs in the background because opening a FIFO for writing blocks until a
    // reader opens it; in the foreground the program would never start.
    const struct {
        const char* prefix;
        const char* disk;
    } cases[] = {
        {"cat pic.d88 |", "/dev/stdin"},
        {"{ cat pic.d88 >fifo.d88 & } &&", "fifo.d88"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir / "board.png");
        const auto r = RunCli(dir, {"boot", c.disk, "-o", "board.png"}, {.prefix = c.prefix});
        EXPECT_EQ(r.status, 0) << c.disk << ": " << r.err;
        EXPECT_TRUE(Contains(r.out, "board memory: equals the disk's VRAM image")) << r.out;
        EXPECT_EQ(DecodePng(ReadBytes(dir / "board.png")).width, 320u) << c.disk;
    }
}
#endif

TEST(CliBoot, UsageErrors) {
    TempDir dir;
    WriteBytes(dir / "pic.ram", Pattern());
    // Only pic.ram exists, so status 2 rather than 1 shows that wrong arguments are refused before
    // a disk is looked for.
    for (auto args : std::vector<std::vector<std::string>>{{"boot", "pic.d88", "--selector", "2"},
                                                           {"boot", "pic.d88", "--scale", "3"},
                                                           {"boot", "pic.d88", "--scale"},
                                                           {"boot", "pic.d88", "-o", "x.bmp"},
                                                           {"boot", "a.d88", "b.d88"},
                                                           {"convert", "pic.ram", "--scale=2"}}) {
        auto r = RunCli(dir, args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_TRUE(Contains(r.err, "usage:"));
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pic.ram"});
}

}  // namespace
}  // namespace quorvel
