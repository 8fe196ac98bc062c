#include <algorithm>
#include <array>

#include "codecs/bmp_decoder.h"
#include "convert/area_average.h"
#include "convert/dib_pixel_source.h"
#include "convert/picture_conversion.h"
#include "convert/picture_framing.h"
#include "convert/pixel_source.h"
#include "doc/packed_dib_layout.h"
#include "doc/picture_file.h"
#include "doc/quorvel_doc.h"

namespace quorvel {

namespace {

bool Refuse(Failure* why, Failure failure) {
    if (why) *why = std::move(failure);
    return false;
}

// The section a packed DIB describes, its pixels copied in, after checking that the block holds
// what its header describes.
Result<std::unique_ptr<DibSection>> SectionOfPackedDib(std::span<const std::uint8_t> bytes) {
    const std::uint64_t blockSize = bytes.size();
    if (blockSize < kBitmapInfoHeaderBytes)
        return PictureFailure({}, PictureCause::truncatedHeader);
    const BitmapInfoHeader header = ReadBitmapInfoHeader(bytes.first<kBitmapInfoHeaderBytes>());
    const std::optional<PackedDibLayout> layout = MeasurePackedDib(header);
    if (!layout) return PictureFailure({}, PictureCause::unsupportedHeader);
    if (blockSize < layout->RequiredBytes())
        return PictureFailure({}, PictureCause::truncatedPixels);

    BitmapResult created = DibSection::Create(bytes);
    if (!created) return created.failure();
    std::unique_ptr<DibSection> section = std::move(created.value());
    const std::span<std::uint8_t> bits = section->Bits();
    const std::uint64_t count =
        std::min({layout->pixelBytes, blockSize - layout->pixelOffset, std::uint64_t{bits.size()}});
    std::copy_n(bytes.data() + layout->pixelOffset, static_cast<std::size_t>(count), bits.data());
    return section;
}

// How the import reads a picture file under the settings: the area resampling reads every row of
// a BMP file, streamed; point sampling reads only the rows it samples.
PictureReading ReadingFor(const ConversionSettings& settings) {
    PictureReading reading;
    reading.framing = settings.Frame();
    if (settings.resampling == Resampling::area)
        reading.streamBmp = true;
    else
        reading.bmpRows = [framing = settings.Frame()](std::int32_t width, std::int32_t height) {
            return SampledRows(width, height, framing);
        };
    return reading;
}

}  // namespace

bool CQuorvelDoc::ImportBitmap(const DibSection* bitmap) {
    if (!bitmap) return false;
    RememberForUndo();
    const DibPixelSource source(*bitmap);
    ConvertIntoPicture(source, m_conversion, m_bDiffusion, std::span(m_vram).first<kPictureBytes>(),
                       &m_fitted);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, 0);
    return true;
}

bool CQuorvelDoc::ImportPackedDib(const GlobalMemory& block, Failure* why) {
    if (block.Size() < kBitmapInfoHeaderBytes)
        return Refuse(why, PictureFailure({}, PictureCause::truncatedHeader));
    const GlobalMemoryLock lock = block.Lock();
    if (!lock) return Refuse(why, PictureFailure({}, PictureCause::outOfMemory));
    const std::span<const std::uint8_t> bytes = lock.Bytes();
    const Result<std::unique_ptr<DibSection>> section = SectionOfPackedDib(bytes);
    if (!section) return Refuse(why, section.failure());
    if (!ImportBitmap(section.value().get())) return false;
    m_pictureSource.packedDib.assign(bytes.begin(), bytes.end());
    return true;
}

Result<> CQuorvelDoc::ImportPictureRows(PictureRows& rows) { return ImportRows(rows, nullptr); }

Result<> CQuorvelDoc::ImportRows(PictureRows& rows, PixelSink* alsoTo) {
    auto picture = std::make_unique<std::array<std::uint8_t, kPictureBytes>>();
    FittedSamples fitted;
    if (const PictureCause error =
            ConvertIntoPicture(rows, m_conversion, m_bDiffusion, *picture, alsoTo, &fitted);
        error != PictureCause::none)
        return PictureFailure({}, error);
    RememberForUndo();
    std::copy(picture->begin(), picture->end(), m_vram.begin());
    m_fitted = std::move(fitted);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, 0);
    return {};
}

bool CQuorvelDoc::LoadBmpFile(const std::filesystem::path& path, Failure* why) {
    const Result<> imported = ImportOpenedPicture(OpenPictureFile(path, ReadingFor(m_conversion)));
    if (!imported) {
        Failure failure = imported.failure();
        failure.path = path;
        return Refuse(why, std::move(failure));
    }
    m_pictureSource.file = path;
    return true;
}

