/*
 * Tells a picture's format from its first bytes and supplies the functions that open it. One
 * constant table ties signatures and extensions to an opener; lookups walk it and hand out
 * pointers into it, which stay valid as long as the program runs. Agrees compares as far as head
 * and signature both reach, so a full match and a cut one differ only in the length test beside
 * it.
 */
#include "codecs/picture_formats.h"

#include <algorithm>
#include <new>

#include "codecs/gif_decoder.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/png_decoder.h"
#include "codecs/webp_decoder.h"

namespace quorvel {

namespace {

constexpr FormatSignature kBmpSignatures[] = {{{'B', 'M'}, 2}};
constexpr FormatSignature kPngSignatures[] = {{{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 8}};
constexpr FormatSignature kJpegSignatures[] = {{{0xFF, 0xD8, 0xFF}, 3}};
constexpr FormatSignature kGifSignatures[] = {{{'G', 'I', 'F', '8', '7', 'a'}, 6},
                                              {{'G', 'I', 'F', '8', '9', 'a'}, 6}};
// The four bytes after RIFF differ from file to file, so they match anything; RIFF also begins
// other kinds of file, so WEBP must follow.
constexpr FormatSignature kWebpSignatures[] = {
    {{'R', 'I', 'F', 'F', kAnyByte, kAnyByte, kAnyByte, kAnyByte, 'W', 'E', 'B', 'P'}, 12}};

constexpr std::string_view kBmpExtensions[] = {"bmp", "dib"};
constexpr std::string_view kPngExtensions[] = {"png"};
constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg", "jpe"};
constexpr std::string_view kGifExtensions[] = {"gif"};
constexpr std::string_view kWebpExtensions[] = {"webp"};

// The decoders' own objects and buffers are allocated as they open; their callers are told of a
// failure there as of any other.
template <typename Open>
RowsResult Decoding(Open open) {
    // open runs before this returns, so the lambdas below may capture source and request by
    // reference.
    try {
        return open();
    } catch (const std::bad_alloc&) {
        return NoRows(PictureCause::outOfMemory);
    }
}

RowsResult BmpRows(std::unique_ptr<PositionalSource> source, const DecodeRequest&) {
    return OpenBmpRows(std::move(source));
}
BitmapResult BmpBitmap(PositionalSource& source, const RowSelection& rows) {
    return LoadBmpImage(source, rows);
}
RowsResult PngRows(std::unique_ptr<PositionalSource> source, const DecodeRequest&) {
    return Decoding([&] { return OpenPngRows(std::move(source)); });
}
RowsResult JpegRows(std::unique_ptr<PositionalSource> source, const DecodeRequest& request) {
    return Decoding([&] { return OpenJpegRows(std::move(source), request); });
}
RowsResult GifRows(std::unique_ptr<PositionalSource> source, const DecodeRequest&) {
    return Decoding([&] { return OpenGifRows(std::move(source)); });
}
RowsResult WebpRows(std::unique_ptr<PositionalSource> source, const DecodeRequest& request) {
    return Decoding([&] { return OpenWebpRows(std::move(source), request); });
}

constexpr PictureFormatEntry kFormats[] = {
    {PictureFormat::bmp, "BMP", kBmpSignatures, kBmpExtensions, false, BmpRows, BmpBitmap},
    {PictureFormat::png, "PNG", kPngSignatures, kPngExtensions, true, PngRows, nullptr},
    {PictureFormat::jpeg, "JPEG", kJpegSignatures, kJpegExtensions, true, JpegRows, nullptr},
    {PictureFormat::gif, "GIF", kGifSignatures, kGifExtensions, true, GifRows, nullptr},
    {PictureFormat::webp, "WebP", kWebpSignatures, kWebpExtensions, true, WebpRows, nullptr},
};

// Whether the bytes of head agree with the signature as far as both go.
bool Agrees(std::span<const std::uint8_t> head, const FormatSignature& s) {
    // A head of GI against GIF87a gives n = 2 and agrees, though it is no full match. kAnyByte is
    // -1, which no byte of head can equal, so it needs its own test.
    const std::size_t n = std::min(head.size(), s.length);
    for (std::size_t i = 0; i < n; ++i)
        if (s.bytes[i] != kAnyByte && s.bytes[i] != head[i]) return false;
    return true;
}

}  // namespace

std::span<const PictureFormatEntry> PictureFormats() { return kFormats; }

const PictureFormatEntry* FindPictureFormat(std::span<const std::uint8_t> head) {
    // The signatures of each format begin with a byte no other format's do, so the order of the
    // table does not decide the result.
    for (const PictureFormatEntry& entry : kFormats)
        for (const FormatSignature& s : entry.signatures)
            if (head.size() >= s.length && Agrees(head, s)) return &entry;
    return nullptr;
}

PictureFormat SniffPictureFormat(std::span<const std::uint8_t> head) {
    const PictureFormatEntry* entry = FindPictureFormat(head);
    return entry ? entry->format : PictureFormat::unknown;
}

bool EndsInsideSignature(std::span<const std::uint8_t> head) {
    // An empty head agrees with every signature, since nothing is compared, and would otherwise
    // count as cut.
    if (head.empty()) return false;
    // Ten bytes, RIFF, any four and WE, give true by the WebP entry; a lone B gives false, as the
    // BMP entry is passed over.
    for (const PictureFormatEntry& entry : kFormats)
        if (entry.refusesCutSignature)
            for (const FormatSignature& s : entry.signatures)
                if (head.size() < s.length && Agrees(head, s)) return true;
    return false;
}

}  // namespace quorvel
