/*
 * Drives the conversion dialog through its own widgets and checks what they show, which of them
 * are greyed out and what settings they add up to. The preview comes from a callback that each
 * test passes in: FillUnique ignores the settings and draws a known pattern, ConvertGrey runs the
 * real conversion on a flat grey, and others are empty or return false. Tests that look at
 * visibility or painted pixels first wait until the dialog is exposed. The table-driven tests take
 * their rows from the _data slot of the same name.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/conversion_dlg.h"
#include "convert/picture_conversion.h"
#include "support/picture_fixtures.h"

using namespace quorvel;

// What the dialog is given to preview from: nothing, a source that loads, one that no longer does.
enum class Source { none, loads, gone };

// Lets addColumn and QFETCH carry both enums through QVariant. The macro belongs at global scope,
// since it specialises a template of Qt's.
Q_DECLARE_METATYPE(quorvel::Dithering)
Q_DECLARE_METATYPE(Source)

namespace {

using PictureBuffer = std::span<std::uint8_t, kPictureBytes>;

// Every picture pixel a word of its own, so that a pixel lost, doubled or moved shows.
std::uint16_t UniqueWord(int x, int y) { return static_cast<std::uint16_t>(y * kPictureWidth + x); }

// The colour a GRB word shows: each field widened to 8 bits by repeating its top bits.
QRgb ShownColour(std::uint16_t word) {
    // Six bits of green lie on top, then five of red and five of blue. Repeating the top bits lets
    // a full field reach 255: red 31 gives 248 | 7 = 255, while green 32 gives 128 | 2 = 130.
    const int green = (word >> 10) & 0x3F;
    const int red = (word >> 5) & 0x1F;
    const int blue = word & 0x1F;
    return qRgb((red << 3) | (red >> 2), (green << 2) | (green >> 4), (blue << 3) | (blue >> 2));
}

// The settings go unused, so the expected picture is the same whatever the dialog asks for.
// Returning true reports that the preview was made; on false the dialog shows a text in its place.
bool FillUnique(const ConversionSettings&, PictureBuffer picture) {
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            StoreLe16(picture.data() + PictureWordOffset(x, y), UniqueWord(x, y));
    return true;
}

// Whether the picture lies in the painting with its top-left at origin, each picture pixel a
// zoom by zoom square of device pixels.
bool PictureAt(const QImage& painted, QPoint origin, int zoom) {
    // Must come before the loops, which read raw scan lines without any bounds check of their own.
    if (origin.x() < 0 || origin.y() < 0 || origin.x() + kPictureWidth * zoom > painted.width() ||
        origin.y() + kPictureHeight * zoom > painted.height())
        return false;
    for (int dy = 0; dy < kPictureHeight * zoom; ++dy) {
        // The cast holds only for an image of 32 bits a pixel, so the caller converts to
        // Format_RGB32 first.
        const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(origin.y() + dy));
        // Dividing by zoom leads back from device pixels to picture pixels: at zoom 2, dx 0 and 1
        // both fall on x 0. The mask leaves the alpha byte out of the comparison.
        for (int dx = 0; dx < kPictureWidth * zoom; ++dx)
            if ((line[origin.x() + dx] & RGB_MASK) !=
                (ShownColour(UniqueWord(dx / zoom, dy / zoom)) & RGB_MASK))
                return false;
    }
    return true;
}

// Every text the dialog shows: its caption, labels, buttons and every choice of its boxes.
QStringList DialogTexts(const ConversionDlg& dlg) {
    // The caption belongs to the window and the preview's text to the pane, so both are added by
    // hand; the rest is found by widget type at any depth. Boxes are read item by item, since a
    // closed box shows only its current choice.
    QStringList texts{dlg.windowTitle(), dlg.PreviewPane()->Text()};
    for (const QLabel* label : dlg.findChildren<QLabel*>()) texts << label->text();
    for (const QAbstractButton* button : dlg.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QComboBox* box : dlg.findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// The preview of a mid-grey source, converted as the settings ask.
bool ConvertGrey(const ConversionSettings& settings, PictureBuffer picture) {
    // A flat source makes a change in the preview come from the settings and not from the place
    // sampled.
    quorvel::testing::FunctionSource grey(
        640, 400, [](std::int32_t, std::int32_t) { return quorvel::testing::Grey(100); });
    ConvertIntoPicture(grey, settings, false, picture);
    return true;
}

// One pixel is enough to compare previews of a flat source. Green has six bits against five for
// red and blue, so it shows the smallest steps.
int ShownGreen(const ConversionDlg& dlg) {
    return qGreen(dlg.PreviewPane()->Picture().pixel(9, 9));
}

}  // namespace

class ConversionDlgTest : public QObject {
    Q_OBJECT

private slots:
    void previewShowsEveryPixelInsideItsFrame();
    // Qt Test does not run a _data slot as a test. It calls it to fill the table, then runs the
    // slot of the same name once for each row.
    void dependentChoicesAreGreyedOut_data();
    void dependentChoicesAreGreyedOut();
    void greyingFollowsTheChoicesAsTheyChange();
    void bracketsAreHalfWidthAsTheMnemonics();
    void noSourceNoteOnlyWithoutASource_data();
    void noSourceNoteOnlyWithoutASource();
    void slidersShowTheirValuesAndChangeThePreview();
    void adjustmentsWithoutEffectAreGreyedOut_data();
    void adjustmentsWithoutEffectAreGreyedOut();
};

void ConversionDlgTest::previewShowsEveryPixelInsideItsFrame() {
    ConversionDlg dlg(nullptr, {}, true, FillUnique);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    PicturePreview* pane = dlg.PreviewPane();
    // Without a frame, the search below could not tell a picture that lies under the frame from
    // one that lies inside it.
    QVERIFY(pane->frameWidth() > 0);

    const QPixmap grabbed = pane->grab();
    const qreal ratio = grabbed.devicePixelRatio();
    // The picture is drawn at whole zooms only: ratio 1.5 gives 1 and ratio 2 gives 2. The small
    // addend keeps a ratio stored as 1.9999999 from dropping to 1, and max keeps the zoom at 1 for
    // ratios below it.
    const int zoom = std::max(1, static_cast<int>(std::floor(ratio + 1e-6)));
    const QImage painted = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    // The device pixels inside the frame: the picture must lie wholly among them.
    const QRect inside = pane->contentsRect();
    // QRect's right and bottom are inclusive, so 1 is added before scaling and taken off after.
    // Edges are rounded outwards: columns 1 to 100 at ratio 1.5 become 1 to 151, from floor(1.5)
    // and ceil(151.5) - 1.
    const QRect device(QPoint(static_cast<int>(std::floor(inside.left() * ratio)),
                              static_cast<int>(std::floor(inside.top() * ratio))),
                       QPoint(static_cast<int>(std::ceil((inside.right() + 1) * ratio)) - 1,
                              static_cast<int>(std::ceil((inside.bottom() + 1) * ratio)) - 1));
    std::optional<QPoint> found;
    // Tries each origin at which the whole picture still fits, and stops at the first match. If
    // the area is smaller than the picture, the loops do not run and found stays empty, which
    // fails the check below.
    for (int y = device.top(); !found && y <= device.bottom() - kPictureHeight * zoom + 1; ++y)
        for (int x = device.left(); !found && x <= device.right() - kPictureWidth * zoom + 1; ++x)
            if (PictureAt(painted, {x, y}, zoom)) found = QPoint(x, y);
    QVERIFY2(found,
             qPrintable(QStringLiteral("no whole picture at zoom %1 inside %2x%3 at ratio %4")
                            .arg(zoom)
                            .arg(device.width())
                            .arg(device.height())
                            .arg(ratio)));
    // The last device pixel of the last picture pixel, hence the zoomed size less 1. Reading found
    // is valid here because a failed QVERIFY2 has already left the slot.
    const QPoint lastPixel = *found + QPoint(kPictureWidth * zoom - 1, kPictureHeight * zoom - 1);
    QCOMPARE(painted.pixel(*found) & RGB_MASK, ShownColour(UniqueWord(0, 0)) & RGB_MASK);
    QCOMPARE(painted.pixel(lastPixel) & RGB_MASK,
             ShownColour(UniqueWord(kPictureWidth - 1, kPictureHeight - 1)) & RGB_MASK);
}

// The kinds of dithering depend on the switch alone. Linear light needs the switch on and a kind
// other than none, so "none" greys it even while the kinds stay open.
void ConversionDlgTest::dependentChoicesAreGreyedOut_data() {
    QTest::addColumn<bool>("diffusion");
    QTest::addColumn<Dithering>("dithering");
    QTest::addColumn<bool>("kindsEnabled");
    QTest::addColumn<bool>("linearEnabled");
    QTest::newRow("Sierra Lite") << true << Dithering::sierraLite << true << true;
    QTest::newRow("Floyd-Steinberg") << true << Dithering::floydSteinberg << true << true;
    QTest::newRow("Atkinson") << true << Dithering::atkinson << true << true;
    QTest::newRow("ordered") << true << Dithering::ordered << true << true;
    QTest::newRow("none") << true << Dithering::none << true << false;
    QTest::newRow("switch off, Sierra Lite") << false << Dithering::sierraLite << false << false;
    QTest::newRow("switch off, ordered") << false << Dithering::ordered << false << false;
    QTest::newRow("switch off, none") << false << Dithering::none << false << false;
}

void ConversionDlgTest::dependentChoicesAreGreyedOut() {
    QFETCH(bool, diffusion);
    QFETCH(Dithering, dithering);
    QFETCH(bool, kindsEnabled);
    QFETCH(bool, linearEnabled);
    // Each row is tried with all six pairs of resampling and framing, which must neither be greyed
    // themselves nor change what else is.
    for (const Resampling resampling : {Resampling::point, Resampling::area})
        for (const Framing framing : {Framing::fit, Framing::fill, Framing::stretch}) {
            // Linear light is on in every case, so a dialog that cleared the box on greying it
            // would fail the comparison of settings below.
            const ConversionSettings settings{resampling, dithering, true, framing};
            ConversionDlg dlg(nullptr, settings, diffusion, FillUnique);
            QCOMPARE(dlg.DitheringBox()->isEnabled(), kindsEnabled);
            QCOMPARE(dlg.DitheringLabel()->isEnabled(), kindsEnabled);
            QCOMPARE(dlg.LinearLightBox()->isEnabled(), linearEnabled);
            QVERIFY(dlg.ResamplingBox()->isEnabled());
            QVERIFY(dlg.FramingBox()->isEnabled());
            // A greyed-out choice is kept, not cleared.
            QVERIFY(dlg.Settings() == settings);
        }
}

void ConversionDlgTest::greyingFollowsTheChoicesAsTheyChange() {
    const ConversionSettings linearAtkinson{Resampling::area, Dithering::atkinson, true,
                                            Framing::fill};
    ConversionDlg dlg(nullptr, linearAtkinson, true, FillUnique);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QComboBox* kinds = dlg.DitheringBox();
    // Looking the entry up by its stored enum value keeps the test independent of the order of the
    // choices.
    kinds->setCurrentIndex(kinds->findData(static_cast<int>(Dithering::none)));
    QVERIFY(!dlg.LinearLightBox()->isEnabled());
    QVERIFY(dlg.LinearLightBox()->isChecked());
    kinds->setCurrentIndex(kinds->findData(static_cast<int>(Dithering::ordered)));
    QVERIFY(dlg.LinearLightBox()->isEnabled());

    // Back to "none", so that linear light is greyed and the defaults button has something to
    // undo.
    kinds->setCurrentIndex(kinds->findData(static_cast<int>(Dithering::none)));
    QTest::mouseClick(dlg.DefaultsButton(), Qt::LeftButton);
    QVERIFY(dlg.LinearLightBox()->isEnabled());
    // Settings put in by code must refresh the greying just as a user's choice does.
    dlg.SetSettings({Resampling::point, Dithering::none, false, Framing::fit});
    QVERIFY(!dlg.LinearLightBox()->isEnabled());
}

void ConversionDlgTest::bracketsAreHalfWidthAsTheMnemonics() {
    // Without a source and with the switch off, so that both notes are there too.
    ConversionDlg dlg(nullptr, {}, false, {});
    const QStringList texts = DialogTexts(dlg);
    // These known texts show that the labels and the box choices really were gathered; otherwise
    // the loop below could pass on an incomplete list.
    QVERIFY(texts.contains(QStringLiteral("縮小(&R):")));
    QVERIFY(texts.contains(QStringLiteral("ポイント(標準)")));
    QVERIFY(texts.contains(QStringLiteral("Sierra Lite (標準)")));
    QVERIFY(texts.contains(QStringLiteral("組織的ディザ(8×8 Bayer)")));
    QVERIFY(texts.contains(QStringLiteral("画面を埋める(中央を切り取る)")));
    const QString fullWidth = QStringLiteral("（）［］｛｝〔〕【】＜＞〈〉《》");
    // Two rules for each text: no full-width bracket, and a space before "(" only after an ASCII
    // character. "Sierra Lite (標準)" passes because "e" comes before the space.
    for (const QString& text : texts) {
        for (const QChar c : fullWidth) QVERIFY2(!text.contains(c), qPrintable(text));
        // A bracket follows Japanese text directly, as in "縮小(&R)"; only a Latin word is
        // spaced from it.
        for (qsizetype i = text.indexOf(QStringLiteral(" (")); i >= 0;
             i = text.indexOf(QStringLiteral(" ("), i + 1))
            QVERIFY2(i > 0 && text[i - 1].unicode() < 0x80, qPrintable(text));
    }
}

// A source that exists but cannot be read is not the same as none: the pane says so, but the note
// about the next picture stays hidden.
void ConversionDlgTest::noSourceNoteOnlyWithoutASource_data() {
    QTest::addColumn<Source>("source");
    QTest::addColumn<bool>("noted");
    QTest::addColumn<QString>("previewText");
    QTest::newRow("no source") << Source::none << true << QStringLiteral("元の画像がありません");
    QTest::newRow("a source") << Source::loads << false << QString();
    QTest::newRow("a source gone")
        << Source::gone << false << QStringLiteral("元の画像が読めません");
}

void ConversionDlgTest::noSourceNoteOnlyWithoutASource() {
    QFETCH(Source, source);
    QFETCH(bool, noted);
    QFETCH(QString, previewText);
    // Left empty for Source::none, which is how the dialog learns that there is nothing to
    // preview.
    ConversionDlg::Preview preview;
    if (source == Source::loads) preview = FillUnique;
    if (source == Source::gone)
        preview = [](const ConversionSettings&, PictureBuffer) { return false; };
    ConversionDlg dlg(nullptr, {}, true, preview);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // isVisible() is true only once the dialog itself is shown, hence the wait above. The note's
    // text is compared in every row, hidden or not.
    QCOMPARE(dlg.NoSourceNote()->isVisible(), noted);
    QCOMPARE(dlg.NoSourceNote()->text(),
             QStringLiteral("元の画像がないので、設定は次に読み込む画像から使われます。"));
    // The dialog was built with the switch on, so this note has no reason to appear.
    QVERIFY(!dlg.DiffusionOffNote()->isVisible());
    QCOMPARE(dlg.PreviewPane()->Text(), previewText);
    QCOMPARE(dlg.PreviewPane()->Picture().isNull(), source != Source::loads);
}

QTEST_MAIN(ConversionDlgTest)
// Each slider shows its value beside it, and the preview follows every step; the reset brings
// back the neutral values and the picture without adjustments.
void ConversionDlgTest::slidersShowTheirValuesAndChangeThePreview() {
    ConversionDlg dlg(nullptr, {}, true, ConvertGrey);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Each slider has its own form of text: brightness and contrast are signed numbers with a
    // plain 0, saturation is a percentage, and gamma is kept in hundredths, so 100 reads 1.00.
    QCOMPARE(dlg.ValueText(dlg.BrightnessSlider()), QStringLiteral("0"));
    QCOMPARE(dlg.ValueText(dlg.ContrastSlider()), QStringLiteral("0"));
    QCOMPARE(dlg.ValueText(dlg.SaturationSlider()), QStringLiteral("100%"));
    QCOMPARE(dlg.ValueText(dlg.GammaSlider()), QStringLiteral("1.00"));
    const QImage neutral = dlg.PreviewPane()->Picture();
    const int grey = ShownGreen(dlg);

    // Keys move the focused slider as a user moves it.
    dlg.BrightnessSlider()->setFocus();
    QTest::keyClick(dlg.BrightnessSlider(), Qt::Key_PageUp);
    // One page step is 10, and the setting must follow the key without any further confirmation.
    QCOMPARE(dlg.Settings().adjustments.brightness, 10);
    QCOMPARE(dlg.ValueText(dlg.BrightnessSlider()), QStringLiteral("+10"));
    QVERIFY(ShownGreen(dlg) > grey);
    dlg.BrightnessSlider()->setValue(-100);
    QCOMPARE(dlg.ValueText(dlg.BrightnessSlider()), QStringLiteral("-100"));
    QCOMPARE(dlg.PreviewPane()->Picture().pixel(9, 9) & RGB_MASK, 0u);
    dlg.BrightnessSlider()->setValue(0);
    // At -100 the preview was wholly black, so getting the first picture back shows that each
    // preview is converted from the source anew, not from the picture on display.
    QCOMPARE(dlg.PreviewPane()->Picture(), neutral);

    dlg.GammaSlider()->setValue(250);
    QCOMPARE(dlg.ValueText(dlg.GammaSlider()), QStringLiteral("2.50"));
    QVERIFY(ShownGreen(dlg) > grey);
    dlg.ContrastSlider()->setValue(-100);
    QCOMPARE(dlg.ValueText(dlg.ContrastSlider()), QStringLiteral("-100"));
    // At contrast -100 every colour becomes 128, whatever the gamma of 2.50 does. Six bits of
    // green keep 128 >> 2 = 32, which widens to 128 | 2 = 130, or 0x82.
    QCOMPARE(ShownGreen(dlg), 0x82);  // mid-grey, 128, as green keeps it
    // This slider is greyed out at contrast -100, yet a value set by code is still taken, shown
    // and returned in the settings.
    dlg.SaturationSlider()->setValue(0);
    QCOMPARE(dlg.ValueText(dlg.SaturationSlider()), QStringLiteral("0%"));
    const Adjustments chosen{0, -100, 0, 250};
    QVERIFY(dlg.Settings().adjustments == chosen);

    QTest::mouseClick(dlg.DefaultsButton(), Qt::LeftButton);
    QVERIFY(dlg.Settings() == ConversionSettings{});
    // Brightness, saturation and gamma were greyed by contrast -100; the reset must free them
    // along with restoring the values.
    for (QSlider* slider :
         {dlg.BrightnessSlider(), dlg.ContrastSlider(), dlg.SaturationSlider(), dlg.GammaSlider()})
        QVERIFY(slider->isEnabled());
    QCOMPARE(dlg.ValueText(dlg.GammaSlider()), QStringLiteral("1.00"));
    QCOMPARE(dlg.ValueText(dlg.ContrastSlider()), QStringLiteral("0"));
    QCOMPARE(dlg.PreviewPane()->Picture(), neutral);

    dlg.SetSettings([] {
        ConversionSettings s;
        // In the order brightness, contrast, saturation, gamma; the other settings keep their
        // defaults.
        s.adjustments = {15, 30, 140, 160};
        return s;
    }());
    QCOMPARE(dlg.ValueText(dlg.BrightnessSlider()), QStringLiteral("+15"));
    QCOMPARE(dlg.ValueText(dlg.SaturationSlider()), QStringLiteral("140%"));
    QCOMPARE(dlg.ValueText(dlg.GammaSlider()), QStringLiteral("1.60"));
}

// Contrast -100 flattens everything, so the other three sliders have no effect. Brightness at
// either end gives plain white or black only while contrast is 0 or more; then gamma and
// saturation are greyed, but brightness stays open as the way back.
void ConversionDlgTest::adjustmentsWithoutEffectAreGreyedOut_data() {
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<bool>("brightnessEnabled");
    QTest::addColumn<bool>("othersEnabled");  // gamma and saturation
    QTest::newRow("neutral") << 0 << 0 << true << true;
    QTest::newRow("contrast at -100: all mid-grey") << 40 << -100 << false << false;
    QTest::newRow("brightness at 100: all white") << 100 << 0 << true << false;
    QTest::newRow("brightness at -100, more contrast: all black") << -100 << 60 << true << false;
    // One step of negative contrast already pulls white off its limit, so gamma and saturation
    // matter again.
    QTest::newRow("brightness at 100, less contrast") << 100 << -1 << true << true;
    QTest::newRow("contrast at -99") << -100 << -99 << true << true;
}

void ConversionDlgTest::adjustmentsWithoutEffectAreGreyedOut() {
    QFETCH(int, brightness);
    QFETCH(int, contrast);
    QFETCH(bool, brightnessEnabled);
    QFETCH(bool, othersEnabled);
    ConversionSettings settings;
    // Saturation 150 and gamma 70 are away from neutral, so a greyed slider that fell back to its
    // default would show in the comparison below.
    settings.adjustments = {brightness, contrast, 150, 70};
    ConversionDlg dlg(nullptr, settings, true, ConvertGrey);
    QCOMPARE(dlg.BrightnessSlider()->isEnabled(), brightnessEnabled);
    QVERIFY(dlg.ContrastSlider()->isEnabled());
    QCOMPARE(dlg.GammaSlider()->isEnabled(), othersEnabled);
    QCOMPARE(dlg.SaturationSlider()->isEnabled(), othersEnabled);
    // A greyed-out slider keeps its value.
    QVERIFY(dlg.Settings() == settings);
    // Moving contrast off -100 brings brightness back at once.
    dlg.ContrastSlider()->setValue(-50);
    // Holds for every row: at contrast -50 even brightness 100 or -100 leaves the picture short of
    // plain white or black.
    QVERIFY(dlg.BrightnessSlider()->isEnabled());
    QVERIFY(dlg.GammaSlider()->isEnabled());
}

#include "conversion_dlg_test.moc"
