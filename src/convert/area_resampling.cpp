#include "convert/area_resampling.h"

#include <algorithm>
#include <span>

namespace quorvel {

namespace {

// Source pixels read at a time, so that memory does not grow with the source's width.
constexpr std::int64_t kChunkPixels = 4096;
// Up to this cell side (in source pixels) a cell's weighted sum stays inside 64 bits.
constexpr std::int64_t kMaxCellNum = std::int64_t{1} << 27;
// Rows added into 16-bit plain sums before they are taken: 257 * 255 fits in 16 bits.
constexpr int kMaxPlainRows = 0xFFFF / 0xFF;
// Bytes added at a time in a fixed-length loop, which the compiler turns into vector adds.
constexpr std::size_t kAddLanes = 64;

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// sums[i] += bytes[i] for i below n; the two never overlap.
void AddBytes(const std::uint8_t* __restrict bytes, std::uint16_t* __restrict sums, std::size_t n) {
    std::size_t k = 0;
    for (; k + kAddLanes <= n; k += kAddLanes)
        for (std::size_t i = 0; i < kAddLanes; ++i)
            sums[k + i] = static_cast<std::uint16_t>(sums[k + i] + bytes[k + i]);
    for (; k < n; ++k) sums[k] = static_cast<std::uint16_t>(sums[k] + bytes[k]);
}

}  // namespace

bool AreaRows::Averages(const PictureFrame& frame) {
    for (const AxisFrame* axis : {&frame.columns, &frame.rows})
        if (axis->length <= 0 || axis->num <= 0 || axis->den <= 0 || axis->num > kMaxCellNum)
            return false;
    return true;
}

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
        m_plainSums.resize(3 * static_cast<std::size_t>(span));
    }
}

const std::uint8_t* AreaRows::ReadChunk(std::int64_t x, std::int64_t j, std::int64_t count) {
    const RowView view =
        m_source.ReadRowView(static_cast<std::int32_t>(x), static_cast<std::int32_t>(j),
                             static_cast<std::int32_t>(count), m_chunk);
    if (!m_orderKnown) {
        m_order = view.order;
        m_orderKnown = true;
    }
    if (view.order == m_order) return view.bytes;
    // A source that changes its order (a black row after an error) is turned to the first one.
    const std::size_t bytes = 3 * static_cast<std::size_t>(count);
    if (view.bytes != m_chunk.data()) std::copy_n(view.bytes, bytes, m_chunk.data());
    for (std::size_t i = 0; i < bytes; i += 3) std::swap(m_chunk[i], m_chunk[i + 2]);
    return m_chunk.data();
}

void AreaRows::SumSourceRow(std::int64_t j) {
    m_rowSums.fill({});
    m_summedRow = j;
    if (m_lastColumn < 0) return;
    const auto unit = static_cast<std::uint64_t>(2 * m_frame.columns.den);
    const std::int64_t readFirst = m_columnCells[m_firstColumn].first;
    const std::int64_t readLast = m_columnCells[m_lastColumn].last;
    int x = m_firstColumn;
    for (std::int64_t start = readFirst; start <= readLast; start += kChunkPixels) {
        const std::int64_t end = std::min(start + kChunkPixels - 1, readLast);
        const std::uint8_t* chunk = ReadChunk(start, j, end - start + 1);
        auto addWeighted = [&](Sums& s, std::int64_t weight, std::int64_t p) {
            const auto w = static_cast<std::uint64_t>(weight);
            const std::uint8_t* px = chunk + 3 * (p - start);
            for (int c = 0; c < 3; ++c) s[c] += w * px[c];
        };
        for (; x <= m_lastColumn; ++x) {
            const Cell& cell = m_columnCells[x];
            if (cell.first > end) break;  // the cell starts in the next chunk
            Sums& sums = m_rowSums[x];
            if (cell.first >= start) addWeighted(sums, cell.firstWeight, cell.first);
            if (cell.last != cell.first && cell.last <= end)
                addWeighted(sums, cell.lastWeight, cell.last);
            // The pixels between the edges weigh a whole unit each: sum them plainly first.
            std::uint64_t plain[3] = {0, 0, 0};
            const std::int64_t from = std::max(cell.first + 1, start);
            const std::int64_t to = std::min(cell.last - 1, end);
            const std::uint8_t* px = chunk + 3 * (from - start);
            for (std::int64_t n = to - from + 1; n > 0; --n, px += 3)
                for (int c = 0; c < 3; ++c) plain[c] += px[c];
            for (int c = 0; c < 3; ++c) sums[c] += unit * plain[c];
            if (cell.last > end) break;  // the cell goes on in the next chunk
        }
    }
}

