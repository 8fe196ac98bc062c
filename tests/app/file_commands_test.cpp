#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include "app/main_frame.h"
#include "app/quorvel_app.h"
#include "framework/command_ids.h"
#include "support/picture_encoders.h"
#include "support/temp_dir.h"
#include "view/quorvel_view.h"

using namespace quorvel;
using quorvel::testing::ReadBytes;
using quorvel::testing::TempDir;
using quorvel::testing::WriteBytes;

namespace {

QString Native(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Lowers the largest file this process may write, as a full disk would, until destroyed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // A write past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with an error that the code under test can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered; an unprivileged process may raise that again up to the
        // hard limit, which the destructor depends on.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back first, so that no write can meet the low limit with the default
        // signal action in force.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the saved limit and handler a second time, perhaps while another limit
    // is in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

}  // namespace

// The file commands through the commands, with the dialogs and questions answered by the test.
class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newRenewsTheDocumentAndKeepsTheZoom();
    void saveChangesQuestionOnNew();
    void questionAnswersOnOpenAndExit();
    void openShowsThePictureAndTitle();
    void openFailures();
    void failureMessagesByCause();
    void openOfTheOpenFileReadsNothing();
    void openFollowsLinksAndStripsQuotes();
    void closingAsksAndCancelKeepsTheWindow();
    void endOfSessionAsks();
    void saveAndSaveAs();
    void saveOnReadOnlyOrDeletedFileAsksForAName();
    void failedSaveKeepsTheOldFileAndTheDocument();
    void recentFilesNewestFirstInTheMenu();
    void recentEntryThatFailsLeavesTheList();
    void recentFilesReadAtStartAndWrittenAtExit();
    void twoDroppedFilesOpenInTurn();
    void picturesComeInByEveryWayAndDiskImagesStillOpen();
    void shellOpenRequestShowsAndOpens();
    void requestsWaitingForADialogAreFewAndFailInOneMessage();

private:
    // Asks the current app on each call, so the result stays right after init() has replaced the
    // app in the middle of a test.
    CQuorvelDoc& Doc() { return *m_app->GetDocument(); }
    CMainFrame& Frame() { return *m_app->GetMainWnd(); }
    // Leaves 0x55 as a mark that none of the saved pictures here begins with: found later, it
    // shows that the change is still there or was written to a file. The byte is set directly, so
    // the flag is set by hand.
    void Modify() {
        Doc().m_vram[0] = 0x55;
        Doc().SetModifiedFlag();
    }
    // Writes through a document of its own, so the app's document, title and recent list stay
    // untouched. Returns an empty path if the save failed.
    std::filesystem::path SavedPicture(const std::string& name, std::uint8_t first) {
        CQuorvelDoc saved;
        saved.m_vram[0] = first;
        const auto path = m_dir / name;
        return saved.OnSaveDocument(path).ok() ? path : std::filesystem::path();
    }
    std::unique_ptr<CQuorvelApp> StartApp();
    // Takes only visible entries, in menu order. An empty list still gives one label, the disabled
    // placeholder.
    QStringList RecentLabels() {
        QStringList labels;
        for (unsigned id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id)
            if (QAction* entry = Frame().CommandAction(id); entry->isVisible())
                labels << entry->text();
        return labels;
    }
    std::vector<std::filesystem::path> Recent() { return m_app->GetRecentFileList().Entries(); }
    // Drops the files on the frame as a file manager would and lets the drop end.
    void Drop(const std::vector<std::filesystem::path>& files, const QString& extra = {}) {
        QMimeData data;
        QList<QUrl> urls;
        for (const auto& file : files) urls << QUrl::fromLocalFile(Native(file));
        // The extra address goes between the first and second file, so at least one file must be
        // given. It shows whether something that is no local file disturbs the ones around it.
        if (!extra.isEmpty()) urls.insert(1, QUrl(extra));
        data.setUrls(urls);
        const QPoint centre = Frame().rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Frame(), &enter);
        // A failed check in here leaves only Drop: the test is marked as failed, but the caller
        // goes on.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Frame(), &drop);
        QVERIFY(drop.isAccepted());
    }

    // Declared before m_app, so both folders outlive the app when the test object is destroyed.
    TempDir m_settings;
    TempDir m_dir;
    QString m_startDir;
    std::unique_ptr<CQuorvelApp> m_app;
    QStringList m_messages;
    QStringList m_causes;  // the line below each message
    QStringList m_questions;
    SaveAnswer m_answer = SaveAnswer::cancel;
    // What the file dialog's replacement returns; empty stands for a cancelled dialog.
    QString m_chosen;
    // The name the app last handed to the file dialog, for checking what it proposes.
    QString m_proposed;
    int m_dialogs = 0;
};

void FileCommandsTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // This process's own settings, so that tests running beside it see none of its lists.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Native(m_settings.path()));
    // One test changes the current folder, and cleanup() goes back to this one.
    m_startDir = QDir::currentPath();
}

