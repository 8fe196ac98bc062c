#pragma once

#include <cstdint>

#include "platform/pixel_limit.h"

namespace quorvel::testing {

// Sets the readers' pixel limit for a test and puts back the one before.
class ScopedPixelLimit {
public:
    explicit ScopedPixelLimit(std::uint64_t pixels) : m_before(MaxPicturePixels()) {
        SetMaxPicturePixels(pixels);
    }
    ~ScopedPixelLimit() { SetMaxPicturePixels(m_before); }
    ScopedPixelLimit(const ScopedPixelLimit&) = delete;
    ScopedPixelLimit& operator=(const ScopedPixelLimit&) = delete;

private:
    std::uint64_t m_before;
};

}  // namespace quorvel::testing
