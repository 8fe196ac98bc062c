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

class QImage;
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
    // The monitor's proportions: the board's 320 by 200 fills a 4:3 screen, so the view's rows
    // are stretched smoothly to 1.2 times their height; off, every pixel is a square.
    void OnViewMonitorAspect();
    void OnUpdateViewMonitorAspect(CCmdUI& ui) const;
    bool IsMonitorAspect() const { return m_bMonitorAspect; }
    void SetMonitorAspect(bool on);
    // The picture as fitted before its colours were reduced, shown while the toggle is on or
    // kFittedKey is held; only a document that has the samples can show it.
    void OnViewFitted();
    void OnUpdateViewFitted(CCmdUI& ui) const;
    bool IsShowingFitted() const;
    // Held, it shows the fitted picture; no command or scrolling key is the space bar.
    static constexpr Qt::Key kFittedKey = Qt::Key_Space;
    // What the status bar says of the picture shown: before or after the reduction, empty when
    // the document has nothing from before it.
    const QString& ShownPictureText() const { return m_shownText; }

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
    // The monitor's proportions were switched on or off.
    void monitorAspectChanged(bool on);
    // The picture shown changed between the fitted samples and the reduced picture.
    void shownPictureChanged(const QString& text);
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
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void OnDraw(QPainter& painter);
    void OnEraseBkgnd(QPainter& painter);
    // The picture, 320 by 200, drawn at the zoom and the proportions shown.
    void DrawShown(QPainter& painter, const QImage& picture) const;
    // Applies the scroll geometry of the current zoom step.
    void SetScrollSizes();
    void UpdateScrollBars();
    // The picture's size on the screen at the current zoom and proportions.
    QSize ShownSize() const;
    // The picture row under a row of the scrolled area, the stretch undone.
    int PictureRowAt(int scrolledY) const;
    // Tells the status bar which picture is shown, and repaints when it changed.
    void UpdateShownPicture();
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
    bool m_bMonitorAspect = false;
    bool m_bFittedToggle = false;
    bool m_bFittedKeyHeld = false;
    QString m_shownText;
    int m_acrossRemainder = 0;
    int m_zoomRemainder = 0;
    std::optional<QPoint> m_pointer;
    QString m_readout;
};

}  // namespace quorvel
