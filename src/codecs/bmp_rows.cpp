#include <algorithm>
#include <vector>

#include "codecs/bmp_decoder.h"

namespace quorvel {

namespace {

// Stored rows read at a time, so that a bottom-up file is not read in thousands of small pieces,
// and few enough that the block is still in the processor's cache when its rows are used.
constexpr std::uint64_t kBlockBytes = 1 << 18;

// Pixel x of a row as red, green and blue bytes.
void PutRgb(std::uint8_t* rgb, std::uint32_t pixel) {
    rgb[0] = static_cast<std::uint8_t>(pixel);
    rgb[1] = static_cast<std::uint8_t>(pixel >> 8);
    rgb[2] = static_cast<std::uint8_t>(pixel >> 16);
}

// An uncompressed image read from its source a block of stored rows at a time, in the order the
// rows are asked for: top to bottom.
class StoredBmpRows final : public PictureRows {
public:
    StoredBmpRows(std::unique_ptr<PositionalSource> source, const BmpLayout& layout)
        : PictureRows(layout.format.width, layout.format.rows),
          m_source(std::move(source)),
          m_layout(layout),
          m_blockRows(std::max<std::uint64_t>(1, kBlockBytes / layout.format.stride)) {}

private:
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) override {
        const DibFormat& f = m_layout.format;
        const std::uint8_t* line = nullptr;
        if (const PictureCause e = StoredLine(line); e != PictureCause::none) return e;
        if (f.kind == DibPixelKind::rgb24) {
            // The common photograph's form: blue, green, red turned round.
            for (std::size_t i = 0; i < rgb.size(); i += kRgbPixelBytes) {
                rgb[i] = line[i + 2];
                rgb[i + 1] = line[i + 1];
                rgb[i + 2] = line[i];
            }
            return PictureCause::none;
        }
        for (std::int32_t x = 0; x < Width(); ++x)
            PutRgb(rgb.data() + kRgbPixelBytes * x, DibRowPixel(f, line, x));
        return PictureCause::none;
    }

    // A 24-bit row is given as stored, blue first, saving the turn of every pixel.
    PictureCause ViewRow(RowView& view) override {
        if (m_layout.format.kind != DibPixelKind::rgb24) return PictureRows::ViewRow(view);
        const std::uint8_t* line = nullptr;
        if (const PictureCause e = StoredLine(line); e != PictureCause::none) return e;
        view = {line, ChannelOrder::bgr};
        return PictureCause::none;
    }

    // The stored bytes of row NextRow(), its block read when it is not held.
    PictureCause StoredLine(const std::uint8_t*& line) {
        const DibFormat& f = m_layout.format;
        const std::int64_t stored = f.topDown ? NextRow() : f.rows - 1 - NextRow();
        if (stored < m_first || stored >= m_first + m_count)
            if (const PictureCause e = ReadBlock(stored); e != PictureCause::none) return e;
        line = m_block.data() + static_cast<std::size_t>((stored - m_first) * f.stride);
        return PictureCause::none;
    }

    // Rows are read at their positions; those passed over need no reading.
    PictureCause DiscardRows(std::int32_t) override { return PictureCause::none; }

    // The block of stored rows holding stored and those read after it.
    PictureCause ReadBlock(std::int64_t stored) {
        const DibFormat& f = m_layout.format;
        const auto rows = static_cast<std::int64_t>(m_blockRows);
        m_first = f.topDown ? stored : std::max<std::int64_t>(0, stored - rows + 1);
        m_count = std::min<std::int64_t>(rows, f.rows - m_first);
        m_block.resize(static_cast<std::size_t>(m_count * f.stride));
        std::error_code ec;
        if (m_source->ReadAt(m_layout.offBits + m_first * f.stride, m_block, ec) != m_block.size())
            return ec ? PictureCause::fileError : PictureCause::truncatedPixels;
        return PictureCause::none;
    }

    std::unique_ptr<PositionalSource> m_source;
    BmpLayout m_layout;
    std::uint64_t m_blockRows;
    std::vector<std::uint8_t> m_block;
    std::int64_t m_first = 0;  // the stored rows in m_block
    std::int64_t m_count = 0;
};

// A bitmap decoded whole, given row by row.
class SectionRows final : public PictureRows {
public:
    explicit SectionRows(std::unique_ptr<DibSection> section)
        : PictureRows(section->Width(), section->Height()), m_section(std::move(section)) {}

private:
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) override {
        m_section->GetPixelRowRgb(0, NextRow(), Width(), rgb);
        return PictureCause::none;
    }

    std::unique_ptr<DibSection> m_section;
};

}  // namespace

RowsResult OpenBmpRows(std::unique_ptr<PositionalSource> source) {
    std::error_code ec;
    BmpLayout layout;
    PictureCause e = ReadBmpLayout(*source, layout, ec);
    const DibFormat& f = layout.format;
    if (e == PictureCause::none && f.compression != kBiRle8 && f.compression != kBiRle4 &&
        source->Size() - layout.offBits < f.pixelBytes)
        e = PictureCause::truncatedPixels;
    if (e != PictureCause::none) return SourceFailure(e, ec);
    if (f.compression == kBiRle8 || f.compression == kBiRle4) {
        BitmapResult section = LoadBmpImage(*source);
        if (!section) return section.failure();
        return std::make_unique<SectionRows>(std::move(section.value()));
    }
    return std::make_unique<StoredBmpRows>(std::move(source), layout);
}

}  // namespace quorvel
