#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "convert/picture_format.h"
#include "convert/picture_framing.h"
#include "convert/picture_sampler.h"
#include "convert/pixel_source.h"

namespace quorvel {

// Each picture pixel the average of the source area its cell covers, source pixels cut by a
// cell edge weighted by the share they have in it and the area outside the source black. All
// in integers, so that the sums do not depend on the order pixels come in and a cell of one
// colour gives that colour exactly. Holds the running sums of the 64000 cells and, for rows
// that lie wholly inside one row of cells, their bytes summed column by column.
class AreaSampler final : public PictureSampler {
public:
    // Whether the frame's cells can be averaged exactly in 64 bits: the source is not empty and
    // no cell is wider or taller than 2^27 source pixels.
    static bool Averages(const PictureFrame& frame);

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

    // A frame for which Averages holds.
    explicit AreaSampler(const PictureFrame& frame);

    void Take(const PixelRun& run) override;
    bool WantsRow(std::int32_t y) const override { return m_rows.Covers(y); }
    bool WantsColumn(std::int32_t x) const override { return m_columns.Covers(x); }
    // Reads the covered span of each covered row, top to bottom, a bounded piece at a time.
    void ReadFrom(const PixelSource& source) override;
    void Row(int y, RowSamples& out) override;

private:
    using Sums = std::array<std::uint64_t, 3>;

    // The cells of one axis.
    struct Axis {
        explicit Axis(const AxisFrame& frame);
        bool Covers(std::int64_t p) const { return p >= first && p <= last; }
        // The cells that take pixel p, from *cell to *end - 1.
        void CellsOf(std::int64_t p, int& cell, int& end) const;
        // Pixel p's weight in cell i, which takes it.
        std::int64_t Weight(int i, std::int64_t p) const {
            const Cell& c = cells[i];
            return p == c.first ? c.firstWeight : (p == c.last ? c.lastWeight : unit);
        }

        std::vector<Cell> cells;
        int firstCell = 0;  // the cells that reach into the source
        int lastCell = -1;
        std::int64_t first = 0;  // the pixels they cover
        std::int64_t last = -1;
        std::int64_t length;  // the source's pixels along the axis
        std::int64_t unit;    // a whole pixel's weight, 2 * den
    };

    // The run's pixels summed across the cells of along, into m_line from the first cell met;
    // pixel k lies at start + k * step along it. The cells summed, first to end - 1.
    void SumLine(const Axis& along, const PixelRun& run, std::int64_t start, std::int64_t step,
                 int& first, int& end);
    // Adds a row wholly inside row of cells cell, byte by byte, into m_plainSums.
    void AddPlainRow(int cell, const PixelRun& run);
    // Adds m_plainSums, weighed across the columns' cells, into their row of cells; clears them.
    void TakePlainSums();
    Sums& CellSums(int column, int row) {
        return m_sums[std::size_t{kPictureWidth} * row + column];
    }

    Axis m_columns;
    Axis m_rows;
    std::uint64_t m_cellWeight;  // a whole cell's area in units
    std::vector<Sums> m_sums;    // red, green, blue of every cell, row by row
    std::array<Sums, kPictureWidth> m_line{};
    // The rows of one row of cells that weigh a whole unit, summed byte by byte across the
    // columns (no weights, so that the sum is one plain add), in m_plainOrder; how many runs have
    // been added since they were last taken. Empty for a source too wide to keep them.
    std::vector<std::uint16_t> m_plainSums;
    int m_plainRows = 0;
    int m_plainCell = -1;
    ChannelOrder m_plainOrder = ChannelOrder::rgb;
};

}  // namespace quorvel
