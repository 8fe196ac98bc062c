#include <cstddef>
#include <cstdint>
#include <span>

#include "codecs/bmp_decoder.h"
#include "fuzz_limits.h"
#include "platform/dib_section.h"

namespace {

using quorvel::DibSection;

// Sample points spread over the image, as the bitmap import reads it, plus the first points
// outside each edge.
constexpr int kGridSteps = 8;

void Probe(DibSection& section) {
    const std::int64_t width = section.Width();
    const std::int64_t height = section.Height();
    const quorvel::DibSectionDescription description = section.DescribeSection();
    if (section.Bits().size() != static_cast<std::size_t>(description.dsBmih.biSizeImage) ||
        description.dsBm.bmBits != section.Bits().data())
        __builtin_trap();
    section.Bits().front() ^= 1;
    section.Bits().back() ^= 1;
    for (int i = 0; i <= kGridSteps; ++i) {
        for (int j = 0; j <= kGridSteps; ++j) {
            const auto x = static_cast<int>((width - 1) * i / kGridSteps);
            const auto y = static_cast<int>((height - 1) * j / kGridSteps);
            if (section.GetPixel(x, y) >> 24 != 0) __builtin_trap();
        }
    }
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (section.GetPixel(-1, 0) != quorvel::kInvalidPixel ||
        section.GetPixel(w, 0) != quorvel::kInvalidPixel ||
        section.GetPixel(0, h) != quorvel::kInvalidPixel)
        __builtin_trap();
}

}  // namespace

// The bytes as a BMP file, and the same bytes as a BITMAPINFO for a new section.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const quorvel::BitmapResult loaded = quorvel::LoadBmpImage(bytes)) {
        if (!loaded.value()) __builtin_trap();
        Probe(*loaded.value());
    } else if (loaded.failure().picture == quorvel::PictureCause::none) {
        __builtin_trap();
    }
    if (const quorvel::BitmapResult created = DibSection::Create(bytes)) Probe(*created.value());
    return 0;
}
