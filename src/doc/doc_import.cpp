/*
 * Turns bitmaps, packed DIBs and picture files into the document's picture, and converts them
 * again from the remembered source when the settings change. A file is opened either as a bitmap
 * or as decoded rows, which go through ImportBitmap or ImportRows into m_vram; both record the
 * undo state before they overwrite it. m_pictureSource is assigned after the import, because the
 * import forgets it. Reconversion and previews search in the same order: a kept decode, then the
 * file opened again, then the block of a packed DIB.
 */
#include <algorithm>
#include <array>
#include <optional>

#include "codecs/bmp_decoder.h"
#include "convert/area_average.h"
#include "convert/dib_pixel_source.h"
#include "convert/picture_conversion.h"
#include "convert/picture_framing.h"
#include "convert/picture_sampler.h"
#include "convert/pixel_source.h"
#include "doc/decoded_source.h"
#include "doc/packed_dib_layout.h"
#include "doc/picture_file.h"
#include "doc/quorvel_doc.h"

namespace quorvel {

namespace {

// Fills in the cause and gives the caller its false in one step; why may be null.
bool Refuse(Failure* why, Failure failure) {
    if (why) *why = std::move(failure);
    return false;
}

// The section a packed DIB describes, its pixels copied in, after checking that the block holds
// what its header describes.
Result<std::unique_ptr<DibSection>> SectionOfPackedDib(std::span<const std::uint8_t> bytes) {
    const std::uint64_t blockSize = bytes.size();
    // The size is tested before the header is read, since first<kBitmapInfoHeaderBytes>() requires
    // that many bytes to be there.
    if (blockSize < kBitmapInfoHeaderBytes)
        return PictureFailure({}, PictureCause::truncatedHeader);
    const BitmapInfoHeader header = ReadBitmapInfoHeader(bytes.first<kBitmapInfoHeaderBytes>());
    const std::optional<PackedDibLayout> layout = MeasurePackedDib(header);
    if (!layout) return PictureFailure({}, PictureCause::unsupportedHeader);
    // For a 3 by 2 picture of 24 bits with a 40-byte header and no masks or colour table, a row
    // takes 12 bytes, so the block must hold 40 + 24 = 64 bytes.
    if (blockSize < layout->RequiredBytes())
        return PictureFailure({}, PictureCause::truncatedPixels);

    BitmapResult created = DibSection::Create(bytes);
    if (!created) return created.failure();
    std::unique_ptr<DibSection> section = std::move(created.value());
    const std::span<std::uint8_t> bits = section->Bits();
    // The check above makes blockSize at least pixelOffset, so the subtraction cannot wrap. The
    // smallest of the three sizes bounds the copy by the section's buffer as well as by the block.
    const std::uint64_t count =
        std::min({layout->pixelBytes, blockSize - layout->pixelOffset, std::uint64_t{bits.size()}});
    std::copy_n(bytes.data() + layout->pixelOffset, static_cast<std::size_t>(count), bits.data());
    return section;
}

// How the import reads a picture file under the settings: the area resampling reads every row of
// a BMP file, streamed; point sampling reads only the rows it samples, unless the bitmap is to be
// kept whole.
PictureReading ReadingFor(const ConversionSettings& settings, bool keep) {
    // The row selector below captures framing and keep by value, because the reading is returned
    // and may be used after settings is gone.
    PictureReading reading;
    reading.framing = settings.Frame();
    if (settings.resampling == Resampling::area)
        reading.streamBmp = true;
    else
        // A bitmap small enough to keep is read whole, for the conversions after this one.
        reading.bmpRows = [framing = settings.Frame(), keep](std::int32_t width,
                                                             std::int32_t height) {
            if (keep && KeepsBitmapOf(width, height))
                return std::vector<bool>(static_cast<std::size_t>(height), true);
            // Rows left out stay black, so a bitmap read this way serves only conversions that
            // sample the same rows.
            return SampledRows(width, height, framing);
        };
    return reading;
}

}  // namespace

// A null bitmap is refused before the undo state or the picture is touched.
bool CQuorvelDoc::ImportBitmap(const DibSection* bitmap) {
    if (!bitmap) return false;
    RememberForUndo();
    const DibPixelSource source(*bitmap);
    // The pixels are already in memory, so they are converted straight into m_vram, unlike the
    // rows of ImportRows, which can fail partway.
    ConvertIntoPicture(source, m_conversion, m_bDiffusion, std::span(m_vram).first<kPictureBytes>(),
                       &m_fitted);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, 0);
    return true;
}

