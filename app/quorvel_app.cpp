/*
 * Wires the program together and runs its start-up. The constructor only registers the message
 * hook and the commands. InitInstance then builds the settings, the document and the frame, in
 * that order, because the frame takes references to the document and to this object. It fills the
 * document, either new or from a path, before the window is sized and shown. Each failure is
 * reported through m_showMessage, which a caller may replace before InitInstance.
 */
#include "quorvel_app.h"

#include <filesystem>

#include <QApplication>
#include <QScreen>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/res/string_table.h"
#include "platform/command_ids.h"
#include "view/quorvel_view.h"

namespace quorvel {

namespace {

constexpr int kDefaultFrameShare = 3;
constexpr int kDefaultFrameParts = 4;

// Only "-" begins a switch: here "/" begins an absolute path.
bool IsSwitch(const QString& argument) { return argument.startsWith(QLatin1Char('-')); }

// A path as the shell may hand it over: a quote at the start dropped, cut at the last quote.
QString CleanPath(QString path) {
    if (path.startsWith(QLatin1Char('"'))) path.remove(0, 1);
    // Runs after the leading quote is gone; otherwise a path with only an opening quote would be
    // cut to nothing here.
    if (const auto quote = path.lastIndexOf(QLatin1Char('"')); quote >= 0) path.truncate(quote);
    return path;
}

}  // namespace

CQuorvelApp::CQuorvelApp() {
    m_showMessage = [this](const QString& text) { AfxMessageBox(GetMainWnd(), text); };
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    // m_pMainWnd is looked up when the command runs, not here, where it is still null; the command
    // needs a living frame.
    OnCommand(ID_APP_EXIT, [this] { m_pMainWnd->close(); });
}

// Defined here because the header only forward-declares CMainFrame, and unique_ptr needs the
// complete type to delete it. Members go in reverse order, so the frame dies before the commands
// and the document it refers to.
CQuorvelApp::~CQuorvelApp() = default;

bool CQuorvelApp::InitInstance(const std::vector<QString>& arguments) {
    m_pSettings = std::make_unique<QSettings>(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel"));
    QApplication::setWindowIcon(AppIcon());

    m_pDocument = std::make_unique<CQuorvelDoc>();
    m_pMainWnd = std::make_unique<CMainFrame>(*m_pDocument, m_documentCommands, *this);
    m_pMainWnd->setWindowIcon(AppIcon());
    if (!m_pMainWnd->OnCreate()) {
        // Shown before the frame is reset, since the default message box takes the frame as its
        // parent.
        m_showMessage(QString::fromUtf8(LoadResourceString(IDS_FAILED_TO_CREATE_DOC)));
        m_pMainWnd.reset();
        return false;
    }

    // The first argument that is not a switch is the document; later ones are ignored.
    const auto path = std::find_if_not(arguments.begin(), arguments.end(), IsSwitch);
    if (path == arguments.end()) {
        m_pDocument->OnNewDocument();
        m_pDocument->SendInitialUpdate();
    } else if (!OpenDocumentFile(*path)) {
        m_pMainWnd.reset();
        return false;
    }

    m_pMainWnd->OnUpdateFrameTitle();
    m_pMainWnd->UpdateCommandStates();
    // The system's default placement: most of the screen, as a new window gets it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_pMainWnd->resize(screen->availableGeometry().size() * kDefaultFrameShare /
                           kDefaultFrameParts);
    m_pMainWnd->show();
    return true;
}

bool CQuorvelApp::OpenDocumentFile(const QString& path) {
    std::error_code ec;
    const std::filesystem::path given(CleanPath(path).toStdString());
    std::filesystem::path full = std::filesystem::absolute(given, ec);
    if (ec) full = given;
    if (auto failure = m_pDocument->OnOpenDocument(full.lexically_normal())) {
        m_showMessage(DocumentFailureMessage(*failure));
        return false;
    }
    m_pDocument->SendInitialUpdate();
    return true;
}

void CQuorvelApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainWnd.get());
    dlg.exec();
}

}  // namespace quorvel