void AreaRows::AddPlainRow(std::int64_t j) {
    if (m_lastColumn < 0) return;
    const std::int64_t readFirst = m_columnCells[m_firstColumn].first;
    const std::int64_t readLast = m_columnCells[m_lastColumn].last;
    for (std::int64_t start = readFirst; start <= readLast; start += kChunkPixels) {
        const std::int64_t count = std::min(kChunkPixels, readLast - start + 1);
        AddBytes(ReadChunk(start, j, count), m_plainSums.data() + 3 * (start - readFirst),
                 3 * static_cast<std::size_t>(count));
    }
    ++m_plainRows;
}

void AreaRows::TakePlainSums(std::uint64_t weight, std::array<Sums, kPictureWidth>& cells) {
    if (m_plainRows == 0) return;
    m_plainRows = 0;
    const auto unit = static_cast<std::uint64_t>(2 * m_frame.columns.den);
    const std::int64_t readFirst = m_columnCells[m_firstColumn].first;
    for (int x = m_firstColumn; x <= m_lastColumn; ++x) {
        const Cell& cell = m_columnCells[x];
        const std::uint16_t* first = m_plainSums.data() + 3 * (cell.first - readFirst);
        const std::uint16_t* last = m_plainSums.data() + 3 * (cell.last - readFirst);
        std::uint64_t plain[3] = {0, 0, 0};
        for (const std::uint16_t* p = first + 3; p < last; p += 3)
            for (int c = 0; c < 3; ++c) plain[c] += p[c];
        for (int c = 0; c < 3; ++c) {
            std::uint64_t sum = static_cast<std::uint64_t>(cell.firstWeight) * first[c];
            if (cell.last != cell.first)
                sum += static_cast<std::uint64_t>(cell.lastWeight) * last[c];
            cells[x][c] += weight * (sum + unit * plain[c]);
        }
    }
    std::fill(m_plainSums.begin(), m_plainSums.end(), std::uint16_t{0});
}

void AreaRows::Row(int y, RowSamples& out) {
    const Cell rows = CellOf(m_frame.rows, y);
    const std::int64_t unit = 2 * m_frame.rows.den;
    std::array<Sums, kPictureWidth> cell{};
    for (std::int64_t j = rows.first; j <= rows.last; ++j) {
        const std::int64_t weight =
            j == rows.first ? rows.firstWeight : (j == rows.last ? rows.lastWeight : unit);
        const auto w = static_cast<std::uint64_t>(weight);
        // A row wholly inside the cell belongs to no other: add it plainly, weigh the sum once.
        if (weight == unit && j != m_summedRow) {
            AddPlainRow(j);
            if (m_plainRows == kMaxPlainRows) TakePlainSums(w, cell);
            continue;
        }
        if (j != m_summedRow) SumSourceRow(j);
        for (int x = 0; x < kPictureWidth; ++x)
            for (int c = 0; c < 3; ++c) cell[x][c] += w * m_rowSums[x][c];
    }
    TakePlainSums(static_cast<std::uint64_t>(unit), cell);
    const std::uint64_t half = m_cellWeight / 2;
    auto average = [&](std::uint64_t sum) {
        return static_cast<std::int32_t>((sum + half) / m_cellWeight);
    };
    const int red = m_order == ChannelOrder::bgr ? 2 : 0;
    for (int x = 0; x < kPictureWidth; ++x)
        out[x] = {average(cell[x][red]), average(cell[x][1]), average(cell[x][2 - red])};
}

}  // namespace quorvel
