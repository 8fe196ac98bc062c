/*
 * Checks the picture view's zoom steps, painting, scrolling by wheel and keys, pixel readout and
 * scroll bar thumb. Tests write GRB words straight into the document's memory, bring the view to a
 * zoom and size, send it input and compare offsets, texts or grabbed pixels. Zoom n means a scale
 * of 2 to the power n, so the 320 by 200 picture is 640 by 400 at zoom 1 and 1280 by 800 at zoom
 * 2; most window sizes are chosen against these to decide which scroll bars appear. Each test has
 * its own document and view, and the document is made first because the view refers to it.
 */
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include "framework/command_ids.h"
#include "view/quorvel_view.h"

using namespace quorvel;

namespace {

// Stores the low byte first: 1234h becomes 34h, 12h. It tells no view of the change, so a test
// must paint again or call UpdateAllViews to see it.
void SetWord(CQuorvelDoc& doc, int x, int y, std::uint16_t grb) {
    const std::size_t offset = PictureWordOffset(x, y);
    doc.m_vram[offset] = static_cast<std::uint8_t>(grb & 0xFF);
    doc.m_vram[offset + 1] = static_cast<std::uint8_t>(grb >> 8);
}

// Every word differs from its neighbours in all three channels.
std::uint16_t PatternWord(int x, int y) {
    return static_cast<std::uint16_t>((x * 0x0421 + y * 0x2C07 + (x ^ y) * 0x0135) & 0xFFFF);
}

// The screen colour of a GRB word, as any 5-6-5 pixel is shown.
QRgb ScreenColor(std::uint16_t grb) {
    // Qt itself widens the 5 and 6 bit channels of this one pixel to 8 bits, so no rounding rule
    // has to be repeated in the test.
    QImage one(1, 1, QImage::Format_RGB16);
    *reinterpret_cast<std::uint16_t*>(one.bits()) = GrbTo565(grb);
    return one.pixel(0, 0);
}

bool Enabled(const CQuorvelView& view, unsigned id) {
    CCmdUI ui(id);
    view.Update(ui);
    return ui.m_bEnabled;
}

QImage Paint(CQuorvelView& view) { return view.viewport()->grab().toImage(); }

// The zoom is set before the window is shown; the wait makes sure that the viewport's size, and
// with it the scroll ranges, are settled when a test reads them.
bool ShowZoomed(CQuorvelView& view, int zoom, QSize size) {
    for (int i = 0; i < zoom; ++i) view.OnViewZoomIn();
    view.resize(size);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// A document that has no picture to give.
class NoBitmapDoc : public CQuorvelDoc {
public:
    // Stands for a document whose bitmap could not be made, so that the view's handling of null
    // can be tested.
    std::unique_ptr<DibSection> CreatePictureBitmap() override { return nullptr; }
};

}  // namespace

// Each slot below is run by Qt Test as a separate test, in this order.
class QuorvelViewTest : public QObject {
    Q_OBJECT

private slots:
    void zoomStepsSetGeometryAndStates();
    void zoomSurvivesInitialUpdate();
    void paintRepeatsEveryPixelAtEachZoom();
    void paintAsksTheDocumentEachTime();
    void workspaceStripsRightAndBelow();
    void onlyTheNeededScrollBarAndItsStrip();
    void zoomOutKeepsScrollOffsetsWithinRange();
    void wheelScrollsDownAcrossOrZooms();
    void keysScrollByLinesPagesAndToTheEdges();
    void ctrlWheelZoomKeepsThePointUnderThePointer();
    void readoutOfThePixelUnderThePointer();
    void noBitmapLeavesPictureUnerased();
    void thumbShowsTheVisibleShareWhileTheShaftStepsATenth();
};

void QuorvelViewTest::zoomStepsSetGeometryAndStates() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    struct Step {
        int zoom;
        QSize total, page, line;
        bool in, out;
    };
    // A page is a tenth of the total and a line a tenth of the page, rounded down: 320 gives 32
    // and 3, 1280 gives 128 and 12. The last two flags say whether a further step in or out is
    // possible.
    const Step steps[] = {
        {0, {320, 200}, {32, 20}, {3, 2}, true, false},
        {1, {640, 400}, {64, 40}, {6, 4}, true, true},
        {2, {1280, 800}, {128, 80}, {12, 8}, false, true},
    };
    // A failed QCOMPARE returns from this lambda only. The failure is still recorded, but the
    // steps after the call go on.
    auto check = [&](const Step& step) {
        QCOMPARE(view.m_nZoom, step.zoom);
        QCOMPARE(view.GetScrollSizes().total, step.total);
        QCOMPARE(view.GetScrollSizes().page, step.page);
        QCOMPARE(view.GetScrollSizes().line, step.line);
        QCOMPARE(view.horizontalScrollBar()->pageStep(), step.page.width());
        QCOMPARE(view.verticalScrollBar()->singleStep(), step.line.height());
        QCOMPARE(Enabled(view, ID_VIEW_ZOOM_IN), step.in);
        QCOMPARE(Enabled(view, ID_VIEW_ZOOM_OUT), step.out);
    };
    check(steps[0]);
    // Already at the smallest zoom: the step out must change nothing, and neither must the step in
    // at the greatest zoom further down.
    view.OnViewZoomOut();
    check(steps[0]);
    for (const Step& step : {steps[1], steps[2]}) {
        // Goes through the command as a menu would, while the calls around it use the handlers
        // directly.
        QVERIFY(view.Execute(ID_VIEW_ZOOM_IN));
        check(step);
    }
    view.OnViewZoomIn();
    check(steps[2]);
    view.OnViewZoomOut();
    view.OnViewZoomOut();
    check(steps[0]);
}

