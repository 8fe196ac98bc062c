#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "app/main_frame.h"
#include "app/path_text.h"
#include "app/quorvel_app.h"
#include "app/resource_text.h"
#include "doc/incoming_file.h"
#include "framework/document_path.h"
#include "view/wait_cursor.h"

namespace quorvel {

namespace {

// The name the save-as dialog proposes: the document's path, or for a document without a file
// its title up to the first character that a file name should not carry, then the extension.
QString ProposedName(const CDocument& doc) {
    if (!doc.GetPathName().empty()) return PathText(doc.GetPathName());
    QString title = DocumentTitle(doc);
    const QString stops = QStringLiteral(" #%;/\\");
    for (qsizetype i = 0; i < title.size(); ++i)
        if (stops.contains(title[i])) {
            title.truncate(i);
            break;
        }
    return title + QStringLiteral(".d88");
}

// A file that File Save may replace: it is there, not read-only, and both it and its folder may
// be written by this user (the new contents go to a file beside it first).
bool CanReplaceInPlace(const std::filesystem::path& path) {
    const QFileInfo file(PathText(path));
    if (!file.isFile()) return false;
    const auto writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if ((file.permissions() & writeBits) == 0) return false;
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

}  // namespace

void CQuorvelApp::OnFileNew() {
    if (!SaveModified()) return;
    m_pDocument->OnNewDocument();
    ShowDocument();
}

void CQuorvelApp::OnFileOpen() {
    const QString path = m_chooseFile(FileDialogKind::open, {});
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CQuorvelApp::OnFileSave() { DoFileSave(); }

void CQuorvelApp::OnFileSaveAs() { DoSaveAs(); }

void CQuorvelApp::OnOpenRecentFile(std::size_t index) {
    if (index >= m_recentFileList.Entries().size()) return;
    // By value: a save from the question may reorder the list meanwhile.
    const std::filesystem::path path = m_recentFileList.Entries()[index];
    if (DoOpenDocumentFile(PathText(path)) == OpenResult::failed) {
        m_recentFileList.Remove(path);
        UpdateRecentFileMenu();
    }
}

void CQuorvelApp::OnDropFiles(const QStringList& paths) {
    m_pMainWnd->ActivateFrame();
    for (const QString& path : paths) OpenDocumentFile(path);
}

bool CQuorvelApp::OpenDocumentFile(const QString& path) {
    return DoOpenDocumentFile(path) == OpenResult::opened;
}

CQuorvelApp::OpenResult CQuorvelApp::DoOpenDocumentFile(const QString& path) {
    std::optional<Failure> failure;
    const OpenResult result = TryOpenDocumentFile(path, failure);
    if (failure) m_showMessage(DocumentFailureMessage(*failure), DocumentFailureCause(*failure));
    return result;
}

CQuorvelApp::OpenResult CQuorvelApp::TryOpenDocumentFile(const QString& path,
                                                         std::optional<Failure>& failure) {
    const std::filesystem::path full = ResolveDocumentPath(ToPath(CleanShellPath(path)));
    // The file that is open already: nothing is read or asked, changes included.
    if (!m_pDocument->GetPathName().empty() &&
        IsSameDocumentPath(m_pDocument->GetPathName(), full)) {
        m_pMainWnd->activateWindow();
        return OpenResult::opened;
    }
    if (!SaveModified()) return OpenResult::cancelled;

    const Result<IncomingFile> kind = TellIncomingFile(full);
    if (!kind) {
        failure = kind.failure();
        return OpenResult::failed;
    }
    if (kind.value() == IncomingFile::picture) return OpenPictureAsNew(full, failure);

    Result<> result;
    {
        WaitCursor wait;
        result = m_pDocument->OnOpenDocument(full);
    }
    // A read that failed may have renewed the document; the window shows it either way.
    ShowDocument();
    if (!result.ok()) {
        failure = result.failure();
        return OpenResult::failed;
    }
    AddToRecentFileList(m_pDocument->GetPathName());
    return OpenResult::opened;
}

CQuorvelApp::OpenResult CQuorvelApp::OpenPictureAsNew(const std::filesystem::path& path,
                                                      std::optional<Failure>& failure) {
    Failure why;
    bool imported = false;
    {
        WaitCursor wait;
        imported = m_pDocument->LoadPictureAsNew(path, &why);
    }
    if (!imported) {
        failure = std::move(why);
        return OpenResult::failed;
    }
    // The document is no file of its own, so the recent-file list keeps what it had.
    ShowDocument();
    return OpenResult::opened;
}

bool CQuorvelApp::SaveModified() {
    if (!m_pDocument->IsModified()) return true;
    const QString name =
        m_pDocument->GetPathName().empty()
            ? DocumentTitle(*m_pDocument)
            : QString::fromStdString(CDocument::DisplayName(m_pDocument->GetPathName()));
    switch (m_askSaveChanges(ResourceText(IDS_ASK_TO_SAVE).arg(name))) {
        case SaveAnswer::yes: return DoFileSave();
        case SaveAnswer::no: return true;
        case SaveAnswer::cancel: return false;
    }
    return false;
}

bool CQuorvelApp::DoFileSave() {
    const std::filesystem::path current = m_pDocument->GetPathName();
    if (!current.empty() && CanReplaceInPlace(current)) return DoSave(current);
    return DoSaveAs();
}

bool CQuorvelApp::DoSaveAs() {
    const QString chosen = m_chooseFile(FileDialogKind::saveAs, ProposedName(*m_pDocument));
    if (chosen.isEmpty()) return false;
    // A link chosen in the dialog is saved through, so that the link itself stays a link.
    return DoSave(ResolveDocumentPath(ToPath(chosen)));
}

bool CQuorvelApp::DoSave(const std::filesystem::path& path) {
    Result<> result;
    {
        WaitCursor wait;
        result = m_pDocument->OnSaveDocument(path);
    }
    if (!result.ok()) {
        m_showMessage(DocumentFailureMessage(result.failure()),
                      DocumentFailureCause(result.failure()));
        return false;
    }
    AddToRecentFileList(m_pDocument->GetPathName());
    if (m_pMainWnd) m_pMainWnd->OnUpdateFrameTitle();
    return true;
}

void CQuorvelApp::AddToRecentFileList(const std::filesystem::path& path) {
    m_recentFileList.Add(path);
    UpdateRecentFileMenu();
}

void CQuorvelApp::UpdateRecentFileMenu() {
    if (!m_pMainWnd) return;
    std::error_code ec;
    const std::filesystem::path currentDir = std::filesystem::current_path(ec);
    QStringList labels;
    for (std::size_t i = 0; i < m_recentFileList.Entries().size(); ++i)
        labels << m_recentFileList.MenuLabel(i, ec ? std::filesystem::path() : currentDir);
    m_pMainWnd->SetRecentFileLabels(labels);
}

void CQuorvelApp::ShowDocument() {
    m_pDocument->SendInitialUpdate();
    m_pMainWnd->OnUpdateFrameTitle();
    m_pMainWnd->UpdateCommandStates();
}

}  // namespace quorvel
