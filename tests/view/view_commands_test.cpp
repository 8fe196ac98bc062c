/*
 * Runs the view's menu commands without a user: file dialogs and message boxes are replaced by
 * callbacks that record what they were given and return a path the test chose. Commands go from
 * the view to a document that notes which operation was called, then runs the real one, so a test
 * can check the call, the messages and the resulting picture memory together. Expected pictures
 * mostly come from a second, plain document given the same input. The setup slot builds a fresh
 * document and view and empties the desktop clipboard; the temporary folder is shared by the whole
 * run. Paste tests feed either the desktop clipboard or an in-memory one that can be told to
 * refuse steps.
 */
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <type_traits>
#include <vector>

#include "doc/bmp_file_form.h"
#include "doc/picture_export.h"
#include "framework/command_ids.h"
#include "support/bmp_writer.h"
#include "support/memory_clipboard.h"
#include "support/picture_encoders.h"
#include "support/temp_dir.h"
#include "support/unwritable_folder.h"
#include "view/qt_clipboard.h"
#include "view/quorvel_view.h"

using namespace quorvel;
using quorvel::testing::ReadBytes;
using quorvel::testing::TempDir;
using quorvel::testing::WriteBytes;

namespace {

// Records the document operations that the commands call, not those they call in turn; each
// passes on to the real one.
class RecordingDoc : public CQuorvelDoc {
public:
    // The inner call names CQuorvelDoc explicitly; a plain virtual call would come back to this
    // override and recurse without end. The other overrides do the same.
    bool LoadRamFile(const std::filesystem::path& path, Failure* why) override {
        return Record("LoadRamFile", path, [&] { return CQuorvelDoc::LoadRamFile(path, why); });
    }
    bool LoadBmpFile(const std::filesystem::path& path, Failure* why) override {
        return Record("LoadBmpFile", path, [&] { return CQuorvelDoc::LoadBmpFile(path, why); });
    }
    // The defaults are repeated because default arguments are taken from the static type of the
    // object: a call through RecordingDoc with the path alone compiles thanks to these. The
    // overrides without defaults need their arguments written out when called on this class.
    bool SaveBmpFile(const std::filesystem::path& path, Failure* why = nullptr,
                     CommitMode mode = CommitMode::replace) override {
        return Record("SaveBmpFile", path,
                      [&] { return CQuorvelDoc::SaveBmpFile(path, why, mode); });
    }
    // With m_bNoPackedDib set, the real operation is skipped and an empty block is returned, which
    // is how a test makes the first step of a copy fail. The call is recorded either way.
    GlobalMemory CreatePackedDib(std::uint32_t* headerSize, std::uint32_t* dataSize) override {
        return Record("CreatePackedDib", {}, [&] {
            return m_bNoPackedDib ? GlobalMemory()
                                  : CQuorvelDoc::CreatePackedDib(headerSize, dataSize);
        });
    }
    bool ImportPackedDib(const GlobalMemory& block, Failure* why) override {
        return Record("ImportPackedDib", {},
                      [&] { return CQuorvelDoc::ImportPackedDib(block, why); });
    }
    Result<> ImportPictureFile(std::span<const std::uint8_t> bytes) override {
        return Record("ImportPictureFile", {},
                      [&] { return CQuorvelDoc::ImportPictureFile(bytes); });
    }

    // Names of the outermost operations in call order. Tests clear it after their own
    // preparations, so that it then holds just what one command did.
    std::vector<std::string> m_calls;
    // Path of the last recorded operation; operations that take no path leave it empty.
    std::filesystem::path m_path;
    bool m_bNoPackedDib = false;
    // How long each recorded operation takes at the least, and the cursor shown at its end
    // (none while no override cursor stands).
    int m_delayMs = 0;
    // Written again after each outermost operation, so a test resets it before the command it
    // wants to observe.
    std::optional<Qt::CursorShape> m_cursorAtEnd;

private:
    // Runs the operation between an increment and a decrement of m_depth, and records just at
    // depth 0. If LoadBmpFile, say, calls another overridden operation on this object, that inner
    // call arrives at depth 1 and leaves no entry, so m_calls shows what the caller asked for and
    // not how the document carries it out.
    template <typename Call>
    std::invoke_result_t<Call> Record(const char* name, const std::filesystem::path& path,
                                      Call call) {
        if (m_depth == 0) {
            m_calls.push_back(name);
            m_path = path;
        }
        ++m_depth;
        auto result = call();
        --m_depth;
        if (m_depth == 0) {
            // The sleep comes after the real work but before the return to the caller, so an
            // override cursor that the caller set for the duration is still up when it is read
            // here. A delay of 0 adds no wait.
            QTest::qSleep(m_delayMs);
            const QCursor* cursor = QGuiApplication::overrideCursor();
            m_cursorAtEnd = cursor ? std::optional(cursor->shape()) : std::nullopt;
        }
        return result;
    }

    int m_depth = 0;
};

// A busy picture: every word differs from its neighbours.
void FillPattern(CQuorvelDoc& doc) {
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // The sum is cut to 16 bits and stored low byte first. At (1, 0) it is 0x0421 + 0x35 =
            // 0x0456, stored as 0x56, 0x04. Writing to m_vram directly bypasses the document's
            // operations, so the tests can still expect IsModified() to be false afterwards.
            const auto word = static_cast<std::uint16_t>(x * 0x0421 + y * 0x2C07 + (x ^ y) * 0x35);
            const std::size_t at = PictureWordOffset(x, y);
            doc.m_vram[at] = static_cast<std::uint8_t>(word);
            doc.m_vram[at + 1] = static_cast<std::uint8_t>(word >> 8);
        }
}

