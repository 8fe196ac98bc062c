#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "doc/quorvel_doc.h"
#include "framework/archive.h"
#include "framework/file.h"
#include "fuzz_limits.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own for the file that each run writes and the tool then reads.
class Scratch {
public:
    Scratch() {
        std::string pattern = (TemporaryRoot() / "quorvel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        m_folder = pattern;
        m_file = m_folder / "input.bmp";
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const fs::path& Write(std::span<const std::uint8_t> bytes) const {
        std::FILE* out = std::fopen(m_file.c_str(), "wb");
        if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
            std::fclose(out) != 0)
            std::abort();
        return m_file;
    }

private:
    // Memory-backed where the system has it, so that a run costs no disk access.
    static fs::path TemporaryRoot() {
        std::error_code ec;
        return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    }

    fs::path m_folder;
    fs::path m_file;
};

struct State {
    Scratch scratch;
    quorvel::CQuorvelDoc fromFile;
    quorvel::CQuorvelDoc fromMemory;
    quorvel::CQuorvelDoc reread;
};

bool SameImage(const quorvel::CQuorvelDoc& a, const quorvel::CQuorvelDoc& b) {
    return std::memcmp(a.m_vram.data(), b.m_vram.data(), a.m_vram.size()) == 0;
}

}  // namespace

// The bytes as a picture file on disk, loaded as the command-line tool loads one: the document
// reads the file by its content, of a BMP file only the rows the picture samples. The file must
// give what the same bytes give from memory, error for error and picture for picture, and an
// imported picture must come back whole from the disk image it is saved as.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto state = std::make_unique<State>();
    const std::span<const std::uint8_t> bytes(data, size);
    const bool diffusion = size % 2 == 0;

    quorvel::CQuorvelDoc& fromFile = state->fromFile;
    fromFile.OnNewDocument();
    fromFile.m_bDiffusion = diffusion;
    quorvel::Failure fileFailure;
    const bool loaded = fromFile.LoadBmpFile(state->scratch.Write(bytes), &fileFailure);
    const quorvel::PictureCause fileError =
        loaded ? quorvel::PictureCause::none : fileFailure.picture;
    if (!loaded && (fileError == quorvel::PictureCause::fileError ||
                    fileFailure.fileCause != quorvel::FileCauses::none))
        __builtin_trap();

    quorvel::CQuorvelDoc& fromMemory = state->fromMemory;
    fromMemory.OnNewDocument();
    fromMemory.m_bDiffusion = diffusion;
    const quorvel::Result<> imported = fromMemory.ImportPictureFile(bytes);
    const quorvel::PictureCause memoryError =
        imported ? quorvel::PictureCause::none : imported.failure().picture;
    if (imported.ok() != loaded || memoryError != fileError) __builtin_trap();
    if (!loaded) return 0;
    if (!SameImage(fromFile, fromMemory)) __builtin_trap();

    quorvel::CMemFile disk;
    quorvel::CArchive store(disk, quorvel::CArchive::store);
    fromFile.Serialize(store);
    quorvel::CMemFile saved(disk.Data());
    quorvel::CArchive load(saved, quorvel::CArchive::load);
    state->reread.Serialize(load);
    if (!SameImage(fromFile, state->reread)) __builtin_trap();
    return 0;
}
