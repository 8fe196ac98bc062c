#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "codecs/jpeg_decoder.h"
#include "fuzz_limits.h"
#include "picture_rows_probe.h"

// The bytes as a JPEG file, its rows read and skipped in turn, then its pixels given in the
// decoder's own order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto source = [&] {
        return std::make_unique<quorvel::MemorySource>(std::span<const std::uint8_t>(data, size));
    };
    quorvel::fuzz::ProbeRows(quorvel::OpenJpegRows(source(), {320, 200}));
    quorvel::fuzz::ProbeDelivery(quorvel::OpenJpegRows(source(), {320, 200}));
    return 0;
}
