/*
 * Checks how the conversion settings are stored, edited in the dialog and applied to the open
 * document. The storage tests write and read them through INI files of their own, and two tests
 * drive ConversionDlg with no program behind it. The rest start the program through Session, which
 * routes real menu commands and either answers in place of the dialog or works the real one.
 * Expected pictures come from a fresh document that converts the same source under the same
 * settings, and the bytes must match. The Session tests share one settings store, so initTestCase
 * has to redirect it before it is opened and init empties it before each test.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "app/conversion_dlg.h"
#include "app/conversion_settings_store.h"
#include "app/main_frame.h"
#include "app/path_text.h"
#include "app/quorvel_app.h"
#include "codecs/bmp_decoder.h"
#include "convert/picture_format.h"
#include "framework/command_ids.h"
#include "platform/byte_order.h"
#include "support/decoder_value.h"
#include "support/picture_encoders.h"
#include "support/picture_fixtures.h"
#include "support/scoped_decode_limit.h"
#include "support/temp_dir.h"

using namespace quorvel;
using quorvel::testing::TempDir;

namespace {

// Names the first four settings and leaves the pixel aspect, focus and adjustments at their
// defaults. Resampling and dithering differ from the defaults (point and Sierra Lite), so a choice
// that was never stored or applied cannot pass for this one.
const ConversionSettings kChosen{Resampling::area, Dithering::atkinson, true, Framing::fill};

QString Native(const std::filesystem::path& path) { return PathText(path); }

// The program's own settings store, emptied so that every test starts from the defaults.
void ForgetStoredSettings() {
    QSettings settings(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel"));
    // Removing a group name takes the keys below it too, so a setting added to the group later is
    // cleared without a change here.
    settings.remove(QStringLiteral("Settings"));
    settings.sync();
}

}  // namespace

class ConversionSettingsTest : public QObject {
    Q_OBJECT

private slots:
    // The program's settings go to a folder of this run's own, so that tests run beside these
    // never see the choices they store.
    void initTestCase() {
        // Both calls come before the first QSettings object, because setPath does not move objects
        // that are already open.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           Native(m_settings.path()));
    }
    // Qt Test runs init before each test function. Without it a choice stored by one test would be
    // the starting choice of the next Session.
    void init() { ForgetStoredSettings(); }

    void storedByNameInTheSettingsGroup();
    void unknownStoredValuesReadAsTheDefaults();
    void pixelAspectAndFocusStoredAsTheCommandLineWritesThem();
    void adjustmentsStoredAsTheirNumbers();
    void dialogShowsChangesAndPreviewsThem();
    void dialogWithoutASourceSaysSo();
    void okStoresTheChoiceAndConvertsTheSourceAgain();
    void okWithAStaleSourceOnlyStores();
    void programDialogTellsWhetherOkConvertsAgain();
    void programDialogPreviewsTheKeptPicture();
    void cancelChangesNothing();
    void vanishedSourceFileIsReported();
    void diffusionSwitchConvertsTheSourceAtOnce();
    void choiceSurvivesARestart();

private:
    // A member rather than a local of initTestCase, so that the folder lasts as long as the test
    // object and the path given to QSettings stays good for the later tests.
    TempDir m_settings;
};

void ConversionSettingsTest::storedByNameInTheSettingsGroup() {
    TempDir dir;
    QSettings settings(Native(dir / "quorvel.ini"), QSettings::IniFormat);
    // An empty store reads as the defaults, which is also what a first run of the program gets.
    QCOMPARE(ReadConversionSettings(settings), ConversionSettings{});
    WriteConversionSettings(settings, kChosen);
    QCOMPARE(settings.value(QStringLiteral("Settings/Resampling")).toString(),
             QStringLiteral("area"));
    QCOMPARE(settings.value(QStringLiteral("Settings/Dithering")).toString(),
             QStringLiteral("atkinson"));
    QCOMPARE(settings.value(QStringLiteral("Settings/LinearLight")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("Settings/Framing")).toString(), QStringLiteral("fill"));
    // QSettings objects in one process share what they hold for a file, so this second object sees
    // the values without a sync.
    QSettings again(Native(dir / "quorvel.ini"), QSettings::IniFormat);
    QVERIFY(ReadConversionSettings(again) == kChosen);
}

void ConversionSettingsTest::unknownStoredValuesReadAsTheDefaults() {
    TempDir dir;
    QSettings settings(Native(dir / "quorvel.ini"), QSettings::IniFormat);
    // Each key falls back by itself: "lanczos" is not a known resampling and 7 is no framing name,
    // so both read as defaults, while the valid "ordered" between them is kept. One bad value must
    // not throw away the rest.
    settings.setValue(QStringLiteral("Settings/Resampling"), QStringLiteral("lanczos"));
    settings.setValue(QStringLiteral("Settings/Dithering"), QStringLiteral("ordered"));
    settings.setValue(QStringLiteral("Settings/Framing"), 7);
    ConversionSettings expected;
    expected.dithering = Dithering::ordered;
    QVERIFY(ReadConversionSettings(settings) == expected);
}

void ConversionSettingsTest::pixelAspectAndFocusStoredAsTheCommandLineWritesThem() {
    TempDir dir;
    const struct {
        PixelAspect aspect;
        // The focus counts in ten-thousandths of the picture's extent and is stored as a decimal
        // fraction: {0, 10000} becomes "0,1" and {2500, 1} becomes "0.25,0.0001". The empty focus
        // is the centre, "0.5,0.5".
        FramingFocus focus;
        // Two aspects have names, "square" and "monitor"; another ratio such as {2, 3} is written
        // with a colon, "2:3".
        const char* aspectText;
        const char* focusText;
    } cases[] = {
        {kSquarePixels, {}, "square", "0.5,0.5"},
        {kMonitorPixels, {0, 10000}, "monitor", "0,1"},
        {{2, 3}, {2500, 1}, "2:3", "0.25,0.0001"},
    };
    for (const auto& c : cases) {
        // The same file serves each case in turn, so a write also has to replace the text the case
        // before it left.
        QSettings settings(Native(dir / "quorvel.ini"), QSettings::IniFormat);
        ConversionSettings chosen = kChosen;
        chosen.pixelAspect = c.aspect;
        chosen.focus = c.focus;
        WriteConversionSettings(settings, chosen);
        QCOMPARE(settings.value(QStringLiteral("Settings/PixelAspect")).toString(),
                 QString::fromUtf8(c.aspectText));
        QCOMPARE(settings.value(QStringLiteral("Settings/Focus")).toString(),
                 QString::fromUtf8(c.focusText));
        QSettings again(Native(dir / "quorvel.ini"), QSettings::IniFormat);
        QVERIFY(ReadConversionSettings(again) == chosen);
    }
    // Values the command line would refuse read as the defaults.
    QSettings settings(Native(dir / "bad.ini"), QSettings::IniFormat);
    // A separate file keeps the other keys absent, so the whole result must equal the defaults
    // once these two values are refused.
    settings.setValue(QStringLiteral("Settings/PixelAspect"), QStringLiteral("0.1"));
    settings.setValue(QStringLiteral("Settings/Focus"), QStringLiteral("2,0"));
    QVERIFY(ReadConversionSettings(settings) == ConversionSettings{});
}

void ConversionSettingsTest::adjustmentsStoredAsTheirNumbers() {
    TempDir dir;
    QSettings settings(Native(dir / "quorvel.ini"), QSettings::IniFormat);
    ConversionSettings chosen = kChosen;
    // In order: brightness, contrast, saturation and gamma. Gamma is held in hundredths, so 245 is
    // stored as "2.45", while the other three are stored as the whole numbers they are.
    chosen.adjustments = {-35, 100, 0, 245};
    WriteConversionSettings(settings, chosen);
    QCOMPARE(settings.value(QStringLiteral("Settings/Brightness")).toInt(), -35);
    QCOMPARE(settings.value(QStringLiteral("Settings/Contrast")).toInt(), 100);
    QCOMPARE(settings.value(QStringLiteral("Settings/Saturation")).toInt(), 0);
    QCOMPARE(settings.value(QStringLiteral("Settings/Gamma")).toString(), QStringLiteral("2.45"));
    QSettings again(Native(dir / "quorvel.ini"), QSettings::IniFormat);
    QVERIFY(ReadConversionSettings(again) == chosen);

    // Values outside their ranges, or no numbers at all, read as the defaults one by one.
    const struct {
        const char* key;
        QVariant value;
        // The full set expected back, not just the changed field, so that a bad value is seen to
        // reset its own field and leave the others as chosen. The defaults that show here are 0
        // for brightness and contrast, and 100 for saturation and gamma. For example, a contrast
        // of -101 gives {-35, 0, 0, 245}.
        Adjustments read;
    } cases[] = {
        {"Brightness", 101, {0, 100, 0, 245}},
        {"Brightness", QStringLiteral("light"), {0, 100, 0, 245}},
        {"Contrast", -101, {-35, 0, 0, 245}},
        {"Saturation", 201, {-35, 100, 100, 245}},
        {"Saturation", QStringLiteral("50%"), {-35, 100, 100, 245}},
        {"Gamma", QStringLiteral("0.19"), {-35, 100, 0, 100}},
        {"Gamma", QStringLiteral("5.01"), {-35, 100, 0, 100}},
        {"Gamma", QStringLiteral("2"), {-35, 100, 0, 200}},
        {"Gamma", QStringLiteral("dark"), {-35, 100, 0, 100}},
    };
    for (const auto& c : cases) {
        // Writing the good values again wipes out the bad one of the case before, so each case has
        // a single bad or changed key.
        WriteConversionSettings(settings, chosen);
        settings.setValue(QStringLiteral("Settings/") + QLatin1String(c.key), c.value);
        QVERIFY2(ReadConversionSettings(settings).adjustments == c.read, c.key);
    }
}

void ConversionSettingsTest::dialogShowsChangesAndPreviewsThem() {
    std::vector<ConversionSettings> previews;
    ConversionDlg dlg(nullptr, kChosen, true,
                      [&](const ConversionSettings& s, std::span<std::uint8_t, kPictureBytes> p) {
                          previews.push_back(s);
                          std::fill(p.begin(), p.end(), 0xFF);
                          return true;
                      });
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.Settings() == kChosen);
    QCOMPARE(dlg.ResamplingBox()->currentText(), QStringLiteral("面積平均"));
    QCOMPARE(dlg.DitheringBox()->count(), 5);
    // Opening the dialog asks for exactly one preview. Filling the controls with the initial
    // settings must not ask for one per control.
    QCOMPARE(previews.size(), std::size_t{1});
    QVERIFY(previews.back() == kChosen);
    QCOMPARE(dlg.PreviewPane()->Picture().pixelColor(5, 5), QColor(Qt::white));

    // Index 1 is Floyd-Steinberg, so this ties the order of the box's entries to the enum values
    // they stand for.
    dlg.DitheringBox()->setCurrentIndex(1);
    QCOMPARE(dlg.Settings().dithering, Dithering::floydSteinberg);
    QVERIFY(previews.back() == dlg.Settings());
    // kChosen has linear light on, so a single click turns it off.
    QTest::mouseClick(dlg.LinearLightBox(), Qt::LeftButton);
    QVERIFY(!dlg.Settings().linearLight);
    QVERIFY(previews.back() == dlg.Settings());

    const std::size_t before = previews.size();
    QTest::mouseClick(dlg.DefaultsButton(), Qt::LeftButton);
    QVERIFY(dlg.Settings() == ConversionSettings{});
    QCOMPARE(dlg.ResamplingBox()->currentText(), QStringLiteral("ポイント(標準)"));
    QCOMPARE(dlg.DitheringBox()->currentText(), QStringLiteral("Sierra Lite (標準)"));
    // Defaults changes several controls at once but asks for one preview, since a conversion for
    // each control would be wasted work on half-changed settings.
    QCOMPARE(previews.size(), before + 1);
    QVERIFY(dlg.isVisible());

    // The settings must still be readable after the dialog has closed, because that is when a
    // caller takes them.
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dlg.Settings() == ConversionSettings{});
}

void ConversionSettingsTest::dialogWithoutASourceSaysSo() {
    // With false here the dialog has to note that error diffusion is off and dithering has no
    // effect. The empty preview function leaves it with no picture, which the pane says in words
    // instead of showing an image.
    ConversionDlg dlg(nullptr, {}, false, {});
    QCOMPARE(dlg.PreviewPane()->Text(), QStringLiteral("元の画像がありません"));
    QVERIFY(dlg.PreviewPane()->Picture().isNull());
    // The note is looked for by its text among the child labels. The search does not depend on
    // visibility, which matters because this dialog is never shown.
    const QList<QLabel*> labels = dlg.findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == QStringLiteral("誤差拡散が切れているので、ディザは掛かりません。");
    }));
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

// The desktop program with a BMP file written beside it, its messages and (unless asked to keep
// it) its conversion dialog replaced.
struct Session {
    enum Dialog { replacedDialog, realDialog };

    TempDir dir;
    std::vector<std::uint8_t> bmp = quorvel::testing::Bmp24(700, 437, quorvel::testing::Gradient);
    std::unique_ptr<CQuorvelApp> app = std::make_unique<CQuorvelApp>();
    QStringList messages;
    // What the replaced dialog returns: settings stand for OK, and nullopt stands for Cancel.
    std::optional<ConversionSettings> answer;
    int asked = 0;

    explicit Session(Dialog dialog = replacedDialog) {
        quorvel::testing::WriteBytes(dir / "photo.bmp", bmp);
        // The hooks are set before InitInstance, so a message shown during start-up is collected
        // as well instead of opening a box that would block the test.
        app->m_showMessage = [this](const QString& text, const QString&) { messages << text; };
        if (dialog == replacedDialog)
            app->m_chooseConversion = [this](const ConversionSettings&) {
                ++asked;
                return answer;
            };
        app->InitInstance({});
    }
    CQuorvelDoc& Doc() const { return *app->GetDocument(); }
    // Sets the answer first, because the command calls the hook before RouteCommand returns. It
    // needs the replaced dialog; with the real one nothing would press a button.
    void Choose(std::optional<ConversionSettings> settings) {
        answer = settings;
        app->GetMainWnd()->RouteCommand(ID_EDIT_CONVERSION_SETTINGS);
    }
    // The picture a fresh document makes of the file under the settings.
    std::vector<std::uint8_t> Fresh(const ConversionSettings& settings) const {
        CQuorvelDoc fresh;
        fresh.m_conversion = settings;
        fresh.ImportBitmap(quorvel::testing::DecoderValue(LoadBmpImage(bmp)).get());
        return {fresh.m_vram.begin(), fresh.m_vram.begin() + kPictureBytes};
    }
    std::vector<std::uint8_t> Picture() const {
        return {Doc().m_vram.begin(), Doc().m_vram.begin() + kPictureBytes};
    }
    // The program's own dialog opened by the Edit menu's command, act done in it, then OK.
    void InTheDialog(const std::function<void(ConversionDlg&)>& act) {
        // Queued before the command is sent, because RouteCommand does not return until the modal
        // dialog closes. The timer fires in the dialog's own event loop, where act and the click
        // on OK can reach it. Both captures by reference hold because this function is still
        // waiting in RouteCommand at that time.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dlg = qobject_cast<ConversionDlg*>(modal);
            if (!dlg) {
                // Closes whatever window came up instead, since an open modal window would keep
                // RouteCommand from returning. QFAIL leaves just this lambda, with the failure
                // recorded.
                if (modal) modal->close();
                QFAIL("the conversion dialog is not the window in front");
            }
            act(*dlg);
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        });
        app->GetMainWnd()->RouteCommand(ID_EDIT_CONVERSION_SETTINGS);
    }
};

void ConversionSettingsTest::okStoresTheChoiceAndConvertsTheSourceAgain() {
    Session s;
    QVERIFY(s.Doc().LoadBmpFile(s.dir / "photo.bmp"));
    QVERIFY(s.Picture() == s.Fresh({}));
    // Clears the mark left by loading, so that IsModified below tells of the command alone.
    s.Doc().SetModifiedFlag(false);
    s.Choose(kChosen);
    QCOMPARE(s.asked, 1);
    QVERIFY(s.Doc().m_conversion == kChosen);
    QVERIFY(s.Picture() == s.Fresh(kChosen));
    QVERIFY(s.Doc().IsModified());
    QCOMPARE(s.messages, QStringList());
    // Opens the store by the program's own names, to prove that the choice was written out and not
    // just kept in the document.
    QSettings stored(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel"));
    QVERIFY(ReadConversionSettings(stored) == kChosen);
}

void ConversionSettingsTest::okWithAStaleSourceOnlyStores() {
    Session s;
    QVERIFY(s.Doc().LoadBmpFile(s.dir / "photo.bmp"));
    // Loading a RAM file after the BMP replaces the picture, so the BMP is no longer its source.
    // Converting it again would overwrite what the user now has open, so the whole memory must
    // stay as loaded and the document unmodified.
    const VramImage ram{};
    quorvel::testing::WriteBytes(s.dir / "image.ram", ram);
    QVERIFY(s.Doc().LoadRamFile(s.dir / "image.ram"));
    s.Doc().SetModifiedFlag(false);
    s.Choose(kChosen);
    QVERIFY(s.Doc().m_conversion == kChosen);
    QVERIFY(s.Doc().m_vram == ram);
    QVERIFY(!s.Doc().IsModified());
    QSettings stored(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel"));
    QVERIFY(ReadConversionSettings(stored) == kChosen);
}

// The program's own dialog, opened by the Edit menu's command, after a picture file and after a
// RAM file: it previews the source or says there is none, and OK converts the picture again only
// where there is one.
void ConversionSettingsTest::programDialogTellsWhetherOkConvertsAgain() {
    Session s(Session::realDialog);
    bool noted = false;
    bool previewed = false;
    const auto chooseInTheDialog = [&] {
        s.InTheDialog([&](ConversionDlg& dlg) {
            // Read while the dialog is open: a child widget counts as visible only while its
            // window is shown, so after OK the note would always seem hidden.
            noted = dlg.NoSourceNote()->isVisible();
            previewed = !dlg.PreviewPane()->Picture().isNull();
            dlg.SetSettings(kChosen);
        });
    };

    QVERIFY(s.Doc().LoadBmpFile(s.dir / "photo.bmp"));
    chooseInTheDialog();
    QVERIFY(!noted);
    QVERIFY(previewed);
    QVERIFY(s.Doc().m_conversion == kChosen);
    QVERIFY(s.Picture() == s.Fresh(kChosen));

    VramImage ram{};
    // A pattern that changes from byte to byte (0, 7, 14 and so on, wrapping at 256), so that an
    // unwanted conversion could hardly leave the memory equal to it.
    for (std::size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<std::uint8_t>(i * 7);
    quorvel::testing::WriteBytes(s.dir / "image.ram", ram);
    QVERIFY(s.Doc().LoadRamFile(s.dir / "image.ram"));
    // The first round already left kChosen here. Setting it back to the defaults makes the later
    // check prove that this second OK stored the choice.
    s.Doc().m_conversion = {};
    s.Doc().SetModifiedFlag(false);
    chooseInTheDialog();
    QVERIFY(noted);
    QVERIFY(!previewed);
    QVERIFY(s.Doc().m_conversion == kChosen);
    QVERIFY(s.Doc().m_vram == ram);
    QVERIFY(!s.Doc().IsModified());
    QCOMPARE(s.messages, QStringList());
}

// The picture's GRB words as the preview shows them.
QImage ShownPicture(const std::vector<std::uint8_t>& picture) {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB16);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            reinterpret_cast<std::uint16_t*>(image.scanLine(y))[x] =
                GrbTo565(LoadLe16(picture.data() + PictureWordOffset(x, y)));
    return image;
}

// After a photo's load the dialog previews each change from the pixels kept of it, its file
// gone since, and OK gives the picture the last preview showed.
void ConversionSettingsTest::programDialogPreviewsTheKeptPicture() {
    Session s(Session::realDialog);
    const std::vector<std::uint8_t> jpeg =
        quorvel::testing::EncodeJpeg(1300, 500, quorvel::testing::Busy);
    quorvel::testing::WriteBytes(s.dir / "photo.jpg", jpeg);
    QVERIFY(s.Doc().LoadBmpFile(s.dir / "photo.jpg"));
    // Removed before the dialog opens, so a preview that went back to the file would fail.
    std::filesystem::remove(s.dir / "photo.jpg");
    // Steps one to three each add a single change to the one before, and the last changes several
    // settings at once. Fields left out keep their defaults.
    const std::vector<ConversionSettings> steps = {
        {Resampling::area},
        {Resampling::area, Dithering::atkinson},
        {Resampling::area, Dithering::atkinson, true},
        {Resampling::point, Dithering::ordered, true, Framing::fit},
    };
    std::vector<QImage> shown;
    s.InTheDialog([&](ConversionDlg& dlg) {
        for (const ConversionSettings& step : steps) {
            // The preview is made before SetSettings returns, so the picture can be taken straight
            // after it.
            dlg.SetSettings(step);
            shown.push_back(dlg.PreviewPane()->Picture());
        }
    });
    // If the dialog never came up, nothing was collected; stopping here keeps the loop from
    // reading past the end of shown.
    QCOMPARE(shown.size(), steps.size());
    std::vector<std::uint8_t> last;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        CQuorvelDoc fresh;
        fresh.m_conversion = steps[i];
        QVERIFY(fresh.ImportPictureFile(jpeg));
        last.assign(fresh.m_vram.begin(), fresh.m_vram.begin() + kPictureBytes);
        QCOMPARE(shown[i], ShownPicture(last));
    }
    // After the loop, last holds the picture for the final step, which is the one OK was pressed
    // on.
    QVERIFY(s.Picture() == last);
    QCOMPARE(s.messages, QStringList());
}

void ConversionSettingsTest::cancelChangesNothing() {
    Session s;
    QVERIFY(s.Doc().LoadBmpFile(s.dir / "photo.bmp"));
    s.Doc().SetModifiedFlag(false);
    s.Choose(std::nullopt);
    // Shows that the dialog really was asked, so that the unchanged state below comes from
    // cancelling and not from a command that did nothing.
    QCOMPARE(s.asked, 1);
    QVERIFY(s.Doc().m_conversion == ConversionSettings{});
    QVERIFY(s.Picture() == s.Fresh({}));
    QVERIFY(!s.Doc().IsModified());
    QSettings stored(QStringLiteral("Pellwyn"), QStringLiteral("Quorvel"));
    // Looks for the key itself, since reading the settings would give the defaults whether or not
    // Cancel had stored them.
    QVERIFY(!stored.contains(QStringLiteral("Settings/Dithering")));
}

// A source file gone since the load is converted from the pixels kept of it, the picture the
// user loaded; a picture too large to keep is read again, and its loss is told.
void ConversionSettingsTest::vanishedSourceFileIsReported() {
    {
        // A limit of zero means no decoded pixels are kept, so the document has just the file to
        // convert from. It must be in force before the load, when keeping them is decided.
        const quorvel::testing::ScopedDecodeLimit nothingKept(0);
        Session s;
        QVERIFY(s.Doc().LoadBmpFile(s.dir / "photo.bmp"));
        std::filesystem::remove(s.dir / "photo.bmp");
        s.Doc().SetModifiedFlag(false);
        s.Choose(kChosen);
        QCOMPARE(s.messages, QStringList{QStringLiteral("元の画像がもう読めないっす(;_;)")});
        // The failed conversion leaves the picture as loaded and unmodified, yet the new choice
        // still holds for later loads.
        QVERIFY(s.Picture() == s.Fresh({}));
        QVERIFY(!s.Doc().IsModified());
        QVERIFY(s.Doc().m_conversion == kChosen);
    }
    // The stored choice is now kChosen, which the next load follows.
    Session s;
    QVERIFY(s.Doc().LoadBmpFile(s.dir / "photo.bmp"));
    QVERIFY(s.Picture() == s.Fresh(kChosen));
    std::filesystem::remove(s.dir / "photo.bmp");
    s.Doc().SetModifiedFlag(false);
    // Goes back to the defaults, so a picture equal to Fresh({}) can only come from a real
    // conversion of the kept pixels; the load had used kChosen.
    s.Choose(ConversionSettings{});
    QCOMPARE(s.messages, QStringList());
    QVERIFY(s.Picture() == s.Fresh({}));
    QVERIFY(s.Doc().IsModified());
}

// Through the menu item: with a source the picture follows the switch at once, and Undo takes
// the change back; without one (a RAM file since) only the switch changes.
void ConversionSettingsTest::diffusionSwitchConvertsTheSourceAtOnce() {
    Session s;
    // The expected picture with error diffusion off, built at once by calling the lambda in place.
    // Fresh cannot give it, as it leaves the switch on.
    const auto plain = [&s] {
        CQuorvelDoc fresh;
        fresh.m_bDiffusion = false;
        fresh.ImportBitmap(quorvel::testing::DecoderValue(LoadBmpImage(s.bmp)).get());
        return std::vector<std::uint8_t>(fresh.m_vram.begin(),
                                         fresh.m_vram.begin() + kPictureBytes);
    }();
    // If both pictures were equal, the checks below could not tell whether the switch had any
    // effect.
    QVERIFY(plain != s.Fresh({}));
    QVERIFY(s.Doc().LoadBmpFile(s.dir / "photo.bmp"));
    s.Doc().SetModifiedFlag(false);
    CMainFrame& frame = *s.app->GetMainWnd();
    QVERIFY(frame.RouteCommand(ID_EDIT_DIFFUSION));
    QVERIFY(!s.Doc().m_bDiffusion);
    QVERIFY(s.Picture() == plain);
    QVERIFY(s.Doc().IsModified());
    QVERIFY(frame.RouteCommand(ID_EDIT_UNDO));
    QVERIFY(s.Picture() == s.Fresh({}));
    QVERIFY(!s.Doc().IsModified());
    // Undo took back the picture but not the switch, which is still off. This command therefore
    // turns it on, and the picture stays the diffused one.
    QVERIFY(frame.RouteCommand(ID_EDIT_DIFFUSION));
    QVERIFY(s.Doc().m_bDiffusion);
    QVERIFY(s.Picture() == s.Fresh({}));

    const VramImage ram{};
    quorvel::testing::WriteBytes(s.dir / "image.ram", ram);
    QVERIFY(s.Doc().LoadRamFile(s.dir / "image.ram"));
    s.Doc().SetModifiedFlag(false);
    // Turns the switch off again, so the BMP loaded in the next block comes in without diffusion.
    QVERIFY(frame.RouteCommand(ID_EDIT_DIFFUSION));
    QVERIFY(s.Doc().m_vram == ram);
    QVERIFY(!s.Doc().IsModified());

    // A source too large to keep and gone since is told, and the picture stays; one kept
    // follows the switch from its kept pixels.
    {
        const quorvel::testing::ScopedDecodeLimit nothingKept(0);
        QVERIFY(s.Doc().LoadBmpFile(s.dir / "photo.bmp"));
        std::filesystem::remove(s.dir / "photo.bmp");
        QVERIFY(frame.RouteCommand(ID_EDIT_DIFFUSION));
        QCOMPARE(s.messages, QStringList{QStringLiteral("元の画像がもう読めないっす(;_;)")});
        // The command turned the switch on, but with neither file nor kept pixels the picture
        // remains the one loaded with it off.
        QVERIFY(s.Picture() == plain);
    }
    QVERIFY(s.Doc().m_bDiffusion);
    // The file is written again for the load and then removed once more. The limit ended with the
    // block above, so this time the pixels are kept and the switch, going from on to off, can
    // convert from them.
    quorvel::testing::WriteBytes(s.dir / "photo.bmp", s.bmp);
    QVERIFY(s.Doc().LoadBmpFile(s.dir / "photo.bmp"));
    std::filesystem::remove(s.dir / "photo.bmp");
    QVERIFY(frame.RouteCommand(ID_EDIT_DIFFUSION));
    QVERIFY(s.Picture() == plain);
    // Still the single message from the block above: converting from kept pixels reports nothing.
    // The switch also never opens the settings dialog, so asked stays at 0.
    QCOMPARE(s.messages.size(), 1);
    QCOMPARE(s.asked, 0);
}

void ConversionSettingsTest::choiceSurvivesARestart() {
    {
        // No picture is loaded, so the choice is stored even with nothing to convert. The block
        // ends this Session before the next one starts, which leaves the settings store as the way
        // the choice can get across.
        Session s;
        s.Choose(kChosen);
    }
    Session restarted;
    QVERIFY(restarted.Doc().m_conversion == kChosen);
}

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its meta-object code in the same
// translation unit.
QTEST_MAIN(ConversionSettingsTest)
#include "conversion_settings_test.moc"
