/*
 * Turns a source's pixels into the picture's samples by taking one source pixel for each cell. The
 * constructor works out which source columns and rows are sampled and which cells take each.
 * Pixels are then pushed in as runs through Take or pulled by ReadFrom, and both end in Put, which
 * writes the cells that Row hands out. Cells that no pixel reached stay black. SamplePicture does
 * the whole sequence, with an area sampler instead where that is asked for and the frame allows
 * it.
 */
#include "convert/picture_sampling.h"

#include <algorithm>

#include "convert/area_resampling.h"

namespace quorvel {

namespace {

// Narrows [from, to) to the ks for which p + k * step lies in [0, length).
void KeepInside(std::int64_t p, std::int64_t step, std::int64_t length, std::int64_t& from,
                std::int64_t& to) {
    // Starting from first 0 and last -1 leaves an empty range when no case below finds a k inside.
    std::int64_t first = 0;
    std::int64_t last = -1;  // the last k inside; below first when none is
    if (step == 0) {
        if (p >= 0 && p < length) last = to;
    } else if (step > 0) {
        // Rounded up, since k must bring p to 0 or beyond: p = -5, step 3, length 10 gives first 2
        // (position 1) and last 4 (position 7).
        first = p >= 0 ? 0 : (-p + step - 1) / step;
        if (p < length) last = (length - 1 - p) / step;
    } else {
        const std::int64_t down = -step;
        // The mirror case, walking down from the far end: p = 12, step -5, length 10 gives first 1
        // (position 7) and last 2 (position 2).
        first = p < length ? 0 : (p - (length - 1) + down - 1) / down;
        if (p >= 0) last = p / down;
    }
    // The range only ever shrinks, so a call for x followed by one for y leaves the ks that are
    // inside on both axes.
    from = std::max(from, first);
    to = std::min(to, last + 1);
}

}  // namespace

PixelRun PictureSampler::Inside(const PixelRun& run, std::int64_t width, std::int64_t height) {
    std::int64_t from = 0;
    std::int64_t to = std::max(run.count, 0);
    KeepInside(run.x, run.stepX, width, from, to);
    KeepInside(run.y, run.stepY, height, from, to);
    // A run that does not move is one pixel.
    if (run.stepX == 0 && run.stepY == 0) to = std::min(to, from + 1);
    PixelRun inside = run;
    inside.count = 0;
    if (to <= from) return inside;
    inside.x = static_cast<std::int32_t>(run.x + from * run.stepX);
    inside.y = static_cast<std::int32_t>(run.y + from * run.stepY);
    inside.count = static_cast<std::int32_t>(to - from);
    // Pixels lie one after another in the run whatever its steps, so dropping the first from
    // pixels moves the bytes by from whole pixels.
    inside.pixels.bytes = run.pixels.bytes + static_cast<std::size_t>(from) * kRgbPixelBytes;
    return inside;
}

std::unique_ptr<PictureSampler> MakePictureSampler(std::int32_t width, std::int32_t height,
                                                   Resampling resampling,
                                                   const FrameChoice& framing) {
    const PictureFrame frame = FramePicture(width, height, framing);
    if (resampling == Resampling::area && AreaSampler::Averages(frame))
        return std::make_unique<AreaSampler>(frame);
    return std::make_unique<PointSampler>(frame);
}

// Indexes never fall as i rises, so cells sharing a source pixel are neighbours and comparing with
// the last sample is enough to merge them. A 160-wide source stretched over 320 columns gives {0,
// 0, 2}, then {1, 2, 2}. The rising order is what the binary searches rely on.
std::vector<PointSampler::Sample> PointSampler::SamplesOf(const AxisFrame& axis) {
    std::vector<Sample> samples;
    for (int i = 0; i < axis.count; ++i) {
        const std::int64_t index = SampleIndex(axis, i);
        if (!InsideSource(axis, index)) continue;
        if (!samples.empty() && samples.back().source == index)
            ++samples.back().count;
        else
            samples.push_back({static_cast<std::int32_t>(index), i, 1});
    }
    return samples;
}

const PointSampler::Sample* PointSampler::Find(const std::vector<Sample>& samples,
                                               std::int64_t index) {
    const auto at = std::lower_bound(samples.begin(), samples.end(), index,
                                     [](const Sample& s, std::int64_t i) { return s.source < i; });
    // lower_bound stops at the first source not below index, which may be a later one; only an
    // exact match counts as sampled.
    return at != samples.end() && at->source == index ? &*at : nullptr;
}

PointSampler::PointSampler(const PictureFrame& frame)
    : m_frame(frame),
      m_columns(SamplesOf(frame.columns)),
      m_rows(SamplesOf(frame.rows)),
      m_cells(std::size_t{kPictureWidth} * kPictureHeight, Rgb8{0, 0, 0}) {}

// Fills a block of row.count by column.count cells, since an enlarged source has one pixel under
// several cells.
void PointSampler::Put(const Sample& row, const Sample& column, const std::uint8_t* px,
                       ChannelOrder order) {
    const bool bgr = order == ChannelOrder::bgr;
    const Rgb8 c{px[bgr ? 2 : 0], px[1], px[bgr ? 0 : 2]};
    for (int y = row.first; y < row.first + row.count; ++y)
        std::fill_n(m_cells.begin() + y * kPictureWidth + column.first, column.count, c);
}

void PointSampler::Take(const PixelRun& given) {
    const PixelRun run = Inside(given, m_frame.columns.length, m_frame.rows.length);
    if (run.count == 0) return;
    const std::uint8_t* bytes = run.pixels.bytes;
    const ChannelOrder order = run.pixels.order;
    // Along a row or a column only the samples in its span are looked at, not every pixel.
    auto along = [&](const std::vector<Sample>& samples, std::int64_t start, std::int64_t step,
                     auto put) {
        // Clipping has left at least one pixel, so end is the position of a real pixel; a negative
        // step merely swaps low and high.
        const std::int64_t end = start + (run.count - 1) * step;
        const std::int64_t low = std::min(start, end);
        const std::int64_t high = std::max(start, end);
        auto at = std::lower_bound(samples.begin(), samples.end(), low,
                                   [](const Sample& s, std::int64_t i) { return s.source < i; });
        // A run with a step beyond 1 passes over some samples. From start 10 with step -2, source
        // 6 is pixel 2 of the run, while source 7 leaves a remainder and is not in it.
        for (; at != samples.end() && at->source <= high; ++at)
            if ((at->source - start) % step == 0)
                put(*at, bytes + (at->source - start) / step * kRgbPixelBytes);
    };
    if (run.stepY == 0 && run.stepX != 0) {
        if (const Sample* row = Find(m_rows, run.y))
            along(m_columns, run.x, run.stepX, [&](const Sample& column, const std::uint8_t* px) {
                Put(*row, column, px, order);
            });
        return;
    }
    if (run.stepX == 0 && run.stepY != 0) {
        if (const Sample* column = Find(m_columns, run.x))
            along(m_rows, run.y, run.stepY,
                  [&](const Sample& row, const std::uint8_t* px) { Put(row, *column, px, order); });
        return;
    }
    // Slanting runs are looked up pixel by pixel, and so is a run that does not move, which keeps
    // a zero step out of the division above.
    for (std::int32_t k = 0; k < run.count; ++k) {
        const Sample* row = Find(m_rows, run.y + std::int64_t{k} * run.stepY);
        const Sample* column = Find(m_columns, run.x + std::int64_t{k} * run.stepX);
        if (row && column) Put(*row, *column, bytes + k * kRgbPixelBytes, order);
    }
}

void PointSampler::ReadFrom(const PixelSource& source) {
    std::vector<std::int32_t> columns;
    for (const Sample& column : m_columns) columns.push_back(column.source);
    std::vector<std::uint8_t> pixels(columns.size() * kRgbPixelBytes);
    // m_rows rises and holds each index once, so rows are read top to bottom without repeats, as a
    // source that can only move forward needs.
    for (const Sample& row : m_rows) {
        source.ReadPixelsRgb(row.source, columns, pixels);
        for (std::size_t i = 0; i < columns.size(); ++i)
            Put(row, m_columns[i], pixels.data() + i * kRgbPixelBytes, ChannelOrder::rgb);
    }
}

void PointSampler::Row(int y, RowSamples& out) {
    const Rgb8* cells = m_cells.data() + std::size_t{kPictureWidth} * y;
    for (int x = 0; x < kPictureWidth; ++x) out[x] = {cells[x].red, cells[x].green, cells[x].blue};
}

std::unique_ptr<SampleRows> SamplePicture(const PixelSource& source, Resampling resampling,
                                          const FrameChoice& framing) {
    std::unique_ptr<PictureSampler> sampler =
        MakePictureSampler(source.Width(), source.Height(), resampling, framing);
    // ReadFrom returns nothing, so a source that can fail midway has to be asked about errors
    // afterwards.
    sampler->ReadFrom(source);
    return sampler;
}

}  // namespace quorvel
