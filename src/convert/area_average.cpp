#include "convert/area_average.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr int kChannels = 3;

// The range of source indexes that a list of covers reaches, or first > last when none.
template <typename CoverList>
void Reach(const CoverList& covers, std::int64_t& first, std::int64_t& last) {
    for (const auto& c : covers) {
        if (!c.inside || c.count == 0) continue;
        if (first > last) {
            first = c.first;
            last = c.first + static_cast<std::int64_t>(c.count) - 1;
        }
        first = std::min(first, c.first);
        last = std::max(last, c.first + static_cast<std::int64_t>(c.count) - 1);
    }
}

double Channel(std::uint32_t pixel, int channel) {
    return static_cast<double>((pixel >> (8 * channel)) & 0xFF);
}

std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

}  // namespace

std::size_t FittedPicture::InsideCount() const {
    return static_cast<std::size_t>(std::count(inside.begin(), inside.end(), true));
}

std::vector<AreaAverageFit::Cover> AreaAverageFit::Covers(const AxisFrame& axis,
                                                          std::vector<double>& weights) {
    const int cells = axis.count;
    const std::int64_t extent = axis.length;
    std::vector<Cover> covers(static_cast<std::size_t>(cells));
    for (int i = 0; i < cells; ++i) {
        const std::int64_t sample = SampleIndex(axis, i);
        if (sample < 0 || sample >= extent) continue;
        Cover& c = covers[static_cast<std::size_t>(i)];
        c.inside = true;
        c.weightOffset = weights.size();
        // The cell is step wide, centred on its sample position, and clipped to the source.
        const double centre = i * axis.step + axis.origin;
        const double left = std::max(centre - axis.step * 0.5, 0.0);
        const double right = std::min(centre + axis.step * 0.5, static_cast<double>(extent));
        if (right > left) {
            c.first = static_cast<std::int64_t>(std::floor(left));
            const auto last = std::min(static_cast<std::int64_t>(std::ceil(right)) - 1, extent - 1);
            for (std::int64_t s = c.first; s <= last; ++s) {
                const double w = std::min(static_cast<double>(s + 1), right) -
                                 std::max(static_cast<double>(s), left);
                weights.push_back(std::max(w, 0.0));
                c.total += weights.back();
            }
            c.count = weights.size() - c.weightOffset;
        }
        if (c.total <= 0) {
            // A cell too thin to measure takes the pixel it samples.
            weights.resize(c.weightOffset);
            weights.push_back(1.0);
            c.first = sample;
            c.count = 1;
            c.total = 1.0;
        }
    }
    return covers;
}

AreaAverageFit::AreaAverageFit(std::int32_t width, std::int32_t height, Framing framing)
    : m_width(width),
      m_rowSum(std::size_t{kChannels} * kPictureWidth, 0.0),
      m_sums(std::size_t{kChannels} * FittedPicture::kPixels, 0.0) {
    const PictureFrame frame = FramePicture(width, height, framing);
    m_columns = Covers(frame.columns, m_columnWeights);
    m_rows = Covers(frame.rows, m_rowWeights);
    Reach(m_columns, m_firstColumnNeeded, m_lastColumnNeeded);
    Reach(m_rows, m_firstRowNeeded, m_lastRowNeeded);
    if (m_firstColumnNeeded > m_lastColumnNeeded) m_lastRowNeeded = m_firstRowNeeded - 1;
}

void AreaAverageFit::AddRow(std::int32_t y, std::span<const std::uint32_t> row) {
    if (y <= m_lastRowAdded || !Needs(y) || row.size() != static_cast<std::size_t>(m_width)) return;
    m_lastRowAdded = y;

    for (int x = 0; x < kPictureWidth; ++x) {
        const Cover& c = m_columns[static_cast<std::size_t>(x)];
        if (!c.inside) continue;
        double sum[kChannels] = {};
        for (std::size_t k = 0; k < c.count; ++k) {
            const std::uint32_t pixel = row[static_cast<std::size_t>(c.first) + k];
            const double w = m_columnWeights[c.weightOffset + k];
            for (int ch = 0; ch < kChannels; ++ch) sum[ch] += w * Channel(pixel, ch);
        }
        for (int ch = 0; ch < kChannels; ++ch) m_rowSum[kChannels * x + ch] = sum[ch];
    }

    const auto lastOf = [](const Cover& c) {
        return c.first + static_cast<std::int64_t>(c.count) - 1;
    };
    while (m_nextRow < kPictureHeight &&
           (!m_rows[m_nextRow].inside || lastOf(m_rows[m_nextRow]) < y))
        ++m_nextRow;
    for (int py = m_nextRow; py < kPictureHeight; ++py) {
        const Cover& r = m_rows[static_cast<std::size_t>(py)];
        if (!r.inside || r.first > y) break;
        if (lastOf(r) < y) continue;
        const double w = m_rowWeights[r.weightOffset + static_cast<std::size_t>(y - r.first)];
        double* sums = m_sums.data() + std::size_t{kChannels} * kPictureWidth * py;
        for (std::size_t i = 0; i < m_rowSum.size(); ++i) sums[i] += w * m_rowSum[i];
    }
}

FittedPicture AreaAverageFit::Finish() const {
    FittedPicture picture;
    for (int y = 0; y < kPictureHeight; ++y) {
        const Cover& r = m_rows[static_cast<std::size_t>(y)];
        if (!r.inside) continue;
        for (int x = 0; x < kPictureWidth; ++x) {
            const Cover& c = m_columns[static_cast<std::size_t>(x)];
            if (!c.inside) continue;
            const std::size_t at = std::size_t{kPictureWidth} * y + x;
            const double area = r.total * c.total;
            const double* sum = m_sums.data() + kChannels * at;
            picture.pixels[at] = {ToByte(sum[0] / area), ToByte(sum[1] / area),
                                  ToByte(sum[2] / area)};
            picture.inside[at] = true;
        }
    }
    return picture;
}

FittedPicture FitByAreaAverage(const PixelSource& source, Framing framing) {
    const std::int32_t width = source.Width();
    AreaAverageFit fit(width, source.Height(), framing);
    const std::int32_t first = fit.FirstColumnNeeded();
    const std::int32_t count = fit.ColumnsNeeded();
    std::vector<std::uint32_t> row(static_cast<std::size_t>(std::max(width, 0)), 0);
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(count) * kChannels);
    for (std::int32_t y = 0; y < source.Height(); ++y) {
        if (!fit.Needs(y)) continue;
        const std::uint8_t* rgb = source.ReadRowRgb(first, y, count, scratch);
        for (std::int32_t i = 0; i < count; ++i, rgb += kChannels)
            row[static_cast<std::size_t>(first + i)] =
                std::uint32_t{rgb[0]} | std::uint32_t{rgb[1]} << 8 | std::uint32_t{rgb[2]} << 16;
        fit.AddRow(y, row);
    }
    return fit.Finish();
}

}  // namespace quorvel
