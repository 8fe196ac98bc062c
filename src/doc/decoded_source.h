#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/held_picture.h"
#include "codecs/picture_rows.h"
#include "codecs/pixel_runs.h"
#include "convert/conversion_settings.h"
#include "convert/picture_format.h"
#include "convert/pixel_source.h"
#include "doc/picture_file.h"
#include "platform/dib_section.h"

namespace quorvel {

// The decoded pixels a picture source keeps, all its kept decodes together: by default 128 MiB,
// a 6000 by 4000 PNG's rows (69 MiB) and more. A BMP file's pixels are kept within 64 MiB (at
// four bytes a pixel), as much as a bitmap read whole may hold; past that they cost more to hold
// than to read again. A picture decoded larger is read from its file again for each conversion.
// A JPEG or WebP is decoded reduced to its box: a 6000 by 4000 photo keeps about 1 MiB.
inline constexpr std::uint64_t kMaxDecodedSourceBytes = std::uint64_t{128} << 20;
std::uint64_t MaxDecodedSourceBytes();
// For tests: another bound, until set back.
void SetMaxDecodedSourceBytes(std::uint64_t bytes);

// A picture file's pixels as its decoder gave them for a picture: a BMP file's whole bitmap or a
// decoder's every row. Converting them under any settings their decode serves gives the bytes a
// new load of the file with those settings gives, without reading or decoding the file.
struct DecodedPicture {
    std::shared_ptr<const DibSection> bitmap;
    std::shared_ptr<HeldPicture> pixels;  // only read once kept
    // Set when the decode's size follows the request (a reduced JPEG or WebP): it then serves
    // only settings that ask for the same request.
    bool sizedByRequest = false;
    DecodeRequest request;

    std::uint64_t Bytes() const;
    // Whether a load that asks its decoder for wanted gets these pixels.
    bool Serves(const DecodeRequest& wanted) const;
    // Converts the pixels as a load of the file with settings converts the decode.
    void Convert(const ConversionSettings& settings, bool diffusion, PictureBytes picture) const;
};

using DecodedPictures = std::vector<std::shared_ptr<const DecodedPicture>>;

// Whether a BMP file's picture of width by height is kept, its bitmap read whole for it.
bool KeepsBitmapOf(std::int32_t width, std::int32_t height);

// Gathers, as a sink beside the conversion's, the pixels a load decodes, when they fit the
// bound; a BMP file's bitmap is taken whole instead.
class DecodeKeeper final : public PixelSink {
public:
    // Gathers nothing unless keep is set.
    DecodeKeeper(const OpenedPicture& opened, bool keep);

    void Take(const PixelRun& run) override;
    bool WantsRow(std::int32_t /*y*/) const override { return m_sink != nullptr; }
    bool WantsColumn(std::int32_t /*x*/) const override { return m_sink != nullptr; }

    // The decode once the load succeeded, taking the opened picture's bitmap; null when it is
    // not kept.
    std::shared_ptr<const DecodedPicture> Kept(OpenedPicture& opened);

private:
    std::shared_ptr<HeldPicture> m_pixels;
    std::unique_ptr<HeldPictureSink> m_sink;
    bool m_keep;
};

// The kept decode that serves a load asking its decoder for wanted; null for none.
const DecodedPicture* DecodeServing(const DecodedPictures& decoded, const DecodeRequest& wanted);
// The kept decode that an opened picture's rows would give again, under the opened picture's
// request: a reduced photo whose decode for one box comes out at the same size as for another
// (the same JPEG scale, the same WebP size) has the same pixels. Null when none is.
std::shared_ptr<const DecodedPicture> SameDecode(const DecodedPictures& decoded,
                                                 const OpenedPicture& opened);
// decoded with the new one first and the older ones after it that still fit the bound.
DecodedPictures WithDecode(std::shared_ptr<const DecodedPicture> newest,
                           const DecodedPictures& older);

}  // namespace quorvel
