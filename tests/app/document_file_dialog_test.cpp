/*
 * Checks DocumentFileDialog, the dialog for opening and saving disk images: its texts and filters,
 * what its filters let through and what it does with a path into a folder that does not exist. The
 * first test only reads properties, the second shows the dialog on a real temporary folder and
 * works its type list by key, and the third accepts the dialog from code. That last one replaces
 * the dialog's message callback beforehand, so the refusal lands in a list.
 */
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <QTest>

#include "app/document_file_dialog.h"
#include "app/path_text.h"
#include "framework/utf8_path.h"
#include "support/temp_dir.h"

using namespace quorvel;
using quorvel::testing::TempDir;
using quorvel::testing::WriteBytes;

namespace {

QString Native(const std::filesystem::path& path) { return PathText(path); }

}  // namespace

class DocumentFileDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Sends Qt's standard locations to test folders, away from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void titlesFiltersAndExtension();
    void allFilesFilterShowsNamesWithoutADot();
    void saveRefusesAFolderThatDoesNotExist();
};

void DocumentFileDialogTest::titlesFiltersAndExtension() {
    const QStringList filters = {QStringLiteral("D88ファイル (*.d88)"),
                                 QStringLiteral("すべてのﾌｧｲﾙ (*.*)")};
    DocumentFileDialog open(nullptr, FileDialogKind::open, {});
    QCOMPARE(open.windowTitle(), QStringLiteral("開く"));
    QCOMPARE(open.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(open.fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(open.nameFilters(), filters);
    QCOMPARE(open.selectedNameFilter(), filters[0]);
    QCOMPARE(open.defaultSuffix(), QStringLiteral("d88"));

    TempDir dir;
    // The file is never created: a proposed name has to be selected although nothing exists there.
    const std::filesystem::path untitled = dir.path() / Utf8Path("無題.d88");
    DocumentFileDialog save(nullptr, FileDialogKind::saveAs, Native(untitled));
    QCOMPARE(save.windowTitle(), QStringLiteral("名前を付けて保存"));
    QCOMPARE(save.acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(save.nameFilters(), filters);
    QCOMPARE(save.defaultSuffix(), QStringLiteral("d88"));
    // The dialog gives names with forward slashes on every system.
    QCOMPARE(save.selectedFiles(), QStringList{QDir::fromNativeSeparators(Native(untitled))});
}

void DocumentFileDialogTest::allFilesFilterShowsNamesWithoutADot() {
    TempDir dir;
    WriteBytes(dir / "picture.d88", std::vector<std::uint8_t>{1});
    WriteBytes(dir / "README", std::vector<std::uint8_t>{1});
    DocumentFileDialog dialog(nullptr, FileDialogKind::open, {});
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(Native(dir.path()));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    const QModelIndex folder = model->index(Native(dir.path()));
    // Under the first filter, *.d88, only picture.d88 counts.
    QTRY_COMPARE(model->rowCount(folder), 1);

    // Chosen by the user, the way its list is worked from the keyboard.
    QComboBox* types = nullptr;
    // The type list is recognised by holding the last filter's text, as the dialog has other combo
    // boxes too.
    for (auto* combo : dialog.findChildren<QComboBox*>())
        if (combo->findText(dialog.nameFilters().last()) >= 0) types = combo;
    QVERIFY(types != nullptr);
    types->setFocus();
    // A key press makes the combo box send its activated signal, which a change of the index from
    // code does not.
    QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(types->currentIndex(), 1);
    // README has no dot, so "*.*" taken literally would still leave it out; both files must
    // appear.
    QTRY_COMPARE(model->rowCount(folder), 2);
}

void DocumentFileDialogTest::saveRefusesAFolderThatDoesNotExist() {
    TempDir dir;
    QStringList messages;
    DocumentFileDialog dialog(nullptr, FileDialogKind::saveAs, {});
    dialog.m_showMessage = [&messages](const QString& text) { messages << text; };
    const QString missing = Native(dir / "no-such-folder" / "x.d88");
    dialog.selectFile(missing);
    dialog.accept();
    // Rejected is also the result of a dialog that was never closed, so the recorded message is
    // what shows that the path was refused.
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Rejected));
    QCOMPARE(messages, QStringList{missing + QStringLiteral(" には無効なﾊﾟｽが含まれています。")});

    // Here the folder exists and only the file does not, which is fine for saving. The count stays
    // at the one message from before.
    dialog.selectFile(Native(dir / "x.d88"));
    dialog.accept();
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
    QCOMPARE(messages.size(), 1);
}

QTEST_MAIN(DocumentFileDialogTest)
#include "document_file_dialog_test.moc"
