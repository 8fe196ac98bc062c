/*
 * Decodes the BMP run-length formats with 8 and 4 bits per pixel into uncompressed rows, in stored
 * order. DecodeDibRle loops over the stream: ChunkReader supplies the bytes through a fixed
 * buffer, and RleWriter keeps the position and stores the pixels. Have must succeed before Data is
 * read, and Advance follows once the bytes are used. Pixels beyond the row's width are dropped,
 * while a run below the last row ends decoding with badRle.
 */
#include "codecs/bmp_rle.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorvel {

namespace {

// The escapes that follow a zero count.
inline constexpr std::uint8_t kRleEndOfLine = 0, kRleEndOfBitmap = 1, kRleDelta = 2;

// The stream is read this much at a time; an absolute run, the longest item, is far shorter.
inline constexpr std::size_t kChunkBytes = 64 * 1024;

// The run-length stream, read from its source a chunk at a time.
class ChunkReader {
public:
    ChunkReader(PositionalSource& source, std::uint64_t offset, std::error_code& ec)
        : m_source(source), m_next(offset), m_buffer(kChunkBytes), m_ec(ec) {}

    // Makes n bytes (at most kChunkBytes) available at Data(); false when the stream ends first
    // or a read fails.
    bool Have(std::size_t n) {
        if (m_end - m_at >= n) return true;
        // The unread bytes move to the front to make room for more. This invalidates pointers
        // taken from Data() earlier, so a run must be used up before the next call.
        std::memmove(m_buffer.data(), m_buffer.data() + m_at, m_end - m_at);
        m_end -= m_at;
        m_at = 0;
        // A read may return less than was asked for, so it repeats until n bytes are there. With n
        // above kChunkBytes the buffer would fill up, the next read would get no room and the call
        // would return false.
        while (m_end < n) {
            const std::size_t got = m_source.ReadAt(
                m_next, std::span(m_buffer).subspan(m_end, kChunkBytes - m_end), m_ec);
            if (got == 0 || m_ec) return false;
            m_next += got;
            m_end += got;
        }
        return true;
    }
    const std::uint8_t* Data() const { return m_buffer.data() + m_at; }
    void Advance(std::size_t n) { m_at += n; }

private:
    PositionalSource& m_source;
    std::uint64_t m_next;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    std::error_code& m_ec;
};

class RleWriter {
public:
    RleWriter(const DibFormat& f, std::span<std::uint8_t> pixels)
        : m_format(f), m_pixels(pixels), m_nibbles(f.compression == kBiRle4) {}

    // Puts count pixels from the current position, the i-th being index(i). Only those inside
    // the row are stored; the rest just move the position on.
    template <typename Index>
    bool Put(unsigned count, Index index) {
        // Only the lower edge needs a check, because the row number starts at 0 and never
        // decreases.
        if (m_y >= m_format.rows) return false;
        // The position may already be past the row's end, where the difference is negative and
        // nothing is stored. With width 10, position 8 and a count of 5, two pixels are stored and
        // the position becomes 13.
        const std::int64_t room = std::max<std::int64_t>(0, m_format.width - m_x);
        const auto stored = static_cast<unsigned>(std::min<std::int64_t>(count, room));
        std::uint8_t* line = m_pixels.data() + static_cast<std::size_t>(m_y) * m_format.stride;
        for (unsigned i = 0; i < stored; ++i) {
            const auto x = static_cast<std::size_t>(m_x) + i;
            const std::uint8_t value = index(i);
            if (m_nibbles) {
                std::uint8_t& b = line[x >> 1];
                // An even x is the high half of its byte and an odd x the low half: x = 5 is the
                // low half of byte 2. The other half is kept, so value must be below 16, which the
                // callers ensure by masking or shifting.
                b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | value)
                            : static_cast<std::uint8_t>((b & 0x0F) | (value << 4));
            } else {
                line[x] = value;
            }
        }
        // The full count is added, also for dropped pixels. A run never continues on the next row
        // by itself; only an escape changes the row.
        m_x += count;
        return true;
    }
    void EndOfLine() {
        m_x = 0;
        // Moving past the last row is no error in itself, so an end-of-line after the final row is
        // accepted. Only a later Put fails.
        ++m_y;
    }
    void Move(int dx, int dy) {
        m_x += dx;
        m_y += dy;
    }
    bool Nibbles() const { return m_nibbles; }

private:
    const DibFormat& m_format;
    std::span<std::uint8_t> m_pixels;
    bool m_nibbles;
    std::int64_t m_x = 0;
    std::int64_t m_y = 0;
};

}  // namespace

PictureCause DecodeDibRle(const DibFormat& format, PositionalSource& source, std::uint64_t offset,
                          std::span<std::uint8_t> pixels, std::error_code& ec) {
    // ended() tells a read error from a short stream by ec alone, so an old error must not be left
    // in it.
    ec.clear();
    RleWriter out(format, pixels);
    ChunkReader in(source, offset, ec);
    auto ended = [&ec] { return ec ? PictureCause::fileError : PictureCause::truncatedPixels; };
    const bool nibbles = out.Nibbles();
    while (true) {
        // The stream has to close with the end-of-bitmap escape. If it runs out first, the result
        // is truncatedPixels even when every row has been filled.
        if (!in.Have(2)) return ended();
        const std::uint8_t count = in.Data()[0];
        const std::uint8_t value = in.Data()[1];
        in.Advance(2);
        if (count > 0) {
            const auto high = static_cast<std::uint8_t>(value >> 4);
            const auto low = static_cast<std::uint8_t>(value & 0x0F);
            // A 4-bit run alternates between the two halves of value, the high one first: count 5
            // with 0x1A gives 1, A, 1, A, 1.
            const bool put = nibbles
                                 ? out.Put(count, [=](unsigned i) { return (i & 1) ? low : high; })
                                 : out.Put(count, [=](unsigned) { return value; });
            if (!put) return PictureCause::badRle;
            continue;
        }
        switch (value) {
            case kRleEndOfLine: out.EndOfLine(); break;
            // The end may come before all pixels are set. Those left out keep what the caller's
            // buffer held.
            case kRleEndOfBitmap: return PictureCause::none;
            case kRleDelta:
                if (!in.Have(2)) return ended();
                // Both distances are unsigned bytes, so the position moves only right and on to
                // later stored rows.
                out.Move(in.Data()[0], in.Data()[1]);
                in.Advance(2);
                break;
            default: {
                // An absolute run of value pixels, padded to a 16-bit boundary.
                const std::size_t bytes = nibbles ? (value + 1u) / 2 : value;
                const std::size_t padded = (bytes + 1) & ~std::size_t{1};
                // The padding is demanded too. The longest run is 255 bytes, padded to 256, well
                // within one chunk.
                if (!in.Have(padded)) return ended();
                const std::uint8_t* run = in.Data();
                const bool put =
                    nibbles
                        ? out.Put(value,
                                  [run](unsigned i) {
                                      const std::uint8_t b = run[i / 2];
                                      return static_cast<std::uint8_t>((i & 1) ? b & 0x0F : b >> 4);
                                  })
                        : out.Put(value, [run](unsigned i) { return run[i]; });
                if (!put) return PictureCause::badRle;
                // The padding is skipped with the run, or the next pair would be read one byte off
                // after an odd length.
                in.Advance(padded);
                break;
            }
        }
    }
}

}  // namespace quorvel