// The source block is recorded only once ImportBitmap has succeeded. When an override of
// ImportBitmap refuses, there is no cause to give and why is left as it was.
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
    // Rows can fail in the middle of a decode, so they are converted into a heap buffer first. An
    // error then returns with m_vram, m_fitted and the undo state unchanged.
    auto picture = std::make_unique<std::array<std::uint8_t, kPictureBytes>>();
    FittedSamples fitted;
    if (const PictureCause error =
            ConvertIntoPicture(rows, m_conversion, m_bDiffusion, *picture, alsoTo, &fitted);
        error != PictureCause::none)
        return PictureFailure({}, error);
    // The conversion is complete here; the undo state has to be taken before the copy replaces
    // m_vram.
    RememberForUndo();
    std::copy(picture->begin(), picture->end(), m_vram.begin());
    m_fitted = std::move(fitted);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, 0);
    return {};
}

bool CQuorvelDoc::LoadBmpFile(const std::filesystem::path& path, Failure* why) {
    PictureSource source;
    source.file = path;
    const Result<> imported = ImportOpenedPicture(
        OpenPictureFile(path, ReadingFor(m_conversion, m_keepDecodes)), std::move(source));
    if (imported) return true;
    // Failures from the import may carry no path, so the file is named here.
    Failure failure = imported.failure();
    failure.path = path;
    return Refuse(why, std::move(failure));
}

// The request under which a kept decode is looked up; it depends on the framing alone.
DecodeRequest CQuorvelDoc::RequestFor(const ConversionSettings& settings) const {
    return DecodeRequestFor(settings.Frame());
}

// Callers first make sure that the source is a file or a held file. For a held file the opened
// picture may go on reading source.fileBytes, so that buffer must outlive it.
Result<OpenedPicture> CQuorvelDoc::OpenSource(const PictureSource& source,
                                              const ConversionSettings& settings) const {
    if (source.IsFile()) return OpenPictureFile(source.file, ReadingFor(settings, m_keepDecodes));
    return OpenPictureFile(source.fileBytes, ReadingFor(settings, m_keepDecodes));
}

// Imports the file and averages its rows in the same pass: the sampler is handed to the import as
// a second sink and read out afterwards, so the file is decoded once.
Result<FittedPicture> CQuorvelDoc::LoadPictureFileFitted(const std::filesystem::path& path) {
    const FrameChoice framing = m_conversion.Frame();
    std::unique_ptr<PictureSampler> original;
    Result<OpenedPicture> opened = [&]() -> Result<OpenedPicture> {
        PictureReading reading = ReadingFor(m_conversion, m_keepDecodes);
        reading.streamBmp = true;  // the average takes every row
        return OpenPictureFile(path, reading);
    }();
    if (opened) {
        // Streaming was asked for, so a picture that opened has rows and never a bitmap, and the
        // dereference holds.
        const PictureRows& rows = *opened.value().rows;
        original = AreaAverageSampler(rows.Width(), rows.Height(), framing);
    }
    // The size is taken now because opened is moved into the import below.
    const std::int32_t width = opened ? opened.value().rows->Width() : 0;
    const std::int32_t height = opened ? opened.value().rows->Height() : 0;
    PictureSource source;
    source.file = path;
    // When the open failed, original is null, but the import then returns before it looks at the
    // sink. Success therefore means that original exists.
    const Result<> imported =
        ImportOpenedPicture(std::move(opened), std::move(source), original.get());
    if (imported) return FittedFrom(*original, width, height, framing);
    Failure failure = imported.failure();
    failure.path = path;
    return failure;
}

