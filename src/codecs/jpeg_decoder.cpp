#include "codecs/jpeg_decoder.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <utility>
#include <vector>

#include "codecs/colour_profile.h"
#include "codecs/exif_orientation.h"
#include "codecs/held_picture.h"
#include "codecs/picture_source.h"
#include "codecs/pixel_compose.h"
#include "platform/pixel_limit.h"

namespace quorvel {

namespace {

constexpr std::size_t kInputBufferBytes = 64 * 1024;
constexpr int kScaleDenominators[] = {8, 4, 2};
constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr unsigned kMaxMarkerBytes = 0xFFFF;
constexpr std::size_t kCmykPixelBytes = 4;
// No encoder writes more than a few dozen scans (a progressive JPEG of three components has at
// most 3 * 64 * 14 sensible ones, and libjpeg's own script 10); libjpeg-turbo advises stopping a
// picture past a few hundred, since each scan costs a pass over all the coefficients.
constexpr int kMaxScans = 500;

PictureCause FromJpegError(int code) {
    switch (code) {
        case JERR_OUT_OF_MEMORY: return PictureCause::outOfMemory;
        // Only a memory limit set from outside (JPEGMEM) sends libjpeg to a backing store.
        case JERR_NO_BACKING_STORE:
        case JERR_TFILE_CREATE: return PictureCause::outOfMemory;
        case JERR_IMAGE_TOO_BIG:
        case JERR_WIDTH_OVERFLOW: return PictureCause::tooLarge;
        case JERR_EMPTY_IMAGE: return PictureCause::badDimensions;
        case JERR_BAD_PRECISION:
        case JERR_NOT_COMPILED:
        case JERR_CONVERSION_NOTIMPL:
        case JERR_CCIR601_NOTIMPL: return PictureCause::unsupportedPicture;
        case JERR_SOF_UNSUPPORTED: return PictureCause::unsupportedJpegProcess;
        default: return PictureCause::corruptData;
    }
}

// libjpeg warns and goes on with made-up pixels where the data ends or breaks; those pictures
// are refused.
PictureCause FromJpegWarning(int code) {
    switch (code) {
        case JWRN_JPEG_EOF: return PictureCause::truncatedPixels;
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_BOGUS_PROGRESSION: return PictureCause::corruptData;
        default: return PictureCause::none;
    }
}

// libjpeg's state and the ways back out of it: every call into libjpeg is made under a setjmp
// on jump, and the error and warning handlers and the input's end longjmp there with error set.
struct Decompressor {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    jpeg_source_mgr input{};
    std::jmp_buf jump{};
    PictureCause error = PictureCause::none;
    std::unique_ptr<SourceReader> source;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(kInputBufferBytes);
};

Decompressor& Of(j_common_ptr info) { return *static_cast<Decompressor*>(info->client_data); }
Decompressor& Of(j_decompress_ptr info) { return *static_cast<Decompressor*>(info->client_data); }

[[noreturn]] void Leave(Decompressor& d, PictureCause error) {
    if (d.error == PictureCause::none) d.error = error;
    std::longjmp(d.jump, 1);
}

[[noreturn]] void OnError(j_common_ptr info) {
    Leave(Of(info), FromJpegError(info->err->msg_code));
}

void OnMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    if (const PictureCause e = FromJpegWarning(info->err->msg_code); e != PictureCause::none)
        Leave(Of(info), e);
}

void OnProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) Leave(Of(info), PictureCause::tooManyScans);
}

void InitInput(j_decompress_ptr) {}
void TermInput(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    Decompressor& d = Of(info);
    const std::size_t got = d.source->Read(d.buffer);
    if (got == 0)
        Leave(d, d.source->Failed() ? PictureCause::fileError : PictureCause::truncatedPixels);
    d.input.next_input_byte = d.buffer.data();
    d.input.bytes_in_buffer = got;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    Decompressor& d = Of(info);
    if (count <= 0) return;
    auto left = static_cast<std::size_t>(count);
    while (left > d.input.bytes_in_buffer) {
        left -= d.input.bytes_in_buffer;
        FillInput(info);
    }
    d.input.next_input_byte += left;
    d.input.bytes_in_buffer -= left;
}

