// Decodes a picture file as a conversion does (fitted to 320 by 200) and gives its pixels in the
// decoder's own order to a sink that keeps nothing but a checksum: with "sampled", one that wants
// only the rows and columns a point sampling of the fitted picture reads. Prints the pixels given
// and the checksum; what it measures is the decode alone, in the memory the decoder holds.
// Usage: deliver_pixels FILE [sampled]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "codecs/picture_decoder.h"
#include "codecs/pixel_runs.h"
#include "platform/positional_file.h"

namespace {

constexpr int kBoxWidth = 320;
constexpr int kBoxHeight = 200;

// Which of count source lines the point sampling of fitted lines reads.
std::vector<bool> SampledLines(std::int32_t count, std::int32_t fitted) {
    std::vector<bool> wanted(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < fitted; ++i)
        wanted[static_cast<std::size_t>((2 * std::int64_t{i} + 1) * count / (2 * fitted))] = true;
    return wanted;
}

class ChecksumSink final : public quorvel::PixelSink {
public:
    ChecksumSink(std::int32_t width, std::int32_t height, bool sampled) {
        if (!sampled) return;
        const double scale = std::min(static_cast<double>(kBoxWidth) / width,
                                      static_cast<double>(kBoxHeight) / height);
        m_columns = SampledLines(width, std::max(1, static_cast<int>(width * scale + 0.5)));
        m_rows = SampledLines(height, std::max(1, static_cast<int>(height * scale + 0.5)));
    }

    void Take(const quorvel::PixelRun& run) override {
        m_pixels += static_cast<std::uint64_t>(run.count);
        const std::uint8_t* p = run.pixels.bytes;
        for (std::int32_t i = 0; i < run.count; ++i, p += quorvel::kRgbPixelBytes)
            m_sum = m_sum * 31 + (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | p[2] << 16);
    }
    bool WantsRow(std::int32_t y) const override {
        return m_rows.empty() || m_rows[static_cast<std::size_t>(y)];
    }
    bool WantsColumn(std::int32_t x) const override {
        return m_columns.empty() || m_columns[static_cast<std::size_t>(x)];
    }

    std::uint64_t Pixels() const { return m_pixels; }
    std::uint32_t Sum() const { return m_sum; }

private:
    std::vector<bool> m_rows, m_columns;  // empty: every one
    std::uint64_t m_pixels = 0;
    std::uint32_t m_sum = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "sampled") != 0)) {
        std::fprintf(stderr, "usage: deliver_pixels FILE [sampled]\n");
        return 2;
    }
    std::error_code ec;
    auto file = quorvel::PositionalFile::Open(argv[1], ec);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    auto opened = quorvel::OpenPictureRows(std::move(file), {kBoxWidth, kBoxHeight});
    if (!opened) {
        std::fprintf(stderr, "%s: %s\n", argv[1],
                     quorvel::PictureCauseText(opened.failure().picture));
        return 1;
    }
    quorvel::PictureRows& rows = *opened.value();
    ChecksumSink sink(rows.Width(), rows.Height(), argc == 3);
    if (const quorvel::PictureCause e = rows.Deliver(sink); e != quorvel::PictureCause::none) {
        std::fprintf(stderr, "%s: %s\n", argv[1], quorvel::PictureCauseText(e));
        return 1;
    }
    std::printf("%dx%d: %llu pixels given, checksum %08x\n", rows.Width(), rows.Height(),
                static_cast<unsigned long long>(sink.Pixels()), sink.Sum());
    return 0;
}
