/*
 * Opens a picture from a path, from memory or from another source, and settles the size it is
 * decoded for. The path and memory forms wrap their input in a PositionalSource and pass it to one
 * function, which tells the format and then yields either a bitmap or a decoder's rows. The path
 * form also puts the file's name into failures.
 */
#include "doc/picture_file.h"

#include <system_error>

#include "codecs/picture_decoder.h"
#include "convert/picture_format.h"
#include "platform/positional_file.h"

namespace quorvel {

DecodeRequest DecodeRequestFor(const FrameChoice& choice) {
    const BoxFit fit = choice.framing == Framing::fit ? BoxFit::inside : BoxFit::cover;
    DecodeRequest request{kPictureWidth, kPictureHeight, fit};
    if (choice.framing == Framing::stretch) return request;
    // The box has the picture's shape on the monitor, measured in the narrower side of a cell:
    // fitted to it, the source keeps as many pixels across that side as the box has.
    const std::int32_t p = choice.aspect.width;
    const std::int32_t q = choice.aspect.height;
    if (p <= 0 || q <= 0) return request;
    // The longer side is rounded up. With 320 by 200 and an aspect of 5:6 the height becomes (1200
    // + 4) / 5 = 240; with 3:2 the width becomes (960 + 1) / 2 = 480.
    if (p < q)
        request.boxHeight = (kPictureHeight * q + p - 1) / p;
    else if (p > q)
        request.boxWidth = (kPictureWidth * p + q - 1) / q;
    return request;
}

Result<OpenedPicture> OpenPictureFile(std::unique_ptr<PositionalSource> source,
                                      const PictureReading& reading) {
    std::error_code ec;
    SniffedPicture picture = SniffPicture(std::move(source), ec);
    // A missing source means that reading failed, with the cause in ec; a missing format means
    // that the bytes were read but not recognised.
    if (!picture.source) return SourceFailure(PictureCause::fileError, ec);
    if (!picture.format) return NoRows(picture.Refusal());
    OpenedPicture opened;
    opened.format = picture.format->format;
    // A streamed BMP skips this branch and is opened as rows like the other formats, so bmpRows
    // has no effect on it.
    if (picture.format->openBitmap && !reading.streamBmp) {
        BitmapResult bitmap = picture.format->openBitmap(*picture.source, reading.bmpRows);
        if (!bitmap) return bitmap.failure();
        opened.bitmap = std::move(bitmap.value());
        return opened;
    }
    opened.sizedByRequest =
        opened.format == PictureFormat::jpeg || opened.format == PictureFormat::webp;
    opened.request = DecodeRequestFor(reading.framing);
    RowsResult rows = OpenPictureRows(std::move(picture), opened.request);
    if (!rows) return rows.failure();
    opened.rows = std::move(rows.value());
    return opened;
}

Result<OpenedPicture> OpenPictureFile(const std::filesystem::path& path,
                                      const PictureReading& reading) {
    if (path.empty()) return PictureFailure(path, PictureCause::fileError, FileCauses::emptyName);
    std::error_code ec;
    std::unique_ptr<PositionalFile> file = PositionalFile::Open(path, ec);
    if (!file)
        return PictureFailure(path, PictureCause::fileError,
                              FileCauses::CauseFromErrno(ec.value(), path));
    Result<OpenedPicture> opened = OpenPictureFile(std::move(file), reading);
    if (opened) return opened;
    Failure failure = opened.failure();
    failure.path = path;
    return failure;
}

Result<OpenedPicture> OpenPictureFile(std::span<const std::uint8_t> bytes,
                                      const PictureReading& reading) {
    // Read as from a file, so that the same bytes give the same picture or error.
    return OpenPictureFile(std::make_unique<MemorySource>(bytes), reading);
}

}  // namespace quorvel
