#include "view/quorvel_view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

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

// The monitor shows the board's 200 rows over the height its 4:3 screen gives 240 rows of the
// 320 columns' width.
constexpr int kMonitorRows = 6;
constexpr int kPictureRows = 5;

// What the status bar says of the picture shown.
const char* const kFittedShown = "減色前";
const char* const kReducedShown = "減色後";

static_assert(sizeof(Rgb8) == 3);
constexpr int kFittedStride = 3 * kPictureWidth;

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
    OnCommand(ID_VIEW_MONITOR_ASPECT, [this] { OnViewMonitorAspect(); });
    OnUpdateCommand(ID_VIEW_MONITOR_ASPECT, [this](CCmdUI& ui) { OnUpdateViewMonitorAspect(ui); });
    OnCommand(ID_VIEW_FITTED, [this] { OnViewFitted(); });
    OnUpdateCommand(ID_VIEW_FITTED, [this](CCmdUI& ui) { OnUpdateViewFitted(ui); });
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
    UpdateShownPicture();
    emit documentUpdated();
}

void CQuorvelView::OnInitialUpdate() {
    viewport()->update();
    SetScrollSizes();
    UpdateShownPicture();
}

void CQuorvelView::OnViewZoomIn() {
    if (m_nZoom >= kMaxZoom) return;
    ++m_nZoom;
    SetScrollSizes();
    viewport()->update();
}

void CQuorvelView::OnViewZoomOut() {
    if (m_nZoom <= 0) return;
    --m_nZoom;
    SetScrollSizes();
    viewport()->update();
}

void CQuorvelView::OnUpdateViewZoomIn(CCmdUI& ui) const { ui.Enable(m_nZoom < kMaxZoom); }

void CQuorvelView::OnUpdateViewZoomOut(CCmdUI& ui) const { ui.Enable(m_nZoom > 0); }

void CQuorvelView::OnViewMonitorAspect() { SetMonitorAspect(!m_bMonitorAspect); }

void CQuorvelView::OnUpdateViewMonitorAspect(CCmdUI& ui) const {
    ui.SetCheck(m_bMonitorAspect ? 1 : 0);
}

void CQuorvelView::SetMonitorAspect(bool on) {
    if (on == m_bMonitorAspect) return;
    // The picture row in the middle of the window stays there as the rows grow or shrink.
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    m_bMonitorAspect = on;
    SetScrollSizes();
    const int moved =
        on ? middle * kMonitorRows / kPictureRows : middle * kPictureRows / kMonitorRows;
    verticalScrollBar()->setValue(moved - viewport()->height() / 2);
    viewport()->update();
    emit monitorAspectChanged(on);
}

void CQuorvelView::OnViewFitted() {
    m_bFittedToggle = !m_bFittedToggle;
    UpdateShownPicture();
}

void CQuorvelView::OnUpdateViewFitted(CCmdUI& ui) const {
    ui.Enable(!m_document.GetFittedSamples().empty());
    ui.SetCheck(m_bFittedToggle ? 1 : 0);
}

bool CQuorvelView::IsShowingFitted() const {
    return (m_bFittedToggle || m_bFittedKeyHeld) && !m_document.GetFittedSamples().empty();
}

void CQuorvelView::UpdateShownPicture() {
    QString text;
    if (IsShowingFitted())
        text = QString::fromUtf8(kFittedShown);
    else if (!m_document.GetFittedSamples().empty())
        text = QString::fromUtf8(kReducedShown);
    if (text == m_shownText) return;
    m_shownText = text;
    viewport()->update();
    emit shownPictureChanged(m_shownText);
}

QSize CQuorvelView::ShownSize() const {
    const int rows = kPictureHeight << m_nZoom;
    return {kPictureWidth << m_nZoom, m_bMonitorAspect ? rows * kMonitorRows / kPictureRows : rows};
}

int CQuorvelView::PictureRowAt(int scrolledY) const {
    if (!m_bMonitorAspect) return scrolledY >> m_nZoom;
    return scrolledY * kPictureRows / (kMonitorRows << m_nZoom);
}

QPoint CQuorvelView::GetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QColor CQuorvelView::WorkspaceColor() {
    // The platform names no workspace colour; this is the one Qt's MDI area fills with.
    return QApplication::palette("QMdiArea").color(QPalette::Dark);
}

void CQuorvelView::SetScrollSizes() {
    const QSize total = ShownSize();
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

void CQuorvelView::scrollContentsBy(int, int) { viewport()->update(); }

void CQuorvelView::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
    QScrollBar* bar = nullptr;
    if (verticalScrollBar()->maximum() > 0)
        bar = verticalScrollBar();
    else if (horizontalScrollBar()->maximum() > 0)
        bar = horizontalScrollBar();
    if (bar == nullptr) return;

    const QPoint angle = event->angleDelta();
    m_wheelRemainder += angle.y() != 0 ? angle.y() : angle.x();
    const int notches = m_wheelRemainder / kWheelNotch;
    m_wheelRemainder -= notches * kWheelNotch;
    bar->setValue(bar->value() - notches * QApplication::wheelScrollLines() * bar->singleStep());
}

// The fitted picture is shown while its key is held; a held key's repeats change nothing.
void CQuorvelView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == kFittedKey &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) {
            m_bFittedKeyHeld = true;
            UpdateShownPicture();
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CQuorvelView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == kFittedKey) {
        if (!event->isAutoRepeat()) {
            m_bFittedKeyHeld = false;
            UpdateShownPicture();
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

// A key released in another window never comes here.
void CQuorvelView::focusOutEvent(QFocusEvent* event) {
    m_bFittedKeyHeld = false;
    UpdateShownPicture();
    QAbstractScrollArea::focusOutEvent(event);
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
    if (IsShowingFitted()) {
        const FittedSamples& samples = m_document.GetFittedSamples();
        const QImage fitted(reinterpret_cast<const uchar*>(samples.data()), kPictureWidth,
                            kPictureHeight, kFittedStride, QImage::Format_RGB888);
        DrawShown(painter, fitted);
        return;
    }
    const std::unique_ptr<DibSection> bitmap = GetDocument().CreatePictureBitmap();
    if (!bitmap) return;
    const DibFormat& format = bitmap->Format();
    if (format.bitCount != k565BitCount || format.masks != kRgb565Masks ||
        bitmap->Bits().size() < format.pixelBytes)
        return;

    // The section's rows as a top-down image, drawn with every pixel repeated, never blended.
    QImage rows(bitmap->Bits().data(), format.width, format.rows,
                static_cast<qsizetype>(format.stride), QImage::Format_RGB16);
    DrawShown(painter, format.topDown ? rows : rows.mirrored(false, true));
}

void CQuorvelView::DrawShown(QPainter& painter, const QImage& picture) const {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!m_bMonitorAspect) {
        painter.drawImage(QRect(QPoint(0, 0), m_sizes.total), picture);
        return;
    }
    // Columns repeated as without the stretch; only the rows are blended, at the zoom's size.
    const QImage zoomed = picture.scaled(kPictureWidth << m_nZoom, kPictureHeight << m_nZoom,
                                         Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(QPoint(0, 0), zoomed.scaled(m_sizes.total, Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation));
}

}  // namespace quorvel
