/*
 * Checks two ways of showing a picture: stretched from 200 rows to 240, and as the fitted samples
 * it had before its reduction to GRB words. Each test builds a document, puts a view on it, drives
 * the view by commands or by events sent straight to it, and then compares scroll sizes, mapped
 * points or pixels grabbed from the viewport. The fitted tests start from a smooth picture
 * imported as PNG, because its source and its reduced form can be told apart on the screen.
 * Nothing is shared between the tests; each makes its document before the view that refers to it.
 */
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "framework/command_ids.h"
#include "support/picture_encoders.h"
#include "view/quorvel_view.h"
#include "view_pixels.h"

using namespace quorvel;
using quorvel::testing::ScreenColor;
using quorvel::testing::SetWord;

namespace {

QImage Paint(CQuorvelView& view) { return quorvel::testing::Paint(*view.viewport()); }

// Waits until the window is exposed, so that the viewport has its final size and the scroll ranges
// fit it before a test relies on them.
bool Show(CQuorvelView& view, QSize size) {
    view.resize(size);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// Asks the view for a command's state as a menu would: Update fills in the enabled flag and the
// check mark.
CCmdUI State(const CQuorvelView& view, unsigned id) {
    CCmdUI ui(id);
    view.Update(ui);
    return ui;
}

// The turn is given in Qt's eighths of a degree, 120 for one notch and positive away from the
// user. The event goes straight to the viewport, so the real pointer's place does not matter.
void Wheel(CQuorvelView& view, QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

void SendKey(CQuorvelView& view, QEvent::Type type, Qt::Key key, bool repeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(&view, &event);
}

// A photo-like source: every channel changes smoothly in its own direction, so that a reduction
// to GRB words changes nearly every pixel.
std::uint32_t Smooth(int x, int y) {
    // Red is in the low byte, green in the next, blue in the third. The divisors are the largest
    // x, y and x + y (319, 199 and 518), so each channel runs from 0 to 255 without spilling into
    // the next: (319, 199) gives FFFFFFh.
    return static_cast<std::uint32_t>((x * 255 / 319) | ((y * 255 / 199) << 8) |
                                      (((x + y) * 255 / 518) << 16));
}

QRgb SourceColor(int x, int y) {
    const std::uint32_t c = Smooth(x, y);
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                static_cast<int>(c >> 16 & 0xFF));
}

// The smooth source imported from a PNG file: its samples are its own pixels.
bool ImportSmooth(CQuorvelDoc& doc) {
    doc.OnNewDocument();
    const auto colour = [](int x, int y) { return quorvel::testing::Opaque(Smooth(x, y)); };
    return doc.ImportPictureFile(quorvel::testing::EncodePng(kPictureWidth, kPictureHeight, colour))
        .ok();
}

// The view shows the fitted samples of the source exactly, pixel for pixel at 1x.
bool ShowsSource(CQuorvelView& view) {
    const QImage shown = Paint(view);
    // Every seventh row and fifth column is enough for a smooth picture and keeps the check quick.
    // Screen and picture coordinates are taken as equal, so the view must be at 1x, unscrolled and
    // unstretched.
    for (int y = 0; y < kPictureHeight; y += 7)
        for (int x = 0; x < kPictureWidth; x += 5)
            if (shown.pixel(x, y) != SourceColor(x, y)) return false;
    return true;
}

// The expected colours come from the document's words at the time of the call, so this also holds
// for a picture loaded or undone later in a test.
bool ShowsPicture(CQuorvelView& view) {
    const QImage shown = Paint(view);
    for (int y = 0; y < kPictureHeight; y += 7)
        for (int x = 0; x < kPictureWidth; x += 5)
            if (shown.pixel(x, y) !=
                ScreenColor(PictureWordAt(view.GetDocument().m_vram.data(), x, y)))
                return false;
    return true;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, in the order declared here.
class MonitorViewTest : public QObject {
    Q_OBJECT

private slots:
    void stretchSetsTheScrollGeometryAtEachZoom();
    void stretchedPaintHas240RowsBlendedColumnsRepeated();
    void pointsMapBackThroughTheStretch();
    void ctrlWheelKeepsThePointUnderThePointerStretched();
    void switchingTheStretchKeepsTheMiddleRow();
    void fittedPictureWhileTheKeyIsHeld();
    void fittedPictureByItsToggle();
    void nothingFittedWithoutSamples();
};

void MonitorViewTest::stretchSetsTheScrollGeometryAtEachZoom() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    QSignalSpy switched(&view, &CQuorvelView::monitorAspectChanged);
    QVERIFY(!view.IsMonitorAspect());
    QCOMPARE(State(view, ID_VIEW_MONITOR_ASPECT).m_nCheck, 0);
    QVERIFY(view.Execute(ID_VIEW_MONITOR_ASPECT));
    QVERIFY(view.IsMonitorAspect());
    QCOMPARE(State(view, ID_VIEW_MONITOR_ASPECT).m_nCheck, 1);
    QCOMPARE(switched.count(), 1);
    QCOMPARE(switched.at(0).at(0).toBool(), true);
    struct Step {
        QSize total, page;
    };
    // The total height is 200 * 6 / 5 = 240 rows times the scale, and a page is a tenth of the
    // total: at 2x, 640 by 480 and 64 by 48.
    const Step steps[] = {
        {{320, 240}, {32, 24}},
        {{640, 480}, {64, 48}},
        {{1280, 960}, {128, 96}},
    };
    for (const Step& step : steps) {
        QCOMPARE(view.GetScrollSizes().total, step.total);
        QCOMPARE(view.GetScrollSizes().page, step.page);
        // After the last step the view is already at its greatest zoom, so this call changes
        // nothing and the size checked below is still that of 4x.
        view.OnViewZoomIn();
    }
    view.SetMonitorAspect(false);
    QCOMPARE(view.GetScrollSizes().total, QSize(1280, 800));
    QCOMPARE(switched.count(), 2);
    // Setting the value it already has must not send the signal again.
    view.SetMonitorAspect(false);
    QCOMPARE(switched.count(), 2);
}

// At 1x the 200 rows cover 240 screen rows, blended where two rows meet; the columns stay the
// picture's own, repeated at 2x and never blended; below the picture the workspace starts.
void MonitorViewTest::stretchedPaintHas240RowsBlendedColumnsRepeated() {
    CQuorvelDoc doc;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) SetWord(doc, x, y, y < 100 ? 0x0000 : 0xFFFF);
    CQuorvelView view(doc);
    view.SetMonitorAspect(true);
    QVERIFY(Show(view, {420, 320}));
    QImage shown = Paint(view);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    // Row 100, the first white one, starts at screen row 100 * 6 / 5 = 120. Two screen rows on
    // either side are left out here, since how far the blend reaches is not fixed.
    for (int y = 0; y < 118; ++y) QCOMPARE(shown.pixel(160, y), black);
    for (int y = 122; y < 240; ++y) QCOMPARE(shown.pixel(160, y), white);
    int blended = 0;
    for (int y = 118; y < 122; ++y) {
        const int grey = qGreen(shown.pixel(160, y));
        if (grey > 0 && grey < 255) ++blended;
    }
    QVERIFY(blended > 0);
    // These are just below the 240 stretched rows and to the right of the 320 columns, which the
    // stretch leaves alone.
    QCOMPARE(shown.pixel(160, 240), CQuorvelView::WorkspaceColor().rgb());
    QCOMPARE(shown.pixel(330, 100), CQuorvelView::WorkspaceColor().rgb());

    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) SetWord(doc, x, y, x % 2 ? 0xFFFF : 0x0000);
    view.OnViewZoomIn();
    // Large enough for 640 by 480 without scrolling, so that screen column x shows picture column
    // x / 2.
    view.resize(700, 540);
    QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    shown = Paint(view);
    // All rows are alike now, so blending rows cannot change a pixel, and a grey here could only
    // come from blended columns. Columns 0 and 1 are black, 2 and 3 white.
    for (int y : {0, 131, 479})
        for (int x = 0; x < 640; ++x) QCOMPARE(shown.pixel(x, y), (x / 2) % 2 ? white : black);
}

