#include "app/quorvel_app.h"

#include <QApplication>
#include <QScreen>
#include <QSessionManager>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/conversion_dlg.h"
#include "app/conversion_settings_store.h"
#include "app/interface_font.h"
#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/path_text.h"
#include "app/qt_translation.h"
#include "app/resource_text.h"
#include "app/shell_open_server.h"
#include "app/view_settings_store.h"
#include "framework/command_ids.h"
#include "framework/file.h"
#include "view/quorvel_view.h"
#include "view/wait_cursor.h"

namespace quorvel {

namespace {

constexpr int kDefaultFrameShare = 3;
constexpr int kDefaultFrameParts = 4;

const QString kOrganization = QStringLiteral("Pellwyn");
const QString kApplication = QStringLiteral("Quorvel");

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// The file QSettings keeps the program's settings in, found without opening it: the probe is
// named for a file inside that one, where none can be, so it reads nothing that could wait.
QString SettingsFileName() {
    const QString inside = QStringLiteral("/.conf");
    const QSettings probe(
        QSettings::NativeFormat, QSettings::UserScope,
        kOrganization + QLatin1Char('/') + kApplication + QStringLiteral(".conf/"), QString());
    QString name = probe.fileName();
    if (!name.endsWith(inside)) return {};
    name.chop(inside.size());
    return name;
}
#endif

}  // namespace

CQuorvelApp::CQuorvelApp() {
    m_showMessage = [this](const QString& text, const QString& cause) {
        AfxMessageBox(GetMainWnd(), text, cause);
    };
    m_askSaveChanges = [this](const QString& text) { return AskSaveChanges(GetMainWnd(), text); };
    m_chooseFile = [this](FileDialogKind kind, const QString& proposed) {
        return ChooseDocumentFile(GetMainWnd(), kind, proposed);
    };
    m_chooseConversion =
        [this](const ConversionSettings& current) -> std::optional<ConversionSettings> {
        // The preview keeps the decodes it makes with the document's source.
        CQuorvelDoc& doc = *m_pDocument;
        ConversionDlg::Preview preview;
        if (!doc.GetPictureSource().IsNone())
            preview = [&doc](const ConversionSettings& settings,
                             std::span<std::uint8_t, kPictureBytes> picture) {
                return doc.PreviewPictureSource(settings, picture);
            };
        ConversionDlg dlg(GetMainWnd(), current, doc.m_bDiffusion, std::move(preview));
        if (const auto size = doc.PictureSourceSize(current))
            dlg.SetSourceSize(size->first, size->second);
        if (dlg.exec() != QDialog::Accepted) return std::nullopt;
        return dlg.Settings();
    };
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_EDIT_CONVERSION_SETTINGS, [this] { OnEditConversionSettings(); });
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_APP_EXIT, [this] { m_pMainWnd->close(); });
    for (unsigned id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id)
        OnCommand(id, [this, id] { OnOpenRecentFile(id - ID_FILE_MRU_FILE1); });
    OnUpdateCommand(ID_FILE_MRU_FILE1,
                    [this](CCmdUI& ui) { ui.Enable(!m_recentFileList.Entries().empty()); });
    m_documentCommands.OnCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    m_documentCommands.OnCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    m_documentCommands.OnCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    m_documentCommands.OnUpdateCommand(
        ID_EDIT_UNDO, [this](CCmdUI& ui) { ui.Enable(m_pDocument && m_pDocument->CanUndo()); });
}

CQuorvelApp::~CQuorvelApp() = default;

