#include <QStandardPaths>
#include <QTest>

#include "app/main_frame.h"
#include "app/quorvel_app.h"
#include "framework/command_ids.h"
#include "support/temp_dir.h"
#include "view/quorvel_view.h"

using namespace quorvel;
using quorvel::testing::TempDir;

namespace {

QString Native(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

// File New and File Open through the commands, with the dialogs and questions answered by the
// test.
class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup() { m_app.reset(); }

    void newRenewsTheDocumentAndKeepsTheZoom();
    void saveChangesQuestionOnNew();
    void openShowsThePictureAndTitle();
    void openFailures();
    void openOfTheOpenFileReadsNothing();
    void closingAsksAndCancelKeepsTheWindow();

private:
    CQuorvelDoc& Doc() { return *m_app->GetDocument(); }
    CMainFrame& Frame() { return *m_app->GetMainWnd(); }
    void Modify() {
        Doc().m_vram[0] = 0x55;
        Doc().SetModifiedFlag();
    }
    std::filesystem::path SavedPicture(const std::string& name, std::uint8_t first) {
        CQuorvelDoc saved;
        saved.m_vram[0] = first;
        const auto path = m_dir / name;
        return saved.OnSaveDocument(path).ok() ? path : std::filesystem::path();
    }

    TempDir m_dir;
    std::unique_ptr<CQuorvelApp> m_app;
    QStringList m_messages;
    QStringList m_questions;
    SaveAnswer m_answer = SaveAnswer::cancel;
    QString m_chosen;
    QString m_proposed;
};

void FileCommandsTest::init() {
    m_messages.clear();
    m_questions.clear();
    m_app = std::make_unique<CQuorvelApp>();
    m_app->m_showMessage = [this](const QString& text) { m_messages << text; };
    m_app->m_askSaveChanges = [this](const QString& text) {
        m_questions << text;
        return m_answer;
    };
    m_app->m_chooseFile = [this](FileDialogKind, const QString& proposed) {
        m_proposed = proposed;
        return m_chosen;
    };
    QVERIFY(m_app->InitInstance({}));
}

void FileCommandsTest::newRenewsTheDocumentAndKeepsTheZoom() {
    const auto path = SavedPicture("a.d88", 0x11);
    QVERIFY(m_app->OpenDocumentFile(Native(path)));
    Frame().GetActiveView()->OnViewZoomIn();
    QVERIFY(Frame().RouteCommand(ID_FILE_NEW));
    QCOMPARE(Frame().windowTitle(), QStringLiteral("無題 - Quorvel"));
    QCOMPARE(Doc().m_vram[0], 0);
    QVERIFY(Doc().GetPathName().empty());
    QCOMPARE(Frame().GetActiveView()->m_nZoom, 1);
    QVERIFY(m_questions.isEmpty());
}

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

void FileCommandsTest::openShowsThePictureAndTitle() {
    m_chosen = Native(SavedPicture("b.d88", 0x22));
    QVERIFY(Frame().RouteCommand(ID_FILE_OPEN));
    QCOMPARE(Doc().m_vram[0], 0x22);
    QCOMPARE(Frame().windowTitle(), QStringLiteral("b.d88 - Quorvel"));
    QVERIFY(m_messages.isEmpty());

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

    // One that fails while reading leaves an untitled, black, unmodified document.
    const std::uint8_t garbage[] = {9, 9, 9, 9};
    quorvel::testing::WriteBytes(m_dir / "garbage.d88", garbage);
    QVERIFY(!m_app->OpenDocumentFile(Native(m_dir / "garbage.d88")));
    QCOMPARE(m_messages.last(), QStringLiteral("予期しないﾌｧｲﾙ形式です。"));
    QVERIFY(!Doc().IsModified());
    QCOMPARE(Doc().m_vram[0], 0);
    QCOMPARE(Frame().windowTitle(), QStringLiteral("無題 - Quorvel"));
}

void FileCommandsTest::openOfTheOpenFileReadsNothing() {
    const auto path = SavedPicture("c.d88", 0x33);
    QVERIFY(m_app->OpenDocumentFile(Native(path)));
    Modify();
    QVERIFY(m_app->OpenDocumentFile(Native(m_dir.path() / "." / "c.d88")));
    QVERIFY(m_questions.isEmpty());
    QVERIFY(Doc().IsModified());
    QCOMPARE(Doc().m_vram[0], 0x55);
}

void FileCommandsTest::closingAsksAndCancelKeepsTheWindow() {
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    Modify();
    m_answer = SaveAnswer::cancel;
    QVERIFY(Frame().RouteCommand(ID_APP_EXIT));
    QVERIFY(Frame().isVisible());
    m_answer = SaveAnswer::no;
    QVERIFY(Frame().RouteCommand(ID_APP_EXIT));
    QVERIFY(!Frame().isVisible());
}

QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
