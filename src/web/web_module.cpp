// The page's entry points. The page's worker hands over a picture file's bytes and gets back what
// quorvel-cli writes for it (disk image, RAM file, BMP file), the picture as the board shows it,
// the original fitted beside it, the readout and the boot check. The file goes through the
// module's memory file system, so that the document reads and writes it exactly as the tool does.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/held_picture.h"
#include "codecs/picture_rows.h"
#include "convert/area_average.h"
#include "convert/conversion_settings.h"
#include "convert/picture_format.h"
#include "disk/vram_image.h"
#include "doc/picture_file.h"
#include "doc/picture_file_quality.h"
#include "doc/quorvel_doc.h"
#include "framework/exceptions.h"
#include "machine/boot_emulator.h"
#include "measure/picture_quality.h"
#include "platform/dib_format.h"
#include "platform/picture_cause.h"

namespace {

using namespace quorvel;

// What a picture file may be at most: more than any photo, less than the page's memory.
constexpr std::size_t kMaxInputBytes = 512u * 1024 * 1024;
constexpr std::size_t kRgbaBytes = std::size_t{4} * kPictureWidth * kPictureHeight;
// An extension longer than this is no extension the programs know.
constexpr std::size_t kMaxExtensionChars = 8;

const std::filesystem::path kInputFolder = "/input";
const std::filesystem::path kDiskPath = "/output/picture.d88";
const std::filesystem::path kBmpPath = "/output/picture.bmp";

// The outputs the page reads, by the number it asks for.
enum Output : int {
    kDisk = 0,
    kRam = 1,
    kBmp = 2,
    kPicture = 3,   // RGBA, as the board shows the converted picture
    kOriginal = 4,  // RGBA, the original fitted by area average, margins black
    kBoard = 5,     // RGBA, what the board holds after the boot check
    kOutputCount
};

// The input decoded once for a framing, so that a change of the other options converts again
// without decoding again. Only a picture that a decoder streams is held: a BMP file is read by
// the rows its sampling needs, and a picture too large to hold whole is decoded each time.
struct HeldSource {
    Framing framing = Framing::fit;
    std::unique_ptr<HeldPicture> picture;
};

// The results of the latest calls, held until the next.
struct Session {
    std::vector<std::uint8_t> input;
    std::filesystem::path inputPath;
    HeldSource held;
    Adjustments adjustments;  // for the conversions that follow, as quorvel_adjust set them
    std::vector<std::uint8_t> outputs[kOutputCount];
    std::string text;
};

Session& TheSession() {
    static Session session;
    return session;
}

int Fail(std::string reason) {
    TheSession().text = std::move(reason);
    return 1;
}

std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The board's view of a picture: each GRB word widened as the boot preview widens it.
std::vector<std::uint8_t> BoardRgba(std::span<const std::uint8_t> picture) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(kRgbaBytes);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const Rgb8 c = WidenGrb(PictureWordAt(picture.data(), x, y));
            rgba.insert(rgba.end(), {c.red, c.green, c.blue, 0xFF});
        }
    return rgba;
}

// The input's extension as the programs read it: lower case, and kept only when plainly one.
std::string InputExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot > kMaxExtensionChars) return {};
    std::string ext(name.substr(dot));
    for (char& c : ext) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '.') return {};
        c = static_cast<char>(std::tolower(u));
    }
    return ext;
}

bool IsRamFile(const std::filesystem::path& path) { return path.extension() == ".ram"; }

std::optional<ConversionSettings> Settings(const char* resampling, const char* dithering,
                                           int linear, const char* framing) {
    ConversionSettings settings;
    const auto r = ParseResampling(resampling);
    const auto d = ParseDithering(dithering);
    const auto f = ParseFraming(framing);
    if (!r || !d || !f) return std::nullopt;
    settings.resampling = *r;
    settings.dithering = *d;
    settings.framing = *f;
    settings.linearLight = linear != 0;
    return settings;
}

// A picture's failure in the page's words: those of quorvel-cli, but a picture over the pixel
// limit without the limit's numbers.
std::string PictureReason(Failure failure) {
    failure.detail.clear();
    return CauseText(failure, Language::english);
}

// Loads the input into doc as quorvel-cli convert loads it; the reason in its words otherwise.
std::optional<std::string> LoadInput(CQuorvelDoc& doc, const std::filesystem::path& path) {
    if (IsRamFile(path)) {
        Failure why;
        if (doc.LoadRamFile(path, &why)) return std::nullopt;
        return CauseText(why, Language::english);
    }
    Failure why;
    if (doc.LoadBmpFile(path, &why)) return std::nullopt;
    return PictureReason(why);
}

// A copy of the held picture's rows, for one conversion.
std::unique_ptr<PictureRows> HeldRows(HeldPicture& held) {
    auto created = HeldPicture::Create(held.Width(), held.Height());
    if (!created) return nullptr;
    std::unique_ptr<HeldPicture> copy = std::move(created.value());
    const std::span<std::uint8_t> from = held.All();
    std::copy(from.begin(), from.end(), copy->All().begin());
    return HeldPictureRows(std::move(copy));
}