// The decompressor's output rows, one by one, as 8-bit sRGB.
class Scanlines {
public:
    // samples: room for a row of output_width pixels in libjpeg's output form.
    Scanlines(std::unique_ptr<Decompressor> d, std::unique_ptr<SrgbConversion> conversion,
              bool cmyk, std::vector<std::uint8_t> samples)
        : m_d(std::move(d)),
          m_conversion(std::move(conversion)),
          m_cmyk(cmyk),
          m_samples(std::move(samples)) {}
    ~Scanlines() { jpeg_destroy_decompress(&m_d->info); }
    Scanlines(const Scanlines&) = delete;
    Scanlines& operator=(const Scanlines&) = delete;

    std::int32_t Width() const { return static_cast<std::int32_t>(m_d->info.output_width); }
    std::int32_t Height() const { return static_cast<std::int32_t>(m_d->info.output_height); }

    PictureCause Read(std::span<std::uint8_t> rgb) {
        if (setjmp(m_d->jump)) return m_d->error;
        JSAMPROW row = m_cmyk ? m_samples.data() : rgb.data();
        if (jpeg_read_scanlines(&m_d->info, &row, 1) != 1) return PictureCause::corruptData;
        const auto pixels = static_cast<std::size_t>(Width());
        if (m_conversion) {
            m_conversion->Convert(row, rgb.data(), pixels);
        } else if (m_cmyk) {
            for (std::size_t x = 0; x < pixels; ++x) {
                const std::uint8_t* ink = &m_samples[x * kCmykPixelBytes];
                for (std::size_t c = 0; c < kRgbPixelBytes; ++c)
                    rgb[x * kRgbPixelBytes + c] = FromInvertedCmyk(ink[c], ink[3]);
            }
        }
        return PictureCause::none;
    }

    // Rows are never skipped with libjpeg's jpeg_skip_scanlines: with fancy upsampling the rows
    // after a skip differ from a full decode's, so passed-over rows are decoded and dropped,
    // their colours left unconverted.
    PictureCause Discard(std::int32_t count) {
        if (setjmp(m_d->jump)) return m_d->error;
        JSAMPROW row = m_samples.data();
        for (std::int32_t i = 0; i < count; ++i)
            if (jpeg_read_scanlines(&m_d->info, &row, 1) != 1) return PictureCause::corruptData;
        return PictureCause::none;
    }

private:
    std::unique_ptr<Decompressor> m_d;
    std::unique_ptr<SrgbConversion> m_conversion;
    bool m_cmyk;
    std::vector<std::uint8_t> m_samples;  // a row before its conversion, or one dropped
};

class JpegRows final : public PictureRows {
public:
    explicit JpegRows(std::unique_ptr<Scanlines> scanlines)
        : PictureRows(scanlines->Width(), scanlines->Height()), m_scanlines(std::move(scanlines)) {}

private:
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) override { return m_scanlines->Read(rgb); }
    PictureCause DiscardRows(std::int32_t count) override { return m_scanlines->Discard(count); }

    std::unique_ptr<Scanlines> m_scanlines;
};

// Where the first pixel of stored row y of a w by h picture is shown, turned as o says, and the
// step to the next pixel of that row.
PixelRun TurnedRow(Orientation o, std::int32_t w, std::int32_t h, std::int32_t y) {
    switch (o) {
        case Orientation::normal: break;
        case Orientation::mirrored: return {w - 1, y, -1, 0, w, {}};
        case Orientation::halfTurn: return {w - 1, h - 1 - y, -1, 0, w, {}};
        case Orientation::flipped: return {0, h - 1 - y, 1, 0, w, {}};
        case Orientation::transposed: return {y, 0, 0, 1, w, {}};
        case Orientation::quarterClockwise: return {h - 1 - y, 0, 0, 1, w, {}};
        case Orientation::transversed: return {h - 1 - y, w - 1, 0, -1, w, {}};
        case Orientation::quarterAnticlockwise: return {y, w - 1, 0, -1, w, {}};
    }
    return {0, y, 1, 0, w, {}};
}

