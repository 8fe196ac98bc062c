#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include "app/file_dialog.h"
#include "app/message_box.h"
#include "app/qt_translation.h"
#include "support/temp_dir.h"

using namespace quorvel;

namespace {

constexpr FileFilter kBmpFilter[] = {{"BMPファイル(.bmp)", "*.bmp"}};
constexpr FileFilter kRamFilter[] = {{"RAMファイル(.ram)", "*.ram"}};
constexpr FileFilter kPictureFilters[] = {kBmpFilter[0], {"画像ファイル", "*.png *.PNG *.jpg"}};
const FileDialogRequest kSaveBmp{
    FileDialogRequest::Kind::save, "BMP書き出し", kBmpFilter, "bmp", false, true};
const FileDialogRequest kLoadRam{
    FileDialogRequest::Kind::open, "RAM読み込み", kRamFilter, "ram", true, false};
const FileDialogRequest kLoadPicture{
    FileDialogRequest::Kind::open, "BMP読み込み", kPictureFilters, "bmp", true, false};

}  // namespace

// The standard dialogs as the view's commands and the messages get them; none is run modally.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(InstallQtTranslation()); }
    void qtsOwnTextsAreJapanese();
    void fileDialogFollowsTheRequest();
    void saveDialogAddsTheExtension();
    void keptFilterIsChosenWhileItIsOffered();
    void messageBeforeTheWindowIsCentredOnTheScreen();
};

void DialogsTest::qtsOwnTextsAreJapanese() {
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(nullptr, kLoadRam);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
             QStringLiteral("ファイル名(&N):"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
             QStringLiteral("アドレス:"));
}

void DialogsTest::fileDialogFollowsTheRequest() {
    struct Case {
        const FileDialogRequest& request;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode mode;
        bool confirmsOverwrite;
        const char* title;
        QStringList filters;
        const char* suffix;
    } const cases[] = {
        {kLoadRam,
         QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile,
         false,
         "RAM読み込み",
         {"RAMファイル(.ram) (*.ram)"},
         "ram"},
        {kSaveBmp,
         QFileDialog::AcceptSave,
         QFileDialog::AnyFile,
         true,
         "BMP書き出し",
         {"BMPファイル(.bmp) (*.bmp)"},
         "bmp"},
        {kLoadPicture,
         QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile,
         false,
         "BMP読み込み",
         {"BMPファイル(.bmp) (*.bmp)", "画像ファイル (*.png *.PNG *.jpg)"},
         "bmp"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(nullptr, c.request);
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8(c.title));
        QCOMPARE(dialog->acceptMode(), c.accept);
        QCOMPARE(dialog->fileMode(), c.mode);
        QCOMPARE(!dialog->testOption(QFileDialog::DontConfirmOverwrite), c.confirmsOverwrite);
        QCOMPARE(dialog->nameFilters(), c.filters);
        // The first entry is chosen; the list shows its text alone.
        QCOMPARE(dialog->selectedNameFilter(), QString::fromUtf8(c.request.filters.front().text));
        QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
        QCOMPARE(dialog->defaultSuffix(), QString::fromUtf8(c.suffix));
    }
}

void DialogsTest::saveDialogAddsTheExtension() {
    quorvel::testing::TempDir dir;
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(nullptr, kSaveBmp);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    const QString folder = QString::fromStdU16String(dir.path().u16string());
    dialog->setDirectory(folder);
    dialog->show();
    dialog->selectFile(QStringLiteral("picture"));
    static_cast<QDialog&>(*dialog).accept();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The dialog names files with slashes on every system.
    QCOMPARE(dialog->selectedFiles(),
             QStringList{QDir::fromNativeSeparators(folder) + QStringLiteral("/picture.bmp")});
}

void DialogsTest::keptFilterIsChosenWhileItIsOffered() {
    quorvel::testing::TempDir dir;
    QSettings settings(QString::fromStdU16String((dir / "kept.ini").u16string()),
                       QSettings::IniFormat);
    FileDialogRequest keeping = kLoadPicture;
    keeping.filterSetting = "Settings/Filter";
    struct Case {
        const FileDialogRequest& request;
        const char* kept;    // in the settings before the dialog
        const char* chosen;  // the entry the dialog opens on
    } const cases[] = {
        {keeping, nullptr, "BMPファイル(.bmp)"},
        {keeping, "画像ファイル", "画像ファイル"},
        {keeping, "BMPファイル(.bmp)", "BMPファイル(.bmp)"},
        // An entry no longer offered, and a request that keeps nothing.
        {keeping, "PCXファイル", "BMPファイル(.bmp)"},
        {kLoadPicture, "画像ファイル", "BMPファイル(.bmp)"},
    };
    for (const Case& c : cases) {
        settings.clear();
        if (c.kept != nullptr) settings.setValue("Settings/Filter", QString::fromUtf8(c.kept));
        const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(nullptr, c.request, &settings);
        QCOMPARE(dialog->selectedNameFilter(), QString::fromUtf8(c.chosen));
    }

    // Kept by the entry's text, whichever form of the filter the dialog gives.
    settings.clear();
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(nullptr, keeping, &settings);
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    RememberFilter(*dialog, keeping, settings);
    QCOMPARE(settings.value("Settings/Filter").toString(), QStringLiteral("画像ファイル"));
    RememberFilter(*dialog, kLoadPicture, settings);
    QCOMPARE(settings.allKeys(), QStringList{"Settings/Filter"});
}

void DialogsTest::messageBeforeTheWindowIsCentredOnTheScreen() {
    QMainWindow frame;
    frame.setGeometry(10, 10, 300, 200);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        const std::unique_ptr<QMessageBox> box =
            MakeMessageBox(&frame, QStringLiteral("x"), QMessageBox::Ok);
        QVERIFY(box->parentWidget() == nullptr);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY((box->geometry().center() - screen.center()).manhattanLength() < 8);
        QCOMPARE(box->windowTitle(), QStringLiteral("Quorvel"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
    }
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(&frame, QStringLiteral("x"), QMessageBox::Ok);
    QCOMPARE(box->parentWidget(), &frame);
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
