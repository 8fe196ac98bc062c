#include <benchmark/benchmark.h>

#include "machine/boot_emulator.h"
#include "support/looping_reader_disk.h"

namespace quorvel {
namespace {

// The hostile disk at full size: a 1 MB track of 65535 records and a loader that reads its last
// sector until the instruction limit. Target: as quick as a boot of a written disk (tens of ms),
// not the minute a search of every record on every read took.
void BM_BootLoopingReaderOfAFullTrack(benchmark::State& state) {
    const std::vector<std::uint8_t> disk = testing::LoopingReaderDisk(65535);
    for (auto _ : state) {
        const BootRunResult run = RunBootSector(disk, 0, kBootInstructionLimit);
        benchmark::DoNotOptimize(run.sectorsRead);
    }
}
BENCHMARK(BM_BootLoopingReaderOfAFullTrack)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