// Reads back what FillPattern's byte order stores: the shift binds tighter than the OR, so bytes
// 0x56, 0x04 give 0x0456.
std::uint16_t WordAt(const CQuorvelDoc& doc, int x, int y) {
    const std::size_t at = PictureWordOffset(x, y);
    return static_cast<std::uint16_t>(doc.m_vram[at] | doc.m_vram[at + 1] << 8);
}

// A 24-bit BMP file of a smooth gradient, where diffusion shows.
std::vector<std::uint8_t> GradientBmp(int width, int height) {
    // Channel values are scaled by integer division and stay below 255: at width 64, column 32
    // gives 32 * 255 / 64 = 127 and the last column, 63, gives 251. Width and height must not be 0
    // only in the sense that such a picture has no pixels and the loops never divide.
    const quorvel::testing::BmpForm form{.width = width, .height = height};
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colours.push_back(static_cast<std::uint32_t>((x * 255 / width) << 16 |
                                                         (y * 255 / height) << 8 | 0x40));
    return quorvel::testing::MakeBmpFile(form, quorvel::testing::PackRows(form, colours));
}

// QImage::save needs a device that is already open for writing. The buffer writes straight into
// the byte array it was given, so the array holds the encoded file once save returns.
QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage Photo() {
    QImage image(400, 300, QImage::Format_RGB32);
    // The height of 300 exceeds what 8 bits hold; qRgb keeps the low byte of y, so the second
    // channel starts again from 0 at row 256, just as the explicit remainders do for the other
    // two.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
    return image;
}

