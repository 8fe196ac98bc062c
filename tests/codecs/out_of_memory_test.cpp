/*
 * Stands in for malloc, calloc and realloc in the whole process, forwarding each request to the C
 * library unless a shared counter says to refuse it. A helper resets the counter, turns it on for
 * one decode and off again, and reports the error, the count and whether std::bad_alloc came out.
 * The test decodes each picture once with nothing refused to learn how many large requests it
 * makes, then once more for each of them, refusing from that one on.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "codecs/picture_decoder.h"
#include "codecs/pixel_runs.h"
#include "support/decoder_value.h"
#include "support/picture_encoders.h"

// This program takes the place of the C library's allocator so that every allocation of at least
// kLargeBytes, from a chosen one on, fails: the decoders and the libraries below them must then
// say "out of memory", never that the picture is damaged.
extern "C" {
// The C library's own entry points: calling malloc from its replacement would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
}

namespace {

// A request of 1023 bytes passes uncounted and is never refused here; one of 1024 counts.
constexpr std::size_t kLargeBytes = 1024;
// False outside a decode, so that the encoders and the test framework get their memory as usual.
bool g_counting = false;
long g_largeAllocations = 0;
long g_failFrom = 0;  // 0: none fails

bool Refused(std::size_t bytes) {
    if (!g_counting || bytes < kLargeBytes) return false;
    // The increment comes first, so requests are counted even when none is to fail. With
    // g_failFrom at 3, the first two succeed and the third and all later ones fail.
    if (++g_largeAllocations < g_failFrom || g_failFrom == 0) return false;
    errno = ENOMEM;
    return true;
}

}  // namespace

extern "C" {
// The usual operator new takes its memory from malloc, so C++ containers are refused too and throw
// std::bad_alloc.
void* malloc(std::size_t bytes) { return Refused(bytes) ? nullptr : __libc_malloc(bytes); }
void* calloc(std::size_t count, std::size_t bytes) {
    // The product is what is judged: 64 items of 16 bytes count as large.
    return count != 0 && Refused(count * bytes) ? nullptr : __libc_calloc(count, bytes);
}
void* realloc(void* p, std::size_t bytes) {
    // On refusal p is left untouched, so the caller still owns the old block, as C requires of
    // realloc.
    return Refused(bytes) ? nullptr : __libc_realloc(p, bytes);
}
}

namespace quorvel {
namespace {

using testing::Rgba;

struct Outcome {
    // Stays none when an exception ends the decode, so escaped must be looked at as well.
    PictureCause error = PictureCause::none;
    bool escaped = false;  // std::bad_alloc came out of the decoder
    long largeAllocations = 0;
};

// Takes the pixels given and keeps none.
class NoSink final : public PixelSink {
public:
    void Take(const PixelRun&) override {}
};

// The error of a whole decode for request, read in rows or given through Deliver, with the
// allocations from the failFrom-th large one on refused, and how many large allocations it asked
// for.
Outcome DecodeFailingFrom(const std::vector<std::uint8_t>& file, long failFrom,
                          const DecodeRequest& request, bool delivered) {
    // The source and the row buffer are made before counting starts, so neither is refused or
    // counted.
    auto source = std::make_unique<MemorySource>(file);
    std::vector<std::uint8_t> row(1 << 16);
    NoSink sink;
    Outcome outcome;
    g_largeAllocations = 0;
    g_failFrom = failFrom;
    g_counting = true;
    try {
        // The rows live inside the try block, so the decoder is destroyed while counting is still
        // on. If opening fails, both ways of reading are skipped and the error from opening
        // stands.
        auto rows =
            testing::DecoderValue(OpenPictureRows(std::move(source), request), &outcome.error);
        if (rows && delivered) outcome.error = rows->Deliver(sink);
        // Stops at the first error, so that a later row cannot overwrite it.
        for (std::int32_t y = 0;
             rows && !delivered && y < rows->Height() && outcome.error == PictureCause::none; ++y)
            outcome.error = rows->ReadRow(row);
    } catch (const std::bad_alloc&) {
        // Kept as a result instead of passed on, so that counting is turned off below before the
        // test builds its messages.
        outcome.escaped = true;
    }
    g_counting = false;
    outcome.largeAllocations = g_largeAllocations;
    return outcome;
}

using testing::Busy;
TEST(OutOfMemory, IsSaidAsSuchByEveryDecoderWhereverAnAllocationFails) {
    const auto pixel = [](int x, int y) { return testing::Opaque(Busy(x, y)); };
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x + y) & 3); };
    const auto noise = [](int x, int y) { return testing::Opaque(testing::Noise(x, y)); };
    // Over 300 columns alpha takes every value from 0 to 255, then starts again at column 256.
    const auto translucent = [](int x, int y) {
        Rgba p = testing::Opaque(Busy(x, y));
        p.alpha = static_cast<std::uint16_t>(x & 0xFF);
        return p;
    };
    // Cases without a request decode at full size. The 16 by 10 box has lossy WebP scaled to twice
    // the fitted size: 300 by 300 comes out as 20 by 20.
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        DecodeRequest request{};
    } cases[] = {
        {"png", testing::EncodePng(300, 40, pixel)},
        {"interlaced png", testing::EncodePng(300, 40, pixel, {.interlaced = true})},
        {"png with a profile",
         testing::EncodePng(300, 40, pixel, {.icc = testing::WideGamutProfile()})},
        {"jpeg", testing::EncodeJpeg(300, 40, Busy)},
        {"progressive jpeg", testing::EncodeJpeg(300, 40, Busy, {.progressive = true})},
        {"jpeg with a profile",
         testing::EncodeJpeg(300, 40, Busy, {.icc = testing::WideGamutProfile()})},
        {"webp", testing::EncodeWebp(300, 40, pixel)},
        {"webp with a profile",
         testing::EncodeWebp(300, 40, pixel, {.icc = testing::WideGamutProfile()})},
        {"webp read in pieces", testing::EncodeWebp(200, 200, noise)},
        {"lossy webp read in pieces",
         testing::EncodeWebp(300, 300, noise, {.lossy = true}),
         {16, 10}},
        {"lossy webp scaled", testing::EncodeWebp(300, 40, pixel, {.lossy = true}), {16, 10}},
        {"lossy webp with alpha scaled",
         testing::EncodeWebp(300, 40, translucent, {.lossy = true}),
         {16, 10}},
        {"gif", testing::EncodeGif(300, 40, index)},
        {"interlaced gif", testing::EncodeGif(300, 40, index, {.interlaced = true})},
        {"turned jpeg", testing::EncodeJpeg(300, 40, Busy, {.exifOrientation = 6})},
        {"turned progressive jpeg",
         testing::EncodeJpeg(300, 40, Busy, {.progressive = true, .exifOrientation = 7})},
    };
    for (const auto& c : cases) {
        for (const bool delivered : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (delivered ? ", delivered" : ", in rows"));
            // A failFrom of 0 refuses nothing. This run must succeed and make at least one large
            // request, or the loop below would test nothing.
            const Outcome whole = DecodeFailingFrom(c.file, 0, c.request, delivered);
            ASSERT_EQ(whole.error, PictureCause::none) << PictureCauseText(whole.error);
            ASSERT_GT(whole.largeAllocations, 0);
            for (long n = 1; n <= whole.largeAllocations; ++n) {
                const Outcome refused = DecodeFailingFrom(c.file, n, c.request, delivered);
                // An error of none passes too, since a decoder may manage without the memory
                // refused; any other cause, such as corruptData, fails.
                EXPECT_TRUE(!refused.escaped && (refused.error == PictureCause::outOfMemory ||
                                                 refused.error == PictureCause::none))
                    << "allocation " << n << " of " << whole.largeAllocations << ": "
                    << (refused.escaped ? "std::bad_alloc" : PictureCauseText(refused.error));
            }
            // With every large request refused, success is no longer accepted. Without this check,
            // a decoder that never reported outOfMemory could pass the loop above.
            EXPECT_EQ(DecodeFailingFrom(c.file, 1, c.request, delivered).error,
                      PictureCause::outOfMemory);
        }
    }
}

}  // namespace
}  // namespace quorvel