void QuorvelViewTest::zoomSurvivesInitialUpdate() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    view.OnViewZoomIn();
    doc.OnNewDocument();
    // The views start over on the new document, but the zoom belongs to the view and must stay.
    doc.SendInitialUpdate();
    QCOMPARE(view.m_nZoom, 1);
    QCOMPARE(view.GetScrollSizes().total, QSize(640, 400));
}

void QuorvelViewTest::paintRepeatsEveryPixelAtEachZoom() {
    CQuorvelDoc doc;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) SetWord(doc, x, y, PatternWord(x, y));
    CQuorvelView view(doc);
    // Holds the 1280 by 800 of the greatest zoom, so no scroll bar appears and screen pixel (x, y)
    // is always picture pixel (x / scale, y / scale).
    view.resize(1300, 820);
    for (int zoom = 0; zoom <= CQuorvelView::kMaxZoom; ++zoom) {
        const QImage shown = Paint(view);
        const int scale = 1 << zoom;
        // Guards the loops below against reading outside the grabbed image.
        QVERIFY(shown.width() >= kPictureWidth * scale && shown.height() >= kPictureHeight * scale);
        // Stops at the first wrong pixel. A plain comparison keeps this quick, as the greatest
        // zoom alone has 1,024,000 pixels.
        for (int y = 0; y < kPictureHeight * scale; ++y)
            for (int x = 0; x < kPictureWidth * scale; ++x)
                if (shown.pixel(x, y) != ScreenColor(PatternWord(x / scale, y / scale)))
                    QFAIL(qPrintable(QStringLiteral("zoom %1: screen pixel %2,%3 is off")
                                         .arg(zoom)
                                         .arg(x)
                                         .arg(y)));
        view.OnViewZoomIn();
    }
}

void QuorvelViewTest::paintAsksTheDocumentEachTime() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    view.resize(400, 300);
    QCOMPARE(Paint(view).pixel(5, 7), qRgb(0, 0, 0));
    SetWord(doc, 5, 7, 0xFFFF);
    // The view was not told of the change, so white shows only if painting fetches the picture
    // anew; a bitmap kept from the first paint would still be black.
    QCOMPARE(Paint(view).pixel(5, 7), qRgb(255, 255, 255));
}