QString Native(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

QByteArray ToByteArray(const std::vector<std::uint8_t>& bytes) {
    // This QByteArray constructor copies the bytes, so the result does not depend on the vector
    // staying alive.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

std::uint32_t PhotoColour(int x, int y) {
    // The low byte comes from x, the next from y and the third from their product. At (300, 10)
    // these are 44, 10 and 3000 % 256 = 184, giving 0xB80A2C. The remainder is taken before the
    // shift, so no channel spills into the next.
    return static_cast<std::uint32_t>((x % 256) | y % 256 << 8 | (x * y) % 256 << 16);
}

quorvel::testing::Rgba PhotoPixel(int x, int y) {
    return quorvel::testing::Opaque(PhotoColour(x, y));
}

// The same picture in each of the formats that the decoders read.
std::vector<std::uint8_t> PictureFile(const QByteArray& format) {
    using namespace quorvel::testing;
    // Names other than PNG, JPEG and GIF end at the WebP encoder, so a misspelt format yields a
    // WebP file and not an error. The GIF uses just four palette indices, 0 to 3, from the low two
    // bits of x ^ y.
    if (format == "PNG") return EncodePng(400, 300, PhotoPixel);
    if (format == "JPEG") return EncodeJpeg(400, 300, PhotoColour);
    if (format == "GIF")
        return EncodeGif(400, 300,
                         [](int x, int y) { return static_cast<std::uint8_t>((x ^ y) & 3); });
    return EncodeWebp(400, 300, PhotoPixel);
}

// Puts data of one type on the desktop's clipboard, as another program would.
void OfferOnDesktop(const QString& type, const QByteArray& data) {
    // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is not deleted
    // here.
    auto* mime = new QMimeData;
    mime->setData(type, data);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Each entry of the request as Qt's name filters write it: the text, then the patterns.
QStringList Filters(const FileDialogRequest& request) {
    // The RAM filter, for example, becomes "RAMファイル(.ram) (*.ram)": its text has its own bracketed
    // suffix, and the pattern list follows in a second pair.
    QStringList filters;
    for (const FileFilter& filter : request.filters)
        filters << QString::fromUtf8(filter.text) + " (" + QString::fromUtf8(filter.patterns) + ")";
    return filters;
}

}  // namespace

// The view's commands with the dialogs and message boxes answered by the test.
class ViewCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function, and around each data row where
    // there is a _data slot. Slots with those special names are not run as tests themselves.
    void init();
    void cleanup();

    void fileCommandsAskThenCallTheirOperation();
    void pictureLoadListsEveryFormat();
    void pictureLoadReadsPhotos_data();
    void pictureLoadReadsPhotos();
    void exportIntoAnUnwritableFolderLeavesNoFile();
    void diffusionSwitchChangesOnlyTheFlag();
    void diffusionAppliesToTheNextImport();
    void copyThenPasteGivesThePictureBack_data();
    void copyThenPasteGivesThePictureBack();
    void copyOffersTheBmpFileAndAnImage();
    void copyFailuresShowTheMessageAndKeepTheClipboard();
    void pasteFailuresLeaveThePicture();
    void imageOnlyClipboardIsPasted_data();
    void imageOnlyClipboardIsPasted();
    void pictureFileLargerThanABitmapIsPasted();
    void brokenPictureFileIsRefused_data();
    void brokenPictureFileIsRefused();
    void pictureFileStandsInForARefusedBitmap();
    void transparentPartsArePastedOverWhite();
    void imageLargerThanTheImportHoldsIsRefused();
    void malformedBmpOnTheClipboardIsRefused();
    void pasteIsOfferedExactlyForBitmaps();
    void slowLoadsShowTheBusyCursor();

private:
    // The reference is taken before the pointer is moved away, since the local pointer is null
    // afterwards. The view owns the clipboard, so the reference is good until the view is
    // destroyed or this is called again and replaces it.
    MemoryClipboard& UseMemoryClipboard() {
        auto clipboard = std::make_unique<MemoryClipboard>();
        MemoryClipboard& kept = *clipboard;
        m_view->SetClipboard(std::move(clipboard));
        return kept;
    }
    // Asks the view the way a menu does: a CCmdUI for the command goes through Update, and the
    // enabled state it ends up with is read back.
    bool Enabled(unsigned id) const {
        CCmdUI ui(id);
        m_view->Update(ui);
        return ui.m_bEnabled;
    }

    TempDir m_dir;
    // Declared before m_view because the view is constructed on this document; members are
    // destroyed in reverse order, so the view goes first. The cleanup slot keeps the same order
    // explicitly.
    std::unique_ptr<RecordingDoc> m_doc;
    std::unique_ptr<CQuorvelView> m_view;
    QStringList m_messages;
    QStringList m_causes;  // the line below each message
    std::vector<FileDialogRequest> m_requests;
    // Answer of the faked file dialog. Empty stands for a cancelled dialog, and init leaves it
    // empty, so a test that sets nothing cancels.
    QString m_chosen;
};

void ViewCommandsTest::init() {
    // The desktop clipboard outlives a single test, so a picture left by the previous one would
    // otherwise still enable Paste here.
    QGuiApplication::clipboard()->clear();
    m_messages.clear();
    m_causes.clear();
    m_requests.clear();
    m_chosen.clear();
    m_doc = std::make_unique<RecordingDoc>();
    m_view = std::make_unique<CQuorvelView>(*m_doc);
    // Both callbacks capture this and write to the test's own lists; m_messages and m_causes grow
    // in step, one entry each per message box.
    m_view->m_showMessage = [this](const QString& text, const QString& cause) {
        m_messages << text;
        m_causes << cause;
    };
    m_view->m_chooseFile = [this](const FileDialogRequest& request) {
        m_requests.push_back(request);
        return m_chosen;
    };
}

void ViewCommandsTest::cleanup() {
    m_view.reset();
    m_doc.reset();
}

void ViewCommandsTest::fileCommandsAskThenCallTheirOperation() {
    std::vector<std::uint8_t> ram(kVramImageBytes);
    // The bytes begin 0x00, 0x1F, not "BM", which lets this same file serve below as the bad input
    // of the BMP load.
    for (std::size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<std::uint8_t>(i * 31);
    WriteBytes(m_dir / "picture.ram", ram);
    WriteBytes(m_dir / "picture.bmp", GradientBmp(64, 40));

    // The first filter entry is the one each dialog opens with; the BMP load adds one for all
    // picture formats after it.
    struct Case {
        unsigned id;
        const char* operation;
        FileDialogRequest request;
        qsizetype filterCount;
        std::filesystem::path good, bad;
        const char* failure;
        const char* cause;  // of the bad path's failure
    };
    constexpr FileFilter ramFilter[] = {{"RAMファイル(.ram)", "*.ram"}};
    constexpr FileFilter bmpFilter[] = {{"BMPファイル(.bmp)", "*.bmp"}};
    const Case cases[] = {
        {ID_FILE_LOAD_RAM,
         "LoadRamFile",
         {FileDialogRequest::Kind::open, "RAM読み込み", ramFilter, "ram", true, false},
         1,
         m_dir / "picture.ram",
         m_dir / "missing.ram",
         "RAMファイル読み込みがうまくいかなかったでござるよ(;_;)",
         "ファイルが見つかりません。"},
        {ID_EDIT_LOAD_BMP,
         "LoadBmpFile",
         {FileDialogRequest::Kind::open, "BMP読み込み", bmpFilter, "bmp", true, false},
         3,
         m_dir / "picture.bmp",
         m_dir / "picture.ram",
         "BMPファイルが読めないっす(;_;)",
         "BMPファイルではありません。"},
        {ID_EDIT_SAVE_BMP,
         "SaveBmpFile",
         {FileDialogRequest::Kind::save, "BMP書き出し", bmpFilter, "bmp", false, true},
         1,
         m_dir / "out.bmp",
         m_dir / "no-folder" / "out.bmp",
         "BMPファイル書き出しに失敗したでごんす(;_;)",
         "フォルダーが見つかりません。"},
    };
    for (const Case& c : cases) {
        const QByteArray name = QByteArray::number(c.id);
        QVERIFY2(Enabled(c.id), name);
        // A new document gives each command the same start. The lists are cleared after it so that
        // they hold nothing from the previous case.
        m_doc->OnNewDocument();
        m_doc->m_calls.clear();
        m_requests.clear();
        m_messages.clear();
        m_causes.clear();

        m_chosen.clear();
        // Execute is expected to return true here after a cancel, and below after a success and
        // after a failure: its result tells that the command was handled, not that the operation
        // worked.
        QVERIFY(m_view->Execute(c.id));
        QCOMPARE(m_requests.size(), std::size_t{1});
        // Refers into m_requests, which the next Execute appends to and may reallocate, so it must
        // be read before then.
        const FileDialogRequest& asked = m_requests.front();
        QVERIFY2(asked.kind == c.request.kind, name);
        QCOMPARE(QString::fromUtf8(asked.title), QString::fromUtf8(c.request.title));
        QCOMPARE(Filters(asked).size(), c.filterCount);
        QCOMPARE(Filters(asked).first(), Filters(c.request).first());
        QCOMPARE(QString::fromUtf8(asked.defaultExtension),
                 QString::fromUtf8(c.request.defaultExtension));
        QCOMPARE(asked.fileMustExist, c.request.fileMustExist);
        QCOMPARE(asked.overwritePrompt, c.request.overwritePrompt);
        // Cancelled: nothing is called and nothing is said.
        QVERIFY2(m_doc->m_calls.empty(), name);
        QCOMPARE(m_messages, QStringList());

        m_chosen = Native(c.good);
        QVERIFY(m_view->Execute(c.id));
        QCOMPARE(m_doc->m_calls, std::vector<std::string>{c.operation});
        QCOMPARE(m_doc->m_path, c.good);
        QCOMPARE(m_messages, QStringList());

        // The list still holds the good run's call; without clearing it the comparison below would
        // see two entries.
        m_doc->m_calls.clear();
        m_chosen = Native(c.bad);
        QVERIFY(m_view->Execute(c.id));
        QCOMPARE(m_doc->m_calls, std::vector<std::string>{c.operation});
        QCOMPARE(m_messages, QStringList{QString::fromUtf8(c.failure)});
        QCOMPARE(m_causes, QStringList{QString::fromUtf8(c.cause)});
    }
    // A RAM file that is too short says how short.
    WriteBytes(m_dir / "short.ram", std::vector<std::uint8_t>(1000));
    // The last failing case left its cause behind. m_messages is not cleared, as just the cause is
    // compared here.
    m_causes.clear();
    m_chosen = Native(m_dir / "short.ram");
    m_view->OnFileLoadRam();
    QCOMPARE(m_causes,
             QStringList{QStringLiteral(
                 "RAMファイルには 131072 バイトが要りますが、1000 バイトしかありません。")});
    // What the good paths did: the RAM file's image, the BMP's picture, the export's file.
    m_chosen = Native(m_dir / "picture.ram");
    // Loaded again because the cases after the RAM one started new documents and changed the
    // picture. The export check below relies on out.bmp, which the save case's good path wrote.
    m_view->OnFileLoadRam();
    QVERIFY(std::equal(ram.begin(), ram.end(), m_doc->m_vram.begin()));
    QCOMPARE(ReadBytes(m_dir / "out.bmp").size(), kPictureBmpFileBytes);
}

void ViewCommandsTest::pictureLoadListsEveryFormat() {
    // The chosen path is still empty, so the command stops after asking; the recorded request is
    // what matters here.
    m_view->OnEditLoadBmp();
    QCOMPARE(m_requests.size(), std::size_t{1});
    const QStringList filters = Filters(m_requests.front());
    QCOMPARE(filters.size(), 3);
    QCOMPARE(QString::fromUtf8(m_requests.front().filters[0].text),
             QStringLiteral("BMPファイル(.bmp)"));
    QCOMPARE(QString::fromUtf8(m_requests.front().filters[0].patterns), QStringLiteral("*.bmp"));
    QCOMPARE(QString::fromUtf8(m_requests.front().filters[1].text),
             QStringLiteral("画像ファイル(.bmp;.png;.jpg;.gif;.webp)"));
    // Splitting at spaces makes contains compare whole patterns, so "*.jpe" is not satisfied by
    // "*.jpeg" merely beginning with it.
    const QStringList patterns = QString::fromUtf8(m_requests.front().filters[1].patterns)
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const char* extension : {"bmp", "dib", "png", "jpg", "jpeg", "jpe", "gif", "webp"}) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(extension);
        QVERIFY2(patterns.contains(pattern), extension);
#ifndef Q_OS_WIN
        // A desktop's own dialog here may match names case by case.
        QVERIFY2(patterns.contains(pattern.toUpper()), extension);
#endif
    }
    // Last, every file, names without a dot too; the choice is kept for the next dialog.
    QCOMPARE(QString::fromUtf8(m_requests.front().filters[2].text),
             QStringLiteral("すべてのﾌｧｲﾙ (*.*)"));
    QCOMPARE(QString::fromUtf8(m_requests.front().filters[2].patterns), QStringLiteral("*"));
    QVERIFY(m_requests.front().filterSetting != nullptr);
}

