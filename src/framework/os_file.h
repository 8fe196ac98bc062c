#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

// The operating-system calls behind the file classes; everything else is portable C++.
namespace quorvel::os {

// Opens path with the C library's mode; on failure returns null and leaves errno set.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// What the system says of a file that is open.
struct FileKind {
    bool regular = false;
    std::uintmax_t size = 0;  // of a regular file
};

// Opens path for reading, without waiting for a writer when it is a FIFO, and tells what it is.
// A folder is refused with EISDIR. On failure returns null and leaves errno set.
std::FILE* OpenForReading(const std::filesystem::path& path, FileKind& kind);

// Writes the C library's buffer and the system's cache for the file to the device.
bool FlushToDevice(std::FILE* file);

}  // namespace quorvel::os
