#include "codecs/picture_decoder.h"

namespace quorvel {

DibError SniffedPicture::Refusal() const {
    return source && EndsInsideSignature(source->Head()) ? DibError::truncatedSignature
                                                         : DibError::notBmp;
}

SniffedPicture SniffPicture(std::unique_ptr<CPositionalSource> source, std::error_code& ec) {
    SniffedPicture sniffed;
    sniffed.source = HeadedSource::Read(std::move(source), ec);
    if (sniffed.source) sniffed.format = FindPictureFormat(sniffed.source->Head());
    return sniffed;
}

std::unique_ptr<PictureRows> OpenPictureRows(SniffedPicture picture, const DecodeRequest& request,
                                             DibError* error, std::error_code* fileError) {
    if (fileError) fileError->clear();
    if (!picture.source) return NoRows(error, DibError::fileError);
    if (!picture.format) return NoRows(error, picture.Refusal());
    return picture.format->openRows(std::move(picture.source), request, error, fileError);
}

std::unique_ptr<PictureRows> OpenPictureRows(std::unique_ptr<CPositionalSource> source,
                                             const DecodeRequest& request, DibError* error) {
    std::error_code ec;
    return OpenPictureRows(SniffPicture(std::move(source), ec), request, error);
}

}  // namespace quorvel
