/*
 * Encodes an RGB image as a PNG in memory with libspng. EncodePng sets up the context, header and
 * pixels in the order the library needs, then copies the finished bytes out. Check turns each
 * library error code into a PngError, and the two deleters release the context and the buffer when
 * one is thrown.
 */
#include "cli/png_writer.h"

#include <spng.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace quorvel::cli {

namespace {

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

struct BufferDeleter {
    // libspng hands the finished buffer over to the caller, who must release it with free, not
    // delete.
    void operator()(void* buffer) const { std::free(buffer); }
};

void Check(int result) {
    if (result != 0) throw PngError(std::string("PNG encoder: ") + spng_strerror(result));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    // Starting with a std::size_t makes the whole product that wide. In 32 bits, 65536 by 65536
    // pixels would wrap to 0.
    if (image.rgb.size() != std::size_t{3} * image.width * image.height)
        throw PngError("PNG encoder: pixel data does not match the size");
    const std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) throw PngError("PNG encoder: out of memory");
    // The output target must be chosen before encoding starts, or there would be no buffer to
    // fetch afterwards.
    Check(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1));
    spng_ihdr header{};
    header.width = image.width;
    header.height = image.height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    Check(spng_set_ihdr(ctx.get(), &header));
    // SPNG_FMT_PNG says that the samples are already laid out as the header describes.
    // SPNG_ENCODE_FINALIZE also writes the closing chunk.
    Check(spng_encode_image(ctx.get(), image.rgb.data(), image.rgb.size(), SPNG_FMT_PNG,
                            SPNG_ENCODE_FINALIZE));
    std::size_t size = 0;
    int error = 0;
    const std::unique_ptr<void, BufferDeleter> buffer(
        spng_get_png_buffer(ctx.get(), &size, &error));
    // The error code is looked at before the pointer, so the encoder's own reason is reported
    // rather than "no output".
    Check(error);
    if (!buffer) throw PngError("PNG encoder: no output");
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.get());
    return {bytes, bytes + size};
}

}  // namespace quorvel::cli
