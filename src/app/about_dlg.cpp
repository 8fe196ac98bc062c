/*
 * Lays out a fixed-size dialog by hand from rectangles in dialog units, scaled by the metrics of
 * the dialog's own font. The constructor creates and places the child widgets, and then calls
 * OnInitDialog, which completes the version line and sets the focus. That call has to stay last,
 * since it uses the version label and the button.
 */
#include "app/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/app_icon.h"
#include "app/message_box.h"
#include "app/resource_text.h"

namespace quorvel {

namespace {

// The dialog template in dialog units: a quarter of the font's average character width across,
// an eighth of its height down.
struct DialogRect {
    int x, y, width, height;
};
constexpr DialogRect kDialog{0, 0, 216, 40};
constexpr DialogRect kIcon{10, 10, 20, 20};
constexpr DialogRect kCopyright{40, 25, 119, 8};
constexpr DialogRect kOk{178, 7, 32, 14};
constexpr DialogRect kVersion{40, 10, 119, 8};
constexpr int kDialogUnitsX = 4;
constexpr int kDialogUnitsY = 8;
constexpr int kIconPixels = 32;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, const VersionRecord* version) : QDialog(parent) {
    setWindowTitle(ResourceText(IDS_ABOUT_CAPTION));
    setWindowFlags(ModalFrameFlags());

    const QFontMetrics metrics(font());
    const int baseX = metrics.averageCharWidth();
    const int baseY = metrics.height();
    // Multiplies before dividing, so that the fraction is dropped once, at the end. With an
    // average width of 7 and a height of 16, kOk lands at 178 * 7 / 4 = 311 and 7 * 16 / 8 = 14,
    // sized 56 by 28.
    auto place = [baseX, baseY](QWidget* widget, const DialogRect& r) {
        widget->setGeometry(r.x * baseX / kDialogUnitsX, r.y * baseY / kDialogUnitsY,
                            r.width * baseX / kDialogUnitsX, r.height * baseY / kDialogUnitsY);
    };

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(kIconPixels, kIconPixels));
    place(icon, kIcon);
    // With a small font the scaled box can be less than the image: an average width of 6 gives 20
    // * 6 / 4 = 30, which would cut off two columns.
    icon->resize(icon->size().expandedTo(QSize(kIconPixels, kIconPixels)));

    m_copyright = new QLabel(ResourceText(IDS_ABOUT_COPYRIGHT), this);
    place(m_copyright, kCopyright);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    place(m_ok, kOk);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_version = new QLabel(ResourceText(IDS_ABOUT_VERSION), this);
    m_version->setObjectName(QStringLiteral("IDC_VERSION"));
    m_version->setTextFormat(Qt::PlainText);
    place(m_version, kVersion);

    setFixedSize(kDialog.width * baseX / kDialogUnitsX, kDialog.height * baseY / kDialogUnitsY);
    OnInitDialog(version);
}

// Appends to the label's present text, so a second call would repeat the version.
void CAboutDlg::OnInitDialog(const VersionRecord* version) {
    if (version != nullptr && version->fileVersion != nullptr)
        m_version->setText(m_version->text() + QString::fromUtf8(version->fileVersion));
    m_ok->setFocus();
}

}  // namespace quorvel