void ViewCommandsTest::pictureLoadReadsPhotos_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << QByteArray("PNG") << QStringLiteral("photo.png");
    // One name is lower case and the other upper case, so loading is covered with both spellings
    // of an extension.
    QTest::newRow("JPEG") << QByteArray("JPEG") << QStringLiteral("PHOTO.JPG");
}

// The desktop program's load gives the picture that the shared load, and so the command line's
// convert, gives.
void ViewCommandsTest::pictureLoadReadsPhotos() {
    QFETCH(QByteArray, format);
    QFETCH(QString, name);
    const std::filesystem::path path = m_dir / name.toStdString();
    WriteBytes(path, PictureFile(format));
    CQuorvelDoc reference;
    QVERIFY(reference.LoadBmpFile(path));
    // Guards the comparison below: if the reference had stayed as blank as a new document, a
    // command that loaded nothing would match it too.
    QVERIFY(reference.m_vram != CQuorvelDoc().m_vram);

    m_chosen = Native(path);
    QVERIFY(m_view->Execute(ID_EDIT_LOAD_BMP));
    QCOMPARE(m_messages, QStringList());
    QVERIFY(m_doc->m_vram == reference.m_vram);
    QVERIFY(m_doc->IsModified());
}

void ViewCommandsTest::exportIntoAnUnwritableFolderLeavesNoFile() {
#ifdef _WIN32
    QSKIP("Windows ignores a folder's read-only flag; its access lists decide");
#endif
    const std::filesystem::path folder = m_dir / "locked";
    std::filesystem::create_directory(folder);
    m_chosen = Native(folder / "out.bmp");
    {
        const quorvel::testing::UnwritableFolder locked(folder);
        // Checked first because a lock without effect, as for a user whom permissions do not bind,
        // would let the export succeed and the test would then be about something else. The
        // guard's block ends before the folder is listed.
        QVERIFY(locked.Holds());
        m_view->OnEditSaveBmp();
    }
    QCOMPARE(m_messages, QStringList{QStringLiteral("BMPファイル書き出しに失敗したでごんす(;_;)")});
    // An empty folder also rules out a partly written or temporary file left by the failed export.
    QVERIFY(std::filesystem::is_empty(folder));
    QVERIFY(!m_doc->IsModified());
}

