#include <algorithm>
#include <array>

#include "codecs/bmp_decoder.h"
#include "convert/dib_pixel_source.h"
#include "convert/picture_conversion.h"
#include "convert/pixel_source.h"
#include "convert/picture_framing.h"
#include "convert/streamed_pixel_source.h"
#include "doc/packed_dib_layout.h"
#include "doc/picture_file.h"
#include "doc/quorvel_doc.h"

namespace quorvel {

namespace {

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

// How the import reads a picture file under the settings: the area resampling reads every row of
// a BMP file, streamed; point sampling reads only the rows it samples.
PictureReading ReadingFor(const ConversionSettings& settings) {
    PictureReading reading;
    reading.framing = settings.framing;
    if (settings.resampling == Resampling::area)
        reading.streamBmp = true;
    else
        reading.bmpRows = [framing = settings.framing](std::int32_t width, std::int32_t height) {
            return SampledRows(width, height, framing);
        };
    return reading;
}

// Converts a decoder's rows into picture; the first decoding error, if any.
DibError ConvertRows(PictureRows& rows, const ConversionSettings& settings, bool diffusion,
                     PictureBytes picture) {
    const StreamedPixelSource source(rows);
    ConvertIntoPicture(source, settings, diffusion, picture);
    return source.Error();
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

bool CQuorvelDoc::ImportPictureRows(PictureRows& rows, DibError* why) {
    auto picture = std::make_unique<std::array<std::uint8_t, kPictureBytes>>();
    if (const DibError error = ConvertRows(rows, m_conversion, m_bDiffusion, *picture);
        error != DibError::none)
        return Refuse(why, error);
    std::copy(picture->begin(), picture->end(), m_vram.begin());
    if (why) *why = DibError::none;
    m_pictureSource = {};
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, 0);
    return true;
}

bool CQuorvelDoc::LoadBmpFile(const std::filesystem::path& path, DibError* why,
                              CFileException::Cause* fileCause) {
    if (!ImportOpenedPicture(OpenPictureFile(path, why, fileCause, ReadingFor(m_conversion)), why))
        return false;
    m_pictureSource.file = path;
    return true;
}

bool CQuorvelDoc::ImportPictureFile(std::span<const std::uint8_t> bytes, DibError* why) {
    if (!ImportOpenedPicture(OpenPictureFile(bytes, why, ReadingFor(m_conversion)), why))
        return false;
    m_pictureSource.fileBytes.assign(bytes.begin(), bytes.end());
    return true;
}

bool CQuorvelDoc::ImportOpenedPicture(OpenedPicture opened, DibError* why) {
    if (opened.bitmap) return ImportBitmap(opened.bitmap.get());
    if (opened.rows) return ImportPictureRows(*opened.rows, why);
    return false;
}

bool CQuorvelDoc::ReconvertPictureSource(DibError* why) {
    if (m_pictureSource.IsFile()) {
        const std::filesystem::path file = m_pictureSource.file;
        return LoadBmpFile(file, why);
    }
    if (m_pictureSource.IsHeldFile()) {
        // The import keeps a copy of its own when it succeeds.
        const std::vector<std::uint8_t> bytes = std::move(m_pictureSource.fileBytes);
        if (ImportPictureFile(bytes, why)) return true;
        m_pictureSource.fileBytes = bytes;
        return false;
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
    const PictureSource& source = m_pictureSource;
    OpenedPicture opened;
    if (source.IsFile())
        opened = OpenPictureFile(source.file, nullptr, nullptr, ReadingFor(settings));
    else if (source.IsHeldFile())
        opened = OpenPictureFile(source.fileBytes, nullptr, ReadingFor(settings));
    else if (source.IsPackedDib())
        opened.bitmap = SectionOfPackedDib(source.packedDib, nullptr);
    if (opened.bitmap) {
        ConvertIntoPicture(DibPixelSource(*opened.bitmap), settings, m_bDiffusion, picture);
        return true;
    }
    return opened.rows &&
           ConvertRows(*opened.rows, settings, m_bDiffusion, picture) == DibError::none;
}

}  // namespace quorvel
