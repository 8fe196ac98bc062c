/*
 * Starts the application object in this process with chosen command lines and checks what follows:
 * the return of InitInstance, the messages, the main window, the document and the exit status.
 * Messages go to a list through a replaced callback. The executable has a second role: when main
 * finds the second-start switch in front, it runs one start of the program and prints the outcome,
 * which a test reads through QProcess. The tests share one settings folder, and outside Windows
 * one runtime folder, so initTestCase must set both before the first start, and the tests that put
 * something odd there remove it again.
 */
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/path_text.h"
#include "app/quorvel_app.h"
#include "app/shell_open_server.h"
#include "support/picture_encoders.h"
#include "support/temp_dir.h"

using namespace quorvel;
using quorvel::testing::TempDir;

namespace {

// One start of the program and what came of it. The callback keeps the address of this object, so
// a Started must stay where it was built: after a move it would still write to the old one.
struct Started {
    std::unique_ptr<CQuorvelApp> app = std::make_unique<CQuorvelApp>();
    QStringList messages;
    // What InitInstance returned, which is not the same as success: printing and unregistering
    // give false with exit status 0. Whether a start failed is told by ExitInstance.
    bool ok = false;

    // The arguments come without the program's own name.
    explicit Started(std::vector<QString> arguments) {
        // Set before InitInstance, because the messages under test are shown while it runs.
        app->m_showMessage = [this](const QString& text, const QString&) { messages << text; };
        ok = app->InitInstance(arguments);
    }
};

// Expected messages are built with the function the program itself uses for paths, so they match
// on each platform.
QString Native(const std::filesystem::path& path) { return PathText(path); }

// Started with this first, then a settings folder, the test program is a second start of the
// desktop program with the arguments after them: it prints what it would have shown and ends with
// the program's status.
const QString kSecondStart = QStringLiteral("--second-start");

// Must run before the first QSettings is made: setPath does not reach objects that exist already.
// On Windows the native format is the registry, and the folder has no effect there.
void KeepSettingsIn(const QString& folder) {
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

// No event loop is started here, so a path meant for a running copy has to be handed over by the
// time InitInstance returns.
int RunSecondStart(const QString& settings, const QStringList& arguments) {
    KeepSettingsIn(settings);
    QTextStream out(stdout);
    Started started(std::vector<QString>(arguments.begin(), arguments.end()));
    for (const QString& message : started.messages) out << message << '\n';
    // The parent test compares the whole output, so this text and its newline must agree with the
    // one in aSecondStartHandsItsPathToTheRunningCopy.
    if (started.app->GetMainWnd() != nullptr) out << "a window of its own\n";
    return started.app->ExitInstance();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase before the
// others. Each test makes its own picture files in a local folder; the settings are what can carry
// over from one to the next.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pathThatOpensShowsItsPictureAndTitle();
    void pathThatFailsEndsWithoutAWindow();
    void failureMessages();
    void printingPrintsNothingAndEnds();
    void ddeWaitsHiddenForAnOpenRequest();
    void ddeWithAPathAndNoRunningCopyOpensItHere();
    void ddeWithAPathThatFailsKeepsAnEmptyWindow();
    void aSecondStartHandsItsPathToTheRunningCopy();
    void photosComeInFromTheCommandLineAndOpenRequests();
    void unregisterRemovesTheSettings();
    void settingsThatAreNoFileAreLeftAlone();
    void aLockThatIsNoFileKeepsTheSettingsUnsaved();

private:
    // Lives as long as the test object in main, so it outlasts all the starts. Its path is also
    // passed to the second process, which thereby uses the same settings.
    TempDir m_settings;
    TempDir m_runtime;
};

void StartupTest::initTestCase() {
    // Settings of this process alone: a test here removes them.
    KeepSettingsIn(Native(m_settings.path()));
#ifndef _WIN32
    // Open requests in a folder of this run's and the copies it starts: another run of these
    // tests at the same time would take them. (Windows: each run's wine prefix has its own pipes.)
    std::filesystem::permissions(m_runtime.path(), std::filesystem::perms::owner_all);
    // A child process inherits the environment, so a second start looks for the running copy in
    // the same folder. Qt expects a runtime folder open to its owner alone, hence the permissions
    // set first.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Native(m_runtime.path())));
#endif
}

// The first argument that is no switch is the path: an unknown switch before it and a further word
// after it change nothing and bring no message.
void StartupTest::pathThatOpensShowsItsPictureAndTitle() {
    TempDir dir;
    CQuorvelDoc saved;
    // A marker byte, by which the loaded document is recognised below.
    saved.m_vram[0] = 0x1F;
    QVERIFY(saved.OnSaveDocument(dir / "picture.d88").ok());

    Started started({QStringLiteral("-switch"), Native(dir / "picture.d88"), "ignored"});
    QCOMPARE(started.messages, QStringList());
    QVERIFY(started.ok);
    QCOMPARE(started.app->GetMainWnd()->windowTitle(), QStringLiteral("picture.d88 - Quorvel"));
    QCOMPARE(started.app->GetDocument()->m_vram[0], 0x1F);
    QVERIFY(!started.app->GetDocument()->IsModified());
    QVERIFY(started.app->GetMainWnd()->isVisible());
}

// With a plain path, a failed open ends the start: InitInstance gives false, there is one message
// and no main window is left. The same failure after -dde keeps a window, as
// ddeWithAPathThatFailsKeepsAnEmptyWindow shows.
void StartupTest::pathThatFailsEndsWithoutAWindow() {
    TempDir dir;
    const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    quorvel::testing::WriteBytes(dir / "garbage.d88", garbage);
    // The argument is relative but the message names the absolute path, worked out from this
    // process's current folder. No file of that name may exist there.
    const QString missing = QDir::toNativeSeparators(
        QDir::current().absoluteFilePath(QStringLiteral("no-such-file.d88")));
    struct Case {
        QString argument;
        QString message;
    };
    // The second case keeps its quotes inside the argument; the message shows the path without
    // them. The third file exists, so it fails by its content and gets a text that names no file.
    const Case cases[] = {
        {QStringLiteral("no-such-file.d88"), missing + QStringLiteral(" が見つかりませんでした。")},
        {QStringLiteral("\"no-such-file.d88\""),
         missing + QStringLiteral(" が見つかりませんでした。")},
        {Native(dir / "garbage.d88"), QStringLiteral("予期しないﾌｧｲﾙ形式です。")},
    };
    for (const Case& c : cases) {
        Started started({c.argument});
        QVERIFY(!started.ok);
        QCOMPARE(started.messages, QStringList{c.message});
        QVERIFY(started.app->GetMainWnd() == nullptr);
    }
}

void StartupTest::failureMessages() {
    using Kind = Failure::Kind;
    // A file's message names it as the program prints paths, with the platform's separators.
    const std::filesystem::path file = "/d/a.d88";
    struct Case {
        Kind kind;
        CFileException::Cause cause;
        const char* message;  // %1 for the file
    };
    // The cause chooses the text for fileError alone; the other kinds have one text each, without
    // a file name. So fileError with diskFull and with fileTooLarge both give the full-disk text,
    // while none and genericException share the unknown-error text.
    const Case cases[] = {
        {Kind::formatError, CFileException::none, "予期しないﾌｧｲﾙ形式です。"},
        {Kind::fileError, CFileException::genericException,
         "%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"},
        {Kind::fileError, CFileException::none, "%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"},
        {Kind::fileError, CFileException::accessDenied, "%1 へのｱｸｾｽは拒否されました。"},
        {Kind::fileError, CFileException::diskFull, "%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"},
        {Kind::fileError, CFileException::endOfFile, "%1 の末尾以降にｱｸｾｽしようとしました。"},
        // Finer causes take the text of the standard cause they stand under.
        {Kind::fileError, CFileException::isDirectory, "%1 へのｱｸｾｽは拒否されました。"},
        {Kind::fileError, CFileException::permissionDenied, "%1 へのｱｸｾｽは拒否されました。"},
        {Kind::fileError, CFileException::folderNotFound, "%1 には無効なﾊﾟｽが含まれています。"},
        {Kind::fileError, CFileException::notDirectory, "%1 には無効なﾊﾟｽが含まれています。"},
        {Kind::fileError, CFileException::fileTooLarge,
         "%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"},
        {Kind::loadFailed, CFileException::none, "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"},
        {Kind::saveFailed, CFileException::none, "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。"},
    };
    // Texts without %1 pass through the replacement unchanged, so one comparison serves the whole
    // table.
    for (const Case& c : cases)
        QCOMPARE(DocumentFailureMessage({c.kind, c.cause, file, ""}),
                 QString::fromUtf8(c.message).replace(QStringLiteral("%1"), Native(file)));
}

void StartupTest::printingPrintsNothingAndEnds() {
    TempDir dir;
    QVERIFY(CQuorvelDoc().OnSaveDocument(dir / "print.d88").ok());
    // Switches match in either case. -PT is followed by printer, driver and port, which must not
    // be taken for more files; -p gets the same words here and ignores them too.
    for (const char* command : {"-p", "-PT"}) {
        Started started({command, Native(dir / "print.d88"), "printer", "driver", "port"});
        QVERIFY(!started.ok);
        QVERIFY(started.messages.isEmpty());
        QVERIFY(started.app->GetMainWnd() == nullptr);
        QCOMPARE(started.app->ExitInstance(), 0);
    }
    // Only a file that can't be found makes a print start fail: it gives a message and status 1,
    // where the loop above had silence and 0.
    Started missing({"-p", Native(dir / "missing.d88")});
    QVERIFY(!missing.ok);
    QCOMPARE(missing.messages, QStringList{Native(dir / "missing.d88") +
                                           QStringLiteral(" が見つかりませんでした。")});
    QCOMPARE(missing.app->ExitInstance(), 1);
}

// Without a path, -dde gives a hidden window, an empty document and a listening server. The print
// request is sent first and must neither show the window nor bring a message; the open request
// then does the showing.
void StartupTest::ddeWaitsHiddenForAnOpenRequest() {
    TempDir dir;
    CQuorvelDoc saved;
    saved.m_vram[0] = 0x2A;
    QVERIFY(saved.OnSaveDocument(dir / "asked.d88").ok());

    Started started({"-dde"});
    QVERIFY(started.ok);
    CMainFrame* frame = started.app->GetMainWnd();
    QVERIFY(frame != nullptr && !frame->isVisible());
    QVERIFY(started.app->GetDocument()->GetPathName().empty());
    const ShellOpenServer* server = started.app->GetShellOpenServer();
    QVERIFY(server != nullptr);

    // Written without waiting: the server reads on this thread's event loop, and a Windows pipe
    // takes nothing in before its reader reads.
    QLocalSocket print;
    // Both sockets outlive the loop, since their bytes may still be waiting when it ends and
    // destroying a socket closes its connection.
    QLocalSocket open;
    for (auto [client, command] : {std::pair{&print, "print"}, std::pair{&open, "open"}}) {
        client->connectToServer(server->FullServerName());
        QVERIFY(client->waitForConnected(1000));
        // The request is the command with the quoted path in UTF-8, so a file /t/asked.d88 is sent
        // as [open("/t/asked.d88")].
        client->write("[" + QByteArray(command) + "(\"" + Native(dir / "asked.d88").toUtf8() +
                      "\")]");
        client->disconnectFromServer();
    }
    // The waiting macro turns the event loop, and only then are the requests read.
    QTRY_VERIFY(frame->isVisible());
    QCOMPARE(started.app->GetDocument()->GetPathName(), dir / "asked.d88");
    QCOMPARE(started.app->GetDocument()->m_vram[0], 0x2A);
    QCOMPARE(frame->windowTitle(), QStringLiteral("asked.d88 - Quorvel"));
    QVERIFY(started.messages.isEmpty());
}

// With no running copy to take the path, this start opens it and shows its window at once. That
// relies on the earlier tests having destroyed their applications, and their servers with them.
void StartupTest::ddeWithAPathAndNoRunningCopyOpensItHere() {
    TempDir dir;
    CQuorvelDoc saved;
    saved.m_vram[0] = 0x5A;
    QVERIFY(saved.OnSaveDocument(dir / "shell.d88").ok());
    Started opened({"-dde", Native(dir / "shell.d88")});
    QVERIFY(opened.ok);
    QVERIFY(opened.app->GetMainWnd() != nullptr && opened.app->GetMainWnd()->isVisible());
    QCOMPARE(opened.app->GetDocument()->GetPathName(), dir / "shell.d88");
    QCOMPARE(opened.app->GetDocument()->m_vram[0], 0x5A);
    QVERIFY(opened.messages.isEmpty());
}

void StartupTest::ddeWithAPathThatFailsKeepsAnEmptyWindow() {
    TempDir dir;
    Started failed({"-dde", Native(dir / "missing.d88")});
    // Unlike a plain path that fails, this start goes on: one message, then a visible window with
    // an untitled document.
    QVERIFY(failed.ok);
    QVERIFY(failed.app->GetMainWnd() != nullptr && failed.app->GetMainWnd()->isVisible());
    QVERIFY(failed.app->GetDocument()->GetPathName().empty());
    QCOMPARE(failed.messages.size(), 1);
}

void StartupTest::aSecondStartHandsItsPathToTheRunningCopy() {
    TempDir dir;
    CQuorvelDoc saved;
    saved.m_vram[0] = 0x3C;
    QVERIFY(saved.OnSaveDocument(dir / "handed.d88").ok());
    // The shell's open goes to the running copy; a start with a plain path has a window of its
    // own, as every start of the program does.
    const struct {
        QStringList arguments;
        bool handed;
    } cases[] = {{{"-dde", "handed.d88"}, true}, {{"handed.d88"}, false}};
    for (const auto& c : cases) {
        // A fresh running copy for each case, so that the second case starts from an untitled
        // document and its last check means something.
        Started first({});
        QVERIFY(first.ok);
        QVERIFY(first.app->GetShellOpenServer() != nullptr);

        // The path as typed in the second copy's working folder, which the first does not share.
        QProcess second;
        second.setWorkingDirectory(Native(dir.path()));
        // In text mode, so that Windows' line ends read as the newlines the second start prints.
        second.start(QCoreApplication::applicationFilePath(),
                     QStringList{kSecondStart, Native(m_settings.path())} + c.arguments,
                     QIODevice::ReadWrite | QIODevice::Text);
        QVERIFY(second.waitForStarted(30000));
        // Waits by turning this thread's event loop, not with waitForFinished, which would block
        // it: the first copy lives on this thread and could not answer the second one meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const QByteArray printed = second.readAllStandardOutput();
        if (c.handed) {
            // The second process may end before the first copy has read the request, so this is
            // waited for as well.
            QTRY_COMPARE_WITH_TIMEOUT(first.app->GetDocument()->GetPathName(), dir / "handed.d88",
                                      30000);
            QCOMPARE(first.app->GetDocument()->m_vram[0], 0x3C);
            QCOMPARE(first.app->GetMainWnd()->windowTitle(),
                     QStringLiteral("handed.d88 - Quorvel"));
            QCOMPARE(first.app->GetRecentFileList().Entries().front(), dir / "handed.d88");
            QCOMPARE(printed, QByteArray());
        } else {
            QCOMPARE(printed, QByteArray("a window of its own\n"));
            // Gives a request sent by mistake the chance to be handled before the document is
            // checked; without it the check could pass too early.
            QCoreApplication::processEvents();
            QVERIFY(first.app->GetDocument()->GetPathName().empty());
        }
        QVERIFY(first.messages.isEmpty());
    }
}

// A photo given on the command line, with the shell's switch or without, or sent to a running
// copy as an open request: the picture the picture load makes of it, untitled and changed.
void StartupTest::photosComeInFromTheCommandLineAndOpenRequests() {
    TempDir dir;
    quorvel::testing::WriteBytes(dir / "photo.jpg",
                                 quorvel::testing::EncodeJpeg(700, 500, quorvel::testing::Busy));
    // Compares the application's document with one loaded here directly from the same photo, so
    // the test needs no stored picture.
    const auto expectPhoto = [&](const Started& started) {
        const CQuorvelDoc& doc = *started.app->GetDocument();
        // With the conversion choices stored (on Windows, in the registry that the tests share).
        CQuorvelDoc loaded;
        loaded.m_conversion = doc.m_conversion;
        QVERIFY(loaded.LoadBmpFile(dir / "photo.jpg"));
        // Compares the first kPictureBytes bytes only; what follows them in m_vram is not looked
        // at.
        QVERIFY(std::equal(loaded.m_vram.begin(), loaded.m_vram.begin() + kPictureBytes,
                           doc.m_vram.begin()));
        QVERIFY(doc.GetPathName().empty());
        QVERIFY(doc.IsModified());
        QCOMPARE(started.app->GetMainWnd()->windowTitle(), QStringLiteral("無題 - Quorvel"));
        QVERIFY(started.app->GetMainWnd()->isVisible());
        // No file of the document's: the recent files stay as they were.
        const auto& recent = started.app->GetRecentFileList().Entries();
        QVERIFY(std::find(recent.begin(), recent.end(), dir / "photo.jpg") == recent.end());
        QCOMPARE(started.messages, QStringList());
    };
    for (const QStringList& arguments :
         {QStringList{Native(dir / "photo.jpg")}, QStringList{"-dde", Native(dir / "photo.jpg")}}) {
        // Each application is gone before the next round, so the -dde round finds no running copy
        // and must open the photo itself.
        Started started(std::vector<QString>(arguments.begin(), arguments.end()));
        QVERIFY(started.ok);
        expectPhoto(started);
    }

    // The third way in: a hidden copy gets the photo as an open request and has to end in the same
    // state as the two starts above.
    Started waiting({"-dde"});
    QVERIFY(waiting.ok);
    QLocalSocket client;
    client.connectToServer(waiting.app->GetShellOpenServer()->FullServerName());
    QVERIFY(client.waitForConnected(1000));
    client.write("[open(\"" + Native(dir / "photo.jpg").toUtf8() + "\")]");
    client.disconnectFromServer();
    QTRY_VERIFY(waiting.app->GetMainWnd()->isVisible());
    expectPhoto(waiting);
}

void StartupTest::unregisterRemovesTheSettings() {
    // Writes one value in each of two groups and returns the name of the store. The sync puts them
    // on disk before the program looks for them.
    const auto store = [] {
        QSettings settings(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel"));
        settings.setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/d/a.d88"));
        settings.setValue(QStringLiteral("Settings/PreviewPages"), 1);
        settings.sync();
        return settings.fileName();
    };
    // The settings are a file, or on Windows a registry key.
    const auto stored = [] {
        // A new object for each call, so the keys come from the store as it is now.
        return QSettings(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel")).allKeys();
    };
    const QString file = store();
    QVERIFY(!stored().isEmpty());
    Started started({"-Unregister"});
    QVERIFY(!started.ok);
    QCOMPARE(started.messages, QStringList{QStringLiteral(
                                   "ｼｽﾃﾑ ﾚｼﾞｽﾄﾘ ｴﾝﾄﾘは削除されています。また、INI ﾌｧｲﾙがある場合"
                                   "は、INI ﾌｧｲﾙも削除されました。")});
    QCOMPARE(started.app->ExitInstance(), 0);
    // Looked at after ExitInstance: leaving the program must not write the settings back.
    QVERIFY(stored().isEmpty());
#ifndef _WIN32
    QVERIFY(!QFileInfo::exists(file));
    // The folder that held the file goes too, so later tests can't count on it being there.
    QVERIFY(!QFileInfo::exists(QFileInfo(file).absolutePath()));
#endif

    // Run as a component of another program, it says nothing.
    store();
    // Another switch for the same removal, this time with the one that silences the message.
    Started quiet({"-unregserver", "-Embedding"});
    QVERIFY(!quiet.ok);
    QVERIFY(quiet.messages.isEmpty());
    quiet.app->ExitInstance();
    QVERIFY(!QFileInfo::exists(file));
}

void StartupTest::settingsThatAreNoFileAreLeftAlone() {
#ifdef _WIN32
    QSKIP("The settings are in the registry, where no FIFO can take their place.");
#else
    const QString file = QSettings(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel")).fileName();
    // The unregister test removes this folder, and mkfifo does not create missing ones.
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    // Opening a FIFO to read waits until someone writes, so a program that simply opened its
    // settings would hang here. It must see that this is no regular file, say access was denied
    // and go on without settings.
    QCOMPARE(mkfifo(file.toLocal8Bit().constData(), 0600), 0);
    {
        Started started({});
        QVERIFY(started.ok);
        QCOMPARE(started.messages,
                 QStringList{file + QStringLiteral(" へのｱｸｾｽは拒否されました。")});
        QVERIFY(started.app->GetRecentFileList().Entries().empty());
        QCOMPARE(started.app->ExitInstance(), 0);
    }
    struct stat info {};
    // Asks about the entry itself: had the program replaced the FIFO with a file, the type would
    // differ.
    QCOMPARE(lstat(file.toLocal8Bit().constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    // Clears the path, as the next test stores real settings under this name.
    QVERIFY(QFile::remove(file));
#endif
}

// A save of the settings opens and reads their lock file, and would wait on a FIFO for a writer
// with the window gone; the settings are read, and this run saves none.
void StartupTest::aLockThatIsNoFileKeepsTheSettingsUnsaved() {
#ifdef _WIN32
    QSKIP("The settings are in the registry, which has no lock file.");
#else
    // Stored before the FIFO takes the lock's place, because writing settings needs that lock
    // file.
    const QString file = [] {
        QSettings settings(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel"));
        settings.setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/d/a.d88"));
        settings.sync();
        return settings.fileName();
    }();
    const QString lock = file + QStringLiteral(".lock");
    QCOMPARE(mkfifo(lock.toLocal8Bit().constData(), 0600), 0);
    // The whole file is kept, so that a save of any kind during the run shows in the comparison
    // below.
    const QByteArray before = [&] {
        QFile stored(file);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    }();
    {
        Started started({});
        QVERIFY(started.ok);
        QCOMPARE(started.messages,
                 QStringList{lock + QStringLiteral(" へのｱｸｾｽは拒否されました。")});
        // The stored entry is there: a bad lock stops saving but not reading, whereas a FIFO in
        // place of the settings leaves the list empty.
        QCOMPARE(started.app->GetRecentFileList().Entries().size(), std::size_t{1});
        // Has to return without waiting on the lock.
        QCOMPARE(started.app->ExitInstance(), 0);
    }
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), before);
    struct stat info {};
    QCOMPARE(lstat(lock.toLocal8Bit().constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QVERIFY(QFile::remove(lock));
    QVERIFY(QFile::remove(file));
#endif
}

// Both roles need the QApplication, so it is made before the choice between them.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // More than two arguments means that a settings folder follows the switch, so at(2) exists;
    // the rest may be empty. From program, --second-start, /s, -dde, handed.d88 the start gets
    // folder /s and the arguments -dde and handed.d88.
    if (arguments.size() > 2 && arguments.at(1) == kSecondStart)
        return RunSecondStart(arguments.at(2), arguments.mid(3));
    StartupTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