void ViewCommandsTest::diffusionSwitchChangesOnlyTheFlag() {
    FillPattern(*m_doc);
    const VramImage before = m_doc->m_vram;
    QSignalSpy updates(m_view.get(), &CQuorvelView::documentUpdated);
    // Gives the check mark as 0 or 1, and -1 if the view left the mark unset or the command
    // disabled, so one comparison covers all three.
    auto check = [&] {
        CCmdUI ui(ID_EDIT_DIFFUSION);
        m_view->Update(ui);
        return ui.m_bCheckSet && ui.m_bEnabled ? ui.m_nCheck : -1;
    };
    QCOMPARE(check(), 1);
    QVERIFY(m_view->Execute(ID_EDIT_DIFFUSION));
    QCOMPARE(check(), 0);
    QVERIFY(!m_doc->m_bDiffusion);
    QVERIFY(m_view->Execute(ID_EDIT_DIFFUSION));
    QCOMPARE(check(), 1);
    QVERIFY(m_doc->m_bDiffusion);
    QVERIFY(!m_doc->IsModified());
    QVERIFY(m_doc->m_vram == before);
    QCOMPARE(updates.count(), 0);
    // It lasts across a new document.
    m_view->OnEditDiffusion();
    // The flag is off when the new document starts, which is not the state the fixture began with,
    // so a reset to the initial state would show.
    m_doc->OnNewDocument();
    QCOMPARE(check(), 0);
}

void ViewCommandsTest::diffusionAppliesToTheNextImport() {
    WriteBytes(m_dir / "gradient.bmp", GradientBmp(320, 200));
    // Loads the file into a document of its own with the given setting; a failed load gives no
    // value, which the check below turns into a test failure.
    auto loaded = [&](bool diffusion) {
        CQuorvelDoc reference;
        reference.m_bDiffusion = diffusion;
        return reference.LoadBmpFile(m_dir / "gradient.bmp") ? std::optional(reference.m_vram)
                                                             : std::nullopt;
    };
    const auto diffused = loaded(true), plain = loaded(false);
    // Requires the two settings to give different pictures, since otherwise the comparisons that
    // follow could not tell which one was used.
    QVERIFY(diffused && plain && *diffused != *plain);

    m_chosen = Native(m_dir / "gradient.bmp");
    m_view->OnEditLoadBmp();
    QVERIFY(m_doc->m_vram == *diffused);
    m_view->OnEditDiffusion();
    m_view->OnEditLoadBmp();
    QVERIFY(m_doc->m_vram == *plain);

    MemoryClipboard& clipboard = UseMemoryClipboard();
    const auto file = ReadBytes(m_dir / "gradient.bmp");
    // The clipboard takes a packed DIB, so the file is converted first; paste then sees the same
    // gradient as the load did.
    clipboard.Offer(kCfDib, std::move(PackedDibFromBmpFile(file).value()));
    // Diffusion goes back on while the document still holds the plain picture, so a match with the
    // diffused one can come just from the paste.
    m_view->OnEditDiffusion();
    m_view->OnEditPaste();
    QVERIFY(m_doc->m_vram == *diffused);
}

void ViewCommandsTest::copyThenPasteGivesThePictureBack_data() {
    QTest::addColumn<bool>("desktop");
    QTest::newRow("desktop clipboard") << true;
    QTest::newRow("memory clipboard") << false;
}

void ViewCommandsTest::copyThenPasteGivesThePictureBack() {
    QFETCH(bool, desktop);
    if (!desktop) UseMemoryClipboard();
    FillPattern(*m_doc);
    const VramImage before = m_doc->m_vram;
    // With diffusion off, the import is expected to return the 16-bit words exactly; this test
    // makes no such demand with it on.
    m_doc->m_bDiffusion = false;
    QVERIFY(!Enabled(ID_EDIT_PASTE));
    QVERIFY(Enabled(ID_EDIT_COPY));
    QVERIFY(m_view->Execute(ID_EDIT_COPY));
    QVERIFY(Enabled(ID_EDIT_PASTE));
    QVERIFY(!m_doc->IsModified());

    // Replaces the pattern, so that the final comparison cannot pass on what was there before the
    // copy. The call list is cleared as well, because the copy recorded its own operations.
    m_doc->OnNewDocument();
    m_doc->m_calls.clear();
    QVERIFY(m_view->Execute(ID_EDIT_PASTE));
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(m_doc->m_calls, std::vector<std::string>{"ImportPackedDib"});
    // Compares just the first kPictureBytes: the clipboard carries the picture, not the rest of
    // the video memory.
    QVERIFY(std::equal(before.begin(), before.begin() + kPictureBytes, m_doc->m_vram.begin()));
    QVERIFY(m_doc->IsModified());
}

void ViewCommandsTest::copyOffersTheBmpFileAndAnImage() {
    FillPattern(*m_doc);
    // Earlier text shows that a copy replaces the clipboard's content: hasText must be false
    // afterwards.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    m_view->OnEditCopy();
    QCOMPARE(m_messages, QStringList());

    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime != nullptr);
    QVERIFY(!mime->hasText());
    QVERIFY(m_doc->SaveBmpFile(m_dir / "export.bmp"));
    const std::vector<std::uint8_t> exported = ReadBytes(m_dir / "export.bmp");
    const QByteArray bmp = mime->data(QStringLiteral("image/bmp"));
    // The size is checked before the bytes because this form of std::equal takes its length from
    // the first range and does not see where bmp ends.
    QCOMPARE(static_cast<std::size_t>(bmp.size()), kPictureBmpFileBytes);
    QVERIFY(std::equal(exported.begin(), exported.end(),
                       reinterpret_cast<const std::uint8_t*>(bmp.constData())));

    // The ordinary image: what a paint program or a browser takes, PNG among its forms.
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    QCOMPARE(image.size(), QSize(kPictureWidth, kPictureHeight));
    const std::unique_ptr<DibSection> section = m_doc->CreatePictureBitmap();
    // The points take in both ends of the top row and the far corner of the bottom row, so a
    // picture turned upside down or mirrored would show.
    for (const QPoint p : {QPoint(0, 0), QPoint(319, 0), QPoint(17, 123), QPoint(319, 199)}) {
        const std::uint32_t bgr = section->GetPixel(p.x(), p.y());
        // GetPixel gives red in the low byte, while qRgb takes red first, so the value is taken
        // apart from the bottom: 0xB80A2C becomes qRgb(0x2C, 0x0A, 0xB8).
        QCOMPARE(image.pixel(p), qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, bgr >> 16));
    }
    QImage png;
    QVERIFY(png.loadFromData(Encoded(image, "PNG"), "PNG"));
    // Both sides are brought to RGB32 because the PNG reader may choose another pixel format for
    // the same colours.
    QCOMPARE(png.convertToFormat(QImage::Format_RGB32),
             image.convertToFormat(QImage::Format_RGB32));
}

