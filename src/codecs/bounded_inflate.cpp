/*
 * Inflates a whole zlib stream held in memory into a vector with a cap on its size. The vector
 * starts small and doubles as inflate fills it, so its size follows what the stream really gives.
 * Stream ends the zlib state however the function is left.
 */
#include "codecs/bounded_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

namespace quorvel {

namespace {

constexpr std::size_t kInitialBytes = 64 * 1024;

struct Stream {
    z_stream z{};
    bool open = false;
    ~Stream() {
        if (open) inflateEnd(&z);
    }
};

}  // namespace

PictureCause InflateAtMost(std::span<const std::uint8_t> deflated, std::size_t limit,
                           std::vector<std::uint8_t>& out) {
    out.clear();
    if (deflated.size() > UINT_MAX) return PictureCause::tooLarge;
    Stream s;
    if (inflateInit(&s.z) != Z_OK) return PictureCause::outOfMemory;
    s.open = true;
    s.z.next_in = const_cast<Bytef*>(deflated.data());
    s.z.avail_in = static_cast<uInt>(deflated.size());
    std::size_t at = 0;
    try {
        // One byte more than the limit tells a stream that would go past it. Reserved exactly,
        // so that the memory held never goes past it either.
        const auto grow = [&out](std::size_t bytes) {
            out.reserve(bytes);
            out.resize(bytes);
        };
        grow(std::min(kInitialBytes, limit + 1));
        for (;;) {
            if (at == out.size()) {
                // With a limit of 100 the buffer stops at 101 bytes: full means too much, while a
                // stream of exactly 100 ends with a byte to spare.
                if (out.size() > limit) return PictureCause::tooLarge;
                grow(std::min(out.size() * 2, limit + 1));
            }
            // Set again on each pass, since growing may have moved the buffer.
            s.z.next_out = out.data() + at;
            s.z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - at, UINT_MAX));
            const int r = inflate(&s.z, Z_NO_FLUSH);
            at = static_cast<std::size_t>(s.z.next_out - out.data());
            if (r == Z_STREAM_END) break;
            if (r == Z_MEM_ERROR) return PictureCause::outOfMemory;
            // Input used up with room left in the output is a stream cut short; with the output
            // full, inflate may still hold bytes to give.
            if ((r != Z_OK && r != Z_BUF_ERROR) || (s.z.avail_in == 0 && at < out.size()))
                return PictureCause::corruptData;
        }
    } catch (const std::bad_alloc&) {
        return PictureCause::outOfMemory;
    }
    if (at > limit) return PictureCause::tooLarge;
    out.resize(at);
    return PictureCause::none;
}

}  // namespace quorvel
