/*
 * Builds file dialogs, message boxes and the about box through the application's own factories and
 * classes, then reads back what Qt made of them: texts, filters, column widths, line folds and
 * window flags. The requests in the unnamed namespace are shared read-only input; a test that
 * needs a variation copies one first. The Japanese translation has to be in place before a dialog
 * is built, so it is installed once ahead of the tests, and a failure there stops the run. Tests
 * that look at the children of a file dialog switch the native dialog off first, since those
 * widgets and models belong to Qt's own dialog. Every test builds its own dialogs, so the tests do
 * not depend on one another.
 */
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include "app/about_dlg.h"
#include "app/document_file_dialog.h"
#include "app/file_dialog.h"
#include "app/message_box.h"
#include "app/qt_translation.h"
#include "support/temp_dir.h"

using namespace quorvel;

namespace {

// An entry is a visible text and its patterns. The dialog is expected to join them as text, space
// and patterns in brackets, here "BMPファイル(.bmp) (*.bmp)".
constexpr FileFilter kBmpFilter[] = {{"BMPファイル(.bmp)", "*.bmp"}};
constexpr FileFilter kRamFilter[] = {{"RAMファイル(.ram)", "*.ram"}};
// Two entries, so that opening on the first by default can be told apart from opening on one that
// was kept.
constexpr FileFilter kPictureFilters[] = {kBmpFilter[0], {"画像ファイル", "*.png *.PNG *.jpg"}};
// Expected of this request: any file name, existing or not, and a question before overwriting. The
// two load requests carry the last two flags the other way round and expect an existing file and
// no such question.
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
    void folderTypeIsJapanese();
    void listColumnsFitWhatTheyShow();
    void fileDialogFollowsTheRequest();
    void saveDialogAddsTheExtension();
    void keptFilterIsChosenWhileItIsOffered();
    void messageBeforeTheWindowIsCentredOnTheScreen();
    void messagesFoldOnlyWhereALineMayEnd();
    void longMessageKeepsItsWordsWhole();
    void boxesHaveACaptionAndCloseOnly();
};

// These texts come from Qt and not from the request, so they are Japanese only if the translation
// was found and loaded. The labels are looked up by the object names Qt gives them inside its
// dialog.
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

// Qt 6 asks for the type column's folder under a context its translation does not know yet.
void DialogsTest::folderTypeIsJapanese() {
    quorvel::testing::TempDir dir;
    const QString folder = QString::fromStdU16String(dir.path().u16string());
    // Made before the dialog is pointed at the folder, so that the model's first listing already
    // holds it.
    QVERIFY(QDir(folder).mkdir(QStringLiteral("sub")));
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(nullptr, kLoadRam);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(folder);
    auto* model = dialog->findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    const QModelIndex sub = model->index(QDir(folder).filePath(QStringLiteral("sub")));
    // QFileSystemModel gathers file details in a background thread, so the index exists before its
    // type is known; reading the column at once could give an empty text.
    QTRY_VERIFY(model->fileInfo(sub).isDir());
    // Column 2 of QFileSystemModel is the type, after name and size. The cell is reached from the
    // row and parent of the name index.
    const QString type = model->index(sub.row(), 2, sub.parent()).data().toString();
    // Both checks print the text they found. This one catches an empty cell or the English
    // fallback, the next one a text in some other wording.
    QVERIFY2(!type.isEmpty() && !type.contains(QStringLiteral("Folder")), qPrintable(type));
    QVERIFY2(type.contains(QStringLiteral("フォルダ")), qPrintable(type));
}

// Qt's first widths cut a size to "72···iB" and a long name in the middle.
void DialogsTest::listColumnsFitWhatTheyShow() {
    quorvel::testing::TempDir dir;
    const QString folder = QString::fromStdU16String(dir.path().u16string());
    QFile file(QDir(folder).filePath(QStringLiteral("a_rather_long_picture_name.d88")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 74000 bytes are 72.27 KiB, a size text long enough to be cut in a narrow column, just as the
    // file's name is in the first one.
    QVERIFY(file.write(QByteArray(74000, 'x')) == 74000);
    file.close();
    // The document dialog is a class of its own and the picture dialog comes from the factory, so
    // the widths are checked on both.
    for (bool document : {false, true}) {
        std::unique_ptr<QFileDialog> dialog;
        if (document)
            dialog = std::make_unique<DocumentFileDialog>(nullptr, FileDialogKind::open, QString());
        else
            dialog = MakeFileDialog(nullptr, kLoadPicture);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        // The picture request offers only BMP, PNG and JPEG patterns, which would leave the .d88
        // file out of the list; this filter shows it in both dialogs.
        dialog->setNameFilter(QStringLiteral("* (*)"));
        dialog->setViewMode(QFileDialog::Detail);
        dialog->setDirectory(folder);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(list != nullptr);
        // The folder is read in the background, and the widths mean nothing until its one file has
        // arrived.
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 1);
        QHeaderView* header = list->header();
        // The cast is needed because QTreeView makes sizeHintForColumn protected while
        // QAbstractItemView has it public. The check is retried, as the columns may be widened
        // only after the rows are in.
        for (int column = 0; column < header->count(); ++column)
            QTRY_VERIFY2(header->sectionSize(column) >=
                             static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column),
                         qPrintable(QStringLiteral("column %1").arg(column)));
        // All of it in view, or as much as the screen's width lets the dialog show.
        const int screenWidth = dialog->screen()->availableGeometry().width();
        QTRY_VERIFY(header->length() <= list->viewport()->width() ||
                    dialog->width() >= screenWidth);
    }
}

