/*
 * Converts between a packed DIB and a BMP file by adding or removing the 14-byte file header. Both
 * directions ask Measure where the pixel rows belong: going out, that offset goes into the file
 * header; coming in, it is compared with the header's own offset so that a gap before the rows can
 * be dropped.
 */
#include "doc/bmp_file_form.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "doc/packed_dib_layout.h"

namespace quorvel {

namespace {

constexpr std::uint64_t kMaxFileBytes = std::numeric_limits<std::uint32_t>::max();

std::optional<PackedDibLayout> Measure(std::span<const std::uint8_t> packed) {
    if (packed.size() < kBitmapInfoHeaderBytes) return std::nullopt;
    return MeasurePackedDib(ReadBitmapInfoHeader(packed.first<kBitmapInfoHeaderBytes>()));
}

Failure Refuse(PictureCause error) { return PictureFailure({}, error); }

}  // namespace

// Both sums are 32-bit, so the caller must make sure they fit. For pixelOffset 40 and 1040 packed
// bytes the file size is 1054 and the rows start at 54.
BmpFileHeaderBytes MakeBmpFileHeader(std::uint32_t pixelOffset, std::uint32_t packedBytes) {
    BmpFileHeaderBytes h{};
    StoreLe16(h.data() + kFileTypeOffset, kBitmapFileType);
    StoreLe32(h.data() + kFileSizeOffset,
              static_cast<std::uint32_t>(kBitmapFileHeaderBytes) + packedBytes);
    StoreLe32(h.data() + kFileOffBitsOffset,
              static_cast<std::uint32_t>(kBitmapFileHeaderBytes) + pixelOffset);
    return h;
}

std::vector<std::uint8_t> BmpFileFromPackedDib(std::span<const std::uint8_t> packed) {
    const std::optional<PackedDibLayout> layout = Measure(packed);
    if (!layout || packed.size() < layout->pixelOffset ||
        packed.size() > kMaxFileBytes - kBitmapFileHeaderBytes)
        return {};
    const BmpFileHeaderBytes header = MakeBmpFileHeader(
        static_cast<std::uint32_t>(layout->pixelOffset), static_cast<std::uint32_t>(packed.size()));
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

Result<GlobalMemory> PackedDibFromBmpFile(std::span<const std::uint8_t> file) {
    // A file too short for the two type bytes is reported as notBmp, and one that has them but
    // ends within either header as truncatedHeader.
    if (file.size() < sizeof(std::uint16_t) || LoadLe16(file.data()) != kBitmapFileType)
        return Refuse(PictureCause::notBmp);
    if (file.size() < kBitmapFileHeaderBytes) return Refuse(PictureCause::truncatedHeader);
    const std::uint32_t offBits = LoadLe32(file.data() + kFileOffBitsOffset);
    if (offBits < kBitmapFileHeaderBytes) return Refuse(PictureCause::badPixelOffset);
    const std::span<const std::uint8_t> body = file.subspan(kBitmapFileHeaderBytes);
    if (body.size() < kBitmapInfoHeaderBytes) return Refuse(PictureCause::truncatedHeader);
    const std::uint64_t rowsAt = offBits - kBitmapFileHeaderBytes;

    // A header the layout cannot measure goes on as it stands, for the import to refuse.
    const std::optional<PackedDibLayout> layout = Measure(body);
    // These defaults make head the whole body and rows empty, which serves a file without a gap
    // and one whose header was not measured.
    std::uint64_t tableEnd = body.size();
    std::uint64_t gap = 0;
    if (layout && rowsAt != layout->pixelOffset) {
        // Past this test gap cannot exceed the body, so the size below does not wrap. With rowsAt
        // 56 and a layout offset of 40, gap is 16 and a body of 1056 bytes yields a block of 1040.
        if (rowsAt < layout->pixelOffset || rowsAt > body.size())
            return Refuse(PictureCause::badPixelOffset);
        tableEnd = layout->pixelOffset;
        gap = rowsAt - tableEnd;
    }

    GlobalMemory block = GlobalMemory::Alloc(body.size() - gap);
    if (!block) return Refuse(PictureCause::outOfMemory);
    {
        // The inner scope ends the lock's life before block is returned.
        const GlobalMemoryLock lock = block.Lock();
        if (!lock) return Refuse(PictureCause::outOfMemory);
        const auto head = body.first(static_cast<std::size_t>(tableEnd));
        const auto rows = body.subspan(static_cast<std::size_t>(tableEnd + gap));
        std::copy(rows.begin(), rows.end(),
                  std::copy(head.begin(), head.end(), lock.Bytes().begin()));
    }
    return block;
}

}  // namespace quorvel