void MonitorViewTest::pointsMapBackThroughTheStretch() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    view.SetMonitorAspect(true);
    QVERIFY(Show(view, {800, 600}));
    struct Case {
        int zoom;
        QPoint at;
        std::optional<QPoint> picture;
    };
    // The row is y * 5 / 6 at 1x and y * 5 / 12 at 2x, rounded down: 5 gives 4, 6 gives 5, and at
    // 2x 11 gives 4 and 12 gives 5. Screen row 240 would be row 200, one past the last, so no
    // point comes back.
    const Case cases[] = {
        {0, {0, 0}, QPoint(0, 0)},    {0, {7, 5}, QPoint(7, 4)},
        {0, {7, 6}, QPoint(7, 5)},    {0, {319, 239}, QPoint(319, 199)},
        {0, {10, 240}, std::nullopt}, {1, {9, 11}, QPoint(4, 4)},
        {1, {9, 12}, QPoint(4, 5)},   {1, {639, 479}, QPoint(319, 199)},
        {1, {10, 480}, std::nullopt},
    };
    for (const Case& c : cases) {
        while (view.m_nZoom < c.zoom) view.OnViewZoomIn();
        while (view.m_nZoom > c.zoom) view.OnViewZoomOut();
        QCOMPARE(view.PicturePointAt(c.at), c.picture);
    }

    // The readout under the pointer names the row the stretch put there.
    view.OnViewZoomOut();
    // The last case left the view at 2x, so it is now at 1x, where screen row 121 shows row 100
    // (121 * 5 / 6 = 100.8).
    SetWord(doc, 3, 100, 0x1234);
    QTest::mouseMove(view.viewport(), QPoint(3, 121));
    // The move may arrive only once the event loop runs, hence the check that waits.
    QTRY_VERIFY(view.PointedPixelReadout().startsWith(QStringLiteral("3, 100  GRB 1234h")));
}