void ViewCommandsTest::copyFailuresShowTheMessageAndKeepTheClipboard() {
    const QString failed = QStringLiteral("コピーできませぇぇん(;_;)");
    // Within this function the enum hides the Failure type that the document's operations report
    // through.
    enum Failure { noPackedDib, notOpened, notEmptied, dataRefused };
    for (Failure failure : {noPackedDib, notOpened, notEmptied, dataRefused}) {
        // A new clipboard for each failure, so that no refusal flag or content carries over. The
        // three bytes offered are no valid bitmap; they are just a mark whose presence is checked
        // after the failed copy.
        MemoryClipboard& clipboard = UseMemoryClipboard();
        clipboard.Offer(kCfDib, GlobalMemory::FromBytes(std::vector<std::uint8_t>(3, 7)));
        m_doc->m_bNoPackedDib = failure == noPackedDib;
        clipboard.m_bRefuseOpen = failure == notOpened;
        clipboard.m_bRefuseEmpty = failure == notEmptied;
        clipboard.m_bRefuseData = failure == dataRefused;
        m_messages.clear();
        m_view->OnEditCopy();
        QCOMPARE(m_messages, QStringList{failed});
        QVERIFY(!clipboard.IsOpen());
        // Emptied, the clipboard holds nothing; otherwise what it held before.
        QCOMPARE(clipboard.IsFormatAvailable(kCfDib), failure != dataRefused);
    }
}

void ViewCommandsTest::pasteFailuresLeaveThePicture() {
    FillPattern(*m_doc);
    const VramImage before = m_doc->m_vram;
    MemoryClipboard& clipboard = UseMemoryClipboard();
    const QStringList failed{QStringLiteral("ペーストできないじょ(;_;)")};

    m_view->OnEditPaste();
    QCOMPARE(m_messages, failed);
    QCOMPARE(m_causes,
             QStringList{QStringLiteral("クリップボードに貼り付けられる画像がありません。")});

    // A header that claims one more row than the block holds.
    CQuorvelDoc other;
    GlobalMemory block = other.CreatePackedDib();
    // Lock() returns a temporary that lives to the end of this statement, so the height is written
    // while the block is locked. The header now claims one row beyond kPictureHeight while the
    // block keeps its size.
    StoreLe32(block.Lock().Bytes().data() + kBiHeightOffset, kPictureHeight + 1);
    clipboard.Offer(kCfDib, std::move(block));
    m_messages.clear();
    m_causes.clear();
    m_view->OnEditPaste();
    QCOMPARE(m_messages, failed);
    QCOMPARE(m_causes, QStringList{QStringLiteral("画素データが途中で切れています。")});
    // A refused paste leaves the clipboard's content where it was.
    QVERIFY(clipboard.IsFormatAvailable(kCfDib));

    // This block is a good one, so the refusal to open is the one reason left for the paste to
    // fail.
    clipboard.Offer(kCfDib, other.CreatePackedDib());
    clipboard.m_bRefuseOpen = true;
    m_messages.clear();
    m_causes.clear();
    m_view->OnEditPaste();
    QCOMPARE(m_messages, failed);
    QCOMPARE(m_causes, QStringList{QStringLiteral("クリップボードを開けません。")});

    QVERIFY(m_doc->m_vram == before);
    QVERIFY(!m_doc->IsModified());
    QVERIFY(!clipboard.IsOpen());
}

void ViewCommandsTest::imageOnlyClipboardIsPasted_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("PNG") << QStringLiteral("image/png") << QByteArray("PNG");
    QTest::newRow("JPEG") << QStringLiteral("image/jpeg") << QByteArray("JPEG");
    QTest::newRow("GIF") << QStringLiteral("image/gif") << QByteArray("GIF");
    QTest::newRow("WebP") << QStringLiteral("image/webp") << QByteArray("WebP");
}

// A picture file on the clipboard is read by the decoders, as the same file is loaded.
void ViewCommandsTest::imageOnlyClipboardIsPasted() {
    QFETCH(QString, type);
    QFETCH(QByteArray, format);
    const std::vector<std::uint8_t> file = PictureFile(format);
    // The file name has no extension, so the reference load has nothing but the content to tell
    // the format by.
    WriteBytes(m_dir / "same", file);
    CQuorvelDoc reference;
    QVERIFY(reference.LoadBmpFile(m_dir / "same"));

    OfferOnDesktop(type, ToByteArray(file));
    QVERIFY(Enabled(ID_EDIT_PASTE));
    QVERIFY(m_view->Execute(ID_EDIT_PASTE));
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(m_doc->m_calls, std::vector<std::string>{"ImportPictureFile"});
    QVERIFY(m_doc->m_vram == reference.m_vram);
}

