#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "platform/dib_error.h"
#include "platform/dib_section.h"

namespace quorvel {

// The BMP file loader: the image at its own size as a DIB section, or null with *error set.
// An uncompressed image is not read: the section is backed by a private copy-on-write mapping of
// the file, so only the pages whose pixels are read are loaded, and writes through Bits() stay in
// this process. The file must not be shortened while the section lives. Run-length images are
// decoded into memory within kMaxDibHeapBytes.
// When the file cannot be opened, read or mapped, *error is fileError and *fileError the system's
// reason.
std::unique_ptr<CDibSection> LoadBmpImage(const std::filesystem::path& path,
                                          DibError* error = nullptr,
                                          std::error_code* fileError = nullptr);
// The same rules for a file held in memory; the pixels are copied into the section.
std::unique_ptr<CDibSection> LoadBmpImage(std::span<const std::uint8_t> fileBytes,
                                          DibError* error = nullptr);

}  // namespace quorvel
