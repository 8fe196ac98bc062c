#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/picture_cause.h"

namespace quorvel {

// The largest colour profile read: far above any real one (a few hundred kilobytes at most), and
// what a compressed profile is inflated to at most. badColorProfile past it.
inline constexpr std::size_t kMaxProfileBytes = 16u << 20;

// Converts pixels from the colours of an embedded ICC profile to sRGB (Little CMS, perceptual
// intent). Each conversion has its own Little CMS context, so decoders on several threads never
// share one.
class SrgbConversion {
public:
    // The pixels the profile describes: 8-bit RGB, or Adobe's inverted 8-bit CMYK.
    enum class Input { rgb, invertedCmyk };

    // Sets conversion to null when the profile is sRGB's own (colourants and curves) or is for
    // another colour space than the pixels, which then pass as they are. badColorProfile when
    // the bytes are not a profile Little CMS can use, outOfMemory when it could not get memory.
    static PictureCause Create(std::span<const std::uint8_t> icc, Input input,
                               std::unique_ptr<SrgbConversion>& conversion);
    ~SrgbConversion();
    SrgbConversion(const SrgbConversion&) = delete;
    SrgbConversion& operator=(const SrgbConversion&) = delete;

    // pixels of the input form from in, as 8-bit sRGB to rgb (which may be in for RGB input).
    void Convert(const std::uint8_t* in, std::uint8_t* rgb, std::size_t pixels) const;

private:
    SrgbConversion(void* context, void* transform) : m_context(context), m_transform(transform) {}

    void* m_context;
    void* m_transform;
};

}  // namespace quorvel