void MonitorViewTest::ctrlWheelKeepsThePointUnderThePointerStretched() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    view.SetMonitorAspect(true);
    QVERIFY(Show(view, {400, 300}));
    // Chosen so that no step runs into the end of the scroll range, where the point could not be
    // kept: at 2x the offsets needed are 150 and 170, and at 4x 450 and 510.
    const QPoint at(150, 170);
    const std::optional<QPoint> before = view.PicturePointAt(at);
    QVERIFY(before);
    // Two notches in to 4x and two back out, with the point checked after each.
    for (int turn : {120, 120, -120, -120}) {
        Wheel(view, at, turn, Qt::ControlModifier);
        QCOMPARE(view.PicturePointAt(at), before);
    }
}

void MonitorViewTest::switchingTheStretchKeepsTheMiddleRow() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    view.OnViewZoomIn();
    view.OnViewZoomIn();
    QVERIFY(Show(view, {500, 300}));
    // Well inside the range, which is at least 800 - 300 = 500 at 4x, so that neither end decides
    // the result.
    view.verticalScrollBar()->setValue(400);
    const QPoint middle(100, view.viewport()->height() / 2);
    const std::optional<QPoint> before = view.PicturePointAt(middle);
    QVERIFY(before);
    for (bool on : {true, false}) {
        view.SetMonitorAspect(on);
        const std::optional<QPoint> after = view.PicturePointAt(middle);
        QVERIFY(after);
        // Offsets are whole screen pixels, so the middle may land on a neighbouring row; without
        // an adjustment the row would shift by far more, since 400 screen rows are 100 rows
        // unstretched but about 83 stretched.
        QVERIFY(std::abs(after->y() - before->y()) <= 1);
    }
}

// While the key is held the fitted samples stand in for the picture, and the status bar's text
// says so; its repeats change nothing, and its release or a lost focus bring the picture back.
void MonitorViewTest::fittedPictureWhileTheKeyIsHeld() {
    CQuorvelDoc doc;
    QVERIFY(ImportSmooth(doc));
    CQuorvelView view(doc);
    QSignalSpy told(&view, &CQuorvelView::shownPictureChanged);
    QVERIFY(Show(view, {400, 300}));
    view.OnInitialUpdate();
    QCOMPARE(view.ShownPictureText(), QStringLiteral("減色後"));
    QVERIFY(ShowsPicture(view));
    // Shows that the two pictures really differ; otherwise the checks below could not tell which
    // one is on the screen.
    QVERIFY(!ShowsSource(view));

    SendKey(view, QEvent::KeyPress, CQuorvelView::kFittedKey, false);
    QVERIFY(view.IsShowingFitted());
    QCOMPARE(view.ShownPictureText(), QStringLiteral("減色前"));
    QCOMPARE(told.count(), 2);
    QCOMPARE(told.last().at(0).toString(), QStringLiteral("減色前"));
    QVERIFY(ShowsSource(view));
    // A held key can reach Qt as pairs of release and press, both marked as repeats. Taking such a
    // release for a real one would make the picture flicker.
    SendKey(view, QEvent::KeyRelease, CQuorvelView::kFittedKey, true);
    SendKey(view, QEvent::KeyPress, CQuorvelView::kFittedKey, true);
    QVERIFY(view.IsShowingFitted());
    QCOMPARE(told.count(), 2);
    SendKey(view, QEvent::KeyRelease, CQuorvelView::kFittedKey, false);
    QVERIFY(!view.IsShowingFitted());
    QCOMPARE(view.ShownPictureText(), QStringLiteral("減色後"));
    QVERIFY(ShowsPicture(view));

    SendKey(view, QEvent::KeyPress, CQuorvelView::kFittedKey, false);
    // Once the focus is gone the key's release goes to another window, so the view must stop
    // showing the samples by itself.
    QFocusEvent lost(QEvent::FocusOut);
    QApplication::sendEvent(&view, &lost);
    QVERIFY(!view.IsShowingFitted());

    // The stretch applies to the fitted picture too.
    view.SetMonitorAspect(true);
    SendKey(view, QEvent::KeyPress, CQuorvelView::kFittedKey, false);
    const QImage shown = Paint(view);
    QCOMPARE(shown.pixel(0, 0), SourceColor(0, 0));
    // Screen row 239 shows row 199; the first and last rows have no neighbour beyond them to blend
    // with.
    QCOMPARE(shown.pixel(319, 239), SourceColor(319, 199));
    QCOMPARE(shown.pixel(10, 240), CQuorvelView::WorkspaceColor().rgb());
}

