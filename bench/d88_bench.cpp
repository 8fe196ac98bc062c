/*
 * Times writing and reading a D88 disk image wholly in memory, so no disk access enters the
 * figures. Both benchmarks use the same patterned video memory, and the read one prepares its
 * image once, before timing.
 */
#include <benchmark/benchmark.h>

#include "disk/d88_image.h"
#include "framework/archive.h"
#include "framework/file.h"

namespace quorvel {
namespace {

VramImage Pattern() {
    VramImage vram{};
    // As 31 is odd, each run of 256 bytes holds every byte value once.
    for (std::size_t i = 0; i < vram.size(); ++i) vram[i] = static_cast<std::uint8_t>(i * 31);
    return vram;
}

void BM_WriteD88Image(benchmark::State& state) {
    const VramImage vram = Pattern();
    for (auto _ : state) {
        CMemFile file;
        CArchive ar(file, CArchive::store);
        WriteD88Image(ar, vram);
        benchmark::DoNotOptimize(file.Data().data());
    }
}
BENCHMARK(BM_WriteD88Image)->Unit(benchmark::kMicrosecond);

void BM_ReadD88Image(benchmark::State& state) {
    CMemFile written;
    {
        CArchive ar(written, CArchive::store);
        WriteD88Image(ar, Pattern());
    }
    VramImage vram{};
    for (auto _ : state) {
        // A new file over the written bytes, so each pass reads from the start.
        CMemFile file(written.Data());
        CArchive ar(file, CArchive::load);
        ReadD88Image(ar, vram);
        benchmark::DoNotOptimize(vram.data());
    }
}
BENCHMARK(BM_ReadD88Image)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
