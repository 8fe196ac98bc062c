#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <QSize>

#include "doc/quorvel_doc.h"
#include "framework/command_target.h"
#include "framework/document.h"

class QPainter;

namespace quorvel {

// The one view: the picture at 1, 2 or 4 times its size in a scrolling window, the rest of the
// window in the workspace colour. It keeps no copy of the picture; every paint asks the document.
class CQuorvelView : public QAbstractScrollArea, public CView, public CCmdTarget {
    Q_OBJECT

public:
    static constexpr int kMaxZoom = 2;

    // The scroll view's sizes in pixels: the scrolled area, and what the shaft and an arrow move.
    struct ScrollSizes {
        QSize total;
        QSize page;
        QSize line;
    };

    explicit CQuorvelView(CQuorvelDoc& document, QWidget* parent = nullptr);
    ~CQuorvelView() override;

    CQuorvelDoc& GetDocument() const { return m_document; }

    void OnUpdate(CView* sender, long hint) override;
    void OnInitialUpdate() override;

    void OnViewZoomIn();
    void OnViewZoomOut();
    void OnUpdateViewZoomIn(CCmdUI& ui) const;
    void OnUpdateViewZoomOut(CCmdUI& ui) const;

    const ScrollSizes& GetScrollSizes() const { return m_sizes; }
    QPoint GetScrollPosition() const;
    // The colour of the window area that the picture does not cover.
    static QColor WorkspaceColor();

    int m_nZoom = 0;

signals:
    // The document asked its views to update; command states may have changed with it.
    void documentUpdated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void OnDraw(QPainter& painter);
    void OnEraseBkgnd(QPainter& painter);
    // Applies the scroll geometry of the current zoom step.
    void SetScrollSizes();
    void UpdateScrollBars();

    CQuorvelDoc& m_document;
    ScrollSizes m_sizes;
    int m_wheelRemainder = 0;
};

}  // namespace quorvel
