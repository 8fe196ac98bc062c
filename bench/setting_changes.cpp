// Times what a change of the conversion settings costs once a picture file is loaded: the
// settings dialog's preview and the reconversion OK makes, each change on its own, against the
// first load of the file, with the decode kept (as the desktop program keeps it) and with nothing
// kept (every change reading and decoding the file again, as before). The target for a 6000 by 4000
// JPEG is 50 ms. Usage: setting_changes PICTURE... [--runs N]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "doc/decoded_source.h"
#include "doc/quorvel_doc.h"

namespace {

using quorvel::ConversionSettings;
using quorvel::CQuorvelDoc;
using quorvel::Dithering;
using quorvel::Framing;
using quorvel::Resampling;

struct Change {
    const char* name;
    ConversionSettings settings;
    bool diffusion = true;
};

ConversionSettings Adjusted(int brightness, int contrast, int saturation, int gamma,
                            ConversionSettings s = {}) {
    s.adjustments = {brightness, contrast, saturation, gamma};
    return s;
}

const ConversionSettings kFill{Resampling::point, Dithering::sierraLite, false, Framing::fill};
const ConversionSettings kAll{Resampling::area, Dithering::atkinson, true, Framing::fill};

// Each from the defaults the load was made with; "fill" asks for the other box's decode, made
// once and kept (or found the same as the first), which "fill again" then finds.
const Change kChanges[] = {
    {"resampling area", {Resampling::area}},
    {"dithering floyd-steinberg", {Resampling::point, Dithering::floydSteinberg}},
    {"dithering atkinson", {Resampling::point, Dithering::atkinson}},
    {"dithering ordered", {Resampling::point, Dithering::ordered}},
    {"dithering none", {Resampling::point, Dithering::none}},
    {"linear light", {Resampling::point, Dithering::sierraLite, true}},
    {"diffusion off", {}, false},
    {"framing stretch", {Resampling::point, Dithering::sierraLite, false, Framing::stretch}},
    {"framing fill", kFill},
    {"framing fill again", kFill},
    {"area fill atkinson linear", kAll},
    {"brightness", Adjusted(30, 0, 100, 100)},
    {"contrast", Adjusted(0, -40, 100, 100)},
    {"saturation", Adjusted(0, 0, 160, 100)},
    {"gamma", Adjusted(0, 0, 100, 220)},
    {"every adjustment, area fill", Adjusted(-20, 35, 40, 70, kAll)},
};

double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Best(int runs, const std::function<double()>& once) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, once());
    return best;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "setting_changes: %s failed\n", what);
    std::exit(1);
}

// A document with the file loaded under the defaults, and fill's decode made already when
// again is set, as the change before it would have.
void Load(CQuorvelDoc& doc, const std::filesystem::path& file, bool keep, bool again) {
    doc.m_keepDecodes = keep;
    doc.m_conversion = {};
    doc.m_bDiffusion = true;
    Check(doc.LoadBmpFile(file), "the load");
    if (!again) return;
    std::array<std::uint8_t, quorvel::kPictureBytes> picture{};
    Check(doc.PreviewPictureSource(kFill, picture), "the preview");
}

struct Timings {
    double preview;
    double reconvert;
};

Timings TimeChange(const std::filesystem::path& file, const Change& c, bool keep, int runs) {
    const bool again = std::strstr(c.name, "again") != nullptr;
    Timings t{};
    t.preview = Best(runs, [&] {
        CQuorvelDoc doc;
        Load(doc, file, keep, again);
        doc.m_bDiffusion = c.diffusion;
        std::array<std::uint8_t, quorvel::kPictureBytes> picture{};
        return Milliseconds(
            [&] { Check(doc.PreviewPictureSource(c.settings, picture), "the preview"); });
    });
    t.reconvert = Best(runs, [&] {
        CQuorvelDoc doc;
        Load(doc, file, keep, again);
        doc.m_conversion = c.settings;
        doc.m_bDiffusion = c.diffusion;
        return Milliseconds([&] { Check(doc.ReconvertPictureSource().ok(), "the conversion"); });
    });
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--bound") == 0 && i + 1 < argc)
            quorvel::SetMaxDecodedSourceBytes(std::strtoull(argv[++i], nullptr, 10) << 20);
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: setting_changes PICTURE... [--runs N] [--bound MIB]\n");
        return 2;
    }
    for (const auto& file : files) {
        const auto timeLoad = [&](bool keep) {
            return Best(runs, [&] {
                CQuorvelDoc doc;
                return Milliseconds([&] { Load(doc, file, keep, false); });
            });
        };
        const double load = timeLoad(true);
        const double plainLoad = timeLoad(false);
        const std::uint64_t bound = quorvel::MaxDecodedSourceBytes();
        CQuorvelDoc doc;
        Load(doc, file, true, false);
        std::uint64_t kept = 0;
        for (const auto& d : doc.GetPictureSource().decoded) kept += d->Bytes();
        std::printf(
            "%s: first load %.1f ms (%.1f ms keeping nothing), decode kept %.2f MiB (bound %.0f "
            "MiB); best of %d\n",
            file.filename().string().c_str(), load, plainLoad, kept / 1048576.0, bound / 1048576.0,
            runs);
        std::printf("  %-28s %20s %20s %22s\n", "change", "preview ms (x load)",
                    "convert ms (x load)", "nothing kept: convert");
        for (const Change& c : kChanges) {
            const Timings kept = TimeChange(file, c, true, runs);
            const Timings reread = TimeChange(file, c, false, runs);
            std::printf("  %-28s %11.1f (%5.3f) %11.1f (%5.3f) %13.1f (%5.3f)\n", c.name,
                        kept.preview, kept.preview / load, kept.reconvert, kept.reconvert / load,
                        reread.reconvert, reread.reconvert / load);
        }
    }
    return 0;
}
