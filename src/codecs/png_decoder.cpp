#include "codecs/png_decoder.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "codecs/bounded_inflate.h"
#include "codecs/colour_profile.h"
#include "codecs/held_picture.h"
#include "codecs/picture_source.h"
#include "codecs/pixel_compose.h"
#include "platform/crc32.h"
#include "platform/pixel_limit.h"

namespace quorvel {

namespace {

// The largest chunk the format allows, and the ancillary data libspng keeps.
constexpr std::size_t kMaxChunkBytes = 0x7FFFFFFF;
constexpr std::size_t kMaxCachedChunkBytes = 16u << 20;

// Where the columns of each Adam7 pass start, and how far apart they lie.
constexpr std::array<int, 7> kPassColumnStart{0, 4, 0, 2, 0, 1, 0};
constexpr std::array<int, 7> kPassColumnStep{8, 8, 4, 4, 2, 2, 1};

// The stream's layout: the signature, then chunks of a length, a type, data and a CRC.
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkLengthBytes = 4;
constexpr std::size_t kChunkTypeBytes = 4;
constexpr std::size_t kChunkHeadBytes = kChunkLengthBytes + kChunkTypeBytes;
constexpr std::size_t kChunkCrcBytes = 4;
using ChunkType = std::array<std::uint8_t, kChunkTypeBytes>;
// Nothing reads text: these are passed over unread, so no text is ever inflated.
constexpr std::array<ChunkType, 3> kTextChunks{
    {{'t', 'E', 'X', 't'}, {'z', 'T', 'X', 't'}, {'i', 'T', 'X', 't'}}};
// The colour profile is taken out of the stream and inflated here, within kMaxProfileBytes.
constexpr ChunkType kProfileChunk{'i', 'C', 'C', 'P'};
constexpr std::size_t kMaxProfileChunkBytes = kMaxProfileBytes;
constexpr std::size_t kSkipBufferBytes = 16 * 1024;

std::uint32_t LoadBe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The file as libspng reads it: the text and profile chunks left out.
struct Input {
    std::unique_ptr<SourceReader> source;
    bool ended = false;
    bool failed = false;
    std::size_t signatureLeft = kSignatureBytes;
    std::array<std::uint8_t, kChunkHeadBytes> head{};
    std::size_t headLeft = 0;     // of head, still to give
    std::uint64_t chunkLeft = 0;  // data and CRC of the chunk passed on, still to give
    bool profileSeen = false;
    std::vector<std::uint8_t> profileChunk;  // the type, then the data of the first iCCP chunk
    bool profileBroken = false;              // too long, cut or of the wrong CRC

