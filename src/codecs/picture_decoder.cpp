/*
 * Opens a picture in two steps that share one source: the head is read and matched to a format,
 * then that format's opener takes the source over and finds the head in memory.
 */
#include "codecs/picture_decoder.h"

namespace quorvel {

PictureCause SniffedPicture::Refusal() const {
    return source && EndsInsideSignature(source->Head()) ? PictureCause::truncatedSignature
                                                         : PictureCause::notBmp;
}

SniffedPicture SniffPicture(std::unique_ptr<PositionalSource> source, std::error_code& ec) {
    SniffedPicture sniffed;
    sniffed.source = HeadedSource::Read(std::move(source), ec);
    if (sniffed.source) sniffed.format = FindPictureFormat(sniffed.source->Head());
    return sniffed;
}

RowsResult OpenPictureRows(SniffedPicture picture, const DecodeRequest& request) {
    if (!picture.source) return NoRows(PictureCause::fileError);
    // Refusal() looks at the head, so it is asked while picture still owns the source.
    if (!picture.format) return NoRows(picture.Refusal());
    return picture.format->openRows(std::move(picture.source), request);
}

RowsResult OpenPictureRows(std::unique_ptr<PositionalSource> source, const DecodeRequest& request) {
    std::error_code ec;
    return OpenPictureRows(SniffPicture(std::move(source), ec), request);
}

}  // namespace quorvel
