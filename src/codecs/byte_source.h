#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/dib_error.h"

namespace quorvel {

// The bytes of a picture file, read front to back by a decoder.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to buffer.size() bytes; fewer only at the end of the data or when reading failed.
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
    // Back to the first byte; false when that is not possible.
    virtual bool Rewind() = 0;
    // True once a read failed for another reason than the end of the data.
    virtual bool Failed() const = 0;
};

// A file read through a buffer, so that a decoder never holds more of it than it asks for. Null
// when the file cannot be opened or is not a regular file.
std::unique_ptr<ByteSource> OpenFileSource(const std::filesystem::path& path);
// Bytes held by the caller, which outlive the source.
std::unique_ptr<ByteSource> OpenMemorySource(std::span<const std::uint8_t> bytes);

// Reads as much as fits in head; the count read.
std::size_t ReadHead(ByteSource& source, std::span<std::uint8_t> head);

// The rest of the source, at most limit bytes: tooLarge when there are more, fileError when a
// read fails.
DibError ReadAllBytes(ByteSource& source, std::uint64_t limit, std::vector<std::uint8_t>& bytes);

}  // namespace quorvel
