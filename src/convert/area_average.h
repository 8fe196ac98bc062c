#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "convert/conversion_settings.h"
#include "convert/picture_format.h"
#include "convert/picture_framing.h"
#include "convert/pixel_source.h"

namespace quorvel {

// A source fitted into the picture's rectangle as the import fits it (under the framing), but with
// each picture pixel the average of the source area under its cell instead of one sample: what a
// converted picture is measured against.
struct FittedPicture {
    static constexpr std::size_t kPixels = std::size_t{kPictureWidth} * kPictureHeight;

    // Row by row, top row first; margin pixels are black.
    std::vector<Rgb8> pixels = std::vector<Rgb8>(kPixels, Rgb8{0, 0, 0});
    // False for the margins: the pixels whose sample falls outside the source.
    std::vector<bool> inside = std::vector<bool>(kPixels, false);

    std::size_t InsideCount() const;
};

// Builds a FittedPicture from source rows given top to bottom, so a decoder can hand over rows
// as it produces them and keep none.
class AreaAverageFit {
public:
    AreaAverageFit(std::int32_t width, std::int32_t height, Framing framing = Framing::fit);

    // Whether any picture cell covers source row y; other rows may be skipped.
    bool Needs(std::int32_t y) const { return y >= m_firstRowNeeded && y <= m_lastRowNeeded; }
    // The same for source column x: AddRow reads only these columns of a row.
    bool NeedsColumn(std::int32_t x) const {
        return x >= m_firstColumnNeeded && x <= m_lastColumnNeeded;
    }
    // The first column needed and the count from it, which is all of them; 0 when none is.
    std::int32_t FirstColumnNeeded() const {
        return static_cast<std::int32_t>(m_firstColumnNeeded);
    }
    std::int32_t ColumnsNeeded() const {
        return static_cast<std::int32_t>(
            std::max<std::int64_t>(m_lastColumnNeeded - m_firstColumnNeeded + 1, 0));
    }
    // Source row y, width pixels read as PixelSource::Read gives them. Rows come in increasing
    // y; a row given out of order or of the wrong width is ignored.
    void AddRow(std::int32_t y, std::span<const std::uint32_t> row);
    FittedPicture Finish() const;

private:
    // The source pixels under one picture column's (or row's) cell, and how much of each.
    struct Cover {
        bool inside = false;
        std::int64_t first = 0;
        std::size_t weightOffset = 0;
        std::size_t count = 0;
        double total = 0;
    };

    static std::vector<Cover> Covers(const AxisFrame& axis, std::vector<double>& weights);

    std::int32_t m_width;
    std::vector<Cover> m_columns;
    std::vector<Cover> m_rows;
    std::vector<double> m_columnWeights;
    std::vector<double> m_rowWeights;
    std::int64_t m_firstRowNeeded = 1;
    std::int64_t m_lastRowNeeded = 0;
    std::int64_t m_firstColumnNeeded = 1;
    std::int64_t m_lastColumnNeeded = 0;
    std::int64_t m_lastRowAdded = -1;
    int m_nextRow = 0;             // no picture row before it covers a source row still to come
    std::vector<double> m_rowSum;  // one source row filtered across, 3 per picture column
    std::vector<double> m_sums;    // 3 per picture pixel
};

// Fits the whole source by area average, reading only the rows and columns some cell covers, each
// row's columns in one read.
FittedPicture FitByAreaAverage(const PixelSource& source, Framing framing = Framing::fit);

}  // namespace quorvel
