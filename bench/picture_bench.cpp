/*
 * Times the document's picture paths: loading a large BMP file by point and by area sampling,
 * importing a small bitmap, and making the DIB and BMP outputs. Each benchmark prepares its files
 * and document before the loop, so only the repeated call is timed. Input files live in a scratch
 * directory that stays in scope for the whole benchmark.
 */
#include <benchmark/benchmark.h>

#include "codecs/bmp_decoder.h"
#include "doc/quorvel_doc.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using ScratchDir = testing::TempDir;

void WriteBmp24(const std::filesystem::path& path, std::int32_t width, std::int32_t height) {
    testing::WriteBytes(path, testing::Bmp24(width, height, testing::Gradient));
}

// Loading a 6000 by 4000 photograph and importing it reads only the 200 rows that are sampled.
void BM_LoadBmpFileLarge(benchmark::State& state) {
    ScratchDir dir;
    const auto path = dir / "large.bmp";
    WriteBmp24(path, 6000, 4000);
    CQuorvelDoc doc;
    // The argument switches diffusion, 0 for off and 1 for on, so each setting gets its own
    // result.
    doc.m_bDiffusion = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(doc.LoadBmpFile(path));
}
BENCHMARK(BM_LoadBmpFileLarge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same file resampled by area: every source pixel is read once.
void BM_LoadBmpFileLargeArea(benchmark::State& state) {
    ScratchDir dir;
    const auto path = dir / "large.bmp";
    WriteBmp24(path, 6000, 4000);
    CQuorvelDoc doc;
    doc.m_conversion.resampling = Resampling::area;
    // Benchmark arguments are integers, so the dithering travels as its enumerator's number and is
    // cast back here.
    doc.m_conversion.dithering = static_cast<Dithering>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(doc.LoadBmpFile(path));
}
BENCHMARK(BM_LoadBmpFileLargeArea)
    ->Arg(static_cast<int>(Dithering::sierraLite))
    ->Arg(static_cast<int>(Dithering::floydSteinberg))
    ->Unit(benchmark::kMillisecond);

void BM_ImportBitmap320x200(benchmark::State& state) {
    ScratchDir dir;
    const auto path = dir / "small.bmp";
    WriteBmp24(path, 320, 200);
    // Decoded once outside the loop, leaving file reading and decoding out of the import's time.
    // The bitmap is owned here and lent to each call as a plain pointer.
    const auto bitmap = std::move(LoadBmpImage(path).value());
    CQuorvelDoc doc;
    doc.m_bDiffusion = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(doc.ImportBitmap(bitmap.get()));
}
BENCHMARK(BM_ImportBitmap320x200)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CreatePackedDib(benchmark::State& state) {
    CQuorvelDoc doc;
    // Fills the video memory with varied bytes, so the conversion does not run on a uniform
    // picture.
    for (std::size_t i = 0; i < doc.m_vram.size(); ++i)
        doc.m_vram[i] = static_cast<std::uint8_t>(i * 13);
    for (auto _ : state) benchmark::DoNotOptimize(doc.CreatePackedDib());
}
BENCHMARK(BM_CreatePackedDib)->Unit(benchmark::kMicrosecond);

void BM_SaveBmpFile(benchmark::State& state) {
    ScratchDir dir;
    const auto path = dir / "out.bmp";
    CQuorvelDoc doc;
    // Each pass saves to the same path, so passes after the first meet a file that already exists.
    for (auto _ : state) benchmark::DoNotOptimize(doc.SaveBmpFile(path));
}
BENCHMARK(BM_SaveBmpFile)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
