#include "codecs/picture_decoder.h"

#include <algorithm>
#include <array>
#include <new>

#include "codecs/gif_decoder.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/png_decoder.h"
#include "codecs/webp_decoder.h"

namespace quorvel {

namespace {

struct Signature {
    PictureFormat format;
    std::size_t offset;
    std::array<std::uint8_t, 8> bytes;
    std::size_t length;
};

constexpr std::array<Signature, 7> kSignatures{{
    {PictureFormat::bmp, 0, {'B', 'M'}, 2},
    {PictureFormat::png, 0, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 8},
    {PictureFormat::jpeg, 0, {0xFF, 0xD8, 0xFF}, 3},
    {PictureFormat::gif, 0, {'G', 'I', 'F', '8', '7', 'a'}, 6},
    {PictureFormat::gif, 0, {'G', 'I', 'F', '8', '9', 'a'}, 6},
    {PictureFormat::webp, 0, {'R', 'I', 'F', 'F'}, 4},
    {PictureFormat::webp, 8, {'W', 'E', 'B', 'P'}, 4},
}};

bool Matches(std::span<const std::uint8_t> head, const Signature& s) {
    return head.size() >= s.offset + s.length &&
           std::equal(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(s.length),
                      head.begin() + static_cast<std::ptrdiff_t>(s.offset));
}

}  // namespace

PictureFormat SniffPictureFormat(std::span<const std::uint8_t> head) {
    // A WebP file needs both of its signatures.
    bool riff = false;
    for (const Signature& s : kSignatures) {
        if (!Matches(head, s)) continue;
        if (s.format != PictureFormat::webp) return s.format;
        if (s.offset == 0)
            riff = true;
        else if (riff)
            return PictureFormat::webp;
    }
    return PictureFormat::unknown;
}

bool EndsInsideSignature(std::span<const std::uint8_t> head) {
    if (head.empty()) return false;
    // A WebP file needs both of its signatures; the first is listed first.
    bool riff = false;
    for (const Signature& s : kSignatures) {
        if (s.format == PictureFormat::bmp) continue;
        const std::size_t end = s.offset + s.length;
        const std::size_t have = std::min(head.size(), end);
        const bool agrees =
            have <= s.offset ||
            std::equal(head.begin() + static_cast<std::ptrdiff_t>(s.offset),
                       head.begin() + static_cast<std::ptrdiff_t>(have), s.bytes.begin());
        if (s.format == PictureFormat::webp && s.offset == 0) {
            riff = agrees;
            continue;
        }
        const bool first = s.format != PictureFormat::webp || riff;
        if (first && agrees && head.size() < end) return true;
    }
    return false;
}

namespace {

std::unique_ptr<PictureRows> OpenRowsOfFormat(std::unique_ptr<ByteSource> source,
                                              const DecodeRequest& request, DibError* error) {
    std::array<std::uint8_t, kFormatSignatureBytes> head{};
    const std::size_t count = ReadHead(*source, head);
    if (source->Failed()) return NoRows(error, DibError::fileError);
    if (!source->Rewind()) return NoRows(error, DibError::fileError);
    switch (SniffPictureFormat(std::span(head).first(count))) {
        case PictureFormat::png: return OpenPngRows(std::move(source), error);
        case PictureFormat::jpeg: return OpenJpegRows(std::move(source), request, error);
        case PictureFormat::gif: return OpenGifRows(std::move(source), error);
        case PictureFormat::webp: return OpenWebpRows(std::move(source), error);
        case PictureFormat::bmp: break;
        case PictureFormat::unknown:
            if (EndsInsideSignature(std::span(head).first(count)))
                return NoRows(error, DibError::truncatedSignature);
            break;
    }
    return NoRows(error, DibError::notBmp);
}

}  // namespace

std::unique_ptr<PictureRows> OpenPictureRows(std::unique_ptr<ByteSource> source,
                                             const DecodeRequest& request, DibError* error) {
    // The decoders' own objects and buffers are allocated as they open; their callers are told
    // of a failure there as of any other.
    try {
        return OpenRowsOfFormat(std::move(source), request, error);
    } catch (const std::bad_alloc&) {
        return NoRows(error, DibError::outOfMemory);
    }
}

}  // namespace quorvel
