#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "codecs/webp_decoder.h"
#include "fuzz_limits.h"
#include "picture_rows_probe.h"

// The bytes as a WEBP file, its rows read and skipped in turn.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvel::fuzz::ProbeRows(quorvel::OpenWebpRows(
        std::make_unique<quorvel::MemorySource>(std::span<const std::uint8_t>(data, size))));
    return 0;
}
