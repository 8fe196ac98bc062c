#include "codecs/png_decoder.h"

#include <spng.h>

#include <array>
#include <cstring>
#include <vector>

#include "codecs/colour_profile.h"
#include "codecs/held_picture.h"
#include "codecs/pixel_compose.h"

namespace quorvel {

namespace {

// The largest chunk the format allows, and the ancillary data (text, profile, ...) kept.
constexpr std::size_t kMaxChunkBytes = 0x7FFFFFFF;
constexpr std::size_t kMaxCachedChunkBytes = 16u << 20;

// Where the columns of each Adam7 pass start, and how far apart they lie.
constexpr std::array<int, 7> kPassColumnStart{0, 4, 0, 2, 0, 1, 0};
constexpr std::array<int, 7> kPassColumnStep{8, 8, 4, 4, 2, 2, 1};

struct Input {
    std::unique_ptr<ByteSource> source;
    bool ended = false;
    bool failed = false;
};

int ReadInput(spng_ctx*, void* user, void* destination, std::size_t length) {
    auto& input = *static_cast<Input*>(user);
    const std::size_t got =
        ReadHead(*input.source, {static_cast<std::uint8_t*>(destination), length});
    if (got == length) return 0;
    if (input.source->Failed()) {
        input.failed = true;
        return SPNG_IO_ERROR;
    }
    input.ended = true;
    return SPNG_IO_EOF;
}

DibError FromSpng(int code, const Input& input) {
    if (input.failed) return DibError::fileError;
    if (input.ended) return DibError::truncatedPixels;
    switch (code) {
        case SPNG_EMEM: return DibError::outOfMemory;
        case SPNG_EWIDTH:
        case SPNG_EHEIGHT: return DibError::badDimensions;
        case SPNG_EUSER_WIDTH:
        case SPNG_EUSER_HEIGHT:
        case SPNG_ECHUNK_LIMITS:
        case SPNG_EOVERFLOW: return DibError::tooLarge;
        case SPNG_ESIGNATURE: return DibError::notBmp;
        default: return DibError::corruptData;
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
    DibError NextRow(std::span<std::uint8_t> rgb) {
        const int r = spng_decode_row(context.get(), decoded.data(), decoded.size());
        if (r != 0 && r != SPNG_EOI) return FromSpng(r, input);
        const std::size_t pixels = header.width;
        if (format == SPNG_FMT_RGB8) {
            std::memcpy(rgb.data(), decoded.data(), pixels * kRgbPixelBytes);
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
        if (conversion) conversion->Convert(rgb.data(), rgb.data(), pixels);
        return DibError::none;
    }
};

class PngRows final : public PictureRows {
public:
    explicit PngRows(std::unique_ptr<Decoder> d)
        : PictureRows(d->Width(), static_cast<std::int32_t>(d->header.height)), m_d(std::move(d)) {}

private:
    DibError DecodeRow(std::span<std::uint8_t> rgb) override { return m_d->NextRow(rgb); }

    std::unique_ptr<Decoder> m_d;
};

DibError ChooseColours(Decoder& d) {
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
    if (spng_get_srgb(c, &intent) == 0) return DibError::none;
    spng_iccp iccp{};
    if (spng_get_iccp(c, &iccp) != 0) return DibError::none;
    return SrgbConversion::Create(
        {reinterpret_cast<const std::uint8_t*>(iccp.profile), iccp.profile_len},
        SrgbConversion::Input::rgb, d.conversion);
}

// Decodes an interlaced picture whole: each pass row lands in its own columns.
std::unique_ptr<PictureRows> DecodeInterlaced(std::unique_ptr<Decoder> d, DibError& e) {
    auto picture = HeldPicture::Create(d->Width(), static_cast<std::int32_t>(d->header.height), &e);
    if (!picture) return nullptr;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(d->Width()) * kRgbPixelBytes);
    for (;;) {
        spng_row_info info{};
        if (const int r = spng_get_row_info(d->context.get(), &info); r != 0) {
            if (r == SPNG_EOI) break;
            e = FromSpng(r, d->input);
            return nullptr;
        }
        if (info.pass < 0 || info.pass >= static_cast<int>(kPassColumnStart.size()) ||
            info.row_num >= d->header.height) {
            e = DibError::corruptData;
            return nullptr;
        }
        if (e = d->NextRow(row); e != DibError::none) return nullptr;
        const std::span<std::uint8_t> out = picture->Row(static_cast<std::int32_t>(info.row_num));
        const auto step = static_cast<std::size_t>(kPassColumnStep[info.pass]);
        for (auto x = static_cast<std::size_t>(kPassColumnStart[info.pass]); x < d->header.width;
             x += step)
            std::memcpy(&out[x * kRgbPixelBytes], &row[x * kRgbPixelBytes], kRgbPixelBytes);
    }
    return HeldPictureRows(std::move(picture));
}

}  // namespace

std::unique_ptr<PictureRows> OpenPngRows(std::unique_ptr<ByteSource> source, DibError* error) {
    auto d = std::make_unique<Decoder>();
    d->input.source = std::move(source);
    d->context.reset(spng_ctx_new(0));
    if (!d->context) return NoRows(error, DibError::outOfMemory);
    spng_ctx* c = d->context.get();
    spng_set_image_limits(c, kMaxDibDimension, kMaxDibDimension);
    spng_set_chunk_limits(c, kMaxChunkBytes, kMaxCachedChunkBytes);
    if (const int r = spng_set_png_stream(c, ReadInput, &d->input); r != 0)
        return NoRows(error, FromSpng(r, d->input));
    if (const int r = spng_get_ihdr(c, &d->header); r != 0)
        return NoRows(error, FromSpng(r, d->input));
    if (const DibError e = ChooseColours(*d); e != DibError::none) return NoRows(error, e);
    if (d->input.failed || d->input.ended) return NoRows(error, FromSpng(SPNG_EIO, d->input));
    if (const int r =
            spng_decode_image(c, nullptr, 0, d->format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
        r != 0)
        return NoRows(error, FromSpng(r, d->input));
    try {
        d->decoded.resize(static_cast<std::size_t>(d->header.width) * d->decodedPixelBytes);
    } catch (const std::bad_alloc&) {
        return NoRows(error, DibError::outOfMemory);
    }

    DibError e = DibError::none;
    std::unique_ptr<PictureRows> rows;
    if (d->header.interlace_method == SPNG_INTERLACE_NONE)
        rows = std::make_unique<PngRows>(std::move(d));
    else
        rows = DecodeInterlaced(std::move(d), e);
    if (error) *error = e;
    return rows;
}

}  // namespace quorvel
