#include <benchmark/benchmark.h>

#include "codecs/bmp_decoder.h"
#include "support/bmp_writer.h"

namespace quorvel {
namespace {

// A 1 by 1 run-length picture whose runs all overflow its one row: the cost of each run must not
// grow with its length.
void BM_DecodeOverflowingRle(benchmark::State& state) {
    testing::BmpForm form{.width = 1,
                          .height = 1,
                          .bitCount = 8,
                          .compression = kBiRle8,
                          .palette = {0x000000, 0xFFFFFF}};
    std::vector<std::uint8_t> runs;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        runs.push_back(255);
        runs.push_back(1);
    }
    runs.insert(runs.end(), {0, 1});
    const std::vector<std::uint8_t> file = testing::MakeBmpFile(form, runs);
    for (auto _ : state) benchmark::DoNotOptimize(LoadBmpImage(file));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(runs.size()));
}
BENCHMARK(BM_DecodeOverflowingRle)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
