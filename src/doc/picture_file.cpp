#include "doc/picture_file.h"

#include <array>
#include <functional>
#include <system_error>

#include "codecs/bmp_decoder.h"
#include "codecs/picture_decoder.h"
#include "doc/picture_format.h"

namespace quorvel {

namespace {

OpenedPicture Refuse(DibError* why, DibError error) {
    if (why) *why = error;
    return {};
}

// loadBmp loads a BMP file, and also whatever no decoder knows or could not be read.
OpenedPicture OpenPictureBySignature(std::unique_ptr<ByteSource> source,
                                     const std::function<std::unique_ptr<CDibSection>()>& loadBmp,
                                     Framing framing, DibError* why) {
    std::array<std::uint8_t, kFormatSignatureBytes> head{};
    const std::size_t count = source ? ReadHead(*source, head) : 0;
    const PictureFormat format = !source || source->Failed()
                                     ? PictureFormat::unknown
                                     : SniffPictureFormat(std::span(head).first(count));
    OpenedPicture opened;
    if (format == PictureFormat::bmp || format == PictureFormat::unknown) {
        source.reset();
        opened.bitmap = loadBmp();
        return opened;
    }
    if (!source->Rewind()) return Refuse(why, DibError::fileError);
    const BoxFit fit = framing == Framing::fit ? BoxFit::inside : BoxFit::cover;
    opened.rows = OpenPictureRows(std::move(source), {kPictureWidth, kPictureHeight, fit}, why);
    return opened;
}

}  // namespace

OpenedPicture OpenPictureFile(const std::filesystem::path& path, DibError* why,
                              CFileException::Cause* fileCause, Framing framing) {
    if (fileCause) *fileCause = CFileException::none;
    std::error_code fileError;
    OpenedPicture opened = OpenPictureBySignature(
        OpenFileSource(path), [&] { return LoadBmpImage(path, why, &fileError); }, framing, why);
    if (fileCause && fileError)
        *fileCause = path.empty() ? CFileException::emptyName
                                  : CFileException::CauseFromErrno(fileError.value(), path);
    return opened;
}

OpenedPicture OpenPictureFile(std::span<const std::uint8_t> bytes, DibError* why, Framing framing) {
    return OpenPictureBySignature(
        OpenMemorySource(bytes), [&] { return LoadBmpImage(bytes, why); }, framing, why);
}

}  // namespace quorvel
