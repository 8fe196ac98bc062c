#include "doc/quorvel_doc.h"

#include "disk/d88_image.h"
#include "framework/exceptions.h"
#include "framework/file.h"

namespace quorvel {

CQuorvelDoc::CQuorvelDoc() = default;

bool CQuorvelDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    m_vram.fill(0);
    m_pictureSource = {};
    return true;
}

void CQuorvelDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteD88Image(ar, m_vram);
        return;
    }
    m_pictureSource = {};
    ReadD88Image(ar, m_vram);
}

bool CQuorvelDoc::LoadRamFile(const std::filesystem::path& path, Failure* why) {
    bool result = false;
    Failure error;
    try {
        CStdioFile file(path, CStdioFile::Mode::read);
        // Read into a buffer of its own, so a short file leaves the image as it was.
        VramImage incoming;
        std::size_t got = 0;
        while (got < incoming.size()) {
            std::size_t n = file.Read(std::span(incoming).subspan(got));
            if (n == 0) break;
            got += n;
        }
        if (got == incoming.size()) {
            m_vram = incoming;
            m_pictureSource = {};
            SetModifiedFlag(true);
            result = true;
        } else {
            error = ShortRamFileFailure(path, got, incoming.size());
        }
    } catch (const CFileException& e) {
        error = FileExceptionFailure(e);
    }
    if (why && !result) *why = std::move(error);
    UpdateAllViews(nullptr, 0);
    return result;
}

}  // namespace quorvel
