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

std::unique_ptr<CDibSection> NoSection(DibError* why, DibError error) {
    Refuse(why, error);
    return nullptr;
}

// The section a packed DIB describes, its pixels copied in, after checking that the block holds
// what its header describes; null with *why set otherwise.
std::unique_ptr<CDibSection> SectionOfPackedDib(std::span<const std::uint8_t> bytes,
                                                DibError* why) {
    const std::uint64_t blockSize = bytes.size();
    if (blockSize < kBitmapInfoHeaderBytes) return NoSection(why, DibError::truncatedHeader);
    const BitmapInfoHeader header = ReadBitmapInfoHeader(bytes.first<kBitmapInfoHeaderBytes>());
    const std::optional<PackedDibLayout> layout = MeasurePackedDib(header);
    if (!layout) return NoSection(why, DibError::unsupportedHeader);
    if (blockSize < layout->RequiredBytes()) return NoSection(why, DibError::truncatedPixels);

    std::unique_ptr<CDibSection> section = CDibSection::Create(bytes, why);
    if (!section) return nullptr;
    const std::span<std::uint8_t> bits = section->Bits();
    const std::uint64_t count =
        std::min({layout->pixelBytes, blockSize - layout->pixelOffset, std::uint64_t{bits.size()}});
    std::copy_n(bytes.data() + layout->pixelOffset, static_cast<std::size_t>(count), bits.data());
    if (why) *why = DibError::none;
    return section;
}

std::unique_ptr<CDibSection> LoadBmpSection(const std::filesystem::path& path, DibError* why,
                                            CFileException::Cause* fileCause) {
    if (fileCause) *fileCause = CFileException::none;
    std::error_code fileError;
    std::unique_ptr<CDibSection> bitmap = LoadBmpImage(path, why, &fileError);
    if (fileCause && fileError)
        *fileCause = path.empty() ? CFileException::emptyName
                                  : CFileException::CauseFromErrno(fileError.value(), path);
    return bitmap;
}

}  // namespace

bool CQuorvelDoc::ImportBitmap(const CDibSection* bitmap) {
    if (!bitmap) return false;
    const DibPixelSource source(*bitmap);
    ConvertIntoPicture(source, m_conversion, m_bDiffusion,
                       std::span(m_vram).first<kPictureBytes>());
    m_pictureSource = {};
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, 0);
    return true;
}

bool CQuorvelDoc::ImportPackedDib(const CGlobalMemory& block, DibError* why) {
    if (block.Size() < kBitmapInfoHeaderBytes) return Refuse(why, DibError::truncatedHeader);
    const CGlobalLock lock = block.Lock();
    if (!lock) return Refuse(why, DibError::outOfMemory);
    const std::span<const std::uint8_t> bytes = lock.Bytes();
    const std::unique_ptr<CDibSection> section = SectionOfPackedDib(bytes, why);
    if (!section || !ImportBitmap(section.get())) return false;
    m_pictureSource.packedDib.assign(bytes.begin(), bytes.end());
    return true;
}

bool CQuorvelDoc::LoadBmpFile(const std::filesystem::path& path, DibError* why,
                              CFileException::Cause* fileCause) {
    const std::unique_ptr<CDibSection> bitmap = LoadBmpSection(path, why, fileCause);
    if (!bitmap || !ImportBitmap(bitmap.get())) return false;
    m_pictureSource.file = path;
    return true;
}

bool CQuorvelDoc::ReconvertPictureSource(DibError* why) {
    if (m_pictureSource.IsFile()) {
        const std::filesystem::path file = m_pictureSource.file;
        return LoadBmpFile(file, why);
    }
    if (!m_pictureSource.IsPackedDib()) return Refuse(why, DibError::none);
    // The import forgets the source; the same block stays it.
    std::vector<std::uint8_t> block = std::move(m_pictureSource.packedDib);
    const std::unique_ptr<CDibSection> section = SectionOfPackedDib(block, why);
    const bool converted = section && ImportBitmap(section.get());
    m_pictureSource = {};
    m_pictureSource.packedDib = std::move(block);
    return converted;
}

bool CQuorvelDoc::PreviewPictureSource(const ConversionSettings& settings,
                                       std::span<std::uint8_t, kPictureBytes> picture) const {
    std::unique_ptr<CDibSection> section;
    if (m_pictureSource.IsFile())
        section = LoadBmpSection(m_pictureSource.file, nullptr, nullptr);
    else if (m_pictureSource.IsPackedDib())
        section = SectionOfPackedDib(m_pictureSource.packedDib, nullptr);
    if (!section) return false;
    ConvertIntoPicture(DibPixelSource(*section), settings, m_bDiffusion, picture);
    return true;
}

}  // namespace quorvel
