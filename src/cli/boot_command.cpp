/*
 * Boots a disk image on the emulated machine, writes the board's picture as a PNG file and checks
 * the board's memory against the VRAM image held in the same disk. RunBoot reads the disk once
 * into memory and gives those bytes first to the emulator and later to the document, so both work
 * from the same data. The stages run in a fixed order and the first failure ends the command with
 * kExitBadInput. The picture is written before the comparison, so it stays on disk for a look when
 * the two memories differ.
 */
#include "cli/boot_command.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/failure_text.h"
#include "cli/name_text.h"
#include "cli/png_writer.h"
#include "convert/picture_format.h"
#include "disk/d88_layout.h"
#include "doc/quorvel_doc.h"
#include "framework/atomic_file.h"
#include "framework/exceptions.h"
#include "framework/file.h"
#include "framework/utf8_path.h"
#include "machine/boot_emulator.h"

namespace quorvel::cli {

namespace {

// Far beyond any floppy-disk image; a longer file is not read in.
constexpr std::uintmax_t kMaxDiskFileBytes = 16 * 1024 * 1024;

// The file's bytes, or why they cannot be had. The file is read to its end, so a pipe or a device
// works too, and a file of unknown size is stopped at the limit.
std::optional<Failure> ReadDiskFile(const std::filesystem::path& path,
                                    std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kChunkBytes = 64 * 1024;
    try {
        CStdioFile file(path, CStdioFile::Mode::read);
        bytes.clear();
        // The length serves only as a hint for the reservation: an unknown one counts as 0, and a
        // huge one is capped so that a file about to be refused does not claim its full size.
        bytes.reserve(static_cast<std::size_t>(
            std::min<std::uintmax_t>(file.Length().value_or(0), kMaxDiskFileBytes + 1)));
        for (;;) {
            const std::size_t got = bytes.size();
            // Checked before each further read, so a file of exactly 16777216 bytes passes and one
            // byte more is refused, with at most one chunk held beyond the limit.
            if (got > kMaxDiskFileBytes)
                return DetailFailure(Failure::Kind::formatError, path,
                                     "too large for a disk image (over " +
                                         std::to_string(kMaxDiskFileBytes) + " bytes)");
            bytes.resize(got + kChunkBytes);
            const std::size_t n = file.Read(std::span(bytes).subspan(got));
            // A read may give less than a chunk, so the buffer is cut back to what came; only a
            // read of 0 bytes means the end.
            bytes.resize(got + n);
            if (n == 0) return std::nullopt;
        }
    } catch (const CFileException& e) {
        return FileFailure(path, e.m_cause);
    }
}

// Draws the board's memory as RGB, each pixel becoming a block of scale by scale. PictureWordAt
// gets a bare pointer, so board must hold the whole picture.
RgbImage BoardPicture(std::span<const std::uint8_t> board, int scale) {
    RgbImage image;
    image.width = static_cast<std::uint32_t>(kPictureWidth * scale);
    image.height = static_cast<std::uint32_t>(kPictureHeight * scale);
    // The std::size_t factor stands first so that the product is not worked out in 32 bits where
    // std::size_t is wider.
    image.rgb.reserve(std::size_t{3} * image.width * image.height);
    std::vector<std::uint8_t> line;
    for (int y = 0; y < kPictureHeight; ++y) {
        line.clear();
        for (int x = 0; x < kPictureWidth; ++x) {
            const Rgb8 c = WidenGrb(PictureWordAt(board.data(), x, y));
            for (int i = 0; i < scale; ++i) line.insert(line.end(), {c.red, c.green, c.blue});
        }
        // The widened line is built once and repeated: at scale 2 a pixel gives 6 bytes in line,
        // and line is appended twice.
        for (int i = 0; i < scale; ++i) image.rgb.insert(image.rgb.end(), line.begin(), line.end());
    }
    return image;
}

}  // namespace

int RunBoot(const BootRequest& request, std::ostream& out, std::ostream& err) {
    std::vector<std::uint8_t> disk;
    if (const auto failure = ReadDiskFile(request.disk, disk)) {
        ReportFailure(err, *failure);
        return kExitBadInput;
    }

    const BootRunResult run = RunBootSector(disk, request.selector, kBootInstructionLimit);
    // Printed before the outcome is judged, so a failed boot still shows how far it came.
    out << "disk: " << NameText(request.disk) << '\n'
        << "board fitted at selector " << request.selector << ", found "
        << (run.foundSelector ? "at selector " + std::to_string(*run.foundSelector)
                              : std::string("nowhere"))
        << '\n'
        << "sectors read: " << run.sectorsRead
        << " (after the boot sector), instructions run: " << run.instructions << '\n';
    // Tracks count the sides of each cylinder in turn, hence the division and remainder: with two
    // sides, track 5 is cylinder 2, side 1.
    if (run.error != BootError::none) {
        ReportFailure(
            err,
            DetailFailure(Failure::Kind::loadFailed, request.disk,
                          "boot failed reading cylinder " +
                              std::to_string(run.errorTrack / d88::kSides) + ", side " +
                              std::to_string(run.errorTrack % d88::kSides) + ", sector " +
                              std::to_string(run.errorSector) + ": " + BootErrorText(run.error)));
        return kExitBadInput;
    }
    if (!run.reachedFinalLoop) {
        ReportFailure(err,
                      DetailFailure(Failure::Kind::loadFailed, request.disk,
                                    "the loader did not reach its final loop within " +
                                        std::to_string(kBootInstructionLimit) + " instructions"));
        return kExitBadInput;
    }

    try {
        // The picture is encoded before the write begins, so a PngError leaves an existing output
        // untouched.
        WriteFileAtomically(request.output,
                            EncodePng(BoardPicture(run.boardMemory, request.scale)));
    } catch (const CFileException& e) {
        ReportFailure(err, FileFailure(request.output, e.m_cause));
        return kExitBadInput;
    } catch (const PngError& e) {
        ReportFailure(err, DetailFailure(Failure::Kind::saveFailed, request.output, e.what()));
        return kExitBadInput;
    }
    out << "board picture: " << NameText(request.output) << " (" << kPictureWidth * request.scale
        << " by " << kPictureHeight * request.scale << ")\n";

    // The bytes the machine booted from: a pipe or a FIFO gives them only once.
    CQuorvelDoc doc;
    doc.OnNewDocument();
    if (!LoadDiskBytes(request.disk, disk, doc, err)) return kExitBadInput;
    std::size_t count = 0;
    std::size_t first = 0;
    // Walks down from the end, so first is left at the lowest differing offset: differences at 9
    // and 5 set it to 9, then 5. The test before the decrement ends the loop at 0 without the
    // unsigned index wrapping into it.
    for (std::size_t i = doc.m_vram.size(); i-- > 0;)
        if (doc.m_vram[i] != run.boardMemory[i]) {
            ++count;
            first = i;
        }
    if (count != 0) {
        out << "board memory: differs from the disk's VRAM image\n";
        ReportFailure(err,
                      DetailFailure(Failure::Kind::loadFailed, request.disk,
                                    "the board's memory differs from the disk's VRAM image in " +
                                        std::to_string(count) + " bytes, the first at offset " +
                                        std::to_string(first)));
        return kExitBadInput;
    }
    out << "board memory: equals the disk's VRAM image\n";
    return kExitSuccess;
}

}  // namespace quorvel::cli