void MonitorViewTest::fittedPictureByItsToggle() {
    CQuorvelDoc doc;
    QVERIFY(ImportSmooth(doc));
    CQuorvelView view(doc);
    QVERIFY(Show(view, {400, 300}));
    // The import left samples in the document, which is what enables the command.
    QVERIFY(State(view, ID_VIEW_FITTED).m_bEnabled);
    QCOMPARE(State(view, ID_VIEW_FITTED).m_nCheck, 0);
    QVERIFY(view.Execute(ID_VIEW_FITTED));
    QCOMPARE(State(view, ID_VIEW_FITTED).m_nCheck, 1);
    QVERIFY(ShowsSource(view));
    QCOMPARE(view.ShownPictureText(), QStringLiteral("減色前"));
    // The key held and let go leaves the toggle's choice.
    SendKey(view, QEvent::KeyPress, CQuorvelView::kFittedKey, false);
    SendKey(view, QEvent::KeyRelease, CQuorvelView::kFittedKey, false);
    QVERIFY(ShowsSource(view));
    // The command is a toggle: the second run takes the choice back.
    QVERIFY(view.Execute(ID_VIEW_FITTED));
    QVERIFY(ShowsPicture(view));
    QCOMPARE(view.ShownPictureText(), QStringLiteral("減色後"));
}

// A RAM file has no samples: the toggle is disabled, the key shows the picture, the status bar
// names neither; undo brings the samples back with their picture.
void MonitorViewTest::nothingFittedWithoutSamples() {
    CQuorvelDoc doc;
    QVERIFY(ImportSmooth(doc));
    CQuorvelView view(doc);
    QSignalSpy told(&view, &CQuorvelView::shownPictureChanged);
    QVERIFY(Show(view, {400, 300}));
    // The toggle stays on for the rest of the test and is not set again; the view must ignore it
    // while there are no samples and honour it once they return.
    view.OnViewFitted();
    QVERIFY(view.IsShowingFitted());

    const std::filesystem::path ram =
        std::filesystem::path(QDir::tempPath().toStdU16String()) / "monitor_view_test.ram";
    {
        // The inner scope closes the stream, so that all bytes are in the file before it is
        // loaded.
        std::ofstream out(ram, std::ios::binary);
        out << std::string(kVramImageBytes, '\x21');
    }
    QVERIFY(doc.LoadRamFile(ram));
    // The file is needed for loading alone; removing it here keeps a failed check further down
    // from leaving it behind.
    std::filesystem::remove(ram);
    QVERIFY(!State(view, ID_VIEW_FITTED).m_bEnabled);
    QVERIFY(!view.IsShowingFitted());
    QVERIFY(view.ShownPictureText().isEmpty());
    // The view announces that neither name applies by sending an empty text.
    QCOMPARE(told.last().at(0).toString(), QString());
    SendKey(view, QEvent::KeyPress, CQuorvelView::kFittedKey, false);
    QVERIFY(!view.IsShowingFitted());
    QVERIFY(ShowsPicture(view));
    SendKey(view, QEvent::KeyRelease, CQuorvelView::kFittedKey, false);

    QVERIFY(doc.Undo());
    QVERIFY(State(view, ID_VIEW_FITTED).m_bEnabled);
    // No command was run since the load, so this is the earlier choice of the toggle taking effect
    // again.
    QVERIFY(view.IsShowingFitted());
    QVERIFY(ShowsSource(view));
}

// Supplies main with a QApplication; the moc output is included below because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(MonitorViewTest)
#include "monitor_view_test.moc"
