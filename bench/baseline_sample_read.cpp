// The least a conversion can do: map an uncompressed 24-bit bottom-up BMP file and read the
// 64000 pixels that the picture samples, nothing else. The comparison script times the
// command-line tool against this.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "convert/picture_format.h"
#include "convert/picture_framing.h"

namespace {

// Field positions count from the start of the file, so width is at 18, height at 22 and bit count
// at 28; the two headers together take 54 bytes.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kOffBitsAt = 10;
constexpr std::size_t kWidthAt = kFileHeaderBytes + 4;
constexpr std::size_t kHeightAt = kFileHeaderBytes + 8;
constexpr std::size_t kBitCountAt = kFileHeaderBytes + 14;
constexpr std::size_t kMinimumBytes = kFileHeaderBytes + 40;

std::uint32_t Le32(const std::uint8_t* p) {
    // Put together byte by byte, so neither alignment nor the machine's byte order matters. The
    // top byte is made unsigned before its shift, as a value of 128 or more would not fit a signed
    // int.
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
           static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: baseline_sample_read FILE.bmp\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat st {};
    // The size test also guards the header reads below, which reach into the first 54 bytes
    // without further checks.
    if (fd < 0 || fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < kMinimumBytes) {
        std::fprintf(stderr, "baseline_sample_read: %s: cannot be read\n", argv[1]);
        return 1;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (mapped == MAP_FAILED) return 1;
    const auto* file = static_cast<const std::uint8_t*>(mapped);

    const std::int32_t width = static_cast<std::int32_t>(Le32(file + kWidthAt));
    const std::int32_t height = static_cast<std::int32_t>(Le32(file + kHeightAt));
    const std::uint32_t offBits = Le32(file + kOffBitsAt);
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // stride of 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // Negative heights, which mark top-down files, are refused because the row formula below
    // counts from the bottom. The last test keeps every row inside the mapping.
    if (file[kBitCountAt] != 24 || width <= 0 || height <= 0 ||
        offBits + stride * static_cast<std::size_t>(height) > size) {
        std::fprintf(stderr, "baseline_sample_read: %s: not an uncompressed 24-bit BMP\n", argv[1]);
        return 1;
    }

    const quorvel::PictureFrame frame = quorvel::FramePicture(width, height, quorvel::Framing::fit);
    std::uint32_t sum = 0;
    for (int y = 0; y < quorvel::kPictureHeight; ++y) {
        const std::int64_t ry = quorvel::SampleIndex(frame.rows, y);
        // Picture rows that fall outside the source, as in the bars of a fitted picture, read
        // nothing.
        if (!quorvel::InsideSource(frame.rows, ry)) continue;
        const std::uint8_t* row =
            file + offBits + stride * static_cast<std::size_t>(height - 1 - ry);
        for (int x = 0; x < quorvel::kPictureWidth; ++x) {
            const std::int64_t rx = quorvel::SampleIndex(frame.columns, x);
            if (!quorvel::InsideSource(frame.columns, rx)) continue;
            const std::uint8_t* p = row + 3 * rx;
            // Each pixel read feeds the sum, and the sum is printed, so the compiler cannot drop
            // the reads. Unsigned overflow simply wraps.
            sum = sum * 31 + (p[0] | p[1] << 8 | p[2] << 16);
        }
    }
    munmap(mapped, size);
    std::printf("%08X\n", sum);
    return 0;
}