    // Reads exactly into buffer; false at the end of the data or on a failure.
    bool Take(std::span<std::uint8_t> buffer) {
        if (source->Read(buffer) == buffer.size()) return true;
        (source->Failed() ? failed : ended) = true;
        return false;
    }
    bool Skip(std::uint64_t count) {
        std::array<std::uint8_t, kSkipBufferBytes> scratch;
        while (count > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, scratch.size()));
            if (!Take(std::span(scratch).first(n))) return false;
            count -= n;
        }
        return true;
    }
    // Keeps the first iCCP chunk's data; a later one is passed over.
    bool TakeProfile(std::uint32_t length) {
        const std::uint64_t rest = std::uint64_t{length} + kChunkCrcBytes;
        if (profileSeen) return Skip(rest);
        profileSeen = true;
        if (length > kMaxProfileChunkBytes) {
            profileBroken = true;
            return Skip(rest);
        }
        try {
            profileChunk.resize(kChunkTypeBytes + length);
        } catch (const std::bad_alloc&) {
            profileBroken = true;
            return Skip(rest);
        }
        std::copy(kProfileChunk.begin(), kProfileChunk.end(), profileChunk.begin());
        std::array<std::uint8_t, kChunkCrcBytes> crc{};
        if (!Take(std::span(profileChunk).subspan(kChunkTypeBytes)) || !Take(crc)) return false;
        if (Crc32(profileChunk) != LoadBe32(crc.data())) profileBroken = true;
        return true;
    }
    // The head of the next chunk libspng is to see, the chunks left out passed over on the way.
    bool NextHead() {
        for (;;) {
            if (!Take(head)) return false;
            const std::uint32_t length = LoadBe32(head.data());
            ChunkType type;
            std::copy_n(head.begin() + kChunkLengthBytes, kChunkTypeBytes, type.begin());
            const bool text =
                std::find(kTextChunks.begin(), kTextChunks.end(), type) != kTextChunks.end();
            if (length > kMaxChunkBytes || (!text && type != kProfileChunk)) {
                headLeft = head.size();
                chunkLeft = std::uint64_t{length} + kChunkCrcBytes;
                return true;
            }
            if (!(text ? Skip(std::uint64_t{length} + kChunkCrcBytes) : TakeProfile(length)))
                return false;
        }
    }
    bool Read(std::uint8_t* destination, std::size_t length) {
        while (length > 0) {
            std::size_t n = 0;
            if (signatureLeft > 0) {
                n = std::min(length, signatureLeft);
                if (!Take({destination, n})) return false;
                signatureLeft -= n;
            } else if (headLeft > 0) {
                n = std::min(length, headLeft);
                std::copy_n(head.end() - static_cast<std::ptrdiff_t>(headLeft), n, destination);
                headLeft -= n;
            } else if (chunkLeft > 0) {
                n = static_cast<std::size_t>(std::min<std::uint64_t>(length, chunkLeft));
                if (!Take({destination, n})) return false;
                chunkLeft -= n;
            } else if (!NextHead()) {
                return false;
            }
            destination += n;
            length -= n;
        }
        return true;
    }
};

int ReadInput(spng_ctx*, void* user, void* destination, std::size_t length) {
    auto& input = *static_cast<Input*>(user);
    if (input.Read(static_cast<std::uint8_t*>(destination), length)) return 0;
    return input.failed ? SPNG_IO_ERROR : SPNG_IO_EOF;
}

// The profile of the iCCP chunk: a name of 1 to 79 bytes, a zero, the compression method (0,
// zlib) and the compressed profile.
PictureCause InflateProfile(const Input& input, std::vector<std::uint8_t>& profile) {
    constexpr std::size_t kMaxNameBytes = 79;
    if (input.profileBroken) return PictureCause::badColorProfile;
    const auto data = std::span(input.profileChunk).subspan(kChunkTypeBytes);
    const auto end = std::find(
        data.begin(), data.begin() + std::min(data.size(), kMaxNameBytes + 1), std::uint8_t{0});
    const auto name = static_cast<std::size_t>(end - data.begin());
    if (name == 0 || name > kMaxNameBytes || name + 2 > data.size() || data[name + 1] != 0)
        return PictureCause::badColorProfile;
    const PictureCause e = InflateAtMost(data.subspan(name + 2), kMaxProfileBytes, profile);
    return e == PictureCause::none || e == PictureCause::outOfMemory
               ? e
               : PictureCause::badColorProfile;
}

// Whether an allocation of libspng's, zlib's included, failed on this thread since the last error
// was told: zlib reports a window it could not get as a stream error, not as want of memory.
thread_local bool t_allocationFailed = false;

void* Allocate(std::size_t bytes) {
    void* p = std::malloc(bytes);
    if (!p && bytes != 0) t_allocationFailed = true;
    return p;
}
void* Reallocate(void* p, std::size_t bytes) {
    void* moved = std::realloc(p, bytes);
    if (!moved && bytes != 0) t_allocationFailed = true;
    return moved;
}
void* AllocateZeroed(std::size_t count, std::size_t bytes) {
    void* p = std::calloc(count, bytes);
    if (!p && count != 0 && bytes != 0) t_allocationFailed = true;
    return p;
}
void Release(void* p) { std::free(p); }