void DialogsTest::fileDialogFollowsTheRequest() {
    struct Case {
        // A reference to one of the constants above, which outlive the table.
        const FileDialogRequest& request;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode mode;
        // Stated positively, while Qt's option DontConfirmOverwrite is the negative; the
        // comparison below therefore inverts the option.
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

// The name is given without an extension and the request's suffix "bmp" has to complete it:
// "picture" becomes "picture.bmp".
void DialogsTest::saveDialogAddsTheExtension() {
    quorvel::testing::TempDir dir;
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(nullptr, kSaveBmp);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    const QString folder = QString::fromStdU16String(dir.path().u16string());
    dialog->setDirectory(folder);
    dialog->show();
    dialog->selectFile(QStringLiteral("picture"));
    // QFileDialog makes accept() protected, but it is public in QDialog and virtual, so the call
    // through the base still runs the file dialog's own. The folder is new and empty, so no
    // overwrite question can come up and wait for an answer.
    static_cast<QDialog&>(*dialog).accept();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The dialog names files with slashes on every system.
    QCOMPARE(dialog->selectedFiles(),
             QStringList{QDir::fromNativeSeparators(folder) + QStringLiteral("/picture.bmp")});
}

void DialogsTest::keptFilterIsChosenWhileItIsOffered() {
    quorvel::testing::TempDir dir;
    // An INI file in the temporary folder keeps the user's own settings out of the test.
    QSettings settings(QString::fromStdU16String((dir / "kept.ini").u16string()),
                       QSettings::IniFormat);
    // A copy of the request with a settings key added; kLoadPicture itself names none and serves
    // as the request that keeps nothing.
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
        // A null kept leaves the key out altogether, as on a first start; the dialog then opens on
        // its first entry.
        if (c.kept != nullptr) settings.setValue("Settings/Filter", QString::fromUtf8(c.kept));
        const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(nullptr, c.request, &settings);
        QCOMPARE(dialog->selectedNameFilter(), QString::fromUtf8(c.chosen));
    }

    // Kept by the entry's text, whichever form of the filter the dialog gives.
    settings.clear();
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(nullptr, keeping, &settings);
    // The dialog's list gives the joined form "画像ファイル (*.png *.PNG *.jpg)", while what is stored
    // must be "画像ファイル" alone, the form the cases above read back.
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    RememberFilter(*dialog, keeping, settings);
    QCOMPARE(settings.value("Settings/Filter").toString(), QStringLiteral("画像ファイル"));
    // A request without a key must write nothing, so the one key from the call before is still the
    // whole content.
    RememberFilter(*dialog, kLoadPicture, settings);
    QCOMPARE(settings.allKeys(), QStringList{"Settings/Filter"});
}

void DialogsTest::messageBeforeTheWindowIsCentredOnTheScreen() {
    QMainWindow frame;
    // The frame's centre is near (159, 109), so on an ordinary screen a box centred on the hidden
    // frame instead of the screen would miss the check below.
    frame.setGeometry(10, 10, 300, 200);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        const std::unique_ptr<QMessageBox> box =
            MakeMessageBox(&frame, QStringLiteral("x"), QMessageBox::Ok);
        // A frame that is not yet visible is not taken as the parent, although it was passed in;
        // once it has been shown, the same call at the end of the test does take it.
        QVERIFY(box->parentWidget() == nullptr);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        // The offsets across and down are added: 4 and 3 pass with 7, 4 and 4 fail with 8. The
        // small margin leaves room for rounding.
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

void DialogsTest::messagesFoldOnlyWhereALineMayEnd() {
    // One unit a character, so that the cases read as counts.
    const auto count = [](const QString& line) { return int(line.size()); };
    struct Case {
        const char* text;
        // The most a line may measure, the limit itself included. A word that cannot be divided
        // may still exceed it.
        int width;
        const char* folded;
    };
    // Traced: "ｼｽﾃﾑ ﾚｼﾞｽﾄﾘ" is 4 + 1 + 6 = 11 and just fits 11, and the space at the fold
    // disappears. The word of 19 letters stays whole at width 8. In the path at width 12,
    // "/home/user/" takes 11; "pictures/" takes 9 and "a.d88" would make it 14, so the name gets a
    // line of its own. Line breaks already in the text are kept.
    const Case cases[] = {
        {"short", 10, "short"},
        {"ｼｽﾃﾑ ﾚｼﾞｽﾄﾘ ｴﾝﾄﾘ", 11, "ｼｽﾃﾑ ﾚｼﾞｽﾄﾘ\nｴﾝﾄﾘ"},
        {"削除されました。また、INI ﾌｧｲﾙも", 10, "削除されました。\nまた、INI\nﾌｧｲﾙも"},
        {"unbreakablewordhere and", 8, "unbreakablewordhere\nand"},
        {"/home/user/pictures/a.d88 を", 12, "/home/user/\npictures/\na.d88 を"},
        {"一行目\n二行目です。はい", 7, "一行目\n二行目です。\nはい"},
        // Too wide between the punctuation: folded between kanji and kana, never inside a
        // katakana word, before small kana or before a closing mark.
        {"削除されています。", 4, "削除され\nていま\nす。"},
        {"INI ﾌｧｲﾙﾌｧｲﾙも削除しました。", 4, "INI\nﾌｧｲﾙﾌｧｲﾙも\n削除しま\nした。"},
        {"ちょっと待ってね", 3, "ちょっ\nと待っ\nてね"},
        {"", 5, ""},
    };
    for (const Case& c : cases)
        QCOMPARE(FoldMessageText(QString::fromUtf8(c.text), c.width, count),
                 QString::fromUtf8(c.folded));
}

// The message after -Unregister: Qt would fold it at any character, inside ﾌｧｲﾙ too.
void DialogsTest::longMessageKeepsItsWordsWhole() {
    const QString text = QStringLiteral(
        "ｼｽﾃﾑ ﾚｼﾞｽﾄﾘ ｴﾝﾄﾘは削除されています。また、INI ﾌｧｲﾙがある場合は、INI "
        "ﾌｧｲﾙも削除されました。");
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, text, QMessageBox::Ok);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // The folds are put into the box's text itself as line breaks, so splitting the text gives the
    // lines as shown.
    const QStringList lines = box->text().split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 1);
    // A fold may replace a space, so spaces are left out on both sides; all other characters must
    // survive in their order.
    QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')),
             QString(text).remove(QLatin1Char(' ')));
    // No line ends inside a katakana or Latin word, only at a space between two.
    const auto inWord = [](QChar c) {
        return c.isLetterOrNumber() &&
               (c.unicode() < 0x3000 || (c >= QChar(0x30A0) && c <= QChar(0x30FF)) ||
                (c >= QChar(0xFF66) && c <= QChar(0xFF9F)));
    };
    // The place in the original text just after the line last found.
    qsizetype at = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // The search goes on from the previous line's end, because INI and ﾌｧｲﾙ occur twice and a
        // search from the start could find the earlier one.
        at = text.indexOf(lines[i], at) + lines[i].size();
        QVERIFY(at > 0);
        // A space at this place is what the fold replaced, so two Latin or katakana words may meet
        // there.
        if (text[at] != QLatin1Char(' '))
            QVERIFY2(!inWord(lines[i].back()) || !inWord(lines[i + 1].front()),
                     qPrintable(lines[i] + QStringLiteral(" / ") + lines[i + 1]));
    }
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label != nullptr);
    // With word wrap on, the label could fold the prepared lines a second time, at places of Qt's
    // choosing.
    QVERIFY(!label->wordWrap());
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(lines.first()));
}