// 6000 by 4000 pixels: more than the bitmap import holds at 32 bits, streamed by the decoder.
void ViewCommandsTest::pictureFileLargerThanABitmapIsPasted() {
    constexpr int width = 6000, height = 4000;
    // 6000 * 4000 * 4 is 96,000,000 bytes. The product is computed in 64 bits, and the check keeps
    // the test meaningful should the limit be raised.
    QVERIFY(std::uint64_t{width} * height * 4 > kMaxDibHeapBytes);
    QByteArray png;
    {
        // The inner block frees this image, 72 MB of pixels, before the paste. The temporary
        // QPainter ends with its own statement, so the drawing is finished before the image is
        // encoded.
        QImage image(width, height, QImage::Format_RGB888);
        QVERIFY(!image.isNull());
        image.fill(Qt::blue);
        QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
        png = Encoded(image, "PNG");
    }
    OfferOnDesktop(QStringLiteral("image/png"), png);
    m_doc->m_bDiffusion = false;
    m_view->OnEditPaste();
    QCOMPARE(m_messages, QStringList());
    // Fitted to 300 by 200 between black margins: red on the left, blue on the right.
    QCOMPARE(WordAt(*m_doc, 5, 100), 0x0000);
    QCOMPARE(WordAt(*m_doc, 15, 100), 0x03E0);
    QCOMPARE(WordAt(*m_doc, 300, 100), 0x001F);
    QCOMPARE(WordAt(*m_doc, 314, 100), 0x0000);
    QVERIFY(m_doc->IsModified());
}

void ViewCommandsTest::brokenPictureFileIsRefused_data() {
    const std::vector<std::uint8_t> png = PictureFile("PNG");
    QByteArray scrambled = ToByteArray(png);
    // Starting at 64 spares the PNG signature and the header chunk, 33 bytes in all, and the end
    // spares the closing chunk. The file is still recognised as a PNG and fails in its data, which
    // gives a different cause from a cut file.
    for (qsizetype i = 64; i < scrambled.size() - 16; i += 7)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    const QString truncated = QStringLiteral("画素データが途中で切れています。");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("cause");
    QTest::newRow("cut short") << QStringLiteral("image/png")
                               << ToByteArray(png).first(png.size() / 2) << truncated;
    QTest::newRow("scrambled") << QStringLiteral("image/png") << scrambled
                               << QStringLiteral("画像データが壊れています。");
    QTest::newRow("signature only")
        << QStringLiteral("image/png") << ToByteArray(png).first(8) << truncated;
    QTest::newRow("empty") << QStringLiteral("image/png") << QByteArray()
                           << QStringLiteral("クリップボードに貼り付けられる画像がありません。");
    // The bytes match none of the known picture signatures, whatever the type says, so the cause
    // is the one for a file that is no BMP.
    QTest::newRow("no picture") << QStringLiteral("image/jpeg") << QByteArray(300, 'x')
                                << QStringLiteral("BMPファイルではありません。");
}

void ViewCommandsTest::brokenPictureFileIsRefused() {
    QFETCH(QString, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, cause);
    FillPattern(*m_doc);
    const VramImage before = m_doc->m_vram;
    OfferOnDesktop(type, data);
    // Holds for the broken and even the empty data as well: Paste is offered by the type on the
    // clipboard, and the content is judged when the paste runs.
    QVERIFY(Enabled(ID_EDIT_PASTE));
    m_view->OnEditPaste();
    // The message stays the same whatever the cause; the line below it tells the cause.
    QCOMPARE(m_messages, QStringList{QStringLiteral("ペーストできないじょ(;_;)")});
    QCOMPARE(m_causes, QStringList{cause});
    QVERIFY(m_doc->m_vram == before);
    QVERIFY(!m_doc->IsModified());
}

// Where a bitmap and a picture file are offered side by side (as toolkits offer an image in
// every form they write), a bitmap the import refuses gives way to the picture file.
void ViewCommandsTest::pictureFileStandsInForARefusedBitmap() {
    MemoryClipboard& clipboard = UseMemoryClipboard();
    const std::vector<std::uint8_t> png = PictureFile("PNG");
    clipboard.Offer(kCfPictureFile, GlobalMemory::FromBytes(png));
    QVERIFY(Enabled(ID_EDIT_PASTE));
    CQuorvelDoc reference;
    QVERIFY(reference.ImportPictureFile(png));

    // Thirty bytes are fewer than the 40 of a BITMAPINFOHEADER, so the import refuses the block.
    // The picture file offered above stays beside it.
    clipboard.Offer(kCfDib, GlobalMemory::FromBytes(std::vector<std::uint8_t>(30, 7)));
    m_view->OnEditPaste();
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(m_doc->m_calls, (std::vector<std::string>{"ImportPackedDib", "ImportPictureFile"}));
    QVERIFY(m_doc->m_vram == reference.m_vram);

    // A good bitmap is taken as it stands.
    m_doc->m_calls.clear();
    // The PNG is still on offer, so a single recorded call shows that it is not consulted once the
    // bitmap is accepted. The bitmap is a new document's picture, which also replaces the photo
    // pasted before.
    clipboard.Offer(kCfDib, CQuorvelDoc().CreatePackedDib());
    m_view->OnEditPaste();
    QCOMPARE(m_doc->m_calls, std::vector<std::string>{"ImportPackedDib"});
    QVERIFY(m_doc->m_vram == CQuorvelDoc().m_vram);
    QVERIFY(!clipboard.IsOpen());
}