// The app comes back not yet initialised, so a test can start two of them side by side; the caller
// runs InitInstance. The callbacks hold this object's address and write to its lists, whichever
// app calls them.
std::unique_ptr<CQuorvelApp> FileCommandsTest::StartApp() {
    auto app = std::make_unique<CQuorvelApp>();
    app->m_showMessage = [this](const QString& text, const QString& cause) {
        m_messages << text;
        m_causes << cause;
    };
    app->m_askSaveChanges = [this](const QString& text) {
        m_questions << text;
        return m_answer;
    };
    // The kind of dialog is ignored: open and save get the same m_chosen, and m_dialogs counts
    // both.
    app->m_chooseFile = [this](FileDialogKind, const QString& proposed) {
        ++m_dialogs;
        m_proposed = proposed;
        return m_chosen;
    };
    return app;
}

void FileCommandsTest::init() {
    // Both stores are emptied before InitInstance, because the app reads its recent files there.
    QSettings().remove(QString());
    QSettings(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel")).clear();
    m_messages.clear();
    m_causes.clear();
    m_questions.clear();
    m_chosen.clear();
    m_proposed.clear();
    m_dialogs = 0;
    m_answer = SaveAnswer::cancel;
    // Some tests call init() again between cases. The new app is then built first, and the old one
    // is destroyed by the assignment.
    m_app = StartApp();
    QVERIFY(m_app->InitInstance({}));
}

void FileCommandsTest::cleanup() {
    m_app.reset();
    QDir::setCurrent(m_startDir);
}

void FileCommandsTest::newRenewsTheDocumentAndKeepsTheZoom() {
    const auto path = SavedPicture("a.d88", 0x11);
    QVERIFY(m_app->OpenDocumentFile(Native(path)));
    // One step in gives the zoom 1 that must still hold after New, whereas picture, path and title
    // are reset. The document is unmodified, so no question may appear.
    Frame().GetActiveView()->OnViewZoomIn();
    QVERIFY(Frame().RouteCommand(ID_FILE_NEW));
    QCOMPARE(Frame().windowTitle(), QStringLiteral("無題 - Quorvel"));
    QCOMPARE(Doc().m_vram[0], 0);
    QVERIFY(Doc().GetPathName().empty());
    QCOMPARE(Frame().GetActiveView()->m_nZoom, 1);
    QVERIFY(m_questions.isEmpty());
}

// Goes through the answers in turn: cancel keeps the change, yes leads to the save dialog, which
// may itself be cancelled or given a name, and no throws the change away.
void FileCommandsTest::saveChangesQuestionOnNew() {
    Modify();
    m_answer = SaveAnswer::cancel;
    Frame().RouteCommand(ID_FILE_NEW);
    QCOMPARE(m_questions, QStringList{QStringLiteral("無題 への変更を保存しますか?")});
    QVERIFY(Doc().IsModified());

    // Yes on an untitled document asks for a name; cancelling that cancels the command.
    m_answer = SaveAnswer::yes;
    m_chosen.clear();
    Frame().RouteCommand(ID_FILE_NEW);
    QCOMPARE(m_proposed, QStringLiteral("無題.d88"));
    QVERIFY(Doc().IsModified());

    // With a name given, the command runs to its end: the change is saved, then the document is
    // renewed. The file therefore holds 0x55 while the open document is back at 0.
    m_chosen = Native(m_dir / "kept.d88");
    Frame().RouteCommand(ID_FILE_NEW);
    QVERIFY(!Doc().IsModified());
    QCOMPARE(Doc().m_vram[0], 0);
    CQuorvelDoc reread;
    QVERIFY(reread.OnOpenDocument(m_dir / "kept.d88").ok());
    QCOMPARE(reread.m_vram[0], 0x55);

    Modify();
    m_answer = SaveAnswer::no;
    Frame().RouteCommand(ID_FILE_NEW);
    QVERIFY(!Doc().IsModified());
    QCOMPARE(Doc().m_vram[0], 0);
}

void FileCommandsTest::questionAnswersOnOpenAndExit() {
    const auto other = SavedPicture("other.d88", 0x22);
    const auto mine = SavedPicture("mine.d88", 0x11);
    struct Case {
        bool exit;
        SaveAnswer answer;
        bool goesOn;
    };
    const Case cases[] = {
        {false, SaveAnswer::yes, true},     {false, SaveAnswer::no, true},
        {false, SaveAnswer::cancel, false}, {true, SaveAnswer::yes, true},
        {true, SaveAnswer::no, true},       {true, SaveAnswer::cancel, false},
    };
    for (const Case& c : cases) {
        // An exit case closes the window, so each case gets a new app, which also empties the
        // lists of questions and messages.
        init();
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        QVERIFY(m_app->OpenDocumentFile(Native(mine)));
        Modify();
        m_answer = c.answer;
        const bool ran =
            c.exit ? Frame().RouteCommand(ID_APP_EXIT) : m_app->OpenDocumentFile(Native(other));
        QCOMPARE(m_questions, QStringList{QStringLiteral("mine.d88 への変更を保存しますか?")});
        // The file is read back through a separate document; its first byte is 0x55 exactly when
        // the answer was yes.
        QCOMPARE(
            ReadBytes(mine).size() > 0 &&
                [&] {
                    CQuorvelDoc reread;
                    return reread.OnOpenDocument(mine).ok() && reread.m_vram[0] == 0x55;
                }(),
            c.answer == SaveAnswer::yes);
        if (c.exit) {
            // The command counts as handled even when the exit was cancelled, so its result says
            // nothing about the answer; the window's visibility does.
            QVERIFY(ran);
            QCOMPARE(Frame().isVisible(), !c.goesOn);
        } else {
            QCOMPARE(ran, c.goesOn);
            QCOMPARE(Doc().GetPathName() == other, c.goesOn);
            QCOMPARE(Doc().IsModified(), !c.goesOn);
        }
        QVERIFY(m_messages.isEmpty());
        // Put the file back as it was for the next case.
        QVERIFY(!SavedPicture("mine.d88", 0x11).empty());
    }
}

void FileCommandsTest::openShowsThePictureAndTitle() {
    m_chosen = Native(SavedPicture("b.d88", 0x22));
    QVERIFY(Frame().RouteCommand(ID_FILE_OPEN));
    QCOMPARE(Doc().m_vram[0], 0x22);
    QCOMPARE(Frame().windowTitle(), QStringLiteral("b.d88 - Quorvel"));
    QVERIFY(m_messages.isEmpty());

    // The cancelled dialog is still a handled command, and the picture stays.
    m_chosen.clear();
    QVERIFY(Frame().RouteCommand(ID_FILE_OPEN));
    QCOMPARE(Doc().m_vram[0], 0x22);
}

void FileCommandsTest::openFailures() {
    // A file that cannot be opened leaves the document as it was, modified flag included.
    Modify();
    m_answer = SaveAnswer::no;
    QVERIFY(!m_app->OpenDocumentFile(Native(m_dir / "missing.d88")));
    QCOMPARE(m_messages, QStringList{Native(m_dir / "missing.d88") +
                                     QStringLiteral(" が見つかりませんでした。")});
    QVERIFY(Doc().IsModified());
    QCOMPARE(Doc().m_vram[0], 0x55);

    // One that is neither a disk image nor a picture is refused before anything is read.
    const std::uint8_t garbage[] = {9, 9, 9, 9};
    // Four bytes are too few for either format, and the document keeps its changed byte and flag.
    quorvel::testing::WriteBytes(m_dir / "garbage.d88", garbage);
    QVERIFY(!m_app->OpenDocumentFile(Native(m_dir / "garbage.d88")));
    QCOMPARE(m_messages.last(), QStringLiteral("予期しないﾌｧｲﾙ形式です。"));
    QVERIFY(Doc().IsModified());
    QCOMPARE(Doc().m_vram[0], 0x55);

    // One that fails while reading leaves an untitled, black, unmodified document.
    std::vector<std::uint8_t> cut = ReadBytes(SavedPicture("cut.d88", 0x22));
    cut.resize(cut.size() / 2);
    WriteBytes(m_dir / "cut.d88", cut);
    QVERIFY(!m_app->OpenDocumentFile(Native(m_dir / "cut.d88")));
    // The message is the same as for garbage.d88; the renewed document is what tells the two
    // failures apart.
    QCOMPARE(m_messages.last(), QStringLiteral("予期しないﾌｧｲﾙ形式です。"));
    QVERIFY(!Doc().IsModified());
    QCOMPARE(Doc().m_vram[0], 0);
    QCOMPARE(Frame().windowTitle(), QStringLiteral("無題 - Quorvel"));
}

// Each case starts from good.d88 open and changed, then opens one path that must fail. Checked are
// the message, the line below it, whether the document was kept or renewed, and that the failed
// path did not enter the recent list.
void FileCommandsTest::failureMessagesByCause() {
    const auto good = SavedPicture("good.d88", 0x44);
    std::vector<std::uint8_t> bytes = ReadBytes(good);
    bytes.resize(bytes.size() / 2);
    WriteBytes(m_dir / "cut.d88", bytes);
    WriteBytes(m_dir / "locked.d88", ReadBytes(good));
    std::filesystem::permissions(m_dir / "locked.d88", std::filesystem::perms::none);
    // Permissions do not hold root back, so the locked file can be read there and its case is
    // skipped.
    const bool canReadLocked = !ReadBytes(m_dir / "locked.d88").empty();  // so for root
    std::filesystem::create_directory(m_dir / "folder.d88");
    // A FIFO whose writer waits: reading it would hold the window as long.
    QCOMPARE(mkfifo((m_dir / "fifo.d88").c_str(), 0600), 0);
    // On Linux, opening a FIFO for both reading and writing returns at once, while opening it only
    // for writing would wait for a reader. The descriptor stays open through the loop, so a read
    // of the FIFO would block instead of reporting its end.
    const int writer = open((m_dir / "fifo.d88").c_str(), O_RDWR);
    QVERIFY(writer >= 0);

    struct Case {
        std::filesystem::path path;
        QString message;
        QString cause;  // the line below the message where the message leaves it unsaid
        bool renewed;   // failed while reading, so the document is untitled and black
    };
    const std::vector<Case> cases = {
        {m_dir / "missing.d88", Native(m_dir / "missing.d88") + " が見つかりませんでした。", "",
         false},
        {m_dir / "folder.d88", Native(m_dir / "folder.d88") + " へのｱｸｾｽは拒否されました。",
         "フォルダーです。", false},
        {good / "inside.d88", Native(good / "inside.d88") + " には無効なﾊﾟｽが含まれています。",
         "フォルダーではないものをフォルダーとして指しています。", false},
        {m_dir / "locked.d88", Native(m_dir / "locked.d88") + " へのｱｸｾｽは拒否されました。",
         "アクセスが許されていません。", false},
        {m_dir / "fifo.d88", Native(m_dir / "fifo.d88") + " へのｱｸｾｽは拒否されました。",
         "通常のファイルではありません(FIFOやデバイスなど)。", false},
        // It tells 0 bytes, as an empty picture would, but cannot be read.
        {"/proc/self/mem", "/proc/self/mem へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。", "",
         false},
        {m_dir / "cut.d88", "予期しないﾌｧｲﾙ形式です。", "", true},
    };
    for (const Case& c : cases) {
        if (c.path == m_dir / "locked.d88" && canReadLocked) continue;
        // When the case before left good.d88 open, this call reads nothing and asks nothing. The
        // messages are cleared after it, so only the failing open is counted.
        QVERIFY(m_app->OpenDocumentFile(Native(good)));
        Modify();
        m_messages.clear();
        m_answer = SaveAnswer::no;
        m_causes.clear();
        QVERIFY(!m_app->OpenDocumentFile(Native(c.path)));
        QCOMPARE(m_messages, QStringList{c.message});
        QCOMPARE(m_causes, QStringList{c.cause});
        QCOMPARE(Doc().IsModified(), !c.renewed);
        QCOMPARE(Doc().GetPathName().empty(), c.renewed);
        QCOMPARE(Doc().m_vram[0], c.renewed ? 0 : 0x55);
        QCOMPARE(Frame().windowTitle(), c.renewed ? QStringLiteral("無題 - Quorvel")
                                                  : QStringLiteral("good.d88 - Quorvel"));
        // good.d88 stays in front: a path that failed is not entered.
        QCOMPARE(Recent().front(), good);
    }
    close(writer);
}

void FileCommandsTest::openOfTheOpenFileReadsNothing() {
    const auto path = SavedPicture("c.d88", 0x33);
    QVERIFY(m_app->OpenDocumentFile(Native(path)));
    Modify();
    // The same file in another spelling, with a "." in the path. The surviving 0x55 shows that it
    // was recognised and not read again.
    QVERIFY(m_app->OpenDocumentFile(Native(m_dir.path() / "." / "c.d88")));
    QVERIFY(m_questions.isEmpty());
    QVERIFY(Doc().IsModified());
    QCOMPARE(Doc().m_vram[0], 0x55);
}

void FileCommandsTest::openFollowsLinksAndStripsQuotes() {
    const auto path = SavedPicture("target.d88", 0x66);
    std::filesystem::create_symlink(path, m_dir / "link.d88");
    // The argument is a quoted path with more text behind the closing quote; only what is between
    // the quotes may be used. The document then carries the path of the link's target, and so do
    // the title and later comparisons.
    QVERIFY(m_app->OpenDocumentFile(QLatin1Char('"') + Native(m_dir / "link.d88") +
                                    QStringLiteral("\" trailing")));
    QCOMPARE(Doc().GetPathName(), path);
    QCOMPARE(Frame().windowTitle(), QStringLiteral("target.d88 - Quorvel"));
    // The link names the open document, so nothing is read again.
    Modify();
    QVERIFY(m_app->OpenDocumentFile(Native(m_dir / "link.d88")));
    QCOMPARE(Doc().m_vram[0], 0x55);
    QVERIFY(m_questions.isEmpty());
}

void FileCommandsTest::closingAsksAndCancelKeepsTheWindow() {
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    Modify();
    m_answer = SaveAnswer::cancel;
    // The command is handled with either answer; only the window shows whether the exit went
    // through.
    QVERIFY(Frame().RouteCommand(ID_APP_EXIT));
    QVERIFY(Frame().isVisible());
    m_answer = SaveAnswer::no;
    QVERIFY(Frame().RouteCommand(ID_APP_EXIT));
    QVERIFY(!Frame().isVisible());
}

void FileCommandsTest::endOfSessionAsks() {
    bool asked = false;
    // Notes that it was called and grants leave in one expression, as the assignment itself yields
    // true.
    const auto allow = [&asked] { return asked = true; };
    QVERIFY(m_app->OnQueryEndSession(allow));
    QVERIFY(!asked);  // nothing to lose, so the session is not even asked for leave to ask

    Modify();
    m_answer = SaveAnswer::cancel;
    // False holds the session's end up, here because the question was cancelled.
    QVERIFY(!m_app->OnQueryEndSession(allow));
    QCOMPARE(m_questions.size(), 1);
    // Without leave to ask there is no one to answer.
    QVERIFY(m_app->OnQueryEndSession([] { return false; }));
    QCOMPARE(m_questions.size(), 1);
    m_answer = SaveAnswer::no;
    QVERIFY(m_app->OnQueryEndSession(allow));
    // Answering no lets the session end but discards nothing yet, unlike File New, which renews
    // the document.
    QVERIFY(Doc().IsModified());
}

void FileCommandsTest::saveAndSaveAs() {
    // An untitled document is saved through the dialog, which proposes its title.
    Modify();
    m_chosen = Native(m_dir / "first.d88");
    QVERIFY(Frame().RouteCommand(ID_FILE_SAVE));
    QCOMPARE(m_proposed, QStringLiteral("無題.d88"));
    QCOMPARE(m_dialogs, 1);
    QVERIFY(!Doc().IsModified());
    QCOMPARE(Doc().GetPathName(), m_dir / "first.d88");
    QCOMPARE(Frame().windowTitle(), QStringLiteral("first.d88 - Quorvel"));
    QCOMPARE(Recent(), std::vector{m_dir / "first.d88"});

    // Then File Save writes the file without asking.
    Doc().m_vram[0] = 0x77;
    Doc().SetModifiedFlag();
    QVERIFY(Frame().RouteCommand(ID_FILE_SAVE));
    // The count still stands at 1 from the first save; m_chosen was not cleared, so a dialog
    // opened by mistake would go unnoticed without it.
    QCOMPARE(m_dialogs, 1);
    CQuorvelDoc reread;
    QVERIFY(reread.OnOpenDocument(m_dir / "first.d88").ok());
    QCOMPARE(reread.m_vram[0], 0x77);

    // Save As proposes the path and moves the document to the new name.
    m_chosen = Native(m_dir / "second.d88");
    QVERIFY(Frame().RouteCommand(ID_FILE_SAVE_AS));
    QCOMPARE(m_proposed, Native(m_dir / "first.d88"));
    QCOMPARE(Doc().GetPathName(), m_dir / "second.d88");
    QCOMPARE(Frame().windowTitle(), QStringLiteral("second.d88 - Quorvel"));
    // Save As puts the new name in front and keeps the old one behind it.
    QCOMPARE(Recent(), (std::vector{m_dir / "second.d88", m_dir / "first.d88"}));

    // A cancelled Save As changes nothing.
    Modify();
    m_chosen.clear();
    QVERIFY(Frame().RouteCommand(ID_FILE_SAVE_AS));
    QVERIFY(Doc().IsModified());
    QCOMPARE(Doc().GetPathName(), m_dir / "second.d88");
    QVERIFY(m_messages.isEmpty());
}

void FileCommandsTest::saveOnReadOnlyOrDeletedFileAsksForAName() {
    // On the second pass the first file's change is still unsaved; this answer lets the next open
    // go ahead.
    m_answer = SaveAnswer::no;
    for (const bool deleted : {false, true}) {
        const auto path = SavedPicture(deleted ? "deleted.d88" : "readonly.d88", 0x11);
        // The content from before the change, to show that a read-only file was not written.
        const std::vector<std::uint8_t> before = ReadBytes(path);
        QVERIFY(m_app->OpenDocumentFile(Native(path)));
        if (deleted)
            std::filesystem::remove(path);
        else
            std::filesystem::permissions(
                path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
        Modify();
        m_dialogs = 0;
        m_chosen.clear();
        QVERIFY(Frame().RouteCommand(ID_FILE_SAVE));
        // Save turns into Save As with the old path proposed. The dialog is cancelled here, so the
        // change stays in the document and a deleted file must not come back.
        QCOMPARE(m_dialogs, 1);
        QCOMPARE(m_proposed, Native(path));
        QVERIFY(Doc().IsModified());
        QCOMPARE(std::filesystem::exists(path), !deleted);
        if (!deleted) QCOMPARE(ReadBytes(path), before);
    }
}

void FileCommandsTest::failedSaveKeepsTheOldFileAndTheDocument() {
    // A folder of its own, so that the listing of its entries below shows exactly what this test
    // leaves behind.
    TempDir dir;
    const auto path = dir / "kept.d88";
    QVERIFY(CQuorvelDoc().OnSaveDocument(path).ok());
    const std::vector<std::uint8_t> before = ReadBytes(path);
    QVERIFY(m_app->OpenDocumentFile(Native(path)));
    Modify();
    {
        // A quarter of a full image, so that writing fails partway. The block ends the limit
        // before the results are read, and an early return from a failed check ends it too.
        FileSizeLimit limit(static_cast<rlim_t>(before.size() / 4));
        // True says only that the command was handled; that the save failed shows in the messages.
        QVERIFY(Frame().RouteCommand(ID_FILE_SAVE));
        // A new name from the dialog is left without a file at all.
        m_chosen = Native(dir / "new.d88");
        QVERIFY(Frame().RouteCommand(ID_FILE_SAVE_AS));
    }
    const QString full = QStringLiteral(" へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。");
    QCOMPARE(m_messages, (QStringList{Native(path) + full, Native(dir / "new.d88") + full}));
    QCOMPARE(ReadBytes(path), before);
    // Only the old file is left: no new.d88 and no partly written or temporary file beside it.
    QCOMPARE(dir.Entries(), std::vector<std::string>{"kept.d88"});
    QVERIFY(Doc().IsModified());
    // The failed Save As has not moved the document to the new name either, nor entered that name
    // in the recent list.
    QCOMPARE(Doc().GetPathName(), path);
    QCOMPARE(Frame().windowTitle(), QStringLiteral("kept.d88 - Quorvel"));
    QCOMPARE(Recent(), std::vector{path});
}

void FileCommandsTest::recentFilesNewestFirstInTheMenu() {
    QCOMPARE(RecentLabels(), QStringList{QStringLiteral("最近使ったファイル")});
    QVERIFY(!Frame().CommandAction(ID_FILE_MRU_FILE1)->isEnabled());

    // Has to come before the files are opened, as the labels leave the folder out only for files
    // in the current one.
    QDir::setCurrent(Native(m_dir.path()));
    for (const char* name : {"1.d88", "2.d88", "R&D.d88", "4.d88", "5.d88"})
        QVERIFY(m_app->OpenDocumentFile(Native(SavedPicture(name, 0x10))));
    // Five files for four places: after 5.d88 the list is 5, 4, R&D, 2, and 1.d88 has dropped out.
    // Opening R&D.d88 again moves it to the front without a second entry: R&D, 5, 4, 2. In the
    // label its "&" is doubled, as a single one would mark a mnemonic.
    QVERIFY(m_app->OpenDocumentFile(Native(m_dir / "R&D.d88")));
    QCOMPARE(Recent(),
             (std::vector{m_dir / "R&D.d88", m_dir / "5.d88", m_dir / "4.d88", m_dir / "2.d88"}));
    // Files of the current folder show by name; the digit is the mnemonic.
    QCOMPARE(RecentLabels(), (QStringList{"&1 R&&D.d88", "&2 5.d88", "&3 4.d88", "&4 2.d88"}));
    QVERIFY(Frame().CommandAction(ID_FILE_MRU_FILE1)->isEnabled());

    // The third entry is 4.d88; opening it from the menu also moves it to the front and shifts the
    // two before it down.
    QVERIFY(Frame().RouteCommand(ID_FILE_MRU_FILE3));
    QCOMPARE(Doc().GetPathName(), m_dir / "4.d88");
    QCOMPARE(RecentLabels(), (QStringList{"&1 4.d88", "&2 R&&D.d88", "&3 5.d88", "&4 2.d88"}));
}

void FileCommandsTest::recentEntryThatFailsLeavesTheList() {
    const auto a = SavedPicture("a.d88", 0x11);
    const auto b = SavedPicture("b.d88", 0x22);
    QVERIFY(m_app->OpenDocumentFile(Native(a)));
    QVERIFY(m_app->OpenDocumentFile(Native(b)));
    Modify();

    // A cancelled question is no failure of the file: the entry stays.
    m_answer = SaveAnswer::cancel;
    // b was opened last, so a.d88 is the second entry.
    QVERIFY(Frame().RouteCommand(ID_FILE_MRU_FILE2));
    QCOMPARE(Recent(), (std::vector{b, a}));

    std::filesystem::remove(a);
    m_answer = SaveAnswer::no;
    QVERIFY(Frame().RouteCommand(ID_FILE_MRU_FILE2));
    QCOMPARE(m_messages, QStringList{Native(a) + QStringLiteral(" が見つかりませんでした。")});
    // The entry goes because its file is missing. The open document b and its change stay, even
    // though the question was to be answered with no.
    QCOMPARE(Recent(), std::vector{b});
    QCOMPARE(RecentLabels().size(), 1);
    QVERIFY(Doc().IsModified());
    QCOMPARE(Doc().GetPathName(), b);
}

void FileCommandsTest::recentFilesReadAtStartAndWrittenAtExit() {
    const auto a = SavedPicture("a.d88", 0x11);
    const auto b = SavedPicture("b.d88", 0x22);
    QVERIFY(m_app->OpenDocumentFile(Native(a)));
    QVERIFY(m_app->OpenDocumentFile(Native(b)));
    // Writes the list; the app is destroyed after that, so the next ones can get it only from the
    // settings.
    QCOMPARE(m_app->ExitInstance(), 0);
    m_app.reset();

    // Two copies at once: each starts with what was stored and the last to end decides.
    auto first = StartApp();
    auto second = StartApp();
    QVERIFY(first->InitInstance({}));
    QVERIFY(second->InitInstance({}));
    QCOMPARE(first->GetRecentFileList().Entries(), (std::vector{b, a}));
    // Traced: both start with b, a. The first app makes that a, b and the second c, b, a. The
    // second ends last, so its order is stored whole and nothing of the first app's is merged in.
    QVERIFY(first->OpenDocumentFile(Native(a)));
    QVERIFY(second->OpenDocumentFile(Native(SavedPicture("c.d88", 0x33))));
    first->ExitInstance();
    second->ExitInstance();
    QSettings settings(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel"));
    settings.beginGroup(QStringLiteral("Recent File List"));
    QCOMPARE(settings.childKeys(), (QStringList{"File1", "File2", "File3"}));
    QCOMPARE(settings.value("File1").toString(), Native(m_dir / "c.d88"));
    QCOMPARE(settings.value("File2").toString(), Native(b));
    QCOMPARE(settings.value("File3").toString(), Native(a));
}

void FileCommandsTest::twoDroppedFilesOpenInTurn() {
    const auto first = SavedPicture("first.d88", 0x11);
    const auto second = SavedPicture("second.d88", 0x22);
    QVERIFY(Frame().acceptDrops());
    Drop({first, second}, QStringLiteral("https://example.com/x"));

    // Files may be opened only after the drop event has returned, hence the wait. The document
    // ends on the second file, and the list shows that the first was opened before it; the web
    // address between them causes no message.
    QTRY_COMPARE(Doc().GetPathName(), second);
    QCOMPARE(Doc().m_vram[0], 0x22);
    QCOMPARE(Recent(), (std::vector{second, first}));
    QVERIFY(m_messages.isEmpty());
}

// A photo that comes in by the open dialog, a drop or an open request, on a changed picture: the
// question, then the picture the picture load makes of it in an untitled, changed document that
// Undo takes back. A disk image opens as ever; anything else leaves the document as it was.
void FileCommandsTest::picturesComeInByEveryWayAndDiskImagesStillOpen() {
    const auto mine = SavedPicture("mine.d88", 0x11);
    const auto other = SavedPicture("other.d88", 0x22);
    WriteBytes(m_dir / "photo.jpg", quorvel::testing::EncodeJpeg(900, 600, quorvel::testing::Busy));
    WriteBytes(m_dir / "notes.txt", std::vector<std::uint8_t>(3000, 'x'));
    // A third of the photo still starts like a JPEG but ends early, so it is taken for a picture
    // and then fails to load.
    std::vector<std::uint8_t> cut = ReadBytes(m_dir / "photo.jpg");
    cut.resize(cut.size() / 3);
    WriteBytes(m_dir / "cut.jpg", cut);
    Failure cutWhy;
    // Asks the loader itself for the failure, so the text expected further down follows the
    // loader. It must not be empty, or the damaged picture could not be told from the plain text
    // file.
    QVERIFY(!CQuorvelDoc().LoadBmpFile(m_dir / "cut.jpg", &cutWhy));
    QVERIFY(!CauseText(cutWhy, Language::japanese).empty());
    struct Way {
        // Goes into the failure output together with the file name, as all combinations run
        // through the same checks.
        const char* name;
        std::function<void(const std::filesystem::path&)> bring;
    };
    const Way ways[] = {
        {"open dialog",
         [this](const auto& path) {
             m_chosen = Native(path);
             Frame().RouteCommand(ID_FILE_OPEN);
         }},
        {"drop", [this](const auto& path) { Drop({path}); }},
        {"open request", [this](const auto& path) { m_app->OnShellOpenRequest(Native(path)); }},
    };
    enum class Kind { picture, disk, neither, damaged };
    const std::pair<std::filesystem::path, Kind> files[] = {
        {m_dir / "photo.jpg", Kind::picture},
        {other, Kind::disk},
        {m_dir / "notes.txt", Kind::neither},
        {m_dir / "cut.jpg", Kind::damaged},
    };
    // Three ways times four files, each run on a new app with mine.d88 open and changed.
    for (const Way& way : ways)
        for (const auto& [file, kind] : files) {
            const QByteArray name = QByteArray(way.name) + ' ' + file.filename().string().c_str();
            init();
            QVERIFY(m_app->OpenDocumentFile(Native(mine)));
            Modify();
            Doc().m_conversion.resampling = Resampling::area;
            m_answer = SaveAnswer::no;
            way.bring(file);
            // The question may come only after the way in has returned, so it is waited for. It is
            // asked once for all four files, even for those that turn out to be unusable.
            QTRY_VERIFY2(!m_questions.isEmpty(), name);
            QCOMPARE(m_questions, QStringList{QStringLiteral("mine.d88 への変更を保存しますか?")});
            // Only a disk image enters the recent list; an imported picture leaves mine.d88 in
            // front.
            QCOMPARE(Recent().front(), kind == Kind::disk ? other : mine);
            switch (kind) {
                case Kind::picture: {
                    CQuorvelDoc loaded;
                    // The reference must convert with the same settings as the app's document, or
                    // the bytes would differ for reasons that have nothing to do with the way in.
                    loaded.m_conversion = Doc().m_conversion;
                    QVERIFY(loaded.LoadBmpFile(file));
                    QVERIFY2(
                        std::equal(loaded.m_vram.begin(), loaded.m_vram.begin() + kPictureBytes,
                                   Doc().m_vram.begin()),
                        name);
                    QCOMPARE(Frame().windowTitle(), QStringLiteral("無題 - Quorvel"));
                    QVERIFY(Doc().GetPathName().empty());
                    QVERIFY(Doc().IsModified());
                    QVERIFY(m_messages.isEmpty());
                    // Back to the changed disk image, its name with it.
                    QVERIFY(Frame().RouteCommand(ID_EDIT_UNDO));
                    QCOMPARE(Frame().windowTitle(), QStringLiteral("mine.d88 - Quorvel"));
                    QCOMPARE(Doc().m_vram[0], 0x55);
                    QVERIFY(Doc().IsModified());
                    break;
                }
                case Kind::disk:
                    QCOMPARE(Doc().GetPathName(), other);
                    QCOMPARE(Doc().m_vram[0], 0x22);
                    QVERIFY(!Doc().IsModified());
                    QVERIFY(m_messages.isEmpty());
                    // An opened disk image replaces the document and leaves nothing to undo,
                    // unlike the imported picture.
                    QVERIFY(!Frame().CommandAction(ID_EDIT_UNDO)->isEnabled());
                    break;
                case Kind::neither:
                case Kind::damaged:
                    QCOMPARE(m_messages, QStringList{QStringLiteral("予期しないﾌｧｲﾙ形式です。")});
                    // A picture's cause is told below, the disk reader's is not.
                    QCOMPARE(m_causes,
                             QStringList{kind == Kind::damaged ? QString::fromStdString(CauseText(
                                                                     cutWhy, Language::japanese))
                                                               : QString()});
                    QCOMPARE(Doc().GetPathName(), mine);
                    QCOMPARE(Doc().m_vram[0], 0x55);
                    QVERIFY(Doc().IsModified());
                    break;
            }
        }
}

void FileCommandsTest::shellOpenRequestShowsAndOpens() {
    const auto path = SavedPicture("asked.d88", 0x44);
    // The request has to bring the window back from its minimised state as well as open the file.
    // Without a dialog in the way it acts at once, so nothing is waited for.
    Frame().showMinimized();
    m_app->OnShellOpenRequest(Native(path));
    QVERIFY(Frame().isVisible() && !Frame().isMinimized());
    QCOMPARE(Doc().GetPathName(), path);
    QCOMPARE(Recent(), std::vector{path});
}

void FileCommandsTest::requestsWaitingForADialogAreFewAndFailInOneMessage() {
    const auto last = SavedPicture("last.d88", 0x44);
    // Paths to files that are never created, so each one that is tried must fail.
    const auto missing = [this](int i) { return m_dir / ("missing" + std::to_string(i) + ".d88"); };
    QDialog dialog(&Frame());
    dialog.setModal(true);
    dialog.show();
    // Requests are held back only while a modal dialog is open, so the test first makes sure that
    // one is.
    QVERIFY(QApplication::activeModalWidget() == &dialog);
    for (int i = 0; i < 10; ++i) m_app->OnShellOpenRequest(Native(missing(i)));
    // A repeat counts as the latest; of all, the last four wait.
    m_app->OnShellOpenRequest(Native(missing(7)));
    // Traced: 0 to 9 come in, then 7 again, which moves behind 9, then last.d88. The four that
    // wait are 8, 9, 7 and last.
    m_app->OnShellOpenRequest(Native(last));
    // Gives the event loop time to open something too early; neither a message nor a path may
    // appear.
    QTest::qWait(300);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(Doc().GetPathName().empty());

    dialog.close();
    QTRY_COMPARE(Doc().GetPathName(), last);
    // Of the four, 8, 9 and 7 fail. The one message names the first of them, 8, and the line below
    // counts the other 2.
    QCOMPARE(m_messages,
             QStringList{Native(missing(8)) + QStringLiteral(" が見つかりませんでした。")});
    QCOMPARE(m_causes, QStringList{QStringLiteral("ほかに 2 件のファイルも開けませんでした。")});
    QCOMPARE(Recent(), std::vector{last});
}

QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
