#include "codecs/bmp_rle.h"

namespace quorvel {

namespace {

// The escapes that follow a zero count.
inline constexpr std::uint8_t kRleEndOfLine = 0, kRleEndOfBitmap = 1, kRleDelta = 2;

class RleWriter {
public:
    RleWriter(const DibFormat& f, std::span<std::uint8_t> pixels)
        : m_format(f), m_pixels(pixels), m_nibbles(f.compression == kBiRle4) {}

    bool Put(std::uint8_t index) {
        if (m_y >= m_format.rows) return false;
        if (m_x < m_format.width) {
            std::uint8_t* line = m_pixels.data() + static_cast<std::size_t>(m_y) * m_format.stride;
            if (m_nibbles) {
                std::uint8_t& b = line[m_x >> 1];
                b = (m_x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | index)
                              : static_cast<std::uint8_t>((b & 0x0F) | (index << 4));
            } else {
                line[m_x] = index;
            }
        }
        ++m_x;
        return true;
    }
    void EndOfLine() {
        m_x = 0;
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

DibError DecodeDibRle(const DibFormat& format, std::span<const std::uint8_t> data,
                      std::span<std::uint8_t> pixels) {
    RleWriter out(format, pixels);
    std::size_t at = 0;
    auto have = [&](std::size_t n) { return data.size() - at >= n; };
    while (true) {
        if (!have(2)) return DibError::truncatedPixels;
        const std::uint8_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) {
                const std::uint8_t index =
                    out.Nibbles() ? static_cast<std::uint8_t>((i & 1) ? value & 0x0F : value >> 4)
                                  : value;
                if (!out.Put(index)) return DibError::badRle;
            }
            continue;
        }
        switch (value) {
            case kRleEndOfLine: out.EndOfLine(); break;
            case kRleEndOfBitmap: return DibError::none;
            case kRleDelta:
                if (!have(2)) return DibError::truncatedPixels;
                out.Move(data[at], data[at + 1]);
                at += 2;
                break;
            default: {
                // An absolute run of value pixels, padded to a 16-bit boundary.
                const std::size_t bytes = out.Nibbles() ? (value + 1u) / 2 : value;
                const std::size_t padded = (bytes + 1) & ~std::size_t{1};
                if (!have(padded)) return DibError::truncatedPixels;
                for (unsigned i = 0; i < value; ++i) {
                    const std::uint8_t b = data[at + (out.Nibbles() ? i / 2 : i)];
                    const std::uint8_t index =
                        out.Nibbles() ? static_cast<std::uint8_t>((i & 1) ? b & 0x0F : b >> 4) : b;
                    if (!out.Put(index)) return DibError::badRle;
                }
                at += padded;
                break;
            }
        }
    }
}

}  // namespace quorvel