Result<> CQuorvelDoc::ImportPictureFile(std::span<const std::uint8_t> bytes) {
    PictureSource source;
    source.fileBytes.assign(bytes.begin(), bytes.end());
    // The copy's bytes stay where they are as the source moves into the document.
    const std::span<const std::uint8_t> held = source.fileBytes;
    // The two arguments may be evaluated in either order, so the open reads held; source.fileBytes
    // could already have been moved from.
    return ImportOpenedPicture(OpenPictureFile(held, ReadingFor(m_conversion, m_keepDecodes)),
                               std::move(source));
}

// The common end of the file imports. alsoTo receives pixels only when the picture has rows, so a
// caller that passes one must open the file with streamBmp set.
Result<> CQuorvelDoc::ImportOpenedPicture(Result<OpenedPicture> opened, PictureSource source,
                                          PixelSink* alsoTo) {
    if (!opened) return opened.failure();
    OpenedPicture& picture = opened.value();
    DecodeKeeper keeper(picture, m_keepDecodes);
    // An override of ImportBitmap may refuse the bitmap, for no cause the picture has.
    if (picture.bitmap) {
        if (!ImportBitmap(picture.bitmap.get())) return PictureFailure({}, PictureCause::none);
    } else {
        // Declared outside the if below so that the joined sink is still alive when ImportRows
        // writes to it.
        std::optional<BothSinks> both;
        PixelSink* sink = &keeper;
        if (alsoTo) sink = &both.emplace(keeper, *alsoTo);
        const Result<> imported = ImportRows(*picture.rows, sink);
        if (!imported) return imported;
    }
    // The source is stored last, after the undo state was recorded, so a failed decode never
    // replaces the remembered source.
    source.decoded = WithDecode(keeper.Kept(picture), source.decoded);
    m_pictureSource = std::move(source);
    return {};
}

Result<> CQuorvelDoc::ImportDecode(const DecodedPicture& decoded) {
    // The copy carries the source across the import, which forgets it, and is put back once the
    // import succeeds.
    PictureSource source = m_pictureSource;
    if (decoded.bitmap) {
        if (!ImportBitmap(decoded.bitmap.get())) return PictureFailure({}, PictureCause::none);
    } else {
        const std::unique_ptr<PictureRows> rows = HeldPictureRows(decoded.pixels);
        if (Result<> imported = ImportRows(*rows, nullptr); !imported) return imported;
    }
    m_pictureSource = std::move(source);
    return {};
}

// Converts the remembered source again under the current settings, taking the cheapest form that
// serves: a kept decode needs no file, and a file is decoded again only if no kept decode matches
// it.
Result<> CQuorvelDoc::ReconvertPictureSource() {
    if (const DecodedPicture* decoded =
            DecodeServing(m_pictureSource.decoded, RequestFor(m_conversion)))
        // The decode stays alive in the source the conversion keeps.
        return ImportDecode(*decoded);
    if (m_pictureSource.IsFile() || m_pictureSource.IsHeldFile()) {
        PictureSource source = m_pictureSource;
        Result<OpenedPicture> opened = OpenSource(source, m_conversion);
        if (opened)
            if (const auto same = SameDecode(source.decoded, opened.value())) {
                // The decodes are updated before ImportDecode, which copies m_pictureSource at its
                // start and restores that copy.
                m_pictureSource.decoded = WithDecode(same, m_pictureSource.decoded);
                return ImportDecode(*same);
            }
        // Copied before source is moved away, to name the file in a failure. It is empty for a
        // held file, whose failure is returned as it is.
        const std::filesystem::path file = source.file;
        Result<> imported = ImportOpenedPicture(std::move(opened), std::move(source));
        if (imported || file.empty()) return imported;
        Failure failure = imported.failure();
        failure.path = file;
        return failure;
    }
    if (!m_pictureSource.IsPackedDib()) return PictureFailure({}, PictureCause::none);
    // The import forgets the source; the same block stays it.
    std::vector<std::uint8_t> block = std::move(m_pictureSource.packedDib);
    const Result<std::unique_ptr<DibSection>> section = SectionOfPackedDib(block);
    const bool converted = section && ImportBitmap(section.value().get());
    // The undo state was recorded while the block was moved out of m_pictureSource, so it gets its
    // own copy; otherwise undo would restore a source without its block.
    if (converted && m_undo) m_undo->source.packedDib = block;
    // The block goes back whether or not the conversion succeeded, so that a later attempt still
    // has a source.
    m_pictureSource = {};
    m_pictureSource.packedDib = std::move(block);
    if (!section) return section.failure();
    if (!converted) return PictureFailure({}, PictureCause::none);
    return {};
}