PictureCause FromSpng(int code, const Input& input) {
    if (std::exchange(t_allocationFailed, false)) return PictureCause::outOfMemory;
    if (input.failed) return PictureCause::fileError;
    if (input.ended) return PictureCause::truncatedPixels;
    switch (code) {
        case SPNG_EMEM:
        case SPNG_EZLIB_INIT: return PictureCause::outOfMemory;
        case SPNG_EWIDTH:
        case SPNG_EHEIGHT: return PictureCause::badDimensions;
        case SPNG_EUSER_WIDTH:
        case SPNG_EUSER_HEIGHT:
        case SPNG_ECHUNK_LIMITS:
        case SPNG_EOVERFLOW: return PictureCause::tooLarge;
        case SPNG_ESIGNATURE: return PictureCause::notBmp;
        default: return PictureCause::corruptData;
    }
}

struct ContextDeleter {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

struct Decoder {
    std::unique_ptr<spng_ctx, ContextDeleter> context;
    Input input;
    spng_ihdr header{};
    int format = SPNG_FMT_RGB8;
    std::size_t decodedPixelBytes = 3;
    std::vector<std::uint8_t> decoded;
    std::unique_ptr<SrgbConversion> conversion;

    std::int32_t Width() const { return static_cast<std::int32_t>(header.width); }

    // The next row as libspng gives it, reduced to 8-bit RGB over black in rgb.
    PictureCause NextRow(std::span<std::uint8_t> rgb) {
        const int r = spng_decode_row(context.get(), decoded.data(), decoded.size());
        if (r != 0 && r != SPNG_EOI) return FromSpng(r, input);
        Reduce(rgb.data(), header.width);
        return PictureCause::none;
    }

    // The first pixels of decoded, in libspng's form, as 8-bit RGB over black in sRGB.
    void Reduce(std::uint8_t* rgb, std::size_t pixels) const {
        if (format == SPNG_FMT_RGB8) {
            std::memcpy(rgb, decoded.data(), pixels * kRgbPixelBytes);
        } else if (format == SPNG_FMT_RGBA8) {
            for (std::size_t x = 0; x < pixels; ++x) {
                const std::uint8_t* p = &decoded[x * 4];
                for (std::size_t c = 0; c < kRgbPixelBytes; ++c)
                    rgb[x * kRgbPixelBytes + c] = OverBlack8(p[c], p[3]);
            }
        } else {
            for (std::size_t x = 0; x < pixels; ++x) {
                std::array<std::uint16_t, 4> p;
                std::memcpy(p.data(), &decoded[x * 8], sizeof p);
                for (std::size_t c = 0; c < kRgbPixelBytes; ++c)
                    rgb[x * kRgbPixelBytes + c] = OverBlack16(p[c], p[3]);
            }
        }
        if (conversion) conversion->Convert(rgb, rgb, pixels);
    }
};

class PngRows final : public PictureRows {
public:
    explicit PngRows(std::unique_ptr<Decoder> d)
        : PictureRows(d->Width(), static_cast<std::int32_t>(d->header.height)), m_d(std::move(d)) {}

private:
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) override { return m_d->NextRow(rgb); }

    std::unique_ptr<Decoder> m_d;
};

// An interlaced picture, given as libspng decodes it: each row of each Adam7 pass as a run of
// that pass's columns, where the picture shows them.
class InterlacedPngRows final : public OwnOrderRows {
public:
    InterlacedPngRows(std::unique_ptr<Decoder> d, std::vector<std::uint8_t> rgb)
        : OwnOrderRows(d->Width(), static_cast<std::int32_t>(d->header.height)),
          m_d(std::move(d)),
          m_rgb(std::move(rgb)) {}

private:
    PictureCause DeliverAll(PixelSink& sink) override {
        spng_ctx* c = m_d->context.get();
        for (;;) {
            spng_row_info info{};
            if (const int r = spng_get_row_info(c, &info); r != 0)
                return r == SPNG_EOI ? PictureCause::none : FromSpng(r, m_d->input);
            if (info.pass < 0 || info.pass >= static_cast<int>(kPassColumnStart.size()) ||
                info.row_num >= m_d->header.height)
                return PictureCause::corruptData;
            const auto pass = static_cast<std::size_t>(info.pass);
            const std::int32_t first = kPassColumnStart[pass], step = kPassColumnStep[pass];
            if (first >= Width()) return PictureCause::corruptData;
            const std::int32_t count = (Width() - first + step - 1) / step;
            const int r = spng_decode_scanline(c, m_d->decoded.data(), m_d->decoded.size());
            if (r != 0 && r != SPNG_EOI) return FromSpng(r, m_d->input);
            const auto y = static_cast<std::int32_t>(info.row_num);
            if (!sink.WantsRow(y)) continue;
            m_d->Reduce(m_rgb.data(), static_cast<std::size_t>(count));
            sink.Take({first, y, step, 0, count, {m_rgb.data(), ChannelOrder::rgb}});
        }
    }