// The whole input decoded for the framing as the import decodes it, in the decoder's own order;
// null when it is no streamed picture, is larger than a bitmap's memory or does not decode (the
// import then reads it as it always does).
std::unique_ptr<HeldPicture> DecodeWhole(const std::filesystem::path& path, Framing framing) {
    PictureReading reading;
    reading.framing = framing;
    const Result<OpenedPicture> opened = OpenPictureFile(path, reading);
    if (!opened || !opened.value().rows) return nullptr;
    PictureRows& rows = *opened.value().rows;
    if (std::uint64_t{static_cast<std::uint32_t>(rows.Width())} *
            static_cast<std::uint32_t>(rows.Height()) * kRgbPixelBytes >
        kMaxDibHeapBytes)
        return nullptr;
    auto created = HeldPicture::Create(rows.Width(), rows.Height());
    if (!created) return nullptr;
    std::unique_ptr<HeldPicture> held = std::move(created.value());
    HeldPictureSink fill(*held);
    if (rows.Deliver(fill) != PictureCause::none) return nullptr;
    return held;
}

template <typename Call>
int Guarded(Call call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return Fail(PictureCauseText(PictureCause::outOfMemory));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

}  // namespace

extern "C" {

// Room for the next input's bytes, which the page copies in before quorvel_set_input.
EMSCRIPTEN_KEEPALIVE std::uint8_t* quorvel_input_buffer(std::size_t size) {
    if (size > kMaxInputBytes) return nullptr;
    try {
        TheSession().input.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return TheSession().input.data();
}

// Makes the bytes in the input buffer the picture file named name; only its extension counts.
EMSCRIPTEN_KEEPALIVE int quorvel_set_input(const char* name) {
    return Guarded([name] {
        Session& session = TheSession();
        std::filesystem::create_directories(kInputFolder);
        std::filesystem::create_directories(kDiskPath.parent_path());
        if (!session.inputPath.empty()) std::filesystem::remove(session.inputPath);
        session.held = {};
        session.inputPath = kInputFolder / ("picture" + InputExtension(name));
        std::ofstream file(session.inputPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(session.input.data()),
                   static_cast<std::streamsize>(session.input.size()));
        file.close();
        std::vector<std::uint8_t>().swap(session.input);
        if (!file) return Fail(CFileException::Reason(CFileException::diskFull));
        return 0;
    });
}

// The adjustments of the conversions that follow, as quorvel-cli's --brightness, --contrast,
// --saturation and --gamma (in hundredths) take them; 0 set, 1 a value out of its range, with
// the adjustments left as they were.
EMSCRIPTEN_KEEPALIVE int quorvel_adjust(int brightness, int contrast, int saturation, int gamma) {
    return Guarded([=] {
        using A = Adjustments;
        if (brightness < A::kMinBrightness || brightness > A::kMaxBrightness ||
            contrast < A::kMinContrast || contrast > A::kMaxContrast ||
            saturation < A::kMinSaturation || saturation > A::kMaxSaturation ||
            gamma < A::kMinGamma || gamma > A::kMaxGamma)
            return Fail("adjustment out of range");
        TheSession().adjustments = {brightness, contrast, saturation, gamma};
        return 0;
    });
}

// Converts the input as quorvel-cli convert with these options does; 0 with every output set,
// 1 with the reason in quorvel_text.
EMSCRIPTEN_KEEPALIVE int quorvel_convert(const char* resampling, const char* dithering, int linear,
                                         const char* framing, int diffusion) {
    return Guarded([=] {
        Session& session = TheSession();
        const auto settings = Settings(resampling, dithering, linear, framing);
        if (!settings) return Fail("unknown conversion option");
        CQuorvelDoc doc;
        doc.OnNewDocument();
        doc.m_bDiffusion = diffusion != 0;
        doc.m_conversion = *settings;
        doc.m_conversion.adjustments = session.adjustments;
        HeldSource& held = session.held;
        std::unique_ptr<PictureRows> rows;
        if (held.picture && held.framing == settings->framing) rows = HeldRows(*held.picture);
        if (rows) {
            if (const Result<> imported = doc.ImportPictureRows(*rows); !imported)
                return Fail(PictureReason(imported.failure()));
        } else if (auto reason = LoadInput(doc, session.inputPath)) {
            return Fail(*reason);
        }
        if (const Result<> saved = doc.OnSaveDocument(kDiskPath); !saved.ok())
            return Fail(saved.failure().detail);
        Failure failure{Failure::Kind::saveFailed, CFileException::none, kBmpPath, {}};
        if (!doc.SaveBmpFile(kBmpPath, &failure)) return Fail(failure.detail);
        session.outputs[kDisk] = ReadWhole(kDiskPath);
        session.outputs[kBmp] = ReadWhole(kBmpPath);
        session.outputs[kRam].assign(doc.m_vram.begin(), doc.m_vram.end());
        session.outputs[kPicture] = BoardRgba(std::span(doc.m_vram).first(kPictureBytes));
        session.text.clear();
        return 0;
    });
}

// Decodes the input whole for the framing and keeps it for the conversions that follow; 0 held,
// 2 nothing to hold (the conversions read the file each time).
EMSCRIPTEN_KEEPALIVE int quorvel_hold_input(const char* framing) {
    return Guarded([=] {
        Session& session = TheSession();
        const auto frame = ParseFraming(framing);
        if (!frame) return Fail("unknown conversion option");
        if (session.held.picture && session.held.framing == *frame) return 0;
        session.held = {};
        if (session.inputPath.empty() || IsRamFile(session.inputPath)) return 2;
        session.held.picture = DecodeWhole(session.inputPath, *frame);
        session.held.framing = *frame;
        return session.held.picture ? 0 : 2;
    });
}

// The original fitted under the framing, and the readout of the last conversion against it in
// quorvel-cli's words; 0 done, 1 failed (the reason in quorvel_text), 2 no readout (a RAM file,
// or a picture that covers no pixel).
EMSCRIPTEN_KEEPALIVE int quorvel_readout(const char* framing) {
    return Guarded([=] {
        Session& session = TheSession();
        const auto frame = ParseFraming(framing);
        if (!frame) return Fail("unknown conversion option");
        if (IsRamFile(session.inputPath)) {
            session.outputs[kOriginal].assign(kRgbaBytes, 0);
            session.text = "no readout: a RAM file has no original picture";
            return 2;
        }
        FittedPicture fitted;
        HeldSource& held = session.held;
        if (held.picture && held.framing == *frame) {
            // The held picture is the decode the readout would make: the import's, whole.
            const std::unique_ptr<PictureRows> rows = HeldRows(*held.picture);
            if (!rows) return Fail(PictureCauseText(PictureCause::outOfMemory));
            PictureCause error = PictureCause::none;
            fitted = FitByAreaAverage(*rows, *frame, error);
            if (error != PictureCause::none) return Fail(PictureCauseText(error));
        } else if (Result<FittedPicture> file = FitPictureFile(session.inputPath, *frame)) {
            fitted = std::move(file.value());
        } else {
            return Fail(PictureReason(file.failure()));
        }
        // A picture too thin to cover a pixel once fitted leaves nothing to measure.
        if (fitted.InsideCount() == 0) {
            session.text = "no readout: the picture fitted covers no pixel";
            return 2;
        }
        const std::vector<std::uint8_t>& ram = session.outputs[kRam];
        if (ram.size() < kPictureBytes) return Fail("no picture converted");
        const PictureQuality quality =
            MeasurePictureQuality(fitted, std::span(ram).first<kPictureBytes>());
        std::vector<std::uint8_t>& rgba = session.outputs[kOriginal];
        rgba.clear();
        rgba.reserve(kRgbaBytes);
        for (const Rgb8& c : fitted.pixels) rgba.insert(rgba.end(), {c.red, c.green, c.blue, 0xFF});
        session.text = QualityText(quality);
        return 0;
    });
}

// Boots the last disk image on the emulated machine with the board at selector. 0 the board
// holds the disk's VRAM image; 1 a sector read failed; 2 the loader never reached its final
// loop; 3 the board's memory differs. quorvel_text tells the run as quorvel-cli boot does.
EMSCRIPTEN_KEEPALIVE int quorvel_boot(int selector) {
    return Guarded([=] {
        Session& session = TheSession();
        const BootRunResult run =
            RunBootSector(session.outputs[kDisk], selector, kBootInstructionLimit);
        session.text = "board fitted at selector " + std::to_string(selector) + ", found " +
                       (run.foundSelector ? "at selector " + std::to_string(*run.foundSelector)
                                          : std::string("nowhere")) +
                       "; sectors read: " + std::to_string(run.sectorsRead) +
                       ", instructions run: " + std::to_string(run.instructions);
        if (run.boardMemory.size() < kPictureBytes) return Fail("no board fitted");
        session.outputs[kBoard] = BoardRgba(std::span(run.boardMemory).first(kPictureBytes));
        if (run.error != BootError::none) {
            session.text += std::string("; ") + BootErrorText(run.error);
            return 1;
        }
        if (!run.reachedFinalLoop) return 2;
        return std::equal(run.boardMemory.begin(), run.boardMemory.end(),
                          session.outputs[kRam].begin(), session.outputs[kRam].end())
                   ? 0
                   : 3;
    });
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* quorvel_output(int kind) {
    return kind >= 0 && kind < kOutputCount ? TheSession().outputs[kind].data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t quorvel_output_size(int kind) {
    return kind >= 0 && kind < kOutputCount ? TheSession().outputs[kind].size() : 0;
}

EMSCRIPTEN_KEEPALIVE const char* quorvel_text() { return TheSession().text.c_str(); }

}  // extern "C"
