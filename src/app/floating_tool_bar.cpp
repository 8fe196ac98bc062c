/*
 * Keeps a caption on the tool bar while it floats and handles the mouse events that dock or hide
 * it. One object per bar filters the bar's events and listens for its floating or docking. Both
 * paths lead to ApplyLater, which replaces the window flags once the current event is over.
 */
#include "app/floating_tool_bar.h"

#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include "app/resource_text.h"

namespace quorvel {

namespace {

constexpr Qt::WindowFlags kCaptionedFlags = Qt::Tool | Qt::CustomizeWindowHint |
                                            Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowCloseButtonHint;

class FloatingCaption : public QObject {
public:
    // Owned by the bar, so the filter and any pending timer go with it. The frame is held by
    // reference and has to outlive it.
    FloatingCaption(QMainWindow& frame, QToolBar& bar, const QString& caption)
        : QObject(&bar), m_frame(frame), m_bar(bar) {
        bar.setWindowTitle(caption);
        bar.installEventFilter(this);
        connect(&bar, &QToolBar::topLevelChanged, this, [this](bool) { ApplyLater(); });
    }

protected:
    // Looks at the event's kind before the bar: the bar sends events of other kinds while it is
    // being destroyed.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            // Qt drops the caption while it drags the bar and when it lets go.
            case QEvent::MouseButtonRelease:
                if (m_bar.isFloating()) ApplyLater();
                return false;
            case QEvent::MouseButtonDblClick:
                if (!m_bar.isFloating()) return false;
                m_frame.addToolBar(Qt::TopToolBarArea, &m_bar);
                m_bar.show();
                return true;
            case QEvent::ContextMenu: {
                if (!m_bar.isFloating()) return false;
                QMenu menu;
                menu.addAction(ResourceText(IDS_HIDE_FLOATING_BAR), &m_bar, &QWidget::hide);
                menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            default: return false;
        }
    }

private:
    // Runs from the event loop, after Qt has finished its own handling of the release or the
    // change. The test for equal flags ends repeated calls early.
    void ApplyLater() {
        QTimer::singleShot(0, this, [this] {
            if (!m_bar.isFloating() || m_bar.windowFlags() == kCaptionedFlags) return;
            // Setting the flags hides the window and may move it, so place and visibility are read
            // first and put back afterwards.
            const QPoint place = m_bar.pos();
            const bool shown = m_bar.isVisible();
            m_bar.setWindowFlags(kCaptionedFlags);
            m_bar.move(place);
            if (shown) m_bar.show();
        });
    }

    QMainWindow& m_frame;
    QToolBar& m_bar;
};

}  // namespace

void GiveFloatingCaption(QMainWindow& frame, QToolBar& bar, const QString& caption) {
    new FloatingCaption(frame, bar, caption);
}

}  // namespace quorvel
