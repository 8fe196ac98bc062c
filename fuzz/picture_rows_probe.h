#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "codecs/picture_rows.h"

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

}  // namespace quorvel::fuzz
