#include <algorithm>

#include "codecs/bmp_decoder.h"
#include "doc/dib_pixel_source.h"
#include "doc/packed_dib_layout.h"
#include "doc/picture_fitting.h"
#include "doc/quorvel_doc.h"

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

bool CQuorvelDoc::LoadBmpFile(const std::filesystem::path& path, DibError* why) {
    const std::unique_ptr<CDibSection> bitmap = LoadBmpImage(path, why);
    if (!bitmap) return false;
    return ImportBitmap(bitmap.get());
}

}  // namespace quorvel
