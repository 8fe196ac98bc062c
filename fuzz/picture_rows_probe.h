#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "codecs/picture_rows.h"
#include "codecs/pixel_runs.h"

namespace quorvel::fuzz {

// Pixels read from one input at most, so that a small file that unpacks into a huge picture
// stays quick.
inline constexpr std::uint64_t kPixelBudget = 4u << 20;

// Reads a decoder's rows as the fitting does, skipping some and reading others, and traps on any
// broken promise: a decoder that opens gives rows, a failure is named, rows are as wide as the
// picture and a read past the last row is refused.
inline void ProbeRows(RowsResult opened) {
    if (!opened) {
        if (opened.failure().picture == PictureCause::none) __builtin_trap();
        return;
    }
    const std::unique_ptr<PictureRows> rows = std::move(opened.value());
    if (!rows || rows->Width() <= 0 || rows->Height() <= 0) __builtin_trap();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rows->Width()) * kRgbPixelBytes + 1);
    const std::span<std::uint8_t> exact = std::span(row).first(row.size() - 1);
    std::uint64_t budget = kPixelBudget;
    std::int32_t step = 1;
    while (rows->NextRow() < rows->Height() &&
           budget >= static_cast<std::uint64_t>(rows->Width())) {
        budget -= static_cast<std::uint64_t>(rows->Width());
        row.back() = 0xA5;
        if (rows->ReadRow(exact) != PictureCause::none) return;
        if (row.back() != 0xA5) __builtin_trap();
        const std::int32_t skip = std::min(step++ % 3, rows->Height() - rows->NextRow());
        if (rows->SkipRows(skip) != PictureCause::none) return;
    }
    if (rows->NextRow() == rows->Height() && rows->ReadRow(exact) != PictureCause::badDimensions)
        __builtin_trap();
}

// Takes the runs of a Deliver that wants two rows in three and every other column, and traps on
// any broken promise: a pixel outside the picture, or given twice.
class ProbeSink final : public PixelSink {
public:
    ProbeSink(std::int32_t width, std::int32_t height)
        : m_width(width),
          m_height(height),
          m_given(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

    void Take(const PixelRun& run) override {
        if (run.count <= 0 || !run.pixels.bytes) __builtin_trap();
        std::uint8_t sum = 0;
        for (std::int32_t i = 0; i < run.count; ++i) {
            const std::int64_t x = run.x + std::int64_t{i} * run.stepX;
            const std::int64_t y = run.y + std::int64_t{i} * run.stepY;
            if (x < 0 || y < 0 || x >= m_width || y >= m_height) __builtin_trap();
            const std::size_t at = static_cast<std::size_t>(y * m_width + x);
            if (m_given[at]) __builtin_trap();
            m_given[at] = true;
            for (std::size_t c = 0; c < kRgbPixelBytes; ++c)
                sum = static_cast<std::uint8_t>(sum + run.pixels.bytes[i * kRgbPixelBytes + c]);
        }
        m_sum = static_cast<std::uint8_t>(m_sum + sum);
    }
    bool WantsRow(std::int32_t y) const override { return y % 3 != 1; }
    bool WantsColumn(std::int32_t x) const override { return x % 2 == 0; }

    // Whether every pixel wanted was given.
    bool AllWantedGiven() const {
        for (std::int32_t y = 0; y < m_height; ++y)
            for (std::int32_t x = 0; x < m_width; ++x)
                if (WantsRow(y) && WantsColumn(x) &&
                    !m_given[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                             static_cast<std::size_t>(x)])
                    return false;
        return true;
    }

private:
    std::int32_t m_width;
    std::int32_t m_height;
    std::vector<bool> m_given;
    std::uint8_t m_sum = 0;  // read every byte given, so that the sanitizers see each
};

// Gives a decoder's pixels to a ProbeSink and traps on any broken promise: a failure is named, a
// Deliver that ends well gives every pixel wanted and leaves no row to read.
inline void ProbeDelivery(RowsResult opened) {
    if (!opened) {
        if (opened.failure().picture == PictureCause::none) __builtin_trap();
        return;
    }
    const std::unique_ptr<PictureRows> rows = std::move(opened.value());
    if (!rows || rows->Width() <= 0 || rows->Height() <= 0) __builtin_trap();
    ProbeSink sink(rows->Width(), rows->Height());
    if (rows->Deliver(sink) != PictureCause::none) return;
    if (!sink.AllWantedGiven() || rows->NextRow() != rows->Height()) __builtin_trap();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rows->Width()) * kRgbPixelBytes);
    if (rows->ReadRow(row) != PictureCause::badDimensions) __builtin_trap();
}

}  // namespace quorvel::fuzz
