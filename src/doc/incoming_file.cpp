/*
 * Decides whether a file is opened as a disk image or imported as a picture, by reading just
 * enough of its start for both tests.
 */
#include "doc/incoming_file.h"

#include <algorithm>
#include <array>

#include "codecs/picture_formats.h"
#include "disk/d88_image.h"
#include "framework/document.h"
#include "framework/file.h"

namespace quorvel {

Result<IncomingFile> TellIncomingFile(const std::filesystem::path& path) {
    std::array<std::uint8_t, std::max(d88::kDiskHeaderBytes, kFormatSignatureBytes)> head{};
    std::size_t got = 0;
    try {
        // Opened as the open step opens it, so that a FIFO or a device is refused unread.
        CStdioFile file(path, CStdioFile::Mode::readRegular);
        // A read may return fewer bytes than asked, so reading goes on until the head is full or
        // the file ends.
        while (got < head.size()) {
            const std::size_t n = file.Read(std::span(head).subspan(got));
            if (n == 0) break;
            got += n;
        }
    } catch (const CFileException& e) {
        return FileExceptionFailure(e);
    }
    const std::span<const std::uint8_t> bytes(head.data(), got);
    if (bytes.empty()) return IncomingFile::diskImage;
    try {
        CheckD88DiskHeader(bytes);
        return IncomingFile::diskImage;
    } catch (const D88FormatException& e) {
        // The disk header is tried first and wins; the picture formats are asked only after it is
        // refused.
        if (FindPictureFormat(bytes) != nullptr) return IncomingFile::picture;
        return Failure{Failure::Kind::formatError, CFileException::none, path, e.what()};
    }
}

}  // namespace quorvel
