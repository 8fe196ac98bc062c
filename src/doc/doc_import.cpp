#include <algorithm>
#include <array>

#include "codecs/bmp_decoder.h"
#include "doc/dib_pixel_source.h"
#include "doc/packed_dib_layout.h"
#include "doc/picture_file.h"
#include "doc/picture_fitting.h"
#include "doc/quorvel_doc.h"
#include "doc/streamed_pixel_source.h"

namespace quorvel {

namespace {

bool Refuse(DibError* why, DibError error) {
    if (why) *why = error;
    return false;
}

}  // namespace

bool CQuorvelDoc::ImportBitmap(const CDibSection* bitmap) {
    if (!bitmap) return false;
    const DibPixelSource source(*bitmap);
    ScanIntoPicture(source, m_bDiffusion, std::span(m_vram).first<kPictureBytes>());
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, 0);
    return true;
}

bool CQuorvelDoc::ImportPackedDib(const CGlobalMemory& block, DibError* why) {
    if (block.Size() < kBitmapInfoHeaderBytes) return Refuse(why, DibError::truncatedHeader);
    const CGlobalLock lock = block.Lock();
    if (!lock) return Refuse(why, DibError::outOfMemory);
    const std::span<const std::uint8_t> bytes = lock.Bytes();
    const std::uint64_t blockSize = bytes.size();

    const BitmapInfoHeader header = ReadBitmapInfoHeader(bytes.first<kBitmapInfoHeaderBytes>());
    const std::optional<PackedDibLayout> layout = MeasurePackedDib(header);
    if (!layout) return Refuse(why, DibError::unsupportedHeader);
    if (blockSize < layout->RequiredBytes()) return Refuse(why, DibError::truncatedPixels);

    std::unique_ptr<CDibSection> section = CDibSection::Create(bytes, why);
    if (!section) return false;
    const std::span<std::uint8_t> bits = section->Bits();
    const std::uint64_t count =
        std::min({layout->pixelBytes, blockSize - layout->pixelOffset, std::uint64_t{bits.size()}});
    std::copy_n(bytes.data() + layout->pixelOffset, static_cast<std::size_t>(count), bits.data());
    if (why) *why = DibError::none;
    return ImportBitmap(section.get());
}

bool CQuorvelDoc::ImportPictureRows(PictureRows& rows, DibError* why) {
    const StreamedPixelSource source(rows);
    auto picture = std::make_unique<std::array<std::uint8_t, kPictureBytes>>();
    ScanIntoPicture(source, m_bDiffusion, *picture);
    if (source.Error() != DibError::none) return Refuse(why, source.Error());
    std::copy(picture->begin(), picture->end(), m_vram.begin());
    if (why) *why = DibError::none;
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, 0);
    return true;
}

bool CQuorvelDoc::LoadBmpFile(const std::filesystem::path& path, DibError* why,
                              CFileException::Cause* fileCause) {
    // Of a BMP file only the rows that the picture samples are read.
    return ImportOpenedPicture(OpenPictureFile(path, why, fileCause, SampledRows), why);
}

bool CQuorvelDoc::ImportPictureFile(std::span<const std::uint8_t> bytes, DibError* why) {
    return ImportOpenedPicture(OpenPictureFile(bytes, why, SampledRows), why);
}

bool CQuorvelDoc::ImportOpenedPicture(OpenedPicture opened, DibError* why) {
    if (opened.bitmap) return ImportBitmap(opened.bitmap.get());
    if (opened.rows) return ImportPictureRows(*opened.rows, why);
    return false;
}

}  // namespace quorvel
