/*
 * Holds one pixel limit for the process and tests picture sizes against it. CheckPicturePixels
 * leaves a refused size in a thread-local that PixelLimitText reads back, so the message must be
 * built on the thread that ran the check.
 */
#include "platform/pixel_limit.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace quorvel {

namespace {

// Relaxed order is enough, as the limit stands alone and publishes no other data.
std::atomic<std::uint64_t> g_maxPixels{kDefaultMaxPixels};
thread_local std::uint64_t t_refusedPixels = 0;

}  // namespace

std::uint64_t MaxPicturePixels() { return g_maxPixels.load(std::memory_order_relaxed); }

void SetMaxPicturePixels(std::uint64_t pixels) {
    g_maxPixels.store(std::max<std::uint64_t>(pixels, 1), std::memory_order_relaxed);
}

PictureCause CheckPicturePixels(std::int64_t width, std::int64_t height) {
    // Each side is at most 2^31, so the product fits.
    const std::uint64_t pixels = static_cast<std::uint64_t>(std::max<std::int64_t>(width, 0)) *
                                 static_cast<std::uint64_t>(std::max<std::int64_t>(height, 0));
    if (pixels <= MaxPicturePixels()) return PictureCause::none;
    t_refusedPixels = pixels;
    return PictureCause::tooManyPixels;
}

std::string MegapixelText(std::uint64_t pixels) {
    const double megapixels = static_cast<double>(pixels) / kPixelsPerMegapixel;
    char text[32];
    // 24160000 pixels give "24.2", and 256000000 give "256".
    std::snprintf(text, sizeof text, megapixels >= 100 ? "%.0f" : "%.3g", megapixels);
    return text;
}

std::string PixelLimitText() {
    return "picture too large: " + MegapixelText(t_refusedPixels) + " megapixels, the limit is " +
           MegapixelText(MaxPicturePixels());
}

}  // namespace quorvel
