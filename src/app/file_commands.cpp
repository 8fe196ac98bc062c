#include <filesystem>
#include <system_error>

#include <QGuiApplication>

#include "app/main_frame.h"
#include "app/quorvel_app.h"
#include "app/resource_text.h"

namespace quorvel {

namespace {

// A path as the shell may hand it over: a quote at the start dropped, cut at the last quote.
QString CleanPath(QString path) {
    if (path.startsWith(QLatin1Char('"'))) path.remove(0, 1);
    if (const auto quote = path.lastIndexOf(QLatin1Char('"')); quote >= 0) path.truncate(quote);
    return path;
}

std::filesystem::path AbsolutePath(const QString& path) {
    return CDocument::FullPath(path.toStdString());
}

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// The name the save-as dialog proposes for a document without a file: its title up to the first
// character that a file name should not start a suffix with, then the extension.
QString ProposedName(const CDocument& doc) {
    if (!doc.GetPathName().empty()) return ToQString(doc.GetPathName().string());
    QString title = DocumentTitle(doc);
    const QString stops = QStringLiteral(" #%;/\\");
    for (qsizetype i = 0; i < title.size(); ++i)
        if (stops.contains(title[i])) {
            title.truncate(i);
            break;
        }
    return title + QStringLiteral(".d88");
}

// A file that File Save may write over: it is there and not read-only.
bool CanWriteInPlace(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    return (status.permissions() & std::filesystem::perms::owner_write) !=
           std::filesystem::perms::none;
}

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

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

bool CQuorvelApp::OpenDocumentFile(const QString& path) {
    const std::filesystem::path full = AbsolutePath(CleanPath(path));
    // The file that is open already: nothing is read or asked, changes included.
    if (!m_pDocument->GetPathName().empty() && m_pDocument->GetPathName() == full) {
        m_pMainWnd->activateWindow();
        return true;
    }
    if (!SaveModified()) return false;

    DocumentResult result;
    {
        WaitCursor wait;
        result = m_pDocument->OnOpenDocument(full);
    }
    // A read that failed may have renewed the document; the window shows it either way.
    ShowDocument();
    if (!result.ok()) {
        m_showMessage(DocumentFailureMessage(result.failure()));
        return false;
    }
    return true;
}

bool CQuorvelApp::SaveModified() {
    if (!m_pDocument->IsModified()) return true;
    const QString name = m_pDocument->GetPathName().empty()
                             ? DocumentTitle(*m_pDocument)
                             : ToQString(CDocument::DisplayName(m_pDocument->GetPathName()));
    switch (m_askSaveChanges(ResourceText(IDS_ASK_TO_SAVE).arg(name))) {
        case SaveAnswer::yes: return DoFileSave();
        case SaveAnswer::no: return true;
        case SaveAnswer::cancel: return false;
    }
    return false;
}

bool CQuorvelApp::DoFileSave() {
    const std::filesystem::path current = m_pDocument->GetPathName();
    if (!current.empty() && CanWriteInPlace(current)) return DoSave(current);
    const QString chosen = m_chooseFile(FileDialogKind::saveAs, ProposedName(*m_pDocument));
    if (chosen.isEmpty()) return false;
    return DoSave(AbsolutePath(chosen));
}

bool CQuorvelApp::DoSave(const std::filesystem::path& path) {
    DocumentResult result;
    {
        WaitCursor wait;
        result = m_pDocument->OnSaveDocument(path);
    }
    if (!result.ok()) {
        m_showMessage(DocumentFailureMessage(result.failure()));
        return false;
    }
    if (m_pMainWnd) m_pMainWnd->OnUpdateFrameTitle();
    return true;
}

void CQuorvelApp::ShowDocument() {
    m_pDocument->SendInitialUpdate();
    m_pMainWnd->OnUpdateFrameTitle();
    m_pMainWnd->UpdateCommandStates();
}

}  // namespace quorvel
