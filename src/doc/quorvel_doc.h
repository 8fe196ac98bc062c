#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "codecs/picture_rows.h"
#include "codecs/pixel_runs.h"
#include "convert/area_average.h"
#include "convert/conversion_settings.h"
#include "convert/fitted_samples.h"
#include "convert/picture_format.h"
#include "disk/vram_image.h"
#include "doc/decoded_source.h"
#include "doc/picture_file.h"
#include "framework/document.h"
#include "framework/exceptions.h"
#include "platform/dib_section.h"
#include "platform/global_memory.h"
#include "platform/picture_cause.h"

namespace quorvel {

// Where the picture last came from, kept so that it can be converted again with other settings:
// a picture file, a copy of a picture file held in memory, or a copy of a pasted packed DIB.
// None once the picture came from anywhere else (a disk image, a RAM file, a new document, a
// bitmap or decoder rows given directly). Where the document keeps decodes, a file's decoded
// pixels are kept beside it, within MaxDecodedSourceBytes(), so that new settings convert it
// without reading it again: the picture that was loaded, even when the file has changed or gone
// since.
struct PictureSource {
    std::filesystem::path file;
    std::vector<std::uint8_t> fileBytes;
    std::vector<std::uint8_t> packedDib;
    DecodedPictures decoded;  // of the file or its bytes, the newest first

    bool IsFile() const { return !file.empty(); }
    bool IsHeldFile() const { return !fileBytes.empty(); }
    bool IsPackedDib() const { return !packedDib.empty(); }
    bool IsNone() const { return !IsFile() && !IsHeldFile() && !IsPackedDib(); }
};

// The program's one document: the VRAM image and the error-diffusion switch.
class CQuorvelDoc : public CDocument {
public:
    CQuorvelDoc();

    // Clears the whole VRAM image, spare bytes included; keeps the diffusion switch.
    bool OnNewDocument() override;
    // Writes or reads the D88 disk image.
    void Serialize(CArchive& ar) override;

    // A new 320 by 200 bottom-up 16-bit 5-6-5 bit-field section of the picture; null when none
    // can be created. Reads only the picture, never the spare bytes.
    virtual std::unique_ptr<DibSection> CreatePictureBitmap();
    // Fits the bitmap into the picture and replaces all 64000 words, diffusing the error when the
    // switch is on, as m_conversion asks; marks the document modified and updates the views. A
    // null bitmap changes nothing and gives false.
    virtual bool ImportBitmap(const DibSection* bitmap);
    // The picture as a 128052-byte packed DIB (header, masks, pixels); empty on failure. The
    // header and pixel-data sizes (52 and 128000) are stored once the section was described.
    virtual GlobalMemory CreatePackedDib(std::uint32_t* headerSize = nullptr,
                                         std::uint32_t* dataSize = nullptr);
    // Imports a packed DIB after checking that the block holds what its header describes; on
    // failure *why says why.
    virtual bool ImportPackedDib(const GlobalMemory& block, Failure* why = nullptr);
    // Imports a picture file, BMP, PNG, JPEG, GIF or WebP as its content shows: a BMP file
    // through ImportBitmap, the others streamed through ImportPictureRows. On failure *why says
    // why, naming path.
    virtual bool LoadBmpFile(const std::filesystem::path& path, Failure* why = nullptr);
    // Writes the picture as a 128066-byte BMP file. The file is replaced whole or, on any failure,
    // left as it was, and *why says what failed; with noReplace a file already at path is left
    // and the save fails with alreadyExists.
    virtual bool SaveBmpFile(const std::filesystem::path& path, Failure* why = nullptr,
                             CommitMode mode = CommitMode::replace);
    // Replaces the VRAM image with the first 131072 bytes of the file. A file that cannot be
    // opened or holds fewer bytes leaves the image and the modified flag as they were. The views
    // repaint whatever the result. On failure *why says what went wrong.
    virtual bool LoadRamFile(const std::filesystem::path& path, Failure* why = nullptr);
    // Imports a picture file by the rules of LoadBmpFile as a new untitled document: the spare
    // bytes cleared, no path, modified. On failure nothing changes and *why says why.
    virtual bool LoadPictureAsNew(const std::filesystem::path& path, Failure* why = nullptr);
    // Fits a decoder's rows into the picture as ImportBitmap fits a bitmap of the same pixels,
    // reading only the rows it samples. When decoding fails on the way the picture, the modified
    // flag and the views are left as they were.
    virtual Result<> ImportPictureRows(PictureRows& rows);
    // Imports a picture file as LoadBmpFile does and, from the same read, fits it by area average
    // under m_conversion's framing: the original a readout measures the picture against, as
    // FitPictureFile makes it. A BMP file is read row by row, every row, for the average.
    Result<FittedPicture> LoadPictureFileFitted(const std::filesystem::path& path);
    // Imports a picture file held in memory (an image from the clipboard) by the rules of
    // LoadBmpFile.
    virtual Result<> ImportPictureFile(std::span<const std::uint8_t> bytes);

