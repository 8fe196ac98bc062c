#include <algorithm>

#include "codecs/bmp_decoder.h"
#include "doc/packed_dib_layout.h"
#include "doc/picture_conversion.h"
#include "doc/picture_fitting.h"
#include "doc/quorvel_doc.h"

namespace quorvel {

namespace {

// A DIB section as the import's pixel source, through the platform's pixel read.
class DibPixelSource : public PixelSource {
public:
    explicit DibPixelSource(const CDibSection& bitmap)
        : m_bitmap(bitmap), m_description(bitmap.Describe()) {}
    std::int32_t Width() const override { return m_description.bmWidth; }
    std::int32_t Height() const override { return m_description.bmHeight; }
    std::uint32_t Read(std::int32_t x, std::int32_t y) const override {
        return m_bitmap.GetPixel(x, y);
    }
    const std::uint8_t* ReadRowBgr(std::int32_t x, std::int32_t y, std::int32_t count,
                                   std::span<std::uint8_t> scratch) const override {
        return m_bitmap.GetPixelRowBgr(x, y, count, scratch);
    }
    void ReleaseRowsAbove(std::int32_t y) const override { m_bitmap.ReleaseRowsAbove(y); }

private:
    const CDibSection& m_bitmap;
    BitmapDescription m_description;
};

bool Refuse(DibError* why, DibError error) {
    if (why) *why = error;
    return false;
}

}  // namespace

bool CQuorvelDoc::ImportBitmap(const CDibSection* bitmap) {
    if (!bitmap) return false;
    const DibPixelSource source(*bitmap);
    ConvertIntoPicture(source, m_conversion, m_bDiffusion,
                       std::span(m_vram).first<kPictureBytes>());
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

bool CQuorvelDoc::LoadBmpFile(const std::filesystem::path& path, DibError* why,
                              CFileException::Cause* fileCause) {
    if (fileCause) *fileCause = CFileException::none;
    std::error_code fileError;
    const std::unique_ptr<CDibSection> bitmap = LoadBmpImage(path, why, &fileError);
    if (fileCause && fileError)
        *fileCause = path.empty() ? CFileException::emptyName
                                  : CFileException::CauseFromErrno(fileError.value(), path);
    if (!bitmap) return false;
    return ImportBitmap(bitmap.get());
}

}  // namespace quorvel
