/*
 * Loads BMP images from any positional source into a DIB section. ReadBmpLayout must come first:
 * it checks the headers and finds where the pixels start. LoadBmpImage then either decodes a
 * run-length image completely or reads the wanted rows of an uncompressed one, packed together.
 * The path and memory overloads only make a source and pass it on. Failures travel as a
 * PictureCause, with ec holding the system's error when reading itself failed.
 */
#include "codecs/bmp_decoder.h"

#include <algorithm>
#include <array>

#include "codecs/bmp_rle.h"
#include "platform/positional_file.h"

namespace quorvel {

namespace {

// Reads the rows of an uncompressed image that held selects (as stored, bottom row first unless
// the image is top-down), from offBits on, one after another into pixels; neighbouring rows in
// one read each.
PictureCause ReadRows(PositionalSource& source, std::uint64_t offBits, const DibFormat& format,
                      const std::vector<bool>& held, std::span<std::uint8_t> pixels,
                      std::error_code& ec) {
    const std::size_t rows = held.size();
    std::uint64_t to = 0;
    // Each pass skips an unwanted row or reads one run of wanted rows. With a stride of 8 and rows
    // 1, 2 and 4 of five held, it reads 16 bytes at offBits + 8 and then 8 bytes at offBits + 32,
    // which land at 0 and 16 in pixels.
    for (std::size_t first = 0; first < rows;) {
        if (!held[first]) {
            ++first;
            continue;
        }
        std::size_t end = first + 1;
        while (end < rows && held[end]) ++end;
        const std::uint64_t bytes = (end - first) * format.stride;
        const std::span<std::uint8_t> run =
            pixels.subspan(static_cast<std::size_t>(to), static_cast<std::size_t>(bytes));
        // A short read without an error means that the file ended early. This can happen although
        // the size was checked before, since another program may cut the file meanwhile.
        if (source.ReadAt(offBits + first * format.stride, run, ec) != run.size())
            return ec ? PictureCause::fileError : PictureCause::truncatedPixels;
        to += bytes;
        first = end;
    }
    return PictureCause::none;
}

// The rows that selection wants, as stored; every row without a selection.
std::vector<bool> StoredRows(const DibFormat& format, const RowSelection& selection) {
    const auto rows = static_cast<std::size_t>(format.rows);
    std::vector<bool> wanted =
        selection ? selection(format.width, format.rows) : std::vector<bool>{};
    // This covers a missing selection and also one that returns the wrong number of flags: both
    // read every row.
    if (wanted.size() != rows) return std::vector<bool>(rows, true);
    // Selections count from the top, but a bottom-up image stores its last row first. Of three
    // rows, choosing the top one turns {1, 0, 0} into {0, 0, 1}.
    if (!format.topDown) std::reverse(wanted.begin(), wanted.end());
    return wanted;
}

}  // namespace

PictureCause ReadBmpLayout(PositionalSource& source, BmpLayout& layout, std::error_code& ec) {
    // The file header and as much as a BITMAPINFO can hold; the file may be shorter.
    const std::uint64_t fileSize = source.Size();
    std::array<std::uint8_t, kBitmapFileHeaderBytes + kMaxBitmapInfoBytes> head{};
    const std::size_t headBytes =
        source.ReadAt(0,
                      std::span(head).first(
                          static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, head.size()))),
                      ec);
    if (ec) return PictureCause::fileError;
    const std::span<const std::uint8_t> fileBytes(head.data(), headBytes);

    // A file too short to hold the type counts as not a BMP. One with the right type but an
    // incomplete file header is reported as truncated.
    if (fileBytes.size() < sizeof(kBitmapFileType) ||
        LoadLe16(fileBytes.data() + kFileTypeOffset) != kBitmapFileType)
        return PictureCause::notBmp;
    if (fileBytes.size() < kBitmapFileHeaderBytes) return PictureCause::truncatedHeader;
    layout.offBits = LoadLe32(fileBytes.data() + kFileOffBitsOffset);
    // The space between the file header and the pixels, which bounds the colour table. The
    // comparison keeps the unsigned subtraction from wrapping when offBits points inside the file
    // header.
    const std::uint64_t tableLimit =
        layout.offBits > kBitmapFileHeaderBytes ? layout.offBits - kBitmapFileHeaderBytes : 0;

    if (PictureCause e = ParseDibInfo(fileBytes.subspan(kBitmapFileHeaderBytes), tableLimit, true,
                                      layout.format);
        e != PictureCause::none)
        return e;
    if (layout.offBits < kBitmapFileHeaderBytes + layout.format.tableOffset)
        return PictureCause::badPixelOffset;
    // An offset equal to the file size passes here. The check matters to LoadBmpImage, whose
    // fileSize - offBits would wrap for a larger offset.
    if (layout.offBits > fileSize) return PictureCause::truncatedPixels;
    return PictureCause::none;
}

