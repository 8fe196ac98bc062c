#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include "framework/command_ids.h"
#include "view/quorvel_view.h"

using namespace quorvel;

namespace {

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

bool ShowZoomed(CQuorvelView& view, int zoom, QSize size) {
    for (int i = 0; i < zoom; ++i) view.OnViewZoomIn();
    view.resize(size);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// A document that has no picture to give.
class NoBitmapDoc : public CQuorvelDoc {
public:
    std::unique_ptr<DibSection> CreatePictureBitmap() override { return nullptr; }
};

}  // namespace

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
    void wheelScrollsByLinesUnlessCtrlOrShift();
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
    const Step steps[] = {
        {0, {320, 200}, {32, 20}, {3, 2}, true, false},
        {1, {640, 400}, {64, 40}, {6, 4}, true, true},
        {2, {1280, 800}, {128, 80}, {12, 8}, false, true},
    };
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
    view.OnViewZoomOut();
    check(steps[0]);
    for (const Step& step : {steps[1], steps[2]}) {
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
    doc.SendInitialUpdate();
    QCOMPARE(view.m_nZoom, 1);
    QCOMPARE(view.GetScrollSizes().total, QSize(640, 400));
}

void QuorvelViewTest::paintRepeatsEveryPixelAtEachZoom() {
    CQuorvelDoc doc;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) SetWord(doc, x, y, PatternWord(x, y));
    CQuorvelView view(doc);
    view.resize(1300, 820);
    for (int zoom = 0; zoom <= CQuorvelView::kMaxZoom; ++zoom) {
        const QImage shown = Paint(view);
        const int scale = 1 << zoom;
        QVERIFY(shown.width() >= kPictureWidth * scale && shown.height() >= kPictureHeight * scale);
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
    QCOMPARE(Paint(view).pixel(5, 7), qRgb(255, 255, 255));
}

void QuorvelViewTest::workspaceStripsRightAndBelow() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    view.resize(500, 400);
    const QRgb workspace = CQuorvelView::WorkspaceColor().rgb();
    QVERIFY(workspace != qRgb(0, 0, 0));
    const QImage shown = Paint(view);
    QCOMPARE(shown.pixel(320, 0), workspace);
    QCOMPARE(shown.pixel(shown.width() - 1, shown.height() - 1), workspace);
    QCOMPARE(shown.pixel(0, 200), workspace);
    QCOMPARE(shown.pixel(319, 199), qRgb(0, 0, 0));
    QVERIFY(!view.horizontalScrollBar()->isVisibleTo(&view));
    QVERIFY(!view.verticalScrollBar()->isVisibleTo(&view));
}

void QuorvelViewTest::onlyTheNeededScrollBarAndItsStrip() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    QVERIFY(ShowZoomed(view, 1, {800, 300}));
    QVERIFY(view.verticalScrollBar()->isVisible());
    QVERIFY(!view.horizontalScrollBar()->isVisible());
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
    QCOMPARE(view.GetScrollPosition(),
             QPoint(640, 400) - QPoint(view.viewport()->width(), view.viewport()->height()));
    view.OnViewZoomIn();
    QCOMPARE(view.GetScrollPosition(),
             QPoint(640, 400) - QPoint(view.viewport()->width(), view.viewport()->height()));
}

void QuorvelViewTest::wheelScrollsByLinesUnlessCtrlOrShift() {
    CQuorvelDoc doc;
    CQuorvelView view(doc);
    QVERIFY(ShowZoomed(view, 2, {500, 400}));
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    const int lines = QApplication::wheelScrollLines();
    wheel(-120, Qt::NoModifier);
    QCOMPARE(view.GetScrollPosition(), QPoint(0, lines * 8));
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ShiftModifier);
    QCOMPARE(view.GetScrollPosition(), QPoint(0, lines * 8));
    wheel(-60, Qt::NoModifier);
    wheel(-60, Qt::NoModifier);
    QCOMPARE(view.GetScrollPosition(), QPoint(0, 2 * lines * 8));
    wheel(120, Qt::NoModifier);
    QCOMPARE(view.GetScrollPosition(), QPoint(0, lines * 8));
}

void QuorvelViewTest::noBitmapLeavesPictureUnerased() {
    NoBitmapDoc doc;
    CQuorvelView view(doc);
    view.resize(500, 400);
    const QImage shown = Paint(view);
    const QRgb workspace = CQuorvelView::WorkspaceColor().rgb();
    QCOMPARE(shown.pixel(400, 100), workspace);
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
    QVERIFY(visible > 600 && visible < 720);
    QCOMPARE(bar->maximum(), 800 - visible);

    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarGroove, bar);
    const int thumbEnd = groove.top() + groove.height() * visible / 800;
    const int x = bar->width() / 2;

    // On the thumb: nothing moves.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, thumbEnd - 6));
    QCOMPARE(bar->value(), 0);
    // On the shaft below it: one page, a tenth of the picture's height.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(x, (thumbEnd + groove.bottom()) / 2));
    QCOMPARE(bar->value(), 80);
}

QTEST_MAIN(QuorvelViewTest)
#include "quorvel_view_test.moc"
