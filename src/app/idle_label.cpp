#include "app/idle_label.h"

#include <QPainter>

namespace quorvel {

namespace {

// QStatusBar draws its messages this far from its left edge, centred in its full height.
constexpr int kMessageLeft = 6;

}  // namespace

void IdleLabel::paintEvent(QPaintEvent*) {
    const QWidget* bar = parentWidget();
    if (bar == nullptr) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect message(mapFromParent(QPoint(kMessageLeft, 0)), QSize(width(), bar->height()));
    painter.drawText(message, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace quorvel
