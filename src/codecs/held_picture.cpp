/*
 * Keeps a decoded picture in memory and connects decoders that produce pixels in their own order
 * with readers that want rows from top to bottom. OwnOrderRows passes a Deliver straight to the
 * decoder's DeliverAll where it can, with RowsFromSink trimming off rows already passed over. The
 * first row read instead runs DeliverAll into a HeldPicture through HeldPictureSink, and later
 * rows come from that memory. As DeliverAll may run only once, m_held decides which path is still
 * open.
 */
#include "codecs/held_picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace quorvel {

namespace {

class HeldRows final : public PictureRows {
public:
    explicit HeldRows(std::shared_ptr<HeldPicture> picture)
        : PictureRows(picture->Width(), picture->Height()), m_picture(std::move(picture)) {}

private:
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) override {
        const auto row = m_picture->Row(NextRow());
        std::copy(row.begin(), row.end(), rgb.begin());
        return PictureCause::none;
    }
    // Hands out a pointer into the held picture without copying, so the view is good only while
    // that picture lives.
    PictureCause ViewRow(RowView& view) override {
        view = {m_picture->Row(NextRow()).data(), ChannelOrder::rgb};
        return PictureCause::none;
    }
    // Nothing needs decoding to pass over rows, since each row is found directly from NextRow().
    PictureCause DiscardRows(std::int32_t) override { return PictureCause::none; }

    std::shared_ptr<HeldPicture> m_picture;
};

// Passes on the pixels of rows from first on: what a Deliver gives after rows read or skipped.
class RowsFromSink final : public PixelSink {
public:
    RowsFromSink(PixelSink& sink, std::int32_t first) : m_sink(sink), m_first(first) {}

    // A horizontal run is kept or dropped whole. A run going down loses its leading pixels, with
    // the division rounded up: from row 0 in steps of 2 with first 5, (5 - 0 + 1) / 2 skips 3 and
    // starts at row 6. A run going up loses its tail: from row 9 in steps of -2, (9 - 5) / 2 + 1
    // keeps 3 pixels, rows 9, 7 and 5.
    void Take(const PixelRun& run) override {
        std::int32_t skip = 0, count = run.count;
        if (run.stepY == 0) {
            if (run.y < m_first) return;
        } else if (run.stepY > 0) {
            if (run.y < m_first) skip = (m_first - run.y + run.stepY - 1) / run.stepY;
        } else {
            if (run.y < m_first) return;
            count = std::min(count, (run.y - m_first) / -run.stepY + 1);
        }
        if (skip >= count) return;
        PixelRun rest = run;
        rest.x += skip * run.stepX;
        rest.y += skip * run.stepY;
        rest.count = count - skip;
        // The pixels lie packed in run order whatever the steps are, so the byte pointer moves by
        // skipped pixels and not by rows.
        rest.pixels.bytes += static_cast<std::size_t>(skip) * kRgbPixelBytes;
        m_sink.Take(rest);
    }
    bool WantsRow(std::int32_t y) const override { return y >= m_first && m_sink.WantsRow(y); }
    // Columns are left to the inner sink alone, as a column that starts above m_first can still
    // have pixels below it.
    bool WantsColumn(std::int32_t x) const override { return m_sink.WantsColumn(x); }

private:
    PixelSink& m_sink;
    std::int32_t m_first;
};

}  // namespace

Result<std::unique_ptr<HeldPicture>> HeldPicture::Create(std::int32_t width, std::int32_t height,
                                                         std::size_t decodedPixelBytes) {
    if (width <= 0 || height <= 0) return NoRows(PictureCause::badDimensions);
    // Widened to 64 bits before multiplying, so that the product isn't cut to 32 bits before the
    // test against SIZE_MAX. The larger pixel size is used, so the final RGB rows fit even if a
    // caller asks for less.
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) *
                                static_cast<std::uint64_t>(height) *
                                std::max(decodedPixelBytes, kRgbPixelBytes);
    if (bytes > SIZE_MAX) return NoRows(PictureCause::outOfMemory);
    // Untouched pages of calloc's memory stay unmapped until a pixel is written to them.
    auto* pixels = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(bytes), 1));
    if (!pixels) return NoRows(PictureCause::outOfMemory);
    return std::unique_ptr<HeldPicture>(
        new HeldPicture(width, height, pixels, static_cast<std::size_t>(bytes)));
}

