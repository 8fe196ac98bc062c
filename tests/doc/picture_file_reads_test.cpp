#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codecs/picture_source.h"
#include "doc/picture_file.h"
#include "support/bmp_writer.h"
#include "support/counting_source.h"
#include "support/picture_encoders.h"
#include "support/picture_fixtures.h"

namespace quorvel {
namespace {

using testing::Busy;
using testing::CountingSource;

// Every row of the opened picture, as RGB bytes.
std::vector<std::uint8_t> AllRows(const OpenedPicture& opened) {
    const int width = opened.bitmap ? opened.bitmap->Width() : opened.rows->Width();
    const int height = opened.bitmap ? opened.bitmap->Height() : opened.rows->Height();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const auto row = std::span(rgb).subspan(static_cast<std::size_t>(y) * width * 3, width * 3);
        if (opened.bitmap)
            opened.bitmap->GetPixelRowRgb(0, y, width, row);
        else
            EXPECT_EQ(opened.rows->ReadRow(row), PictureCause::none);
    }
    return rgb;
}

// The format is told from the same read of the head that the picture is then decoded from: no
// byte of the file is read twice, the head included, and the picture is the one its bytes hold.
TEST(PictureFileReads, NoByteOfAPictureIsReadTwice) {
    const auto pixel = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        bool streamBmp = false;
    } cases[] = {
        {"bmp", testing::Bmp24(300, 120, Busy)},
        {"streamed bmp", testing::Bmp24(300, 120, Busy), true},
        {"png", testing::EncodePng(300, 120, pixel)},
        {"interlaced png", testing::EncodePng(300, 120, pixel, {.interlaced = true})},
        {"jpeg", testing::EncodeJpeg(300, 120, Busy)},
        {"gif", testing::EncodeGif(
                    300, 120, [](int x, int y) { return static_cast<std::uint8_t>((x ^ y) & 3); })},
        {"webp", testing::EncodeWebp(300, 120, pixel)},
        {"lossy webp",
         testing::EncodeWebp(600, 400,
                             [](int x, int y) { return testing::Opaque(testing::Noise(x, y)); },
                             {.lossy = true})},
    };
    bool pastHead = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pastHead = pastHead || c.file.size() > HeadedSource::kHeadBytes;
        auto source = std::make_unique<CountingSource>(c.file);
        const auto reads = source->Reads();
        PictureReading reading;
        reading.streamBmp = c.streamBmp;
        const Result<OpenedPicture> opened = OpenPictureFile(std::move(source), reading);
        ASSERT_TRUE(opened) << CauseText(opened.failure(), Language::english);
        const std::vector<std::uint8_t> rgb = AllRows(opened.value());
        EXPECT_LE(*std::max_element(reads->begin(), reads->end()), 1);
        EXPECT_EQ((*reads)[0], 1);
        EXPECT_EQ(rgb, AllRows(OpenPictureFile(std::span(c.file), reading).value()));
    }
    // Some file goes on past the head, so that its reads are handed from the head to the file.
    EXPECT_TRUE(pastHead);
}

}  // namespace
}  // namespace quorvel