// A picture that EXIF turns, given as it is stored: each stored row a run of the displayed
// picture, a row or a column of it. A stored row none of whose pixels the sink wants is decoded
// only as libjpeg must to go on, its colours left unconverted; those after the last one wanted
// are not read at all, as a point sampling of upright rows reads none after its last.
class TurnedJpegRows final : public OwnOrderRows {
public:
    TurnedJpegRows(std::unique_ptr<Scanlines> scanlines, Orientation orientation,
                   std::vector<std::uint8_t> rgb)
        : OwnOrderRows(SwapsAxes(orientation) ? scanlines->Height() : scanlines->Width(),
                       SwapsAxes(orientation) ? scanlines->Width() : scanlines->Height()),
          m_scanlines(std::move(scanlines)),
          m_orientation(orientation),
          m_rgb(std::move(rgb)) {}

private:
    PictureCause DeliverAll(PixelSink& sink) override {
        const std::int32_t w = m_scanlines->Width(), h = m_scanlines->Height();
        const bool swap = SwapsAxes(m_orientation);
        std::int32_t dropped = 0;
        for (std::int32_t y = 0; y < h; ++y) {
            PixelRun run = TurnedRow(m_orientation, w, h, y);
            if (!(swap ? sink.WantsColumn(run.x) : sink.WantsRow(run.y))) {
                ++dropped;
                continue;
            }
            if (const PictureCause e = m_scanlines->Discard(std::exchange(dropped, 0));
                e != PictureCause::none)
                return e;
            if (const PictureCause e = m_scanlines->Read(m_rgb); e != PictureCause::none) return e;
            run.pixels = {m_rgb.data(), ChannelOrder::rgb};
            sink.Take(run);
        }
        return PictureCause::none;
    }

    std::unique_ptr<Scanlines> m_scanlines;
    Orientation m_orientation;
    std::vector<std::uint8_t> m_rgb;  // one stored row
};

PictureCause Create(Decompressor& d) {
    if (setjmp(d.jump)) return d.error;
    jpeg_create_decompress(&d.info);
    d.progress.progress_monitor = OnProgress;
    d.info.progress = &d.progress;
    d.info.src = &d.input;
    d.input.init_source = InitInput;
    d.input.fill_input_buffer = FillInput;
    d.input.skip_input_data = SkipInput;
    d.input.resync_to_restart = jpeg_resync_to_restart;
    d.input.term_source = TermInput;
    return PictureCause::none;
}

// What the header says.
struct Header {
    Orientation orientation = Orientation::normal;
    JOCTET* icc = nullptr;  // malloc'd by libjpeg
    unsigned iccBytes = 0;
    bool cmyk = false;
};

PictureCause ReadHeader(Decompressor& d, Header& header) {
    if (setjmp(d.jump)) return d.error;
    jpeg_save_markers(&d.info, kExifMarker, kMaxMarkerBytes);
    jpeg_save_markers(&d.info, kIccMarker, kMaxMarkerBytes);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return PictureCause::corruptData;
    if (d.info.image_width > kMaxDibDimension || d.info.image_height > kMaxDibDimension)
        return PictureCause::tooLarge;
    // Every coefficient is decoded even for a reduced output, so the stored size counts.
    if (const PictureCause e = CheckPicturePixels(d.info.image_width, d.info.image_height);
        e != PictureCause::none)
        return e;
    for (jpeg_saved_marker_ptr m = d.info.marker_list; m; m = m->next) {
        if (m->marker != kExifMarker) continue;
        header.orientation = ReadExifOrientation({m->data, m->data_length});
        break;
    }
    jpeg_read_icc_profile(&d.info, &header.icc, &header.iccBytes);
    header.cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    return PictureCause::none;
}