void DialogsTest::boxesHaveACaptionAndCloseOnly() {
    QMainWindow frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const std::unique_ptr<QMessageBox> message =
        MakeMessageBox(&frame, QStringLiteral("x"), QMessageBox::Yes | QMessageBox::No);
    CAboutDlg about(&frame);
    for (QDialog* box : {static_cast<QDialog*>(message.get()), static_cast<QDialog*>(&about)}) {
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // The flags are read from the native window, which exists only once the box has been
        // shown.
        const Qt::WindowFlags flags = box->windowHandle()->flags();
        // The mask keeps just the window type bits, so this asks for exactly Dialog and not for
        // another type that shares some of its bits.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        for (Qt::WindowType wanted : {Qt::CustomizeWindowHint, Qt::WindowTitleHint,
                                      Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint})
            QVERIFY(flags.testFlag(wanted));
        for (Qt::WindowType unwanted : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                        Qt::WindowContextHelpButtonHint, Qt::FramelessWindowHint})
            QVERIFY(!flags.testFlag(unwanted));
        // Equal limits mean that the box cannot be resized.
        QCOMPARE(box->minimumSize(), box->maximumSize());
        QCOMPARE(box->windowHandle()->transientParent(), frame.windowHandle());
        box->hide();
    }
}

// Supplies main() with a QApplication, which widgets need. The include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
