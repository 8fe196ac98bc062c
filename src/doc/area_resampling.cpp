/*
 * Resamples a source picture to rows of kPictureWidth samples by averaging the source area under
 * each picture cell. Positions are whole numbers in units of 1 / (2 * den) source pixel, so the
 * weights are exact and rounding happens once, in Row. The constructor works out the column cells,
 * SumSourceRow adds up one source row across them, and Row weights those sums down the rows. A
 * frame must pass Averages first, since the divisions rely on positive num and den.
 */
#include "doc/area_resampling.h"

#include <algorithm>
#include <span>

namespace quorvel {

namespace {

// Source pixels read at a time, so that memory does not grow with the source's width.
constexpr std::int64_t kChunkPixels = 4096;
// Up to this cell side (in source pixels) a cell's weighted sum stays inside 64 bits.
constexpr std::int64_t kMaxCellNum = std::int64_t{1} << 27;

// Rounds down for a negative a, with b positive: plain division gives 0 for -1 / 4, this gives -1.
// A cell that ends at the source's left edge thus gets last = -1 and counts as empty.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

// The limit on num bounds a cell's weight at 2^28 * 2^28 = 2^56; times 255, plus half for
// rounding, that still fits 64 unsigned bits.
bool AreaRows::Averages(const PictureFrame& frame) {
    for (const AxisFrame* axis : {&frame.columns, &frame.rows})
        if (axis->length <= 0 || axis->num <= 0 || axis->den <= 0 || axis->num > kMaxCellNum)
            return false;
    return true;
}

// With offset 0, num 3 and den 2, cell 1 spans 6 to 12 and a source pixel is 4 wide: pixel 1
// weighs 8 - 6 = 2 and pixel 2 weighs 12 - 8 = 4, together 2 * num.
AreaRows::Cell AreaRows::CellOf(const AxisFrame& axis, int index) {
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

AreaRows::AreaRows(const PixelSource& source, const PictureFrame& frame)
    : m_source(source),
      m_frame(frame),
      m_cellWeight(static_cast<std::uint64_t>(2 * frame.columns.num) *
                   static_cast<std::uint64_t>(2 * frame.rows.num)) {
    for (int x = 0; x < kPictureWidth; ++x) {
        m_columnCells[x] = CellOf(frame.columns, x);
        if (m_columnCells[x].first > m_columnCells[x].last) continue;
        if (m_lastColumn < 0) m_firstColumn = x;
        m_lastColumn = x;
    }
    if (m_lastColumn >= 0) {
        const std::int64_t span =
            m_columnCells[m_lastColumn].last - m_columnCells[m_firstColumn].first + 1;
        m_chunk.resize(3 * static_cast<std::size_t>(std::min(span, kChunkPixels)));
    }
}

void AreaRows::SumSourceRow(std::int64_t j) {
    m_rowSums.fill({});
    m_summedRow = j;
    if (m_lastColumn < 0) return;
    const auto unit = static_cast<std::uint64_t>(2 * m_frame.columns.den);
    const std::int64_t readFirst = m_columnCells[m_firstColumn].first;
    const std::int64_t readLast = m_columnCells[m_lastColumn].last;
    // x is carried from chunk to chunk: a cell that crosses a chunk's end stops the inner loop
    // without advancing x and resumes in the next chunk.
    int x = m_firstColumn;
    for (std::int64_t start = readFirst; start <= readLast; start += kChunkPixels) {
        const std::int64_t end = std::min(start + kChunkPixels - 1, readLast);
        const std::uint8_t* chunk =
            m_source.ReadRowRgb(static_cast<std::int32_t>(start), static_cast<std::int32_t>(j),
                                static_cast<std::int32_t>(end - start + 1), m_chunk);
        auto addWeighted = [&](Sums& s, std::int64_t weight, std::int64_t p) {
            const auto w = static_cast<std::uint64_t>(weight);
            const std::uint8_t* rgb = chunk + 3 * (p - start);
            s.red += w * rgb[0];
            s.green += w * rgb[1];
            s.blue += w * rgb[2];
        };
        for (; x <= m_lastColumn; ++x) {
            const Cell& cell = m_columnCells[x];
            if (cell.first > end) break;  // the cell starts in the next chunk
            Sums& sums = m_rowSums[x];
            // An edge weight is added in the chunk that holds the edge pixel. A one-pixel cell
            // uses firstWeight alone, which overlap has already cut at both sides.
            if (cell.first >= start) addWeighted(sums, cell.firstWeight, cell.first);
            if (cell.last != cell.first && cell.last <= end)
                addWeighted(sums, cell.lastWeight, cell.last);
            // The pixels between the edges weigh a whole unit each: sum them plainly first.
            std::uint32_t red = 0, green = 0, blue = 0;
            const std::int64_t from = std::max(cell.first + 1, start);
            const std::int64_t to = std::min(cell.last - 1, end);
            const std::uint8_t* rgb = chunk + 3 * (from - start);
            for (std::int64_t n = to - from + 1; n > 0; --n, rgb += 3) {
                red += rgb[0];
                green += rgb[1];
                blue += rgb[2];
            }
            sums.red += unit * red;
            sums.green += unit * green;
            sums.blue += unit * blue;
            if (cell.last > end) break;  // the cell goes on in the next chunk
        }
    }
}

void AreaRows::Row(int y, RowSamples& out) {
    const Cell rows = CellOf(m_frame.rows, y);
    const std::int64_t unit = 2 * m_frame.rows.den;
    std::array<Sums, kPictureWidth> cell{};
    for (std::int64_t j = rows.first; j <= rows.last; ++j) {
        const std::int64_t weight =
            j == rows.first ? rows.firstWeight : (j == rows.last ? rows.lastWeight : unit);
        // Neighbouring picture rows can share a source row; the last one summed is reused, so
        // calling with rising y saves reads.
        if (j != m_summedRow) SumSourceRow(j);
        const auto w = static_cast<std::uint64_t>(weight);
        for (int x = 0; x < kPictureWidth; ++x) {
            cell[x].red += w * m_rowSums[x].red;
            cell[x].green += w * m_rowSums[x].green;
            cell[x].blue += w * m_rowSums[x].blue;
        }
    }
    // The divisor is the whole cell's weight, so a part outside the source counts as black: a cell
    // half covered by 255 gives 128 after rounding.
    const std::uint64_t half = m_cellWeight / 2;
    auto average = [&](std::uint64_t sum) {
        return static_cast<std::int32_t>((sum + half) / m_cellWeight);
    };
    for (int x = 0; x < kPictureWidth; ++x)
        out[x] = {average(cell[x].red), average(cell[x].green), average(cell[x].blue)};
}

}  // namespace quorvel
