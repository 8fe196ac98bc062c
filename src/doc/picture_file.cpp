#include "doc/picture_file.h"

#include <array>
#include <functional>
#include <system_error>

#include "codecs/bmp_decoder.h"
#include "codecs/picture_decoder.h"
#include "convert/picture_format.h"
#include "platform/positional_file.h"
#include "platform/positional_source.h"

namespace quorvel {

namespace {

OpenedPicture Refuse(DibError* why, DibError error) {
    if (why) *why = error;
    return {};
}

// openBmp opens a BMP file, and also whatever no decoder knows or could not be read.
OpenedPicture OpenPictureBySignature(std::unique_ptr<ByteSource> source,
                                     const std::function<OpenedPicture()>& openBmp, Framing framing,
                                     DibError* why) {
    std::array<std::uint8_t, kFormatSignatureBytes> head{};
    const std::size_t count = source ? ReadHead(*source, head) : 0;
    const PictureFormat format = !source || source->Failed()
                                     ? PictureFormat::unknown
                                     : SniffPictureFormat(std::span(head).first(count));
    if (source && !source->Failed() && format == PictureFormat::unknown &&
        EndsInsideSignature(std::span(head).first(count)))
        return Refuse(why, DibError::truncatedSignature);
    if (format == PictureFormat::bmp || format == PictureFormat::unknown) {
        source.reset();
        return openBmp();
    }
    if (!source->Rewind()) return Refuse(why, DibError::fileError);
    const BoxFit fit = framing == Framing::fit ? BoxFit::inside : BoxFit::cover;
    OpenedPicture opened;
    opened.rows = OpenPictureRows(std::move(source), {kPictureWidth, kPictureHeight, fit}, why);
    return opened;
}

// A BMP file from its source: a bitmap of the rows the reading selects, or its rows streamed.
OpenedPicture OpenBmp(std::unique_ptr<CPositionalSource> source, const PictureReading& reading,
                      DibError* why, std::error_code* fileError) {
    OpenedPicture opened;
    if (reading.streamBmp)
        opened.rows = OpenBmpRows(std::move(source), why, fileError);
    else
        opened.bitmap = LoadBmpImage(*source, why, fileError, reading.bmpRows);
    return opened;
}

}  // namespace

Result<OpenedPicture> OpenPictureFile(const std::filesystem::path& path,
                                      const PictureReading& reading) {
    DibError why = DibError::none;
    std::error_code fileError;
    OpenedPicture opened = OpenPictureBySignature(
        OpenFileSource(path),
        [&] {
            std::unique_ptr<CPositionalFile> file = CPositionalFile::Open(path, fileError);
            if (!file) return Refuse(&why, DibError::fileError);
            return OpenBmp(std::move(file), reading, &why, &fileError);
        },
        reading.framing, &why);
    if (opened) return opened;
    if (!fileError) return PictureFailure(path, why);
    return PictureFailure(
        path, why,
        path.empty() ? FileCauses::emptyName : FileCauses::CauseFromErrno(fileError.value(), path));
}

Result<OpenedPicture> OpenPictureFile(std::span<const std::uint8_t> bytes,
                                      const PictureReading& reading) {
    DibError why = DibError::none;
    // Read as from a file, so that the same bytes give the same picture or error.
    OpenedPicture opened = OpenPictureBySignature(
        OpenMemorySource(bytes),
        [&] { return OpenBmp(std::make_unique<CMemorySource>(bytes), reading, &why, nullptr); },
        reading.framing, &why);
    if (opened) return opened;
    return PictureFailure({}, why);
}

}  // namespace quorvel
