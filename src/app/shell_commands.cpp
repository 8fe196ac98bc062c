#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/path_text.h"
#include "app/quorvel_app.h"
#include "app/resource_text.h"
#include "app/shell_open_server.h"

namespace quorvel {

namespace {

// How soon a shell open request that found a dialog open looks again.
constexpr int kShellOpenRetryMs = 200;
// The most requests that wait, the latest kept. Each open replaces the document the one before
// opened, so only the last stays open and no more than the recent-file list's four leave a trace;
// an unbounded queue only let a flood of requests take memory and raise box after box.
constexpr std::size_t kMaxWaitingShellOpenRequests = 4;

}  // namespace

bool CQuorvelApp::ProcessShellCommand(const CCommandLineInfo& info) {
    using ShellCommand = CCommandLineInfo::ShellCommand;
    switch (info.m_nShellCommand) {
        case ShellCommand::fileNew: OnFileNew(); return true;
        case ShellCommand::fileOpen:
            if (OpenDocumentFile(info.m_strFileName)) return true;
            m_nExitCode = 1;
            return false;
        case ShellCommand::filePrint:
        case ShellCommand::filePrintTo:
            // The program has no printing: the file is opened as for a print, then the program
            // ends without a window.
            if (!info.m_strFileName.isEmpty() && !OpenDocumentFile(info.m_strFileName))
                m_nExitCode = 1;
            return false;
        case ShellCommand::fileDde:
            // The shell's open request, as the file association makes it: a path goes to the
            // copy of this user's that runs already, which then has the file and the recent-file
            // list it writes.
            if (!info.m_strFileName.isEmpty() && HandToRunningCopy(info.m_strFileName)) {
                m_bWriteSettings = false;
                return false;
            }
            OnFileNew();
            if (info.m_strFileName.isEmpty()) {
                // Started to answer a request that comes later: shown when it comes.
                m_bShowMainWindow = false;
                return true;
            }
            // No copy runs: this one opens the file, as the running copy would have, and stays
            // with its empty document if that fails.
            OpenDocumentFile(info.m_strFileName);
            return true;
        case ShellCommand::appUnregister: Unregister(info.m_bRunEmbedded); return false;
    }
    return false;
}

void CQuorvelApp::Unregister(bool quiet) {
    m_bWriteSettings = false;
    const QString fileName = m_pSettings->fileName();
    m_pSettings->clear();
    m_pSettings->sync();
    bool removed = m_pSettings->status() == QSettings::NoError;
    // Where the settings are a file, it goes too, and the maker's folder once nothing is left in
    // it.
    if (const QFileInfo file(fileName); removed && file.isFile()) {
        removed = QFile::remove(fileName);
        QDir().rmdir(file.absolutePath());
    }
    if (!removed) m_nExitCode = 1;
    if (quiet) return;
    if (removed)
        m_showMessage(ResourceText(IDS_UNREG_DONE), {});
    else
        m_showMessage(DocumentFailureMessage({Failure::Kind::fileError,
                                              CFileException::accessDenied, ToPath(fileName), ""}),
                      {});
}

int CQuorvelApp::ExitInstance() {
    if (m_bWriteSettings && m_pSettings) {
        m_recentFileList.WriteList(*m_pSettings);
        m_pSettings->sync();
    }
    return m_nExitCode;
}

bool CQuorvelApp::HandToRunningCopy(const QString& path) {
    const std::optional<QString> name = ShellOpenServer::DefaultName();
    // The running copy's working folder may be another: the path goes as the open step takes it.
    return name &&
           SendShellOpenRequest(*name, PathText(CDocument::FullPath(ToPath(CleanShellPath(path)))));
}

void CQuorvelApp::StartShellOpenServer() {
    m_pShellOpenServer = std::make_unique<ShellOpenServer>();
    QObject::connect(m_pShellOpenServer.get(), &ShellOpenServer::openRequested, m_pMainWnd.get(),
                     [this](const QString& path) { OnShellOpenRequest(path); });
    const std::optional<QString> name = ShellOpenServer::DefaultName();
    if (name && m_pShellOpenServer->Listen(*name)) return;
    m_pShellOpenServer.reset();
    // No request can reach this copy, so it does not wait for one out of sight.
    m_bShowMainWindow = true;
}

void CQuorvelApp::OnShellOpenRequest(const QString& path) {
    // A repeated request counts once, as the latest.
    std::erase(m_shellOpenRequests, path);
    m_shellOpenRequests.push_back(path);
    if (m_shellOpenRequests.size() > kMaxWaitingShellOpenRequests) m_shellOpenRequests.pop_front();
    ServeShellOpenRequests();
}

void CQuorvelApp::ServeShellOpenRequests() {
    // A request that comes during the open step of an earlier one waits for the loop below.
    if (m_bServingShellOpenRequests || m_shellOpenRequests.empty()) return;
    if (QApplication::activeModalWidget() != nullptr) {
        // One look pending at a time, however many requests came.
        if (m_bShellOpenRetryPending) return;
        m_bShellOpenRetryPending = true;
        QTimer::singleShot(kShellOpenRetryMs, m_pMainWnd.get(), [this] {
            m_bShellOpenRetryPending = false;
            ServeShellOpenRequests();
        });
        return;
    }
    m_bServingShellOpenRequests = true;
    // The failures of the requests taken one after another are told in one box at the end.
    std::vector<Failure> failures;
    while (!m_shellOpenRequests.empty()) {
        const QString path = m_shellOpenRequests.front();
        m_shellOpenRequests.pop_front();
        if (!m_pMainWnd->isVisible()) ShowMainWindow();
        m_pMainWnd->ActivateFrame();
        std::optional<Failure> failure;
        TryOpenDocumentFile(path, failure);
        if (failure) failures.push_back(std::move(*failure));
        if (!m_shellOpenRequests.empty() || failures.empty()) continue;
        QString cause = DocumentFailureCause(failures.front());
        if (failures.size() > 1) {
            if (!cause.isEmpty()) cause += QLatin1Char('\n');
            cause += ResourceText(IDS_MORE_REQUESTS_FAILED).arg(failures.size() - 1);
        }
        const QString text = DocumentFailureMessage(failures.front());
        failures.clear();
        m_showMessage(text, cause);
    }
    m_bServingShellOpenRequests = false;
}

bool CQuorvelApp::OnQueryEndSession(const std::function<bool()>& allowsInteraction) {
    if (!m_pDocument || !m_pDocument->IsModified()) return true;
    // Without leave to ask there is no one to answer, and the session ends as it must.
    if (!allowsInteraction()) return true;
    return SaveModified();
}

}  // namespace quorvel
