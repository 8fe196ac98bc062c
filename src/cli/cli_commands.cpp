#include "cli/cli_commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <ostream>

#include "disk/d88_image.h"
#include "doc/quorvel_doc.h"
#include "framework/archive.h"
#include "framework/atomic_file.h"
#include "framework/file.h"
#include "platform/crc32.h"
#include "platform/dib_error.h"

namespace quorvel::cli {

namespace {

void Fail(std::ostream& err, const std::filesystem::path& file, const std::string& reason) {
    err << "quorvel-cli: " << file.string() << ": " << reason << '\n';
}

std::string RamFileReason(const RamFileError& why) {
    if (why.kind == RamFileError::Kind::tooShort)
        return "not a RAM file: holds " + std::to_string(why.bytesRead) + " bytes, needs " +
               std::to_string(kVramImageBytes);
    return CFileException::Reason(why.fileCause);
}

std::string BmpFileReason(DibError why, CFileException::Cause fileCause) {
    if (why == DibError::fileError && fileCause != CFileException::none)
        return CFileException::Reason(fileCause);
    return DibErrorText(why);
}

std::string FailureReason(const DocumentFailure& failure) {
    return failure.detail.empty() ? std::string("cannot be read") : failure.detail;
}

// Writes the document's image to output by its extension; false after reporting a failure.
bool WriteOutput(CQuorvelDoc& doc, const std::filesystem::path& output, std::ostream& err) {
    const std::string ext = LowerExtension(output);
    if (ext == ".bmp") {
        DocumentFailure why{DocumentFailure::Kind::saveFailed, CFileException::none, output, {}};
        if (!doc.SaveBmpFile(output, &why)) {
            Fail(err, output, FailureReason(why));
            return false;
        }
        return true;
    }
    if (ext == ".d88") {
        if (const DocumentResult result = doc.OnSaveDocument(output); !result.ok()) {
            Fail(err, output, FailureReason(result.failure()));
            return false;
        }
        return true;
    }
    try {
        WriteFileAtomically(output, doc.m_vram);
    } catch (const CFileException& e) {
        Fail(err, output, CFileException::Reason(e.m_cause));
        return false;
    }
    return true;
}

}  // namespace

std::string LowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

int RunConvert(const ConvertRequest& request, std::ostream& err) {
    CQuorvelDoc doc;
    doc.OnNewDocument();
    if (LowerExtension(request.input) == ".ram") {
        RamFileError why;
        if (!doc.LoadRamFile(request.input, &why)) {
            Fail(err, request.input, RamFileReason(why));
            return kExitBadInput;
        }
    } else {
        doc.m_bDiffusion = request.diffusion;
        doc.m_conversion = request.settings;
        DibError why = DibError::none;
        CFileException::Cause fileCause = CFileException::none;
        if (!doc.LoadBmpFile(request.input, &why, &fileCause)) {
            Fail(err, request.input, BmpFileReason(why, fileCause));
            return kExitBadInput;
        }
    }
    return WriteOutput(doc, request.output, err) ? kExitSuccess : kExitBadInput;
}

int RunExport(const ExportRequest& request, std::ostream& err) {
    CQuorvelDoc doc;
    doc.OnNewDocument();
    if (const DocumentResult result = doc.OnOpenDocument(request.input); !result.ok()) {
        Fail(err, request.input, FailureReason(result.failure()));
        return kExitBadInput;
    }
    return WriteOutput(doc, request.output, err) ? kExitSuccess : kExitBadInput;
}

int RunInfo(const std::filesystem::path& input, std::ostream& out, std::ostream& err) {
    VramImage vram{};
    std::array<std::uint8_t, d88::kSectorBytes> boot{};
    try {
        CStdioFile file(input, CStdioFile::Mode::read);
        CArchive ar(file, CArchive::load);
        ReadD88Image(ar, vram, &boot);
    } catch (const CFileException& e) {
        Fail(err, input, CFileException::Reason(e.m_cause));
        return kExitBadInput;
    } catch (const CArchiveException& e) {
        Fail(err, input, e.what());
        return kExitBadInput;
    }
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08X", Crc32(vram));
    out << "file: " << input.string() << '\n'
        << "geometry: 2D, " << d88::kCylinders << " cylinders, " << d88::kSides << " sides, "
        << d88::kSectorsPerTrack << " sectors of " << d88::kSectorBytes << " bytes per track ("
        << d88::kImageBytes << " bytes)\n"
        << "boot sector: "
        << (boot == MakeBootSector() ? "standard VAB loader" : "not the standard VAB loader")
        << '\n'
        << "VRAM image CRC-32: " << crc << '\n';
    return kExitSuccess;
}

int FinishStandardOutput(int status, std::ostream& err) {
    // The stream writes through the C library's stdout, whose flush reports the system's error.
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout) && std::cout.good()) return status;
    err << "quorvel-cli: standard output: "
        << CFileException::Reason(CFileException::CauseFromErrno(error != 0 ? error : EIO)) << '\n';
    return status == kExitSuccess ? kExitBadInput : status;
}

}  // namespace quorvel::cli
