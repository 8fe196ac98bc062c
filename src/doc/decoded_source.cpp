/*
 * Keeps decoded pictures so that a conversion under new settings need not decode the file again. A
 * DecodeKeeper gathers rows as a load passes runs to it, Kept turns them or the opened bitmap into
 * a DecodedPicture, WithDecode puts that at the head of a list held within the byte bound, and
 * DecodeServing searches the list. Entries share their pixels by pointer, and the bound is one
 * global value.
 */
#include "doc/decoded_source.h"

#include <algorithm>
#include <utility>

#include "convert/dib_pixel_source.h"
#include "convert/picture_conversion.h"

namespace quorvel {

namespace {

std::uint64_t g_maxDecodedSourceBytes = kMaxDecodedSourceBytes;

bool SameRequest(const DecodeRequest& a, const DecodeRequest& b) {
    return a.boxWidth == b.boxWidth && a.boxHeight == b.boxHeight && a.fit == b.fit;
}

std::uint64_t RgbBytes(std::int32_t width, std::int32_t height) {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * kRgbPixelBytes;
}

}  // namespace

std::uint64_t MaxDecodedSourceBytes() { return g_maxDecodedSourceBytes; }

void SetMaxDecodedSourceBytes(std::uint64_t bytes) { g_maxDecodedSourceBytes = bytes; }

std::uint64_t DecodedPicture::Bytes() const {
    if (bitmap) return bitmap->Bits().size();
    return pixels ? RgbBytes(pixels->Width(), pixels->Height()) : 0;
}

bool DecodedPicture::Serves(const DecodeRequest& wanted) const {
    return !sizedByRequest || SameRequest(request, wanted);
}

void DecodedPicture::Convert(const ConversionSettings& settings, bool diffusion,
                             PictureBytes picture) const {
    // One of bitmap and pixels must be set; the bitmap wins if both are.
    if (bitmap) {
        ConvertIntoPicture(DibPixelSource(*bitmap), settings, diffusion, picture);
        return;
    }
    // Held rows give no error.
    const std::unique_ptr<PictureRows> rows = HeldPictureRows(pixels);
    ConvertIntoPicture(*rows, settings, diffusion, picture);
}

// The signs are tested before the casts, as a negative size would turn into a huge unsigned one.
// 4000 by 4000 counts as 64000000 bytes even if the file stores three bytes a pixel.
bool KeepsBitmapOf(std::int32_t width, std::int32_t height) {
    // Four bytes a pixel at the most, in the widest form a BMP file stores; a bitmap read whole
    // is held within kMaxDibHeapBytes too.
    return width > 0 && height > 0 &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 <=
               std::min(MaxDecodedSourceBytes(), kMaxDibHeapBytes);
}

// An early return leaves m_sink null, which makes WantsRow and WantsColumn answer false and Take
// do nothing.
DecodeKeeper::DecodeKeeper(const OpenedPicture& opened, bool keep) : m_keep(keep) {
    if (!keep || !opened.rows) return;
    const std::int32_t width = opened.rows->Width(), height = opened.rows->Height();
    // A BMP file's rows, streamed for every one, are kept as its bitmap would be: past that
    // they cost more to hold than to read again.
    if (RgbBytes(width, height) > MaxDecodedSourceBytes() ||
        (opened.format == PictureFormat::bmp && !KeepsBitmapOf(width, height)))
        return;
    // Without the memory the load goes on as it would without keeping.
    auto created = HeldPicture::Create(width, height);
    if (!created) return;
    m_pixels = std::move(created.value());
    m_sink = std::make_unique<HeldPictureSink>(*m_pixels);
}

void DecodeKeeper::Take(const PixelRun& run) {
    if (!m_sink) return;
    if (run.stepX != 1 || run.stepY != 0) {
        m_sink->Take(run);
        return;
    }
    // A row given in order, as most decoders give theirs, is copied in one pass.
    const std::size_t bytes = static_cast<std::size_t>(run.count) * kRgbPixelBytes;
    const std::uint8_t* from = run.pixels.bytes;
    std::uint8_t* to =
        m_pixels->Row(run.y).data() + static_cast<std::size_t>(run.x) * kRgbPixelBytes;
    if (run.pixels.order == ChannelOrder::rgb) {
        std::copy_n(from, bytes, to);
        return;
    }
    // The other order is taken as blue first, so bytes 10 20 30 are stored as 30 20 10.
    for (std::size_t i = 0; i < bytes; i += kRgbPixelBytes) {
        to[i] = from[i + 2];
        to[i + 1] = from[i + 1];
        to[i + 2] = from[i];
    }
}

std::shared_ptr<const DecodedPicture> DecodeKeeper::Kept(OpenedPicture& opened) {
    // m_keep is tested apart from m_pixels because a bitmap can be kept though no rows were
    // gathered.
    if (!m_keep) return nullptr;
    auto decoded = std::make_shared<DecodedPicture>();
    decoded->sizedByRequest = opened.sizedByRequest;
    decoded->request = opened.request;
    if (opened.bitmap) {
        if (!KeepsBitmapOf(opened.bitmap->Width(), opened.bitmap->Height())) return nullptr;
        decoded->bitmap = std::move(opened.bitmap);
    } else {
        if (!m_pixels) return nullptr;
        // The pixels now belong to the decode; dropping the sink turns a later Take into a no-op
        // instead of a write through the emptied m_pixels.
        decoded->pixels = std::move(m_pixels);
        m_sink.reset();
    }
    return decoded;
}

// The pointer is owned through the list, so it stays good while some owner keeps that entry.
const DecodedPicture* DecodeServing(const DecodedPictures& decoded, const DecodeRequest& wanted) {
    for (const auto& d : decoded)
        if (d->Serves(wanted)) return d.get();
    return nullptr;
}

std::shared_ptr<const DecodedPicture> SameDecode(const DecodedPictures& decoded,
                                                 const OpenedPicture& opened) {
    if (!opened.rows || !opened.sizedByRequest) return nullptr;
    for (const auto& d : decoded)
        if (d->sizedByRequest && d->pixels && d->pixels->Width() == opened.rows->Width() &&
            d->pixels->Height() == opened.rows->Height()) {
            // Copies the entry, not its pixels: both share one HeldPicture and differ in request.
            // Width and height alone are compared, so decoded must hold decodes of the opened
            // file.
            auto same = std::make_shared<DecodedPicture>(*d);
            same->request = opened.request;
            return same;
        }
    return nullptr;
}

DecodedPictures WithDecode(std::shared_ptr<const DecodedPicture> newest,
                           const DecodedPictures& older) {
    DecodedPictures all;
    std::uint64_t bytes = 0;
    // A decode kept for two requests holds its pixels once.
    const auto add = [&](std::shared_ptr<const DecodedPicture> d) {
        const bool shared = std::any_of(all.begin(), all.end(), [&](const auto& a) {
            return a->pixels == d->pixels && a->bitmap == d->bitmap;
        });
        const std::uint64_t more = shared ? 0 : d->Bytes();
        if (bytes + more > MaxDecodedSourceBytes()) return false;
        bytes += more;
        all.push_back(std::move(d));
        return true;
    };
    // A newest decode over the bound by itself is left out, and the older ones are still tried.
    if (newest) add(std::move(newest));
    // Stops at the first that does not fit, even if a smaller one follows: with a bound of 128,
    // sizes 60, 50, 30 and 10 keep 60 and 50.
    for (const auto& d : older)
        if (!add(d)) break;
    return all;
}

}  // namespace quorvel
