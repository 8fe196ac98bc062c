/*
 * Builds the outgoing forms of the picture, each from the one before. The words of m_vram become a
 * 5-6-5 DIB section, the section is packed with its header and masks into a memory block, and the
 * block is written behind a file header as a BMP file. A failure at an early stage comes out of
 * the later ones as an empty result or a Failure.
 */
#include "doc/picture_export.h"

#include <algorithm>
#include <utility>

#include "doc/bmp_file_form.h"
#include "doc/quorvel_doc.h"
#include "framework/atomic_file.h"
#include "framework/exceptions.h"

namespace quorvel {

namespace {

// The three masks follow the 40-byte header directly, at 40, 44 and 48, and end at 52, where the
// pixel rows start.
constexpr std::size_t kRedMaskOffset = kBitmapInfoHeaderBytes;
constexpr std::size_t kGreenMaskOffset = kRedMaskOffset + kMaskBytes;
constexpr std::size_t kBlueMaskOffset = kGreenMaskOffset + kMaskBytes;

}  // namespace

std::array<std::uint8_t, kPictureInfoBytes> PictureBitmapInfo() {
    std::array<std::uint8_t, kPictureInfoBytes> info{};
    BitmapInfoHeader h{};
    h.biSize = kBitmapInfoHeaderBytes;
    h.biWidth = kPictureWidth;
    // A positive height makes the DIB bottom-up, which the row order in CreatePictureBitmap relies
    // on.
    h.biHeight = kPictureHeight;
    h.biPlanes = 1;
    h.biBitCount = kPictureBitCount;
    h.biCompression = kBiBitfields;
    WriteBitmapInfoHeader(h, std::span(info).first<kBitmapInfoHeaderBytes>());
    StoreLe32(info.data() + kRedMaskOffset, kRgb565Masks[0]);
    StoreLe32(info.data() + kGreenMaskOffset, kRgb565Masks[1]);
    StoreLe32(info.data() + kBlueMaskOffset, kRgb565Masks[2]);
    return info;
}

std::unique_ptr<DibSection> CQuorvelDoc::CreatePictureBitmap() {
    const auto info = PictureBitmapInfo();
    BitmapResult created = DibSection::Create(info);
    if (!created) return nullptr;
    std::unique_ptr<DibSection> section = std::move(created.value());
    std::span<std::uint8_t> bits = section->Bits();
    if (bits.size() < kPictureBytes) return nullptr;
    for (int r = 0; r < kPictureHeight; ++r) {
        // Rows are stored from the bottom: picture row 0 goes to offset 640 * 199 = 127360 and row
        // 199 to offset 0.
        std::uint8_t* row = bits.data() + kPictureRowBytes * (kPictureHeight - 1 - r);
        for (int x = 0; x < kPictureWidth; ++x) {
            const std::size_t at = PictureWordOffset(x, r);
            const std::uint16_t grb = LoadLe16(m_vram.data() + at);
            StoreLe16(row + 2 * x, GrbTo565(grb));
        }
    }
    return section;
}

// Returns an empty block on failure. The two sizes are optional and are written before the
// allocation, so they may be set even when the result is empty.
GlobalMemory CQuorvelDoc::CreatePackedDib(std::uint32_t* headerSize, std::uint32_t* dataSize) {
    const std::unique_ptr<DibSection> bitmap = CreatePictureBitmap();
    if (!bitmap) return {};
    const DibSectionDescription ds = bitmap->DescribeSection();
    const std::span<const std::uint8_t> pixels = std::as_const(*bitmap).Bits();
    if (pixels.size() < kPictureBytes) return {};
    if (headerSize) *headerSize = kPictureInfoBytes;
    if (dataSize) *dataSize = kPictureBytes;

    GlobalMemory block = GlobalMemory::Alloc(kPackedPictureBytes);
    if (!block) return {};
    {
        // The inner scope releases the lock before the block is returned.
        const GlobalMemoryLock lock = block.Lock();
        if (!lock || lock.Bytes().size() < kPackedPictureBytes) return {};
        std::uint8_t* out = lock.Bytes().data();
        WriteBitmapInfoHeader(ds.dsBmih, lock.Bytes().first<kBitmapInfoHeaderBytes>());
        StoreLe32(out + kRedMaskOffset, ds.dsBitfields[0]);
        StoreLe32(out + kGreenMaskOffset, ds.dsBitfields[1]);
        StoreLe32(out + kBlueMaskOffset, ds.dsBitfields[2]);
        std::copy_n(pixels.data(), kPictureBytes, out + kPictureInfoBytes);
    }
    return block;
}

bool CQuorvelDoc::SaveBmpFile(const std::filesystem::path& path, Failure* why, CommitMode mode) {
    auto fail = [&](Failure failure) {
        if (why) *why = std::move(failure);
        return false;
    };
    const Failure outOfMemory{Failure::Kind::saveFailed, CFileException::none, path,
                              "out of memory"};
    std::uint32_t headerSize = 0;
    std::uint32_t dataSize = 0;
    const GlobalMemory block = CreatePackedDib(&headerSize, &dataSize);
    if (!block) return fail(outOfMemory);
    const GlobalMemoryLock lock = block.Lock();
    // 52 + 128000 = 128052 bytes. The locked block may be larger than that, so only this many
    // bytes are written to the file.
    const std::uint64_t packedBytes = std::uint64_t{headerSize} + dataSize;
    if (!lock || lock.Bytes().size() < packedBytes) return fail(outOfMemory);
    const BmpFileHeaderBytes fileHeader = MakeBmpFileHeader(headerSize, headerSize + dataSize);
    try {
        AtomicFile file(path);
        file.Write(fileHeader);
        file.Write(lock.Bytes().first(static_cast<std::size_t>(packedBytes)));
        // Commit comes after both writes, so an exception from either one skips it and becomes the
        // returned failure.
        file.Commit(mode);
    } catch (const CFileException& e) {
        return fail(FileExceptionFailure(e));
    }
    return true;
}

}  // namespace quorvel
