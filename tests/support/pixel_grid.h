#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "codecs/pixel_runs.h"

namespace quorvel::testing {

// A sink that places the runs it is given into a grid of the picture's size, in RGB, and counts
// how often each pixel was given; a pixel outside the picture is a failure. The rows and columns
// it wants are told by functions, every one by default.
class PixelGrid final : public PixelSink {
public:
    PixelGrid(std::int32_t width, std::int32_t height)
        : width(width),
          height(height),
          rgb(static_cast<std::size_t>(width) * height * 3),
          given(static_cast<std::size_t>(width) * height) {}

    void Take(const PixelRun& run) override {
        ++runs;
        if (runs == 1) first = run;
        bool wantedRow = false, wantedColumn = false;
        const std::uint8_t* from = run.pixels.bytes;
        const bool bgr = run.pixels.order == ChannelOrder::bgr;
        for (std::int32_t i = 0; i < run.count; ++i, from += 3) {
            const std::int32_t x = run.x + i * run.stepX, y = run.y + i * run.stepY;
            if (x < 0 || y < 0 || x >= width || y >= height) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside " << width << "x"
                              << height;
                return;
            }
            wantedRow = wantedRow || WantsRow(y);
            wantedColumn = wantedColumn || WantsColumn(x);
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            ++given[at];
            rgb[at * 3] = from[bgr ? 2 : 0];
            rgb[at * 3 + 1] = from[1];
            rgb[at * 3 + 2] = from[bgr ? 0 : 2];
        }
        if (!wantedRow || !wantedColumn) ++unwantedRuns;
    }
    bool WantsRow(std::int32_t y) const override { return !wantsRow || wantsRow(y); }
    bool WantsColumn(std::int32_t x) const override { return !wantsColumn || wantsColumn(x); }

    // Whether each pixel in a wanted row and column was given exactly once.
    bool EachWantedOnce() const {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                if (WantsRow(y) && WantsColumn(x) &&
                    given[static_cast<std::size_t>(y) * width + x] != 1)
                    return false;
        return true;
    }
    // The grid's pixels in wanted rows and columns, the others black.
    std::vector<std::uint8_t> Wanted() const {
        std::vector<std::uint8_t> kept(rgb.size());
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                if (WantsRow(y) && WantsColumn(x))
                    for (std::size_t c = 0; c < 3; ++c) {
                        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3 + c;
                        kept[at] = rgb[at];
                    }
        return kept;
    }

    std::int32_t width, height;
    std::vector<std::uint8_t> rgb;
    std::vector<int> given;
    std::function<bool(std::int32_t)> wantsRow, wantsColumn;
    int runs = 0;
    int unwantedRuns = 0;  // runs wholly in rows, or wholly in columns, not wanted
    PixelRun first;
};

}  // namespace quorvel::testing
