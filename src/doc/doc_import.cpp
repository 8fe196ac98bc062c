#include <algorithm>
#include <array>
#include <functional>

#include "codecs/bmp_decoder.h"
#include "codecs/picture_decoder.h"
#include "doc/packed_dib_layout.h"
#include "doc/picture_fitting.h"
#include "doc/quorvel_doc.h"
#include "doc/streamed_pixel_source.h"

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
    if (fileCause) *fileCause = CFileException::none;
    std::error_code fileError;
    // Of an uncompressed BMP file only the rows that the picture samples are read.
    const bool loaded = ImportBySignature(
        OpenFileSource(path), [&] { return LoadBmpImage(path, why, &fileError, SampledRows); },
        why);
    if (fileCause && fileError)
        *fileCause = path.empty() ? CFileException::emptyName
                                  : CFileException::CauseFromErrno(fileError.value(), path);
    return loaded;
}

bool CQuorvelDoc::ImportPictureFile(std::span<const std::uint8_t> bytes, DibError* why) {
    return ImportBySignature(
        OpenMemorySource(bytes),
        [&] {
            CMemorySource memory(bytes);
            return LoadBmpImage(memory, why, nullptr, SampledRows);
        },
        why);
}

bool CQuorvelDoc::ImportBySignature(std::unique_ptr<ByteSource> source,
                                    const std::function<std::unique_ptr<CDibSection>()>& loadBmp,
                                    DibError* why) {
    // A file that cannot be opened or read goes to the BMP loader too, which says why.
    std::array<std::uint8_t, kFormatSignatureBytes> head{};
    const std::size_t count = source ? ReadHead(*source, head) : 0;
    const PictureFormat format = !source || source->Failed()
                                     ? PictureFormat::unknown
                                     : SniffPictureFormat(std::span(head).first(count));
    if (format == PictureFormat::bmp || format == PictureFormat::unknown) {
        source.reset();
        const std::unique_ptr<CDibSection> bitmap = loadBmp();
        if (!bitmap) return false;
        return ImportBitmap(bitmap.get());
    }
    if (!source->Rewind()) return Refuse(why, DibError::fileError);
    const std::unique_ptr<PictureRows> rows =
        OpenPictureRows(std::move(source), {kPictureWidth, kPictureHeight}, why);
    if (!rows) return false;
    return ImportPictureRows(*rows, why);
}

}  // namespace quorvel
