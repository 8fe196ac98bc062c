#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "codecs/webp_decoder.h"
#include "fuzz_limits.h"
#include "picture_rows_probe.h"

// The bytes as a WEBP file, its rows read and skipped in turn: at full size, and for a box small
// enough that a lossy picture is decoded scaled.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const quorvel::DecodeRequest request :
         {quorvel::DecodeRequest{}, quorvel::DecodeRequest{8, 5, quorvel::BoxFit::cover}})
        quorvel::fuzz::ProbeRows(quorvel::OpenWebpRows(
            std::make_unique<quorvel::MemorySource>(std::span<const std::uint8_t>(data, size)),
            request));
    return 0;
}