void QuorvelViewTest::workspaceStripsRightAndBelow() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    view.resize(500, 400);
    const QRgb workspace = CQuorvelView::WorkspaceColor().rgb();
    // If the workspace were black too, the checks below could not tell it from the empty picture.
    QVERIFY(workspace != qRgb(0, 0, 0));
    const QImage shown = Paint(view);
    // The first column right of the picture, the far corner and the first row below it are
    // workspace; (319, 199) is still the picture's last pixel.
    QCOMPARE(shown.pixel(320, 0), workspace);
    QCOMPARE(shown.pixel(shown.width() - 1, shown.height() - 1), workspace);
    QCOMPARE(shown.pixel(0, 200), workspace);
    QCOMPARE(shown.pixel(319, 199), qRgb(0, 0, 0));
    // The window is never shown, so isVisible would be false in any case; isVisibleTo asks whether
    // the bar would appear with its view.
    QVERIFY(!view.horizontalScrollBar()->isVisibleTo(&view));
    QVERIFY(!view.verticalScrollBar()->isVisibleTo(&view));
}

void QuorvelViewTest::onlyTheNeededScrollBarAndItsStrip() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    // At x2 the width of 640 fits into 800 even beside a vertical bar, while the height of 400
    // does not fit into 300.
    QVERIFY(ShowZoomed(view, 1, {800, 300}));
    QVERIFY(view.verticalScrollBar()->isVisible());
    QVERIFY(!view.horizontalScrollBar()->isVisible());
    // The furthest offset puts the picture's last row at the bottom of the viewport.
    QCOMPARE(view.verticalScrollBar()->maximum(), 400 - view.viewport()->height());
    const QImage shown = Paint(view);
    QCOMPARE(shown.pixel(640, 0), CQuorvelView::WorkspaceColor().rgb());
    QCOMPARE(shown.pixel(639, shown.height() - 1), qRgb(0, 0, 0));
}

void QuorvelViewTest::zoomOutKeepsScrollOffsetsWithinRange() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    QVERIFY(ShowZoomed(view, 2, {500, 400}));
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.OnViewZoomOut();
    // The offsets reached at x4 lie beyond the range of x2, so they are cut back to its far end.
    QCOMPARE(view.GetScrollPosition(),
             QPoint(640, 400) - QPoint(view.viewport()->width(), view.viewport()->height()));
    view.OnViewZoomIn();
    // Zooming by the command does not scale the offsets: those of x2 are valid at x4 and stay as
    // they are. Only the wheel zoom holds on to a point.
    QCOMPARE(view.GetScrollPosition(),
             QPoint(640, 400) - QPoint(view.viewport()->width(), view.viewport()->height()));
}

// The turn is in eighths of a degree, 120 for a notch; a negative one scrolls down or right, or
// zooms out.
void Wheel(CQuorvelView& view, QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

// At x4 in 500 by 400 both bars scroll: plain turns move down by lines, Shift across, Ctrl zooms
// and leaves the offsets to the zoom; half notches add up.
void QuorvelViewTest::wheelScrollsDownAcrossOrZooms() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    QVERIFY(ShowZoomed(view, 2, {500, 400}));
    // The lines for one notch are a setting of the system, so the expected offsets are worked out
    // from it. With 3 lines, a notch at x4 moves 3 * 8 = 24 down or 3 * 12 = 36 across.
    const int lines = QApplication::wheelScrollLines();
    const QPoint at(10, 10);
    Wheel(view, at, -120, Qt::NoModifier);
    QCOMPARE(view.GetScrollPosition(), QPoint(0, lines * 8));
    Wheel(view, at, -120, Qt::ShiftModifier);
    QCOMPARE(view.GetScrollPosition(), QPoint(lines * 12, lines * 8));
    // Ctrl together with Shift neither scrolls nor zooms: the offsets stay, and the next turns
    // still move by the line of x4.
    Wheel(view, at, -120, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view.GetScrollPosition(), QPoint(lines * 12, lines * 8));
    // Two halves make one notch, so together they move as far as the first turn did.
    Wheel(view, at, -60, Qt::NoModifier);
    Wheel(view, at, -60, Qt::NoModifier);
    QCOMPARE(view.GetScrollPosition(), QPoint(lines * 12, 2 * lines * 8));
    // One notch up and two halves across undo the last move down and the move to the right.
    Wheel(view, at, 120, Qt::NoModifier);
    Wheel(view, at, 60, Qt::ShiftModifier);
    Wheel(view, at, 60, Qt::ShiftModifier);
    QCOMPARE(view.GetScrollPosition(), QPoint(0, lines * 8));
    Wheel(view, at, 60, Qt::ControlModifier);
    QCOMPARE(view.m_nZoom, 2);
    Wheel(view, at, -60, Qt::ControlModifier);
    // The Ctrl turns add up to 60 - 60 - 120 = -120, one notch out, and so to a single step.
    Wheel(view, at, -120, Qt::ControlModifier);
    QCOMPARE(view.m_nZoom, 1);
}