PictureCause Start(Decompressor& d, const Header& header, const DecodeRequest& request) {
    if (setjmp(d.jump)) return d.error;
    d.info.out_color_space = header.cmyk ? JCS_CMYK : JCS_RGB;
    const bool swap = SwapsAxes(header.orientation);
    const std::int64_t w = d.info.image_width, h = d.info.image_height;
    d.info.scale_num = 1;
    d.info.scale_denom = static_cast<unsigned>(swap ? JpegScaleDenominator(h, w, request)
                                                    : JpegScaleDenominator(w, h, request));
    // A multi-scan picture is buffered by libjpeg itself, as coefficients, within what the
    // machine can hold; it still gives its rows one by one.
    if (!jpeg_start_decompress(&d.info)) return PictureCause::corruptData;
    return PictureCause::none;
}

}  // namespace

int JpegScaleDenominator(std::int64_t width, std::int64_t height, const DecodeRequest& request) {
    const std::int64_t boxW = request.boxWidth, boxH = request.boxHeight;
    if (boxW <= 0 || boxH <= 0 || width <= 0 || height <= 0) return 1;
    // The fitted size is boxW by height*boxW/width when the width decides, else
    // width*boxH/height by boxH; both sides of each test are multiplied out to stay exact.
    // Inside the box the relatively wider side decides, covering it the other.
    const bool wider = boxW * height <= boxH * width;
    const bool widthDecides = request.fit == BoxFit::inside ? wider : !wider;
    for (const int n : kScaleDenominators) {
        const std::int64_t w = (width + n - 1) / n, h = (height + n - 1) / n;
        const bool enough = widthDecides ? w >= 2 * boxW && h * width >= 2 * boxW * height
                                         : h >= 2 * boxH && w * height >= 2 * boxH * width;
        if (enough) return n;
    }
    return 1;
}

RowsResult OpenJpegRows(std::unique_ptr<PositionalSource> source, const DecodeRequest& request) {
    auto d = std::make_unique<Decompressor>();
    d->source = std::make_unique<SourceReader>(std::move(source));
    d->info.err = jpeg_std_error(&d->errors);
    d->errors.error_exit = OnError;
    d->errors.emit_message = OnMessage;
    d->info.client_data = d.get();
    if (const PictureCause e = Create(*d); e != PictureCause::none) return NoRows(e);

    // From here the Scanlines, or this guard, destroys the decompressor.
    struct Guard {
        Decompressor* d;
        ~Guard() {
            if (d) jpeg_destroy_decompress(&d->info);
        }
    } guard{d.get()};

    Header header;
    PictureCause e = ReadHeader(*d, header);
    std::unique_ptr<SrgbConversion> conversion;
    if (e == PictureCause::none && header.icc)
        e = SrgbConversion::Create(
            {header.icc, header.iccBytes},
            header.cmyk ? SrgbConversion::Input::invertedCmyk : SrgbConversion::Input::rgb,
            conversion);
    std::free(header.icc);
    if (e == PictureCause::none) e = Start(*d, header, request);
    if (e != PictureCause::none) return NoRows(e);

    const std::size_t width = d->info.output_width;
    std::vector<std::uint8_t> samples, rgb;
    try {
        samples.resize(width * (header.cmyk ? kCmykPixelBytes : kRgbPixelBytes));
        if (header.orientation != Orientation::normal) rgb.resize(width * kRgbPixelBytes);
    } catch (const std::bad_alloc&) {
        return NoRows(PictureCause::outOfMemory);
    }
    auto scanlines = std::make_unique<Scanlines>(std::move(d), std::move(conversion), header.cmyk,
                                                 std::move(samples));
    guard.d = nullptr;
    if (header.orientation == Orientation::normal)
        return std::make_unique<JpegRows>(std::move(scanlines));
    return std::make_unique<TurnedJpegRows>(std::move(scanlines), header.orientation,
                                            std::move(rgb));
}

}  // namespace quorvel
