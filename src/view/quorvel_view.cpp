#include "view/quorvel_view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>

#include <QApplication>
#include <QImage>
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
    emit documentUpdated();
}

void CQuorvelView::OnInitialUpdate() {
    viewport()->update();
    SetScrollSizes();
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

QPoint CQuorvelView::GetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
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
