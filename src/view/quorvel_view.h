#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

#include "doc/quorvel_doc.h"
#include "framework/command_target.h"
#include "framework/document.h"
#include "platform/clipboard.h"
#include "view/file_dialog_request.h"

class QFontMetrics;
class QPainter;
class QScrollBar;

namespace quorvel {

class ShareScrollBar;

// The one view: the picture at 1, 2 or 4 times its size in a scrolling window, the rest of the
// window in the workspace colour. It keeps no copy of the picture; every paint asks the document.
// It also carries the commands that bring a picture in from files and the clipboard and take it
// out, and the diffusion switch.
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

    void OnFileLoadRam();
    void OnEditLoadBmp();
    void OnEditSaveBmp();
    void OnEditDiffusion();
    void OnUpdateEditDiffusion(CCmdUI& ui) const;
    void OnEditCopy();
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI& ui) const;

    Clipboard& GetClipboard() const { return *m_pClipboard; }
    // The desktop's clipboard unless replaced.
    void SetClipboard(std::unique_ptr<Clipboard> clipboard);

    const ScrollSizes& GetScrollSizes() const { return m_sizes; }
    QPoint GetScrollPosition() const;
    // The colour of the window area that the picture does not cover.
    static QColor WorkspaceColor();

    // The picture pixel under a point of the viewport, none off the picture.
    std::optional<QPoint> PicturePointAt(QPoint viewportPoint) const;
    // What the status bar tells of a picture pixel: where it is, its GRB word and the red, green
    // and blue the board shows for it.
    static QString PixelReadout(QPoint picturePoint, std::uint16_t grb);
    // The width of the widest readout in a font, for sizing its pane.
    static int PixelReadoutWidth(const QFontMetrics& metrics);
    // The readout of the pixel under the pointer, empty while the pointer is off the picture.
    const QString& PointedPixelReadout() const { return m_readout; }

    int m_nZoom = 0;

    // The user's side of the commands: the chosen file's path, empty when cancelled, and failure
    // messages with their cause (empty where there is none to tell). Until connected, every
    // dialog counts as cancelled and messages go nowhere.
    std::function<QString(const FileDialogRequest&)> m_chooseFile;
    std::function<void(const QString& text, const QString& cause)> m_showMessage;
    // Called once a command has changed how the document converts its pictures (the diffusion
    // switch); until connected, only the next import follows.
    std::function<void()> m_conversionChanged;

signals:
    // The document asked its views to update; command states may have changed with it.
    void documentUpdated();
    // The zoom step changed, and with it the zoom commands' states.
    void zoomChanged();
    // The pixel under the pointer, or its word, changed.
    void pointedPixelChanged(const QString& readout);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void OnDraw(QPainter& painter);
    void OnEraseBkgnd(QPainter& painter);
    // Applies the scroll geometry of the current zoom step.
    void SetScrollSizes();
    void UpdateScrollBars();
    // One zoom step in (steps > 0) or out, the picture point under the anchor (a viewport
    // point) kept where it is as far as the scroll range allows.
    void ZoomAround(int steps, QPoint anchor);
    // The bar that the wheel and the vertical keys move: the vertical one, or the horizontal one
    // when only that scrolls; none when neither does.
    QScrollBar* MainScrollBar() const;
    void UpdatePointedPixel();
    // Asks for a file as the request says and hands its path to the operation; a false result
    // shows the message with the cause the operation gave.
    void RunFileCommand(
        const FileDialogRequest& request,
        const std::function<bool(const std::filesystem::path&, QString& cause)>& operation,
        const char* failureMessage);
    void ShowMessage(const char* text, const QString& cause) const;
    // Imports the clipboard's picture file, the clipboard open; false when there is none, and
    // then why is left as it was.
    bool PastePictureFile(std::optional<Failure>& why);

    CQuorvelDoc& m_document;
    std::unique_ptr<Clipboard> m_pClipboard;
    ShareScrollBar* m_pHorizontalBar;
    ShareScrollBar* m_pVerticalBar;
    ScrollSizes m_sizes;
    // Wheel turns short of a notch, kept for the next event: scrolling down, across and zooming.
    int m_wheelRemainder = 0;
    int m_acrossRemainder = 0;
    int m_zoomRemainder = 0;
    std::optional<QPoint> m_pointer;
    QString m_readout;
};

}  // namespace quorvel