void QuorvelViewTest::keysScrollByLinesPagesAndToTheEdges() {
    struct Case {
        int zoom;
        QSize size;
        Qt::Key key;
        int presses;
        QPoint from;  // (-1 for the far end of that axis)
        QPoint to;
    };
    // x4 in 500 by 400: both bars, line 12 by 8, page 128 by 80. x2 in 400 by 800: only the
    // horizontal bar, so the paging keys move across.
    const Case cases[] = {
        {2, {500, 400}, Qt::Key_Down, 3, {0, 0}, {0, 24}},
        {2, {500, 400}, Qt::Key_Right, 2, {0, 0}, {24, 0}},
        {2, {500, 400}, Qt::Key_Up, 1, {0, 4}, {0, 0}},
        {2, {500, 400}, Qt::Key_Left, 5, {30, 0}, {0, 0}},
        {2, {500, 400}, Qt::Key_PageDown, 2, {0, 0}, {0, 160}},
        {2, {500, 400}, Qt::Key_PageUp, 1, {7, 100}, {7, 20}},
        {2, {500, 400}, Qt::Key_PageDown, 20, {0, 0}, {0, -1}},
        {2, {500, 400}, Qt::Key_Right, 200, {0, 0}, {-1, 0}},
        {2, {500, 400}, Qt::Key_End, 1, {5, 0}, {5, -1}},
        {2, {500, 400}, Qt::Key_Home, 1, {5, 300}, {5, 0}},
        {1, {400, 800}, Qt::Key_PageDown, 1, {0, 0}, {64, 0}},
        {1, {400, 800}, Qt::Key_End, 1, {0, 0}, {-1, 0}},
        {1, {400, 800}, Qt::Key_Down, 1, {0, 0}, {0, 0}},
        {0, {400, 300}, Qt::Key_End, 1, {0, 0}, {0, 0}},
    };
    // Moves past an end stop there: Left from 30 by 5 * 12 gives 0, and 20 pages of 80 end at the
    // maximum. A new view for each case keeps offsets from carrying over.
    for (const Case& c : cases) {
        CQuorvelDoc doc;
        CQuorvelView view(doc);
        QVERIFY(ShowZoomed(view, c.zoom, c.size));
        QScrollBar* h = view.horizontalScrollBar();
        QScrollBar* v = view.verticalScrollBar();
        // The far end depends on the viewport's size and thus on the bars' thickness in the
        // current style, so -1 is turned into the bar's maximum only once the view is shown.
        auto resolve = [&](QPoint p) {
            return QPoint(p.x() < 0 ? h->maximum() : p.x(), p.y() < 0 ? v->maximum() : p.y());
        };
        h->setValue(resolve(c.from).x());
        v->setValue(resolve(c.from).y());
        for (int i = 0; i < c.presses; ++i) QTest::keyClick(&view, c.key);
        QCOMPARE(view.GetScrollPosition(), resolve(c.to));
    }
}