void ViewCommandsTest::transparentPartsArePastedOverWhite() {
    QImage image(320, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Paints the left half opaque blue; the right half keeps alpha 0. The image has the picture's
    // own size, so the two corner points checked below fall one in each half.
    QPainter(&image).fillRect(0, 0, 160, 200, QColor(0, 0, 255));
    QGuiApplication::clipboard()->setImage(image);
    m_doc->m_bDiffusion = false;
    m_view->OnEditPaste();
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(WordAt(*m_doc, 0, 0), 0x001F);
    QCOMPARE(WordAt(*m_doc, 319, 199), 0xFFFF);
}

void ViewCommandsTest::imageLargerThanTheImportHoldsIsRefused() {
    // One row more than 64 MiB of 32-bit pixels allow.
    QImage image(4096, 4097, QImage::Format_RGB32);
    QVERIFY(!image.isNull());
    image.fill(Qt::white);
    // 4096 * 4097 * 4 is 67,125,248 bytes, 16,384 over the limit of 67,108,864. The 4096 by 4096
    // copy at the end meets that limit exactly and is accepted, which pins the boundary from both
    // sides.
    QVERIFY(!PackedDibFromImage(image));
    QGuiApplication::clipboard()->setImage(image);
    m_view->OnEditPaste();
    QCOMPARE(m_messages, QStringList{QStringLiteral("ペーストできないじょ(;_;)")});
    QVERIFY(!m_doc->IsModified());
    QVERIFY(PackedDibFromImage(image.copy(0, 0, 4096, 4096)));
}

void ViewCommandsTest::malformedBmpOnTheClipboardIsRefused() {
    FillPattern(*m_doc);
    const VramImage before = m_doc->m_vram;
    CQuorvelDoc other;
    QVERIFY(other.SaveBmpFile(m_dir / "whole.bmp"));
    const std::vector<std::uint8_t> whole = ReadBytes(m_dir / "whole.bmp");
    auto bytes = [](const std::vector<std::uint8_t>& v, std::size_t n) {
        return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(n));
    };
    QByteArray notBmp = bytes(whole, whole.size());
    notBmp[0] = 'X';
    // Three kinds of damage: the last pixel byte missing, a cut after 30 bytes, which is inside
    // the info header that follows the 14-byte file header, and a wrong first signature byte on an
    // otherwise whole file.
    for (const QByteArray& data : {bytes(whole, whole.size() - 1), bytes(whole, 30), notBmp}) {
        OfferOnDesktop(QStringLiteral("image/bmp"), data);
        m_messages.clear();
        m_view->OnEditPaste();
        QCOMPARE(m_messages, QStringList{QStringLiteral("ペーストできないじょ(;_;)")});
    }
    QVERIFY(m_doc->m_vram == before);
    QVERIFY(!m_doc->IsModified());
}

void ViewCommandsTest::pasteIsOfferedExactlyForBitmaps() {
    CQuorvelDoc other;
    QVERIFY(other.SaveBmpFile(m_dir / "whole.bmp"));
    const std::vector<std::uint8_t> whole = ReadBytes(m_dir / "whole.bmp");
    struct Case {
        const char* type;
        QByteArray data;
        bool offered;
    } const cases[] = {
        {"text/plain", "words", false},
        {"text/uri-list", "file:///tmp/picture.bmp", false},
        {"image/bmp",
         QByteArray(reinterpret_cast<const char*>(whole.data()),
                    static_cast<qsizetype>(whole.size())),
         true},
        {"image/png", Encoded(Photo(), "PNG"), true},
        {"image/jpeg", Encoded(Photo(), "JPEG"), true},
        {"image/gif", ToByteArray(PictureFile("GIF")), true},
        {"image/webp", ToByteArray(PictureFile("WebP")), true},
        {"image/x-unknown", "data", false},
    };
    for (const Case& c : cases) {
        OfferOnDesktop(QString::fromLatin1(c.type), c.data);
        QVERIFY2(Enabled(ID_EDIT_PASTE) == c.offered, c.type);
    }
    // An image that another part of a program holds in no file form.
    QGuiApplication::clipboard()->setImage(Photo());
    QVERIFY(Enabled(ID_EDIT_PASTE));
    QGuiApplication::clipboard()->clear();
    QVERIFY(!Enabled(ID_EDIT_PASTE));
}

// Each load holds the busy cursor up for as long as it takes, and takes it down after.
void ViewCommandsTest::slowLoadsShowTheBusyCursor() {
    std::vector<std::uint8_t> ram(kVramImageBytes);
    WriteBytes(m_dir / "picture.ram", ram);
    WriteBytes(m_dir / "picture.bmp", GradientBmp(64, 40));
    MemoryClipboard& clipboard = UseMemoryClipboard();
    // Makes each recorded operation last at least 150 ms, so that a cursor shown after some delay
    // would have time to appear too.
    m_doc->m_delayMs = 150;
    struct Case {
        unsigned id;
        std::filesystem::path chosen;
    };
    const Case cases[] = {
        {ID_FILE_LOAD_RAM, m_dir / "picture.ram"},
        {ID_EDIT_LOAD_BMP, m_dir / "picture.bmp"},
        {ID_EDIT_LOAD_BMP, m_dir / "missing.bmp"},
        {ID_EDIT_PASTE, {}},
    };
    for (const Case& c : cases) {
        if (c.id == ID_EDIT_PASTE) {
            // Called on the recording document directly, so this too is recorded and leaves its
            // own cursor reading, which the reset below discards. Both arguments are given because
            // the override has no defaults.
            GlobalMemory block = m_doc->CreatePackedDib(nullptr, nullptr);
            // Goes through the clipboard's open, empty, set and close steps; it must be closed
            // again before the paste opens it.
            QVERIFY(clipboard.Open() && clipboard.Empty() &&
                    clipboard.SetData(kCfDib, std::move(block)));
            clipboard.Close();
        }
        m_chosen = Native(c.chosen);
        // Without the reset, a command that called no operation could pass on the cursor seen in
        // the previous case.
        m_doc->m_cursorAtEnd.reset();
        QVERIFY(m_view->Execute(c.id));
        QCOMPARE(m_doc->m_cursorAtEnd, std::optional(Qt::WaitCursor));
        // The missing file is among the cases, so the cursor has to come down after a failed load
        // as well.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }
}

QTEST_MAIN(ViewCommandsTest)
#include "view_commands_test.moc"
