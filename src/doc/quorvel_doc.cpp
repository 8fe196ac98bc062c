/*
 * Carries the document through clearing, disk image transfer, RAM file and picture loading, and
 * undo. The VRAM image, the picture source and the fitted samples change together, so that a
 * reconversion starts from what the image was made of. RememberForUndo copies the image and moves
 * the other two into a snapshot before an overwrite, and Undo moves them back.
 */
#include "doc/quorvel_doc.h"

#include <algorithm>

#include "disk/d88_image.h"
#include "framework/exceptions.h"
#include "framework/file.h"

namespace quorvel {

CQuorvelDoc::CQuorvelDoc() = default;

bool CQuorvelDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    m_vram.fill(0);
    m_pictureSource = {};
    m_fitted.clear();
    m_undo.reset();
    return true;
}

void CQuorvelDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteD88Image(ar, m_vram);
        return;
    }
    m_pictureSource = {};
    m_fitted.clear();
    m_undo.reset();
    ReadD88Image(ar, m_vram);
}

void CQuorvelDoc::RememberForUndo() {
    auto undo = std::make_unique<PictureUndo>();
    undo->vram = m_vram;
    undo->source = std::move(m_pictureSource);
    // Moved-from members hold unspecified values; the reset makes IsNone() true until the change
    // sets a source of its own.
    m_pictureSource = {};
    undo->fitted = std::move(m_fitted);
    m_fitted.clear();
    undo->path = GetPathName();
    undo->title = GetTitle();
    undo->modified = IsModified();
    m_undo = std::move(undo);
}

bool CQuorvelDoc::Undo() {
    if (!m_undo) return false;
    // Taken out first, so CanUndo() is already false when the views update.
    const std::unique_ptr<PictureUndo> undo = std::move(m_undo);
    m_vram = undo->vram;
    m_pictureSource = std::move(undo->source);
    m_fitted = std::move(undo->fitted);
    if (undo->path.empty())
        ClearPathName();
    else
        SetPathName(undo->path);
    SetTitle(undo->title);
    SetModifiedFlag(undo->modified);
    UpdateAllViews(nullptr, 0);
    return true;
}

bool CQuorvelDoc::LoadPictureAsNew(const std::filesystem::path& path, Failure* why) {
    if (!LoadBmpFile(path, why)) return false;
    // Nothing of the document before stays in the new one, where no conversion would reach it.
    std::fill(m_vram.begin() + kPictureBytes, m_vram.end(), std::uint8_t{0});
    ClearPathName();
    SetModifiedFlag(true);
    return true;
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
            // A read may return fewer bytes than asked; only 0 means the end of the file.
            if (n == 0) break;
            got += n;
        }
        if (got == incoming.size()) {
            // Reached only after a full read: the old image is kept before it is overwritten, and
            // the source is left at none, so a RAM file cannot be reconverted.
            RememberForUndo();
            m_vram = incoming;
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