    std::unique_ptr<Decoder> m_d;
    std::vector<std::uint8_t> m_rgb;  // one pass row's pixels
};

PictureCause ChooseColours(Decoder& d) {
    spng_ctx* c = d.context.get();
    spng_trns trns{};
    const bool transparency = spng_get_trns(c, &trns) == 0;
    const bool alpha = d.header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                       d.header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (d.header.bit_depth == 16) {
        d.format = SPNG_FMT_RGBA16;
        d.decodedPixelBytes = 8;
    } else if (alpha || transparency) {
        d.format = SPNG_FMT_RGBA8;
        d.decodedPixelBytes = 4;
    }
    std::uint8_t intent = 0;
    if (spng_get_srgb(c, &intent) == 0 || !d.input.profileSeen) return PictureCause::none;
    std::vector<std::uint8_t> profile;
    if (const PictureCause e = InflateProfile(d.input, profile); e != PictureCause::none) return e;
    return SrgbConversion::Create(profile, SrgbConversion::Input::rgb, d.conversion);
}

}  // namespace

RowsResult OpenPngRows(std::unique_ptr<PositionalSource> source) {
    auto d = std::make_unique<Decoder>();
    d->input.source = std::make_unique<SourceReader>(std::move(source));
    t_allocationFailed = false;
    spng_alloc allocator{Allocate, Reallocate, AllocateZeroed, Release};
    d->context.reset(spng_ctx_new2(&allocator, 0));
    if (!d->context) return NoRows(PictureCause::outOfMemory);
    spng_ctx* c = d->context.get();
    spng_set_image_limits(c, kMaxDibDimension, kMaxDibDimension);
    spng_set_chunk_limits(c, kMaxChunkBytes, kMaxCachedChunkBytes);
    if (const int r = spng_set_png_stream(c, ReadInput, &d->input); r != 0)
        return NoRows(FromSpng(r, d->input));
    if (const int r = spng_get_ihdr(c, &d->header); r != 0) return NoRows(FromSpng(r, d->input));
    if (const PictureCause e = CheckPicturePixels(d->header.width, d->header.height);
        e != PictureCause::none)
        return NoRows(e);
    if (const PictureCause e = ChooseColours(*d); e != PictureCause::none) return NoRows(e);
    if (d->input.failed || d->input.ended) return NoRows(FromSpng(SPNG_EIO, d->input));
    if (const int r =
            spng_decode_image(c, nullptr, 0, d->format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
        r != 0)
        return NoRows(FromSpng(r, d->input));
    const bool interlaced = d->header.interlace_method != SPNG_INTERLACE_NONE;
    std::vector<std::uint8_t> rgb;
    try {
        d->decoded.resize(static_cast<std::size_t>(d->header.width) * d->decodedPixelBytes);
        if (interlaced) rgb.resize(static_cast<std::size_t>(d->header.width) * kRgbPixelBytes);
    } catch (const std::bad_alloc&) {
        return NoRows(PictureCause::outOfMemory);
    }

    if (!interlaced) return std::make_unique<PngRows>(std::move(d));
    return std::make_unique<InterlacedPngRows>(std::move(d), std::move(rgb));
}

}  // namespace quorvel