BitmapResult LoadBmpImage(PositionalSource& source, const RowSelection& rows) {
    std::error_code ec;
    // ec is captured by reference, so the failure carries whatever the latest read left in it.
    auto failed = [&](PictureCause e) { return SourceFailure(e, ec); };

    BmpLayout layout;
    if (const PictureCause e = ReadBmpLayout(source, layout, ec); e != PictureCause::none)
        return failed(e);
    DibFormat& format = layout.format;
    const std::uint64_t offBits = layout.offBits;
    const std::uint64_t fileSize = source.Size();

    // rows is not used for run-length images: where a row starts in the stream is known only after
    // decoding everything before it.
    if (format.compression == kBiRle8 || format.compression == kBiRle4) {
        if (format.pixelBytes > kMaxDibHeapBytes) return failed(PictureCause::tooLarge);
        auto pixels = AllocDibPixels(format.pixelBytes);
        if (!pixels) return failed(PictureCause::outOfMemory);
        const std::span<std::uint8_t> bits(pixels.get(),
                                           static_cast<std::size_t>(format.pixelBytes));
        if (PictureCause e = DecodeDibRle(format, source, offBits, bits, ec);
            e != PictureCause::none)
            return failed(e);
        // The bits are plain pixels now. Both the format and its header must say so before the
        // section adopts them, or they would still describe run-length data.
        format.compression = kBiRgb;
        format.header.biCompression = kBiRgb;
        auto section = DibSection::Adopt(format, bits, pixels);
        if (!section) return failed(PictureCause::outOfMemory);
        return section;
    }

    // Only the rows read take memory, one after another.
    const std::vector<bool> held = StoredRows(format, rows);
    const auto heldRows = static_cast<std::uint64_t>(std::count(held.begin(), held.end(), true));
    // A selection that happens to pick every row is treated like no selection, with the smaller
    // limit and the ordinary section.
    const bool allRows = heldRows == held.size();
    const std::uint64_t heldBytes = heldRows * format.stride;
    // pixelBytes is the size of the whole image, heldBytes what is really allocated. A partial
    // section may describe an image up to the larger span limit as long as its held rows fit the
    // heap limit.
    if (format.pixelBytes > (allRows ? kMaxDibHeapBytes : kMaxDibSpanBytes) ||
        heldBytes > kMaxDibHeapBytes)
        return failed(PictureCause::tooLarge);
    // All pixels must be in the file even if few rows are wanted, so a cut file fails whatever the
    // selection. Subtracting avoids a sum of offBits and pixelBytes that could overflow.
    if (fileSize - offBits < format.pixelBytes) return failed(PictureCause::truncatedPixels);
    // A selection of no rows still needs a block to own.
    auto pixels = AllocDibPixels(std::max<std::uint64_t>(heldBytes, 1), DibFill::whole);
    if (!pixels) return failed(PictureCause::outOfMemory);
    const std::span<std::uint8_t> bits(pixels.get(), static_cast<std::size_t>(heldBytes));
    if (PictureCause e = ReadRows(source, offBits, format, held, bits, ec); e != PictureCause::none)
        return failed(e);
    // The packed rows alone do not tell which rows they are, so held goes along with a partial
    // section.
    auto section = allRows ? DibSection::Adopt(format, bits, pixels)
                           : DibSection::AdoptRows(format, bits, held, pixels);
    if (!section) return failed(PictureCause::outOfMemory);
    return section;
}

BitmapResult LoadBmpImage(const std::filesystem::path& path, const RowSelection& rows) {
    std::error_code ec;
    const std::unique_ptr<PositionalFile> file = PositionalFile::Open(path, ec);
    if (!file) return NoRows(PictureCause::fileError, FileCauses::CauseFromErrno(ec.value(), path));
    return LoadBmpImage(*file, rows);
}

BitmapResult LoadBmpImage(std::span<const std::uint8_t> fileBytes) {
    MemorySource source(fileBytes);
    return LoadBmpImage(source);
}

}  // namespace quorvel
