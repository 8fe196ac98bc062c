#include "cli/cli_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include "cli/failure_text.h"
#include "cli/name_text.h"
#include "disk/d88_image.h"
#include "doc/picture_file_quality.h"
#include "doc/quorvel_doc.h"
#include "framework/archive.h"
#include "framework/atomic_file.h"
#include "framework/file.h"
#include "framework/utf8_path.h"
#include "measure/picture_quality.h"
#include "platform/crc32.h"

namespace quorvel::cli {

namespace {

// Reads a disk image through read from the file that open gives; false after reporting why it is
// none, as input.
template <typename Open, typename Read>
bool ReadDiskFrom(const std::filesystem::path& input, std::ostream& err, Open open, Read read) {
    try {
        auto file = open();
        CArchive ar(*file, CArchive::load);
        read(ar);
    } catch (const CFileException& e) {
        ReportFailure(err, FileFailure(input, e.m_cause));
        return false;
    } catch (const CArchiveException& e) {
        ReportFailure(err, DetailFailure(Failure::Kind::formatError, input, e.what()));
        return false;
    }
    return true;
}

// Reads the disk image at input through read; false after reporting why it is none. Only a
// regular file can hold a whole image: a FIFO or a device is refused unread.
template <typename Read>
bool ReadDiskImage(const std::filesystem::path& input, std::ostream& err, Read read) {
    return ReadDiskFrom(
        input, err,
        [&input] {
            auto file = std::make_unique<CStdioFile>(input, CStdioFile::Mode::read);
            if (!file->Length()) throw CFileException(CFileException::notRegularFile, input);
            return file;
        },
        read);
}

// Writes the document's image to output by its extension; false after reporting a failure.
bool WriteOutput(CQuorvelDoc& doc, const std::filesystem::path& output, std::ostream& err,
                 CommitMode mode = CommitMode::replace) {
    const std::string ext = LowerExtension(output);
    if (ext == ".bmp") {
        Failure why{Failure::Kind::saveFailed, CFileException::none, output, {}};
        if (!doc.SaveBmpFile(output, &why, mode)) {
            ReportFailure(err, NamedFailure(output, why));
            return false;
        }
        return true;
    }
    if (ext == ".d88") {
        if (const Result<> result = doc.OnSaveDocument(output, mode); !result.ok()) {
            ReportFailure(err, NamedFailure(output, result.failure()));
            return false;
        }
        return true;
    }
    try {
        WriteFileAtomically(output, doc.m_vram, mode);
    } catch (const CFileException& e) {
        ReportFailure(err, FileFailure(output, e.m_cause));
        return false;
    }
    return true;
}

// Opens a disk image into the document; false after reporting why not.
// Only a regular file holding a whole disk image is read.
bool OpenDisk(const std::filesystem::path& file, CQuorvelDoc& doc, std::ostream& err) {
    return ReadDiskImage(file, err, [&doc](CArchive& ar) { doc.Serialize(ar); });
}

// Prints one line "name: readout" for the document's picture against the original fitted.
void PrintQuality(const FittedPicture& original, const CQuorvelDoc& doc,
                  const std::filesystem::path& name, std::ostream& out) {
    const PictureQuality quality =
        MeasurePictureQuality(original, std::span(doc.m_vram).first<kPictureBytes>());
    // A picture too thin to cover a pixel once fitted leaves only margins: nothing is wrong with
    // either file, there is only nothing to measure.
    if (quality.pixels == 0)
        out << NameText(name) << ": no readout: the picture fitted covers no pixel\n";
    else
        out << NameText(name) << ": " << QualityText(quality) << '\n';
}

// Measures the document's picture against the original picture file, fitted under the framing,
// and prints one line "name: readout"; false after reporting why it could not.
bool PrintReadout(const std::filesystem::path& original, const CQuorvelDoc& doc,
                  const FrameChoice& framing, const std::filesystem::path& name, std::ostream& out,
                  std::ostream& err) {
    const Result<FittedPicture> fitted = FitPictureFile(original, framing);
    if (!fitted) {
        ReportFailure(err, NamedFailure(original, fitted.failure()));
        return false;
    }
    PrintQuality(fitted.value(), doc, name, out);
    return true;
}

// Converts the picture file into the document and fits the original for the readout from the
// same read; false after reporting why not.
bool LoadPictureFitted(const std::filesystem::path& file, CQuorvelDoc& doc,
                       std::optional<FittedPicture>& original, std::ostream& err) {
    Result<FittedPicture> fitted = doc.LoadPictureFileFitted(file);
    if (!fitted) {
        ReportFailure(err, NamedFailure(file, fitted.failure()));
        return false;
    }
    original = std::move(fitted.value());
    return true;
}

}  // namespace

bool LoadPicture(const std::filesystem::path& file, CQuorvelDoc& doc, std::ostream& err) {
    if (LowerExtension(file) == ".d88") return OpenDisk(file, doc, err);
    return LoadSourcePicture(file, doc, err);
}

bool LoadDiskBytes(const std::filesystem::path& name, std::span<const std::uint8_t> bytes,
                   CQuorvelDoc& doc, std::ostream& err) {
    return ReadDiskFrom(
        name, err, [bytes] { return std::make_unique<CMemFile>(bytes); },
        [&doc](CArchive& ar) { doc.Serialize(ar); });
}

bool LoadSourcePicture(const std::filesystem::path& file, CQuorvelDoc& doc, std::ostream& err) {
    if (LowerExtension(file) == ".ram") {
        Failure why;
        if (!doc.LoadRamFile(file, &why)) {
            ReportFailure(err, NamedFailure(file, why));
            return false;
        }
        return true;
    }
    Failure why;
    if (!doc.LoadBmpFile(file, &why)) {
        ReportFailure(err, NamedFailure(file, why));
        return false;
    }
    return true;
}

std::string LowerExtension(const std::filesystem::path& path) {
    std::string ext = Utf8Text(path.extension());
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

int RunConvert(const ConvertRequest& request, std::ostream& out, std::ostream& err) {
    CQuorvelDoc doc;
    doc.OnNewDocument();
    doc.m_bDiffusion = request.diffusion;
    doc.m_conversion = request.settings;
    // A readout measures against the original as the same read fits it; a RAM file has none.
    const bool ram = LowerExtension(request.input) == ".ram";
    std::optional<FittedPicture> original;
    if (request.report && !ram ? !LoadPictureFitted(request.input, doc, original, err)
                               : !LoadSourcePicture(request.input, doc, err))
        return kExitBadInput;
    // Checked first so that nothing is converted in vain; the commit refuses a file that comes
    // later.
    std::error_code ec;
    if (request.noClobber &&
        std::filesystem::exists(std::filesystem::symlink_status(request.output, ec))) {
        ReportFailure(err, FileFailure(request.output, CFileException::alreadyExists));
        return kExitBadInput;
    }
    const CommitMode mode = request.noClobber ? CommitMode::noReplace : CommitMode::replace;
    if (!WriteOutput(doc, request.output, err, mode)) return kExitBadInput;
    if (!request.report) return kExitSuccess;

    if (ram) {
        out << NameText(request.output) << ": no readout: a RAM file has no original picture\n";
        return kExitSuccess;
    }
    PrintQuality(*original, doc, request.output, out);
    return kExitSuccess;
}

int RunExport(const ExportRequest& request, std::ostream& err) {
    CQuorvelDoc doc;
    doc.OnNewDocument();
    if (!OpenDisk(request.input, doc, err)) return kExitBadInput;
    return WriteOutput(doc, request.output, err) ? kExitSuccess : kExitBadInput;
}

int RunCompare(const std::filesystem::path& original, const std::filesystem::path& converted,
               const ConversionSettings& settings, std::ostream& out, std::ostream& err) {
    CQuorvelDoc doc;
    doc.OnNewDocument();
    // A converted BMP file holds the picture's own colours; diffusion would only disturb them.
    doc.m_bDiffusion = false;
    if (!LoadPicture(converted, doc, err)) return kExitBadInput;
    return PrintReadout(original, doc, settings.Frame(), converted, out, err) ? kExitSuccess
                                                                              : kExitBadInput;
}

int RunInfo(const std::filesystem::path& input, std::ostream& out, std::ostream& err) {
    VramImage vram{};
    std::array<std::uint8_t, d88::kSectorBytes> boot{};
    if (!ReadDiskImage(input, err, [&](CArchive& ar) { ReadD88Image(ar, vram, &boot); }))
        return kExitBadInput;
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08X", Crc32(vram));
    out << "file: " << NameText(input) << '\n'
        << "geometry: 2D, " << d88::kCylinders << " cylinders, " << d88::kSides << " sides, "
        << d88::kSectorsPerTrack << " sectors of " << d88::kSectorBytes << " bytes per track ("
        << d88::kImageBytes << " bytes)\n"
        << "boot sector: "
        << (boot == MakeBootSector() ? "standard VAB loader" : "not the standard VAB loader")
        << '\n'
        << "VRAM image CRC-32: " << crc << '\n';
    return kExitSuccess;
}

}  // namespace quorvel::cli
