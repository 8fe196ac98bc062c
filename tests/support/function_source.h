/*
 * Provides a pixel source for fitting tests that computes its pixels and reports misuse as test
 * failures. Reads and releases pass through it in the order the code under test makes them, and
 * the recorded release point is what later row reads are checked against.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "doc/picture_fitting.h"

namespace quorvel::testing {

// A source of any size whose pixels a function gives; counts reads, flags any read outside and
// records the rows it was told it may let go.
class FunctionSource : public PixelSource {
public:
    using Colour = std::function<std::uint32_t(std::int32_t x, std::int32_t y)>;

    FunctionSource(std::int32_t width, std::int32_t height, Colour colour)
        : m_width(width), m_height(height), m_colour(std::move(colour)) {}
    std::int32_t Width() const override { return m_width; }
    std::int32_t Height() const override { return m_height; }
    std::uint32_t Read(std::int32_t x, std::int32_t y) const override {
        ++reads;
        // The failure does not stop the call, so the colour function still receives the outside
        // position.
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            ADD_FAILURE() << "read outside the source at " << x << ", " << y;
        return m_colour(x, y);
    }
    void ReleaseRowsAbove(std::int32_t y) const override {
        // Repeating the same y is accepted; going back is not.
        if (y < releasedAbove) ADD_FAILURE() << "rows released out of order: " << y;
        releasedAbove = y;
    }
    const std::uint8_t* ReadRowBgr(std::int32_t x, std::int32_t y, std::int32_t count,
                                   std::span<std::uint8_t> scratch) const override {
        // Row y itself stays readable after a release above y.
        if (y < releasedAbove) ADD_FAILURE() << "row " << y << " read after its release";
        lastRead = y;
        return PixelSource::ReadRowBgr(x, y, count, scratch);
    }

    mutable int reads = 0;
    mutable std::int32_t releasedAbove = 0;
    // -1 until a whole-row read is made.
    mutable std::int32_t lastRead = -1;

private:
    std::int32_t m_width;
    std::int32_t m_height;
    Colour m_colour;
};

}  // namespace quorvel::testing