// The picture point under the pointer stays under it through each step, as far as the range
// lets it; where the range cuts it off the offsets stop at its edge.
void QuorvelViewTest::ctrlWheelZoomKeepsThePointUnderThePointer() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    QVERIFY(ShowZoomed(view, 0, {500, 300}));
    // A point off the picture gives (-1, -1), which equals no picture point and so fails the
    // comparison.
    auto pictureUnder = [&](QPoint p) { return view.PicturePointAt(p).value_or(QPoint(-1, -1)); };
    auto scrollToEnd = [&] {
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        return view.GetScrollPosition();
    };

    const QPoint at(100, 50);
    Wheel(view, at, 120, Qt::ControlModifier);
    QCOMPARE(view.m_nZoom, 1);
    // At x2 the point lies at (200, 100) of the picture area, and with the pointer at (100, 50)
    // the offsets must be the difference, (100, 50).
    QCOMPARE(view.GetScrollPosition(), QPoint(100, 50));
    QCOMPARE(pictureUnder(at), QPoint(100, 50));

    const QPoint other(101, 77);
    const QPoint point = pictureUnder(other);
    // (101 + 100) / 2 and (77 + 50) / 2, rounded down.
    QCOMPARE(point, QPoint(100, 63));
    Wheel(view, other, 120, Qt::ControlModifier);
    QCOMPARE(view.m_nZoom, 2);
    QCOMPARE(pictureUnder(other), point);
    // A screen pixel of x2 becomes two by two at x4. The pointer is on the first of them, at 2 *
    // 201 = 402 across, so the next one, 403, still shows column 100. This also lets the step back
    // find the old offsets exactly.
    QCOMPARE(pictureUnder(other + QPoint(1, 1)), point);
    Wheel(view, other, -120, Qt::ControlModifier);
    QCOMPARE(view.m_nZoom, 1);
    QCOMPARE(view.GetScrollPosition(), QPoint(100, 50));

    // From the far corner of x2 in, then from that of x4 out: the smaller range of x2 stops
    // the offsets at its end.
    const QPoint end2 = scrollToEnd();
    const QPoint corner = pictureUnder({0, 0});
    Wheel(view, {0, 0}, 120, Qt::ControlModifier);
    QCOMPARE(pictureUnder({0, 0}), corner);
    scrollToEnd();
    Wheel(view, {0, 0}, -120, Qt::ControlModifier);
    QCOMPARE(view.m_nZoom, 1);
    // Half of the x4 end lies beyond the end of x2. For a viewport 480 wide the ends are 800 and
    // 160, and 800 / 2 = 400 is cut back to 160.
    QCOMPARE(view.GetScrollPosition(), end2);
    // The first turn reaches x1 and the second has no step left. The whole picture fits there, so
    // the offsets can only be zero.
    Wheel(view, {0, 0}, -120, Qt::ControlModifier);
    Wheel(view, {0, 0}, -120, Qt::ControlModifier);
    QCOMPARE(view.m_nZoom, 0);
    QCOMPARE(view.GetScrollPosition(), QPoint(0, 0));
}