Result<FittedPicture> CQuorvelDoc::LoadPictureFileFitted(const std::filesystem::path& path) {
    PictureReading reading = ReadingFor(m_conversion);
    reading.streamBmp = true;  // the average takes every row
    Result<OpenedPicture> opened = OpenPictureFile(path, reading);
    Failure failure;
    if (opened) {
        PictureRows& rows = *opened.value().rows;
        const FrameChoice framing = m_conversion.Frame();
        const std::unique_ptr<PictureSampler> original =
            AreaAverageSampler(rows.Width(), rows.Height(), framing);
        const Result<> imported = ImportRows(rows, original.get());
        if (imported) {
            m_pictureSource.file = path;
            return FittedFrom(*original, rows.Width(), rows.Height(), framing);
        }
        failure = imported.failure();
    } else {
        failure = opened.failure();
    }
    failure.path = path;
    return failure;
}

Result<> CQuorvelDoc::ImportPictureFile(std::span<const std::uint8_t> bytes) {
    Result<> imported = ImportOpenedPicture(OpenPictureFile(bytes, ReadingFor(m_conversion)));
    if (imported) m_pictureSource.fileBytes.assign(bytes.begin(), bytes.end());
    return imported;
}

Result<> CQuorvelDoc::ImportOpenedPicture(Result<OpenedPicture> opened) {
    if (!opened) return opened.failure();
    // An override of ImportBitmap may refuse the bitmap, for no cause the picture has.
    if (opened.value().bitmap) {
        if (ImportBitmap(opened.value().bitmap.get())) return {};
        return PictureFailure({}, PictureCause::none);
    }
    return ImportPictureRows(*opened.value().rows);
}

Result<> CQuorvelDoc::ReconvertPictureSource() {
    if (m_pictureSource.IsFile()) {
        const std::filesystem::path file = m_pictureSource.file;
        Failure why;
        if (LoadBmpFile(file, &why)) return {};
        return why;
    }
    if (m_pictureSource.IsHeldFile()) {
        // The import keeps a copy of its own when it succeeds; the undo keeps these.
        std::vector<std::uint8_t> bytes = std::move(m_pictureSource.fileBytes);
        Result<> imported = ImportPictureFile(bytes);
        if (!imported)
            m_pictureSource.fileBytes = std::move(bytes);
        else if (m_undo)
            m_undo->source.fileBytes = std::move(bytes);
        return imported;
    }
    if (!m_pictureSource.IsPackedDib()) return PictureFailure({}, PictureCause::none);
    // The import forgets the source; the same block stays it.
    std::vector<std::uint8_t> block = std::move(m_pictureSource.packedDib);
    const Result<std::unique_ptr<DibSection>> section = SectionOfPackedDib(block);
    const bool converted = section && ImportBitmap(section.value().get());
    if (converted && m_undo) m_undo->source.packedDib = block;
    m_pictureSource = {};
    m_pictureSource.packedDib = std::move(block);
    if (!section) return section.failure();
    if (!converted) return PictureFailure({}, PictureCause::none);
    return {};
}

std::optional<std::pair<std::int32_t, std::int32_t>> CQuorvelDoc::PictureSourceSize(
    const ConversionSettings& settings) const {
    const PictureSource& source = m_pictureSource;
    if (source.IsPackedDib()) {
        const Result<std::unique_ptr<DibSection>> section = SectionOfPackedDib(source.packedDib);
        if (!section) return std::nullopt;
        return std::pair{section.value()->Width(), section.value()->Height()};
    }
    // Streamed, so that only the header is read.
    PictureReading reading = ReadingFor(settings);
    reading.streamBmp = true;
    if (!source.IsFile() && !source.IsHeldFile()) return std::nullopt;
    const Result<OpenedPicture> opened = source.IsFile()
                                             ? OpenPictureFile(source.file, reading)
                                             : OpenPictureFile(source.fileBytes, reading);
    if (!opened || !opened.value().rows) return std::nullopt;
    return std::pair{opened.value().rows->Width(), opened.value().rows->Height()};
}

bool CQuorvelDoc::PreviewPictureSource(const ConversionSettings& settings,
                                       std::span<std::uint8_t, kPictureBytes> picture) const {
    const PictureSource& source = m_pictureSource;
    OpenedPicture opened;
    if (source.IsFile()) {
        if (Result<OpenedPicture> file = OpenPictureFile(source.file, ReadingFor(settings)))
            opened = std::move(file.value());
    } else if (source.IsHeldFile()) {
        if (Result<OpenedPicture> file = OpenPictureFile(source.fileBytes, ReadingFor(settings)))
            opened = std::move(file.value());
    } else if (source.IsPackedDib()) {
        if (Result<std::unique_ptr<DibSection>> section = SectionOfPackedDib(source.packedDib))
            opened.bitmap = std::move(section.value());
    }
    if (opened.bitmap) {
        ConvertIntoPicture(DibPixelSource(*opened.bitmap), settings, m_bDiffusion, picture);
        return true;
    }
    return opened.rows &&
           ConvertIntoPicture(*opened.rows, settings, m_bDiffusion, picture) == PictureCause::none;
}

}  // namespace quorvel
