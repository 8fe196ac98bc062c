#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "convert/picture_format.h"
#include "convert/picture_framing.h"
#include "convert/pixel_source.h"
#include "convert/sample_rows.h"

namespace quorvel {

// Each picture pixel the average of the source area its cell covers, source pixels cut by a
// cell edge weighted by the share they have in it and the area outside the source black. All
// in integers: a cell of one colour gives that colour exactly. Reads each source row it needs
// once, top to bottom, a bounded chunk of it at a time, so that a streamed source holds one row.
class AreaRows final : public SampleRows {
public:
    // Whether the frame's cells can be averaged exactly in 64 bits: the source is not empty and
    // no cell is wider or taller than 2^27 source pixels.
    static bool Averages(const PictureFrame& frame);

    AreaRows(const PixelSource& source, const PictureFrame& frame);
    void Row(int y, RowSamples& out) override;

    // The source pixels first to last of one cell along an axis, in units of 1 / (2 * den)
    // source pixels: the first and last pixels weigh their overlap, those between 2 * den.
    // Empty (first > last) when the cell lies outside the source.
    struct Cell {
        std::int64_t first;
        std::int64_t last;
        std::int64_t firstWeight;
        std::int64_t lastWeight;
    };
    static Cell CellOf(const AxisFrame& axis, int index);

private:
    // A cell's three channels, in the byte order of the source's rows (m_order).
    using Sums = std::array<std::uint64_t, 3>;

    // Source row j's pixels x to x + count - 1, in m_order.
    const std::uint8_t* ReadChunk(std::int64_t x, std::int64_t j, std::int64_t count);
    // Sums source row j across every column's cell into m_rowSums.
    void SumSourceRow(std::int64_t j);
    // Adds source row j, byte by byte, into m_plainSums.
    void AddPlainRow(std::int64_t j);
    // Adds weight times m_plainSums summed across every column's cell into cells, and clears them.
    void TakePlainSums(std::uint64_t weight, std::array<Sums, kPictureWidth>& cells);

    const PixelSource& m_source;
    PictureFrame m_frame;
    std::array<Cell, kPictureWidth> m_columnCells;
    int m_firstColumn = 0;  // the columns whose cells reach into the source
    int m_lastColumn = -1;
    std::uint64_t m_cellWeight;  // a whole cell's area in units
    std::array<Sums, kPictureWidth> m_rowSums{};
    std::int64_t m_summedRow = -1;      // the source row m_rowSums holds
    std::vector<std::uint8_t> m_chunk;  // room for a chunk of a row that must be copied
    ChannelOrder m_order = ChannelOrder::rgb;
    // The rows of a cell that weigh a whole unit, summed byte by byte across the columns read
    // (no weights, so that the sum is one plain add), and how many have been added.
    std::vector<std::uint16_t> m_plainSums;
    int m_plainRows = 0;
    bool m_orderKnown = false;
};

}  // namespace quorvel