    // Converts the picture's source again, as m_conversion and the switch now ask, from its kept
    // decode where one serves the settings, else from the file; a failure, with nothing changed,
    // when there is none (a picture cause of none) or it no longer loads.
    Result<> ReconvertPictureSource();
    // The picture's source converted as settings and the switch ask, into picture rather than
    // the document; false when there is none or it no longer loads. A decode the settings needed
    // is kept with the source for the next preview or conversion.
    bool PreviewPictureSource(const ConversionSettings& settings,
                              std::span<std::uint8_t, kPictureBytes> picture);
    const PictureSource& GetPictureSource() const { return m_pictureSource; }
    // The samples the last conversion reduced into the picture, the picture as fitted before its
    // colours were reduced; empty once the picture came from a disk image, a RAM file or a new
    // document, where there was no conversion.
    const FittedSamples& GetFittedSamples() const { return m_fitted; }
    // The width and height of the picture's source as it is read for a conversion (a JPEG at
    // the scale settings decode it at); nothing when there is none or it no longer loads.
    std::optional<std::pair<std::int32_t, std::int32_t>> PictureSourceSize(
        const ConversionSettings& settings) const;

    // One level of undo: every change of the picture (an import, a paste, a RAM file, a
    // reconversion) keeps the document as it was before, which Undo gives back: the VRAM image,
    // the picture's source, the path and title, and the modified flag. A new document and a disk
    // image read forget it; so does Undo itself.
    bool CanUndo() const { return m_undo != nullptr; }
    // False, with nothing changed, when there is nothing to undo.
    bool Undo();

    VramImage m_vram{};
    bool m_bDiffusion = true;
    // How imports sample, frame and dither; the defaults are the program's own conversion.
    ConversionSettings m_conversion;
    // Whether a picture file's decoded pixels are kept with its source, for the conversions of
    // later settings (the desktop program's); a document that converts once keeps none.
    bool m_keepDecodes = false;

private:
    // A bitmap through ImportBitmap, a decoder's rows through ImportPictureRows, their decode
    // kept as the new source's along with *kept (the one given to the conversion too when set);
    // the opening's failure when nothing was opened.
    Result<> ImportOpenedPicture(Result<OpenedPicture> opened, PictureSource source,
                                 PixelSink* alsoTo = nullptr);
    // The file or held bytes of source opened for the settings; the rows read from source's own
    // bytes, which must stay where they are while they are read.
    Result<OpenedPicture> OpenSource(const PictureSource& source,
                                     const ConversionSettings& settings) const;
    // What a load under the settings asks the decoder for.
    DecodeRequest RequestFor(const ConversionSettings& settings) const;
    // The source's kept decode converted into the picture as its load would, the source kept.
    Result<> ImportDecode(const DecodedPicture& decoded);
    // ImportPictureRows, the rows' pixels given to alsoTo as well when it is set.
    Result<> ImportRows(PictureRows& rows, PixelSink* alsoTo);
    // Called by each change of the picture once it can no longer fail, before the image is
    // written: the document as it is becomes the undo. The source moves there, as the change
    // replaces it.
    void RememberForUndo();

    struct PictureUndo {
        VramImage vram;
        PictureSource source;
        FittedSamples fitted;
        std::filesystem::path path;
        std::string title;
        bool modified = false;
    };

    PictureSource m_pictureSource;
    FittedSamples m_fitted;
    std::unique_ptr<PictureUndo> m_undo;
};

}  // namespace quorvel
