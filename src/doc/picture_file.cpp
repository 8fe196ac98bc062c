#include "doc/picture_file.h"

#include <system_error>

#include "codecs/picture_decoder.h"
#include "convert/picture_format.h"
#include "platform/positional_file.h"

namespace quorvel {

namespace {

OpenedPicture Refuse(DibError* why, DibError error) {
    if (why) *why = error;
    return {};
}

}  // namespace

OpenedPicture OpenPictureFile(std::unique_ptr<CPositionalSource> source, DibError* why,
                              std::error_code* fileError, const PictureReading& reading) {
    std::error_code ec;
    SniffedPicture picture = SniffPicture(std::move(source), ec);
    if (!picture.source) {
        if (fileError) *fileError = ec;
        return Refuse(why, DibError::fileError);
    }
    if (!picture.format) return Refuse(why, picture.Refusal());
    OpenedPicture opened;
    if (picture.format->openBitmap && !reading.streamBmp) {
        opened.bitmap =
            picture.format->openBitmap(*picture.source, why, fileError, reading.bmpRows);
        return opened;
    }
    const BoxFit fit = reading.framing == Framing::fit ? BoxFit::inside : BoxFit::cover;
    opened.rows =
        OpenPictureRows(std::move(picture), {kPictureWidth, kPictureHeight, fit}, why, fileError);
    return opened;
}

OpenedPicture OpenPictureFile(const std::filesystem::path& path, DibError* why,
                              CFileException::Cause* fileCause, const PictureReading& reading) {
    if (fileCause) *fileCause = CFileException::none;
    std::error_code fileError;
    std::unique_ptr<PositionalFile> file = PositionalFile::Open(path, fileError);
    OpenedPicture opened = file ? OpenPictureFile(std::move(file), why, &fileError, reading)
                                : Refuse(why, DibError::fileError);
    if (fileCause && fileError)
        *fileCause = path.empty() ? CFileException::emptyName
                                  : CFileException::CauseFromErrno(fileError.value(), path);
    return opened;
}

OpenedPicture OpenPictureFile(std::span<const std::uint8_t> bytes, DibError* why,
                              const PictureReading& reading) {
    // Read as from a file, so that the same bytes give the same picture or error.
    return OpenPictureFile(std::make_unique<CMemorySource>(bytes), why, nullptr, reading);
}

}  // namespace quorvel