bool CQuorvelApp::InitInstance(const std::vector<QString>& arguments) {
    InstallQtTranslation();
    UseInterfaceFont();
    OpenSettings();
    QApplication::setWindowIcon(AppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    m_recentFileList.ReadList(*m_pSettings);

    m_pDocument = std::make_unique<CQuorvelDoc>();
    // Each change of the settings converts the picture from the pixels kept at its load.
    m_pDocument->m_keepDecodes = true;
    m_pDocument->m_conversion = ReadConversionSettings(*m_pSettings);
    m_pMainWnd = std::make_unique<CMainFrame>(*m_pDocument, m_documentCommands, *this);
    m_pMainWnd->setWindowIcon(AppIcon());
    m_pMainWnd->m_pSettings = m_pSettings.get();
    if (!m_pMainWnd->OnCreate()) {
        m_showMessage(ResourceText(IDS_FAILED_TO_CREATE_DOC), {});
        m_pMainWnd.reset();
        m_nExitCode = 1;
        return false;
    }

    m_pMainWnd->m_canClose = [this] { return SaveModified(); };
    // The diffusion switch applies to the picture at once, as new settings do.
    m_pMainWnd->GetActiveView()->m_conversionChanged = [this] { ReconvertPicture(); };
    KeepViewSettings(*m_pSettings, *m_pMainWnd->GetActiveView());
    m_pMainWnd->m_openDroppedFiles = [this](const QStringList& files) { OnDropFiles(files); };
    QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, m_pMainWnd.get(),
        [this](QSessionManager& manager) {
            if (!OnQueryEndSession([&manager] { return manager.allowsInteraction(); }))
                manager.cancel();
        },
        Qt::DirectConnection);
    UpdateRecentFileMenu();

    if (!ProcessShellCommand(ParseCommandLine(arguments))) {
        m_pMainWnd.reset();
        return false;
    }
    StartShellOpenServer();
    if (m_bShowMainWindow) ShowMainWindow();
    m_pMainWnd->DragAcceptFiles();
    return true;
}

void CQuorvelApp::OpenSettings() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // QSettings reads its files as it is made and would wait on a FIFO for a writer, a save would
    // put a file in its place, and a save opens and reads the lock beside it first: what of them
    // is not a regular file is left alone, and this run keeps its settings in memory only, those
    // of a readable file read in.
    if (const QString fileName = SettingsFileName(); !fileName.isEmpty()) {
        for (const QString& name : {fileName, fileName + QStringLiteral(".lock")}) {
            try {
                const CStdioFile file(ToPath(name), CStdioFile::Mode::readRegular);
            } catch (const CFileException& e) {
                if (e.m_cause != CFileException::notRegularFile &&
                    e.m_cause != CFileException::isDirectory)
                    continue;
                m_pSettings = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
                m_bWriteSettings = false;
                if (name != fileName) {
                    const QSettings stored(fileName, QSettings::NativeFormat);
                    for (const QString& key : stored.allKeys())
                        m_pSettings->setValue(key, stored.value(key));
                }
                const Failure failure = FileExceptionFailure(e);
                m_showMessage(DocumentFailureMessage(failure),
                              DocumentFailureCause(failure) + QLatin1Char('\n') +
                                  ResourceText(IDS_SETTINGS_NOT_USED));
                return;
            }
        }
        // That file alone: the organisation's and the system's files are no settings of ours.
        m_pSettings = std::make_unique<QSettings>(fileName, QSettings::NativeFormat);
        return;
    }
#endif
    m_pSettings = std::make_unique<QSettings>(kOrganization, kApplication);
}

void CQuorvelApp::ShowMainWindow() {
    // The system's default placement: most of the screen, as a new window gets it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_pMainWnd->resize(screen->availableGeometry().size() * kDefaultFrameShare /
                           kDefaultFrameParts);
    m_pMainWnd->show();
}

void CQuorvelApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainWnd.get());
    dlg.exec();
}

void CQuorvelApp::OnEditUndo() {
    // The undo may give back a file's name with its picture.
    if (m_pDocument->Undo()) m_pMainWnd->OnUpdateFrameTitle();
}

void CQuorvelApp::OnEditConversionSettings() {
    const std::optional<ConversionSettings> chosen = m_chooseConversion(m_pDocument->m_conversion);
    if (!chosen) return;
    m_pDocument->m_conversion = *chosen;
    WriteConversionSettings(*m_pSettings, *chosen);
    ReconvertPicture();
}

void CQuorvelApp::ReconvertPicture() {
    if (m_pDocument->GetPictureSource().IsNone()) return;
    Result<> reconverted;
    {
        const WaitCursor wait;
        reconverted = m_pDocument->ReconvertPictureSource();
    }
    if (!reconverted)
        m_showMessage(ResourceText(IDS_SOURCE_RELOAD_FAILED),
                      QString::fromStdString(CauseText(reconverted.failure(), Language::japanese)));
}

}  // namespace quorvel
