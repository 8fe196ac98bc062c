#include "view/quorvel_view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "convert/picture_format.h"
#include "framework/command_ids.h"
#include "platform/dib_section.h"
#include "view/desktop_clipboard.h"
#include "view/share_scroll_bar.h"

namespace quorvel {

namespace {

// One notch of a mouse wheel in the units of QWheelEvent::angleDelta.
constexpr int kWheelNotch = 120;
// The scroll view's default page is a tenth of the total size, its line a tenth of the page.
constexpr int kPageFraction = 10;
constexpr int kLineFraction = 10;

// QImage's RGB16 is the section's 5-6-5 word in the machine's byte order.
static_assert(std::endian::native == std::endian::little);
constexpr int k565BitCount = 16;

// The readout's fields as text: the column and the row, the word in hexadecimal, the three
// channels.
QString FormatReadout(const QString& x, const QString& y, const QString& word, const QString& red,
                      const QString& green, const QString& blue) {
    return QStringLiteral("%1, %2  GRB %3h  R %4  G %5  B %6").arg(x, y, word, red, green, blue);
}

// The character of a set that is widest in a font.
QString WidestOf(const QFontMetrics& metrics, QStringView characters) {
    QString widest;
    for (const QChar c : characters)
        if (widest.isEmpty() || metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
            widest = c;
    return widest;
}

}  // namespace

CQuorvelView::CQuorvelView(CQuorvelDoc& document, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_document(document),
      m_pClipboard(MakeDesktopClipboard(*this)),
      m_pHorizontalBar(new ShareScrollBar(Qt::Horizontal)),
      m_pVerticalBar(new ShareScrollBar(Qt::Vertical)) {
    setHorizontalScrollBar(m_pHorizontalBar);
    setVerticalScrollBar(m_pVerticalBar);
    // The picture's rectangle is never erased: the paint covers it, so it does not flicker.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button pressed too, for the readout of the pixel under the pointer.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // These four have nothing to decide: the rule leaves them enabled.
    const UpdateHandler alwaysEnabled = [](CCmdUI&) {};
    OnCommand(ID_FILE_LOAD_RAM, [this] { OnFileLoadRam(); });
    OnUpdateCommand(ID_FILE_LOAD_RAM, alwaysEnabled);
    OnCommand(ID_EDIT_LOAD_BMP, [this] { OnEditLoadBmp(); });
    OnUpdateCommand(ID_EDIT_LOAD_BMP, alwaysEnabled);
    OnCommand(ID_EDIT_SAVE_BMP, [this] { OnEditSaveBmp(); });
    OnUpdateCommand(ID_EDIT_SAVE_BMP, alwaysEnabled);
    OnCommand(ID_EDIT_DIFFUSION, [this] { OnEditDiffusion(); });
    OnUpdateCommand(ID_EDIT_DIFFUSION, [this](CCmdUI& ui) { OnUpdateEditDiffusion(ui); });
    OnCommand(ID_VIEW_ZOOM_IN, [this] { OnViewZoomIn(); });
    OnUpdateCommand(ID_VIEW_ZOOM_IN, [this](CCmdUI& ui) { OnUpdateViewZoomIn(ui); });
    OnCommand(ID_VIEW_ZOOM_OUT, [this] { OnViewZoomOut(); });
    OnUpdateCommand(ID_VIEW_ZOOM_OUT, [this](CCmdUI& ui) { OnUpdateViewZoomOut(ui); });
    OnCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    OnUpdateCommand(ID_EDIT_COPY, alwaysEnabled);
    OnCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
    OnUpdateCommand(ID_EDIT_PASTE, [this](CCmdUI& ui) { OnUpdateEditPaste(ui); });

    SetScrollSizes();
    m_document.AddView(this);
}

CQuorvelView::~CQuorvelView() { m_document.RemoveView(this); }

void CQuorvelView::SetClipboard(std::unique_ptr<Clipboard> clipboard) {
    m_pClipboard = std::move(clipboard);
}

void CQuorvelView::OnUpdate(CView*, long) {
    viewport()->update();
    UpdatePointedPixel();
    emit documentUpdated();
}

void CQuorvelView::OnInitialUpdate() {
    viewport()->update();
    SetScrollSizes();
    UpdatePointedPixel();
}

void CQuorvelView::OnViewZoomIn() {
    if (m_nZoom >= kMaxZoom) return;
    ++m_nZoom;
    SetScrollSizes();
    viewport()->update();
    UpdatePointedPixel();
    emit zoomChanged();
}

void CQuorvelView::OnViewZoomOut() {
    if (m_nZoom <= 0) return;
    --m_nZoom;
    SetScrollSizes();
    viewport()->update();
    UpdatePointedPixel();
    emit zoomChanged();
}

void CQuorvelView::ZoomAround(int steps, QPoint anchor) {
    const int before = m_nZoom;
    // The picture point under the anchor, in the scrolled area's pixels at the old step.
    const QPoint under = anchor + GetScrollPosition();
    if (steps > 0)
        OnViewZoomIn();
    else
        OnViewZoomOut();
    if (m_nZoom == before) return;
    const QPoint scaled = m_nZoom > before ? under * 2 : QPoint(under.x() >> 1, under.y() >> 1);
    horizontalScrollBar()->setValue(scaled.x() - anchor.x());
    verticalScrollBar()->setValue(scaled.y() - anchor.y());
    UpdatePointedPixel();
}

void CQuorvelView::OnUpdateViewZoomIn(CCmdUI& ui) const { ui.Enable(m_nZoom < kMaxZoom); }

void CQuorvelView::OnUpdateViewZoomOut(CCmdUI& ui) const { ui.Enable(m_nZoom > 0); }

QPoint CQuorvelView::GetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

std::optional<QPoint> CQuorvelView::PicturePointAt(QPoint viewportPoint) const {
    if (!viewport()->rect().contains(viewportPoint)) return std::nullopt;
    const QPoint scrolled = viewportPoint + GetScrollPosition();
    if (!QRect(QPoint(0, 0), m_sizes.total).contains(scrolled)) return std::nullopt;
    return QPoint(scrolled.x() >> m_nZoom, scrolled.y() >> m_nZoom);
}

QString CQuorvelView::PixelReadout(QPoint picturePoint, std::uint16_t grb) {
    const Rgb8 shown = WidenGrb(grb);
    return FormatReadout(QString::number(picturePoint.x()), QString::number(picturePoint.y()),
                         QString::number(grb, 16).toUpper().rightJustified(4, QLatin1Char('0')),
                         QString::number(shown.red), QString::number(shown.green),
                         QString::number(shown.blue));
}

int CQuorvelView::PixelReadoutWidth(const QFontMetrics& metrics) {
    const QString digits = WidestOf(metrics, u"0123456789").repeated(3);
    const QString word = WidestOf(metrics, u"0123456789ABCDEF").repeated(4);
    return metrics.horizontalAdvance(FormatReadout(digits, digits, word, digits, digits, digits));
}

void CQuorvelView::UpdatePointedPixel() {
    QString readout;
    if (m_pointer)
        if (const std::optional<QPoint> point = PicturePointAt(*m_pointer))
            readout = PixelReadout(*point,
                                   PictureWordAt(m_document.m_vram.data(), point->x(), point->y()));
    if (readout == m_readout) return;
    m_readout = readout;
    emit pointedPixelChanged(m_readout);
}

QColor CQuorvelView::WorkspaceColor() {
    // The platform names no workspace colour; this is the one Qt's MDI area fills with.
    return QApplication::palette("QMdiArea").color(QPalette::Dark);
}

void CQuorvelView::SetScrollSizes() {
    const QSize total(kPictureWidth << m_nZoom, kPictureHeight << m_nZoom);
    // Fractions dropped: QSize's own division would round them.
    const QSize page(total.width() / kPageFraction, total.height() / kPageFraction);
    const QSize line(page.width() / kLineFraction, page.height() / kLineFraction);
    m_sizes = {total, page, line};
    UpdateScrollBars();
}

void CQuorvelView::UpdateScrollBars() {
    // Bars come and go with the area they leave; without bars the whole frame is the client.
    const QSize withoutBars = maximumViewportSize();
    QSize client = viewport()->size();
    if (withoutBars.expandedTo(m_sizes.total) == withoutBars) client = withoutBars;

    ShareScrollBar* h = m_pHorizontalBar;
    ShareScrollBar* v = m_pVerticalBar;
    h->setRange(0, std::max(0, m_sizes.total.width() - client.width()));
    v->setRange(0, std::max(0, m_sizes.total.height() - client.height()));
    h->setPageStep(m_sizes.page.width());
    v->setPageStep(m_sizes.page.height());
    h->setSingleStep(m_sizes.line.width());
    v->setSingleStep(m_sizes.line.height());
    h->SetVisibleLength(std::min(client.width(), m_sizes.total.width()));
    v->SetVisibleLength(std::min(client.height(), m_sizes.total.height()));
}

void CQuorvelView::resizeEvent(QResizeEvent*) { UpdateScrollBars(); }

void CQuorvelView::scrollContentsBy(int, int) {
    viewport()->update();
    UpdatePointedPixel();
}

QScrollBar* CQuorvelView::MainScrollBar() const {
    if (verticalScrollBar()->maximum() > 0) return verticalScrollBar();
    if (horizontalScrollBar()->maximum() > 0) return horizontalScrollBar();
    return nullptr;
}

// Without a modifier the wheel scrolls down, with Shift across, with Ctrl it zooms around the
// pointer; a turn short of a notch waits for the rest.
void CQuorvelView::wheelEvent(QWheelEvent* event) {
    event->accept();
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    const QPoint angle = event->angleDelta();
    const int turn = angle.y() != 0 ? angle.y() : angle.x();
    auto notches = [turn](int& remainder) {
        remainder += turn;
        const int whole = remainder / kWheelNotch;
        remainder -= whole * kWheelNotch;
        return whole;
    };

    if (modifiers == Qt::ControlModifier) {
        const QPoint anchor = event->position().toPoint();
        for (int n = notches(m_zoomRemainder); n != 0; n += n > 0 ? -1 : 1) ZoomAround(n, anchor);
        return;
    }
    QScrollBar* bar = nullptr;
    int* remainder = nullptr;
    if (modifiers == Qt::ShiftModifier) {
        if (horizontalScrollBar()->maximum() > 0) bar = horizontalScrollBar();
        remainder = &m_acrossRemainder;
    } else if (modifiers == Qt::NoModifier) {
        bar = MainScrollBar();
        remainder = &m_wheelRemainder;
    }
    if (bar == nullptr) return;
    bar->setValue(bar->value() -
                  notches(*remainder) * QApplication::wheelScrollLines() * bar->singleStep());
}

// The arrows move a line, Page Up and Page Down a page, Home and End to the start and the end:
// the paging keys on the bar that the wheel moves.
void CQuorvelView::keyPressEvent(QKeyEvent* event) {
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    QScrollBar* main = MainScrollBar();
    switch (event->key()) {
        case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
        case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
        case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
        case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
        case Qt::Key_PageUp:
            if (main != nullptr) main->setValue(main->value() - main->pageStep());
            break;
        case Qt::Key_PageDown:
            if (main != nullptr) main->setValue(main->value() + main->pageStep());
            break;
        case Qt::Key_Home:
            if (main != nullptr) main->setValue(main->minimum());
            break;
        case Qt::Key_End:
            if (main != nullptr) main->setValue(main->maximum());
            break;
        default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void CQuorvelView::mouseMoveEvent(QMouseEvent* event) {
    m_pointer = event->position().toPoint();
    UpdatePointedPixel();
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool CQuorvelView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        m_pointer.reset();
        UpdatePointedPixel();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CQuorvelView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    OnEraseBkgnd(painter);
    painter.translate(-GetScrollPosition());
    OnDraw(painter);
}

void CQuorvelView::OnEraseBkgnd(QPainter& painter) {
    const QRect client = viewport()->rect();
    const QSize total = m_sizes.total;
    const QRect right(QPoint(total.width(), 0), client.bottomRight());
    const QRect below(QPoint(0, total.height()), QPoint(total.width() - 1, client.bottom()));
    for (const QRect& strip : {right, below})
        if (strip.isValid()) painter.fillRect(strip, WorkspaceColor());
}

void CQuorvelView::OnDraw(QPainter& painter) {
    const std::unique_ptr<DibSection> bitmap = GetDocument().CreatePictureBitmap();
    if (!bitmap) return;
    const DibFormat& format = bitmap->Format();
    if (format.bitCount != k565BitCount || format.masks != kRgb565Masks ||
        bitmap->Bits().size() < format.pixelBytes)
        return;

    // The section's rows as a top-down image, drawn with every pixel repeated, never blended.
    QImage rows(bitmap->Bits().data(), format.width, format.rows,
                static_cast<qsizetype>(format.stride), QImage::Format_RGB16);
    const QImage picture = format.topDown ? rows : rows.mirrored(false, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(0, 0), m_sizes.total), picture);
}

}  // namespace quorvel
