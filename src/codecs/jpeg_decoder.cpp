#include "codecs/jpeg_decoder.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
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
constexpr std::uint64_t kCoefficientBlockBytes = DCTSIZE2 * sizeof(JCOEF);
constexpr std::size_t kCmykPixelBytes = 4;
// No encoder writes more than a few dozen scans (a progressive JPEG of three components has at
// most 3 * 64 * 14 sensible ones, and libjpeg's own script 10); libjpeg-turbo advises stopping a
// picture past a few hundred, since each scan costs a pass over all the coefficients.
constexpr int kMaxScans = 500;

PictureCause FromJpegError(int code) {
    switch (code) {
        case JERR_OUT_OF_MEMORY: return PictureCause::outOfMemory;
        case JERR_NO_BACKING_STORE:
        case JERR_TFILE_CREATE: return PictureCause::overDecodeLimit;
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

// Coefficient memory libjpeg holds for a picture it must buffer whole (all scans before any
// row), each component's blocks rounded up to its sampling factors as libjpeg allocates them.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& info) {
    std::uint64_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& c = info.comp_info[i];
        const std::uint64_t h = static_cast<std::uint64_t>(c.h_samp_factor);
        const std::uint64_t v = static_cast<std::uint64_t>(c.v_samp_factor);
        const std::uint64_t across = (c.width_in_blocks + h - 1) / h * h;
        const std::uint64_t down = (c.height_in_blocks + v - 1) / v * v;
        bytes += across * down * kCoefficientBlockBytes;
    }
    return bytes;
}

class JpegRows final : public PictureRows {
public:
    JpegRows(std::unique_ptr<Decompressor> d, std::unique_ptr<SrgbConversion> conversion, bool cmyk)
        : PictureRows(static_cast<std::int32_t>(d->info.output_width),
                      static_cast<std::int32_t>(d->info.output_height)),
          m_d(std::move(d)),
          m_conversion(std::move(conversion)),
          m_cmyk(cmyk),
          m_samples(cmyk ? static_cast<std::size_t>(Width()) * kCmykPixelBytes : 0) {}
    ~JpegRows() override { jpeg_destroy_decompress(&m_d->info); }

private:
    // Rows are never skipped with libjpeg's jpeg_skip_scanlines: with fancy upsampling the rows
    // after a skip differ from a full decode's, so passed-over rows are decoded and dropped.
    PictureCause DecodeRow(std::span<std::uint8_t> rgb) override {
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
    std::unique_ptr<Decompressor> m_d;
    std::unique_ptr<SrgbConversion> m_conversion;
    bool m_cmyk;
    std::vector<std::uint8_t> m_samples;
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

PictureCause Start(Decompressor& d, const Header& header, const DecodeRequest& request,
                   bool& whole) {
    if (setjmp(d.jump)) return d.error;
    d.info.out_color_space = header.cmyk ? JCS_CMYK : JCS_RGB;
    const bool swap = SwapsAxes(header.orientation);
    const std::int64_t w = d.info.image_width, h = d.info.image_height;
    d.info.scale_num = 1;
    d.info.scale_denom = static_cast<unsigned>(swap ? JpegScaleDenominator(h, w, request)
                                                    : JpegScaleDenominator(w, h, request));
    jpeg_calc_output_dimensions(&d.info);

    // A multi-scan picture is buffered by libjpeg itself, as coefficients, and still gives its
    // rows one by one; only a turned picture needs its rows held here.
    whole = header.orientation != Orientation::normal;
    std::uint64_t held = 0;
    if (jpeg_has_multiple_scans(&d.info)) held += CoefficientBytes(d.info);
    if (whole) held += std::uint64_t{d.info.output_width} * d.info.output_height * kRgbPixelBytes;
    if (held > kMaxWholeDecodeBytes) return PictureCause::overDecodeLimit;
    d.info.mem->max_memory_to_use = static_cast<long>(kMaxWholeDecodeBytes);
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

    // From here the JpegRows, or this guard, destroys the decompressor.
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
    bool whole = false;
    if (e == PictureCause::none) e = Start(*d, header, request, whole);
    if (e != PictureCause::none) return NoRows(e);

    guard.d = nullptr;
    auto rows = std::make_unique<JpegRows>(std::move(d), std::move(conversion), header.cmyk);
    if (!whole) return rows;
    auto held = HeldPicture::Create(rows->Width(), rows->Height());
    if (!held) return held.failure();
    std::unique_ptr<HeldPicture> picture = std::move(held.value());
    for (std::int32_t y = 0; y < picture->Height(); ++y)
        if (e = rows->ReadRow(picture->Row(y)); e != PictureCause::none) return NoRows(e);
    return HeldPictureRows(std::move(picture), header.orientation);
}

}  // namespace quorvel