// For a JPEG or WebP file the answer can change with settings, since the size of its rows follows
// the decode request made from the framing. Without a source, or when it cannot be opened, there
// is no size.
std::optional<std::pair<std::int32_t, std::int32_t>> CQuorvelDoc::PictureSourceSize(
    const ConversionSettings& settings) const {
    const PictureSource& source = m_pictureSource;
    if (source.IsPackedDib()) {
        const Result<std::unique_ptr<DibSection>> section = SectionOfPackedDib(source.packedDib);
        if (!section) return std::nullopt;
        return std::pair{section.value()->Width(), section.value()->Height()};
    }
    // Streamed, so that only the header is read.
    PictureReading reading = ReadingFor(settings, false);
    reading.streamBmp = true;
    if (!source.IsFile() && !source.IsHeldFile()) return std::nullopt;
    const Result<OpenedPicture> opened = source.IsFile()
                                             ? OpenPictureFile(source.file, reading)
                                             : OpenPictureFile(source.fileBytes, reading);
    if (!opened || !opened.value().rows) return std::nullopt;
    return std::pair{opened.value().rows->Width(), opened.value().rows->Height()};
}

// Converts into the caller's buffer and leaves m_vram, the undo state and the views alone. It does
// update the kept decodes, so that further previews can skip the file. After false, picture may be
// partly written and should not be used.
bool CQuorvelDoc::PreviewPictureSource(const ConversionSettings& settings,
                                       std::span<std::uint8_t, kPictureBytes> picture) {
    PictureSource& source = m_pictureSource;
    if (const DecodedPicture* decoded = DecodeServing(source.decoded, RequestFor(settings))) {
        decoded->Convert(settings, m_bDiffusion, picture);
        return true;
    }
    if (source.IsFile() || source.IsHeldFile()) {
        Result<OpenedPicture> file = OpenSource(source, settings);
        if (!file) return false;
        OpenedPicture& opened = file.value();
        if (const auto same = SameDecode(source.decoded, opened)) {
            source.decoded = WithDecode(same, source.decoded);
            same->Convert(settings, m_bDiffusion, picture);
            return true;
        }
        // The keeper watches the rows as they are converted, and its decode is stored only after
        // the whole conversion has succeeded.
        DecodeKeeper keeper(opened, m_keepDecodes);
        if (opened.bitmap)
            ConvertIntoPicture(DibPixelSource(*opened.bitmap), settings, m_bDiffusion, picture);
        else if (ConvertIntoPicture(*opened.rows, settings, m_bDiffusion, picture, &keeper) !=
                 PictureCause::none)
            return false;
        source.decoded = WithDecode(keeper.Kept(opened), source.decoded);
        return true;
    }
    if (!source.IsPackedDib()) return false;
    const Result<std::unique_ptr<DibSection>> section = SectionOfPackedDib(source.packedDib);
    if (!section) return false;
    ConvertIntoPicture(DibPixelSource(*section.value()), settings, m_bDiffusion, picture);
    return true;
}

}  // namespace quorvel
