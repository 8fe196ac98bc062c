#include <gtest/gtest.h>

#include <cstdint>

#include "codecs/jpeg_decoder.h"
#include "codecs/webp_decoder.h"
#include "convert/picture_framing.h"
#include "doc/picture_file.h"

namespace quorvel {
namespace {

// A reduced decode keeps at least two source pixels across each cell's width and height, for
// every pixel aspect and framing: the fitting then sees the picture as the full size would show.
TEST(DecodeRequestFor, KeepsTwoPixelsAcrossEveryCell) {
    const struct {
        std::int32_t width, height;
    } sizes[] = {{6000, 4000}, {4000, 6000}, {4000, 3000},
                 {5120, 3200}, {12800, 400}, {8000, 8000}};
    const PixelAspect aspects[] = {kSquarePixels, kMonitorPixels, {2, 1}, {1, 4}, {7, 5}};
    for (const auto& size : sizes)
        for (const PixelAspect aspect : aspects)
            for (const Framing framing : {Framing::fit, Framing::fill, Framing::stretch}) {
                SCOPED_TRACE(testing::Message()
                             << size.width << "x" << size.height << " " << PixelAspectName(aspect)
                             << " " << NameOf(framing));
                const FrameChoice choice{framing, aspect, {}};
                const DecodeRequest request = DecodeRequestFor(choice);
                const int d = JpegScaleDenominator(size.width, size.height, request);
                const PictureSize webp = WebpDecodeSize(size.width, size.height, request);
                const struct {
                    std::int32_t width, height;
                } decoded[] = {{(size.width + d - 1) / d, (size.height + d - 1) / d},
                               {webp.width, webp.height}};
                for (const auto& at : decoded) {
                    // At full size there is nothing more to keep.
                    if (at.width == size.width && at.height == size.height) continue;
                    const PictureFrame frame = FramePicture(at.width, at.height, choice);
                    EXPECT_GE(frame.columns.num, 2 * frame.columns.den) << at.width;
                    EXPECT_GE(frame.rows.num, 2 * frame.rows.den) << at.height;
                }
            }
}

// Square pixels ask for what the import has always asked for.
TEST(DecodeRequestFor, SquarePixelsAskForThePicturesBox) {
    for (const Framing framing : {Framing::fit, Framing::fill, Framing::stretch}) {
        const DecodeRequest request = DecodeRequestFor(framing);
        EXPECT_EQ(request.boxWidth, 320);
        EXPECT_EQ(request.boxHeight, 200);
        EXPECT_EQ(request.fit, framing == Framing::fit ? BoxFit::inside : BoxFit::cover);
    }
    EXPECT_EQ(DecodeRequestFor({Framing::fit, kMonitorPixels, {}}).boxHeight, 240);
}

}  // namespace
}  // namespace quorvel
