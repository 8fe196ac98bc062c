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

// The decoders' own terms: empty with *why set, and *fileError the system's reason for a
// fileError.
OpenedPicture OpenFromSource(std::unique_ptr<CPositionalSource> source, DibError* why,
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

// The picture opened, or the failure of file named file (empty for bytes in memory).
Result<OpenedPicture> Opened(OpenedPicture opened, DibError why, const std::error_code& fileError,
                             const std::filesystem::path& file) {
    if (opened) return opened;
    if (!fileError) return PictureFailure(file, why);
    if (file.empty())
        return PictureFailure(file, why, FileCauses::CauseFromErrno(fileError.value()));
    return PictureFailure(file, why, FileCauses::CauseFromErrno(fileError.value(), file));
}

}  // namespace

Result<OpenedPicture> OpenPictureFile(std::unique_ptr<CPositionalSource> source,
                                      const PictureReading& reading) {
    DibError why = DibError::none;
    std::error_code fileError;
    OpenedPicture opened = OpenFromSource(std::move(source), &why, &fileError, reading);
    return Opened(std::move(opened), why, fileError, {});
}

Result<OpenedPicture> OpenPictureFile(const std::filesystem::path& path,
                                      const PictureReading& reading) {
    if (path.empty()) return PictureFailure(path, DibError::fileError, FileCauses::emptyName);
    DibError why = DibError::none;
    std::error_code fileError;
    std::unique_ptr<PositionalFile> file = PositionalFile::Open(path, fileError);
    OpenedPicture opened = file ? OpenFromSource(std::move(file), &why, &fileError, reading)
                                : Refuse(&why, DibError::fileError);
    return Opened(std::move(opened), why, fileError, path);
}

Result<OpenedPicture> OpenPictureFile(std::span<const std::uint8_t> bytes,
                                      const PictureReading& reading) {
    // Read as from a file, so that the same bytes give the same picture or error.
    return OpenPictureFile(std::make_unique<CMemorySource>(bytes), reading);
}

}  // namespace quorvel
