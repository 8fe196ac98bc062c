#pragma once

#include <filesystem>

#include "disk/vram_image.h"
#include "doc/picture_format.h"
#include "platform/document.h"

namespace quorvel {

// The program's one document: the VRAM image and the error-diffusion switch.
class CQuorvelDoc : public CDocument {
public:
    CQuorvelDoc();

    // Clears the whole VRAM image, spare bytes included; keeps the diffusion switch.
    bool OnNewDocument() override;
    // Writes or reads the D88 disk image.
    void Serialize(CArchive& ar) override;

    // Replaces the VRAM image with the first 131072 bytes of the file. A file that cannot be
    // opened or holds fewer bytes leaves the image and the modified flag as they were. The views
    // repaint whatever the result.
    virtual bool LoadRamFile(const std::filesystem::path& path);

    VramImage m_vram{};
    bool m_bDiffusion = true;
};

}  // namespace quorvel