// The memory comes from calloc, so it must go back through free and not delete.
void HeldPicture::Free::operator()(std::uint8_t* p) const { std::free(p); }

// The stride counts kRgbPixelBytes a pixel even when the picture was created with room for wider
// ones. y is not checked: it must be from 0 to Height() - 1.
std::span<std::uint8_t> HeldPicture::Row(std::int32_t y) {
    const std::size_t stride = static_cast<std::size_t>(m_width) * kRgbPixelBytes;
    return {m_pixels.get() + stride * static_cast<std::size_t>(y), stride};
}

// Follows the run's steps, so a run with stepX 0 and stepY 1 fills a column downwards. The held
// picture is in RGB order: for a BGR run bytes 0 and 2 change places. Positions aren't checked, so
// the run must lie within the picture.
void HeldPictureSink::Take(const PixelRun& run) {
    const std::uint8_t* from = run.pixels.bytes;
    const bool bgr = run.pixels.order == ChannelOrder::bgr;
    std::int32_t x = run.x, y = run.y;
    for (std::int32_t i = 0; i < run.count; ++i, x += run.stepX, y += run.stepY) {
        std::uint8_t* to = m_picture.Row(y).data() + static_cast<std::size_t>(x) * kRgbPixelBytes;
        to[0] = from[bgr ? 2 : 0];
        to[1] = from[1];
        to[2] = from[bgr ? 0 : 2];
        from += kRgbPixelBytes;
    }
}

std::unique_ptr<PictureRows> HeldPictureRows(std::shared_ptr<HeldPicture> picture) {
    return std::make_unique<HeldRows>(std::move(picture));
}

// Once the picture is held, DeliverAll has been used up and the base class delivers from the rows
// instead. Without a held picture, NextRow() can be above 0 only through skipped rows, as reading
// one would have called Hold; RowsFromSink then leaves those out.
PictureCause OwnOrderRows::Deliver(PixelSink& sink) {
    if (m_held || Error() != PictureCause::none || NextRow() >= Height())
        return PictureRows::Deliver(sink);
    if (NextRow() == 0) return Delivered(DeliverAll(sink));
    RowsFromSink rest(sink, NextRow());
    return Delivered(DeliverAll(rest));
}

// Decodes the whole picture on the first call and returns at once on later ones. m_held is set
// only after DeliverAll succeeds, so a partly filled picture is freed and never read from.
PictureCause OwnOrderRows::Hold() {
    if (m_held) return PictureCause::none;
    auto created = HeldPicture::Create(Width(), Height());
    if (!created) return created.failure().picture;
    std::unique_ptr<HeldPicture> held = std::move(created.value());
    HeldPictureSink fill(*held);
    if (const PictureCause e = DeliverAll(fill); e != PictureCause::none) return e;
    m_held = std::move(held);
    return PictureCause::none;
}

PictureCause OwnOrderRows::DecodeRow(std::span<std::uint8_t> rgb) {
    if (const PictureCause e = Hold(); e != PictureCause::none) return e;
    const auto row = m_held->Row(NextRow());
    std::copy(row.begin(), row.end(), rgb.begin());
    return PictureCause::none;
}

// The view points into m_held, which is not replaced once set, so no row is copied.
PictureCause OwnOrderRows::ViewRow(RowView& view) {
    if (const PictureCause e = Hold(); e != PictureCause::none) return e;
    view = {m_held->Row(NextRow()).data(), ChannelOrder::rgb};
    return PictureCause::none;
}

// Rows passed over before any is read cost nothing: a later read decodes the whole picture,
// and a Deliver leaves them out.
PictureCause OwnOrderRows::DiscardRows(std::int32_t) { return PictureCause::none; }

}  // namespace quorvel