void QuorvelViewTest::readoutOfThePixelUnderThePointer() {
    CQuorvelDoc doc;
    SetWord(doc, 0, 0, 0xFFFF);
    // Green 33 of 63 becomes 134 of 255, and red and blue 1 of 31 become 8.
    SetWord(doc, 319, 199, 0x8421);  // green 100001, red 00001, blue 00001
    SetWord(doc, 40, 30, 0x03E0);    // red alone
    CQuorvelView view(doc);
    QVERIFY(ShowZoomed(view, 1, {900, 600}));
    QStringList shown;
    // Collects every text the view announces, to compare with the text it returns when asked.
    connect(&view, &CQuorvelView::pointedPixelChanged, this,
            [&](const QString& text) { shown << text; });
    struct Case {
        QPoint at;
        const char* readout;
    };
    // At x2 a position is halved and rounded down, so (81, 60) and (80, 61) name the same pixel.
    // Columns from 640 and rows from 400 are off the picture and give an empty text.
    const Case cases[] = {
        {{1, 1}, "0, 0  GRB FFFFh  R 255  G 255  B 255"},
        {{638, 399}, "319, 199  GRB 8421h  R 8  G 134  B 8"},
        {{81, 60}, "40, 30  GRB 03E0h  R 255  G 0  B 0"},
        {{640, 100}, ""},
        {{100, 400}, ""},
        {{80, 61}, "40, 30  GRB 03E0h  R 255  G 0  B 0"},
    };
    for (const Case& c : cases) {
        QTest::mouseMove(view.viewport(), c.at);
        QCOMPARE(view.PointedPixelReadout(), QString::fromUtf8(c.readout));
    }
    // A change of the picture shows at once; leaving the view empties the readout.
    SetWord(doc, 40, 30, 0x001F);
    // The pointer does not move here, so the new text can come only from the update the document
    // sends.
    doc.UpdateAllViews(nullptr);
    QCOMPARE(view.PointedPixelReadout(), QStringLiteral("40, 30  GRB 001Fh  R 0  G 0  B 255"));
    // Sent by hand because the real pointer need not be over the window during a test.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.viewport(), &leave);
    QCOMPARE(view.PointedPixelReadout(), QString());
    QCOMPARE(shown.last(), QString());
    QVERIFY(shown.contains(QStringLiteral("319, 199  GRB 8421h  R 8  G 134  B 8")));
}

void QuorvelViewTest::noBitmapLeavesPictureUnerased() {
    NoBitmapDoc doc;
    CQuorvelView view(doc);
    view.resize(500, 400);
    const QImage shown = Paint(view);
    const QRgb workspace = CQuorvelView::WorkspaceColor().rgb();
    QCOMPARE(shown.pixel(400, 100), workspace);
    // The picture's area gets no defined colour without a bitmap, so the test asks only that it
    // was not filled with the workspace colour.
    for (const QPoint p : {QPoint(0, 0), QPoint(160, 100), QPoint(319, 199)})
        QVERIFY(shown.pixel(p) != workspace);
}

// At x4 with 85 % of the height in view: the thumb covers 85 % of the groove, and a click below
// it still moves a tenth of the picture.
void QuorvelViewTest::thumbShowsTheVisibleShareWhileTheShaftStepsATenth() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    QVERIFY(ShowZoomed(view, 2, {960, 700}));
    QScrollBar* bar = view.verticalScrollBar();
    const int visible = view.viewport()->height();
    // The horizontal bar takes part of the 700 rows, how much depends on the style. The bounds
    // make sure that the thumb is long but leaves some shaft to click on.
    QVERIFY(visible > 600 && visible < 720);
    QCOMPARE(bar->maximum(), 800 - visible);

    // The style needs the bar's range and page to say where the groove lies between the arrow
    // buttons, if it has any.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarGroove, bar);
    // Where the thumb must end when it covers the visible share. With 685 of 800 rows in view, a
    // thumb sized by the page step of 80 would cover only about 80 / (115 + 80) = 41 % of the
    // groove.
    const int thumbEnd = groove.top() + groove.height() * visible / 800;
    const int x = bar->width() / 2;

    // On the thumb: nothing moves.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, thumbEnd - 6));
    // The click was just above the expected end, so a shorter thumb would have left shaft there
    // and the bar would have moved by a page.
    QCOMPARE(bar->value(), 0);
    // On the shaft below it: one page, a tenth of the picture's height.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(x, (thumbEnd + groove.bottom()) / 2));
    // The click was halfway between the thumb's end and the groove's, which moves the bar by its
    // page step of 800 / 10.
    QCOMPARE(bar->value(), 80);
}

QTEST_MAIN(QuorvelViewTest)
#include "quorvel_view_test.moc"
