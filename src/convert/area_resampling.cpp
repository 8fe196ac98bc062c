#include "convert/area_resampling.h"

#include <algorithm>
#include <span>

namespace quorvel {

namespace {

// Source pixels read at a time, so that memory does not grow with the source's width.
constexpr std::int64_t kChunkPixels = 4096;
// Up to this cell side (in source pixels) a cell's weighted sum stays inside 64 bits.
constexpr std::int64_t kMaxCellNum = std::int64_t{1} << 27;
// Runs added into 16-bit plain sums before they are taken: 257 * 255 fits in 16 bits.
constexpr int kMaxPlainRows = 0xFFFF / 0xFF;
// The widest span of source columns whose rows are summed plainly; a wider source sums every
// row across its cells, so that the sampler's memory stays bounded.
constexpr std::int64_t kMaxPlainColumns = 16384;
// Bytes added at a time in a fixed-length loop, which the compiler turns into vector adds.
constexpr std::size_t kAddLanes = 64;

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Where the loader can pick a function's form by the processor (ELF on x86-64), the adds are
// also built for AVX2, which takes twice the bytes at a time.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__)
#define QUORVEL_WIDE_ADDS __attribute__((target_clones("avx2", "default")))
#else
#define QUORVEL_WIDE_ADDS
#endif

// sums[i] += bytes[i] for i below n; the two never overlap.
QUORVEL_WIDE_ADDS void AddBytes(const std::uint8_t* __restrict bytes,
                                std::uint16_t* __restrict sums, std::size_t n) {
    std::size_t k = 0;
    for (; k + kAddLanes <= n; k += kAddLanes)
        for (std::size_t i = 0; i < kAddLanes; ++i)
            sums[k + i] = static_cast<std::uint16_t>(sums[k + i] + bytes[k + i]);
    for (; k < n; ++k) sums[k] = static_cast<std::uint16_t>(sums[k] + bytes[k]);
}

}  // namespace

bool AreaSampler::Averages(const PictureFrame& frame) {
    for (const AxisFrame* axis : {&frame.columns, &frame.rows})
        if (axis->length <= 0 || axis->num <= 0 || axis->den <= 0 || axis->num > kMaxCellNum)
            return false;
    return true;
}

AreaSampler::Cell AreaSampler::CellOf(const AxisFrame& axis, int index) {
    const std::int64_t unit = 2 * axis.den;
    const std::int64_t lo = axis.offset + 2 * index * axis.num;
    const std::int64_t hi = lo + 2 * axis.num;
    const std::int64_t first = std::max<std::int64_t>(FloorDiv(lo, unit), 0);
    const std::int64_t last = std::min(FloorDiv(hi - 1, unit), axis.length - 1);
    if (first > last) return {1, 0, 0, 0};
    auto overlap = [&](std::int64_t p) {
        return std::min(hi, (p + 1) * unit) - std::max(lo, p * unit);
    };
    return {first, last, overlap(first), overlap(last)};
}

AreaSampler::Axis::Axis(const AxisFrame& frame)
    : cells(frame.count), length(frame.length), unit(2 * frame.den) {
    for (int i = 0; i < frame.count; ++i) {
        cells[i] = CellOf(frame, i);
        if (cells[i].first > cells[i].last) continue;
        if (lastCell < 0) firstCell = i;
        lastCell = i;
    }
    if (lastCell >= 0) {
        first = cells[firstCell].first;
        last = cells[lastCell].last;
    }
}

void AreaSampler::Axis::CellsOf(std::int64_t p, int& cell, int& end) const {
    cell = end = 0;
    if (!Covers(p)) return;
    // The cells' spans rise with their index: those that take p follow one another.
    const auto begin = cells.begin() + firstCell;
    cell = static_cast<int>(std::partition_point(begin, cells.begin() + lastCell + 1,
                                                 [p](const Cell& c) { return c.last < p; }) -
                            cells.begin());
    for (end = cell; end <= lastCell && cells[end].first <= p;) ++end;
}

AreaSampler::AreaSampler(const PictureFrame& frame)
    : m_columns(frame.columns),
      m_rows(frame.rows),
      m_cellWeight(static_cast<std::uint64_t>(2 * frame.columns.num) *
                   static_cast<std::uint64_t>(2 * frame.rows.num)),
      m_sums(std::size_t{kPictureWidth} * kPictureHeight, Sums{}) {
    const std::int64_t span = m_columns.last - m_columns.first + 1;
    if (span > 0 && span <= kMaxPlainColumns)
        m_plainSums.resize(kRgbPixelBytes * static_cast<std::size_t>(span));
}

void AreaSampler::SumLine(const Axis& along, const PixelRun& run, std::int64_t start,
                          std::int64_t step, int& first, int& end) {
    first = end = 0;
    const std::int64_t stop = start + (run.count - 1) * step;
    const std::int64_t low = std::max(std::min(start, stop), along.first);
    const std::int64_t high = std::min(std::max(start, stop), along.last);
    if (low > high) return;
    const std::int64_t stride = step < 0 ? -step : step;
    const std::uint8_t* bytes = run.pixels.bytes;
    const int red = run.pixels.order == ChannelOrder::bgr ? 2 : 0;
    // Pixel p of the run, whose distance from start is a whole number of steps.
    auto pixel = [&](std::int64_t p) {
        return bytes + static_cast<std::size_t>((p - start) / step) * kRgbPixelBytes;
    };
    auto add = [&](Sums& s, std::uint64_t weight, const std::uint8_t* px) {
        for (int c = 0; c < 3; ++c) s[c] += weight * px[c];
    };
    int unused = 0;
    along.CellsOf(low, first, unused);
    const auto unit = static_cast<std::uint64_t>(along.unit);
    for (end = first; end <= along.lastCell && along.cells[end].first <= high; ++end) {
        const Cell& cell = along.cells[end];
        Sums s{};
        std::int64_t from = std::max(cell.first, low);
        std::int64_t to = std::min(cell.last, high);
        if (stride == 1) {
            // The pixels between the edges weigh a whole unit each: sum them plainly first.
            if (from == cell.first)
                add(s, static_cast<std::uint64_t>(cell.firstWeight), pixel(from++));
            if (to == cell.last && to >= from)
                add(s, static_cast<std::uint64_t>(cell.lastWeight), pixel(to--));
            std::uint64_t plain[3] = {0, 0, 0};
            if (from <= to) {
                const std::uint8_t* px = pixel(from);
                const std::ptrdiff_t next = step > 0 ? 3 : -3;
                for (std::int64_t n = to - from + 1; n > 0; --n, px += next)
                    for (int c = 0; c < 3; ++c) plain[c] += px[c];
            }
            for (int c = 0; c < 3; ++c) s[c] += unit * plain[c];
        } else {
            // Only the pixels a whole number of steps from start belong to the run.
            const std::int64_t off = ((from - start) % stride + stride) % stride;
            if (off != 0) from += stride - off;
            for (std::int64_t p = from; p <= to; p += stride)
                add(s, static_cast<std::uint64_t>(along.Weight(end, p)), pixel(p));
        }
        m_line[end - first] = {s[red], s[1], s[2 - red]};
    }
}

void AreaSampler::AddPlainRow(int cell, const PixelRun& run) {
    if (m_plainRows > 0 && (m_plainCell != cell || m_plainOrder != run.pixels.order))
        TakePlainSums();
    m_plainCell = cell;
    m_plainOrder = run.pixels.order;
    const std::int64_t from = std::max<std::int64_t>(run.x, m_columns.first);
    const std::int64_t to = std::min<std::int64_t>(run.x + run.count - 1, m_columns.last);
    if (from > to) return;
    AddBytes(run.pixels.bytes + kRgbPixelBytes * (from - run.x),
             m_plainSums.data() + kRgbPixelBytes * (from - m_columns.first),
             kRgbPixelBytes * static_cast<std::size_t>(to - from + 1));
    if (++m_plainRows == kMaxPlainRows) TakePlainSums();
}

void AreaSampler::TakePlainSums() {
    if (m_plainRows == 0) return;
    m_plainRows = 0;
    const auto unit = static_cast<std::uint64_t>(m_columns.unit);
    const auto weight = static_cast<std::uint64_t>(m_rows.unit);
    const int red = m_plainOrder == ChannelOrder::bgr ? 2 : 0;
    for (int x = m_columns.firstCell; x <= m_columns.lastCell; ++x) {
        const Cell& cell = m_columns.cells[x];
        const std::uint16_t* first = m_plainSums.data() + 3 * (cell.first - m_columns.first);
        const std::uint16_t* last = m_plainSums.data() + 3 * (cell.last - m_columns.first);
        std::uint64_t plain[3] = {0, 0, 0};
        for (const std::uint16_t* p = first + 3; p < last; p += 3)
            for (int c = 0; c < 3; ++c) plain[c] += p[c];
        Sums& sums = CellSums(x, m_plainCell);
        for (int c = 0; c < 3; ++c) {
            std::uint64_t sum = static_cast<std::uint64_t>(cell.firstWeight) * first[c];
            if (cell.last != cell.first)
                sum += static_cast<std::uint64_t>(cell.lastWeight) * last[c];
            sums[c == 1 ? 1 : (c == 0 ? red : 2 - red)] += weight * (sum + unit * plain[c]);
        }
    }
    std::fill(m_plainSums.begin(), m_plainSums.end(), std::uint16_t{0});
}

void AreaSampler::Take(const PixelRun& given) {
    const PixelRun run = Inside(given, m_columns.length, m_rows.length);
    if (run.count == 0) return;
    if ((run.stepY == 0) != (run.stepX == 0)) {
        // A row or a column: summed along it once, weighed into each cell across it.
        const bool isRow = run.stepY == 0;
        const Axis& along = isRow ? m_columns : m_rows;
        const Axis& across = isRow ? m_rows : m_columns;
        const std::int64_t at = isRow ? run.y : run.x;
        int cell = 0;
        int cellEnd = 0;
        across.CellsOf(at, cell, cellEnd);
        if (cell == cellEnd) return;
        if (isRow && run.stepX == 1 && cellEnd == cell + 1 &&
            across.Weight(cell, at) == across.unit && !m_plainSums.empty()) {
            AddPlainRow(cell, run);
            return;
        }
        int first = 0;
        int end = 0;
        SumLine(along, run, isRow ? run.x : run.y, isRow ? run.stepX : run.stepY, first, end);
        for (int j = cell; j < cellEnd; ++j) {
            const auto w = static_cast<std::uint64_t>(across.Weight(j, at));
            for (int i = first; i < end; ++i) {
                Sums& sums = isRow ? CellSums(i, j) : CellSums(j, i);
                for (int c = 0; c < 3; ++c) sums[c] += w * m_line[i - first][c];
            }
        }
        return;
    }
    // Any other line, pixel by pixel, each as a row of one.
    for (std::int32_t k = 0; k < run.count; ++k) {
        PixelRun one = run;
        one.x = run.x + k * run.stepX;
        one.y = run.y + k * run.stepY;
        one.stepX = 2;  // a single pixel takes no plain sum
        one.stepY = 0;
        one.count = 1;
        one.pixels.bytes = run.pixels.bytes + k * kRgbPixelBytes;
        Take(one);
    }
}

void AreaSampler::ReadFrom(const PixelSource& source) {
    const std::int64_t span = m_columns.last - m_columns.first + 1;
    if (span <= 0) return;
    std::vector<std::uint8_t> chunk(kRgbPixelBytes *
                                    static_cast<std::size_t>(std::min(span, kChunkPixels)));
    for (std::int64_t y = m_rows.first; y <= m_rows.last; ++y)
        for (std::int64_t x = m_columns.first; x <= m_columns.last; x += kChunkPixels) {
            const auto count =
                static_cast<std::int32_t>(std::min(kChunkPixels, m_columns.last - x + 1));
            const RowView view = source.ReadRowView(static_cast<std::int32_t>(x),
                                                    static_cast<std::int32_t>(y), count, chunk);
            Take({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1, 0, count, view});
        }
}

void AreaSampler::Row(int y, RowSamples& out) {
    TakePlainSums();
    const std::uint64_t half = m_cellWeight / 2;
    auto average = [&](std::uint64_t sum) {
        return static_cast<std::int32_t>((sum + half) / m_cellWeight);
    };
    for (int x = 0; x < kPictureWidth; ++x) {
        const Sums& s = CellSums(x, y);
        out[x] = {average(s[0]), average(s[1]), average(s[2])};
    }
}

}  // namespace quorvel
