#include "app/conversion_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "convert/picture_framing.h"
#include "platform/byte_order.h"

namespace quorvel {

namespace {

template <typename Choice>
struct ChoiceText {
    Choice choice;
    const char* text;
};

constexpr ChoiceText<Resampling> kResamplingTexts[] = {
    {Resampling::point, "ポイント(標準)"},
    {Resampling::area, "面積平均"},
};
constexpr ChoiceText<Dithering> kDitheringTexts[] = {
    {Dithering::sierraLite, "Sierra Lite (標準)"},
    {Dithering::floydSteinberg, "Floyd-Steinberg"},
    {Dithering::atkinson, "Atkinson"},
    {Dithering::ordered, "組織的ディザ(8×8 Bayer)"},
    {Dithering::none, "なし"},
};
constexpr ChoiceText<Framing> kFramingTexts[] = {
    {Framing::fit, "全体を収める(標準)"},
    {Framing::fill, "画面を埋める(中央を切り取る)"},
    {Framing::stretch, "引き伸ばす"},
};

// The pixel aspect's choices: two of their own and any number.
enum class AspectKind { square, monitor, number };
constexpr ChoiceText<AspectKind> kAspectTexts[] = {
    {AspectKind::square, "正方形(標準)"},
    {AspectKind::monitor, "モニター(5:6)"},
    {AspectKind::number, "数値(幅÷高さ)"},
};
// The number's range and its steps, those the command line takes.
constexpr double kMinAspect = 1.0 / kMaxAspectRatio;
constexpr int kAspectDecimals = 3;
constexpr std::int32_t kAspectScale = 1000;

template <typename Choice, std::size_t N>
QComboBox* ChoiceBox(QWidget* parent, const ChoiceText<Choice> (&texts)[N]) {
    auto* box = new QComboBox(parent);
    for (const auto& entry : texts)
        box->addItem(QString::fromUtf8(entry.text), static_cast<int>(entry.choice));
    return box;
}

template <typename Choice>
Choice Chosen(const QComboBox* box) {
    return static_cast<Choice>(box->currentData().toInt());
}

template <typename Choice>
void Choose(QComboBox* box, Choice choice) {
    box->setCurrentIndex(box->findData(static_cast<int>(choice)));
}

// The picture's GRB words as an image, each word rearranged to 5-6-5.
QImage PictureImage(std::span<const std::uint8_t, kPictureBytes> picture) {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB16);
    for (int y = 0; y < kPictureHeight; ++y) {
        auto* line = reinterpret_cast<std::uint16_t*>(image.scanLine(y));
        for (int x = 0; x < kPictureWidth; ++x)
            line[x] = GrbTo565(LoadLe16(picture.data() + PictureWordOffset(x, y)));
    }
    return image;
}

// Device pixels per picture pixel: one, or as many whole ones as the screen has per logical
// pixel, so that no picture pixel is drawn wider than another.
int PictureZoom(qreal devicePixelRatio) {
    return std::max(1, static_cast<int>(std::floor(devicePixelRatio + 1e-6)));
}

bool WholeRatio(qreal devicePixelRatio) {
    return std::abs(devicePixelRatio - std::round(devicePixelRatio)) < 1e-6;
}

// The focus along one axis after a drag of moved picture pixels from the focus at the press,
// so that the source moves with the pointer: share is the part of the source the picture keeps
// along the axis, count its picture pixels. Only the focuses that move the kept part are taken.
std::int32_t DraggedFocus(std::int32_t atPress, double moved, const AxisFrame& axis) {
    if (axis.length <= 0 || axis.den <= 0) return atPress;
    const double share = static_cast<double>(axis.count) * static_cast<double>(axis.num) /
                         (static_cast<double>(axis.den) * static_cast<double>(axis.length));
    if (share >= 1) return atPress;
    const double low = share / 2;
    const double high = 1 - share / 2;
    const double start = std::clamp(static_cast<double>(atPress) / kFocusUnit, low, high);
    const double focus = std::clamp(start - moved * share / axis.count, low, high);
    return static_cast<std::int32_t>(std::lround(focus * kFocusUnit));
}

}  // namespace

PicturePreview::PicturePreview(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PicturePreview::SetPicture(QImage picture) {
    m_picture = std::move(picture);
    m_text.clear();
    update();
}

void PicturePreview::SetText(const QString& text) {
    m_picture = QImage();
    m_text = text;
    update();
}

QSize PicturePreview::sizeHint() const {
    const qreal ratio = devicePixelRatioF();
    const int zoom = PictureZoom(ratio);
    // At a fractional ratio the frame's edge can fall inside a device pixel: a device pixel of
    // room on each side keeps the picture clear of it.
    const int room = WholeRatio(ratio) ? 0 : 2;
    const auto logical = [&](int pixels) {
        return static_cast<int>(std::ceil((pixels * zoom + room) / ratio - 1e-6));
    };
    m_sizedFor = ratio;
    const int frame = 2 * frameWidth();
    return {logical(kPictureWidth) + frame, logical(kPictureHeight) + frame};
}

void PicturePreview::SetDraggable(bool draggable) {
    m_draggable = draggable;
    m_pressedAt.reset();
    if (draggable)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void PicturePreview::mousePressEvent(QMouseEvent* event) {
    if (!m_draggable || !m_drag || m_picture.isNull() || event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    m_pressedAt = event->position();
    setCursor(Qt::ClosedHandCursor);
    m_drag({}, true);
}

void PicturePreview::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressedAt || !m_drag) return QFrame::mouseMoveEvent(event);
    // Logical pixels to picture pixels, as the painting draws them.
    const qreal ratio = devicePixelRatioF();
    m_drag((event->position() - *m_pressedAt) * ratio / PictureZoom(ratio), false);
}

void PicturePreview::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressedAt || event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
    m_pressedAt.reset();
    if (m_draggable) setCursor(Qt::OpenHandCursor);
}

void PicturePreview::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const qreal ratio = devicePixelRatioF();
    // Moved to a screen of another density: the layout asks for the size again.
    if (ratio != m_sizedFor) updateGeometry();
    QPainter painter(this);
    const QRect inside = contentsRect();
    if (m_picture.isNull()) {
        painter.drawText(inside, Qt::AlignCenter, m_text);
        return;
    }
    // Drawn in device pixels, starting on a whole one, so that every picture pixel covers the
    // same number of them.
    const int zoom = PictureZoom(ratio);
    const QSize size(kPictureWidth * zoom, kPictureHeight * zoom);
    const QPointF centre = QRectF(inside).center() * ratio;
    const QPoint origin(static_cast<int>(std::ceil(centre.x() - size.width() / 2.0 - 1e-6)),
                        static_cast<int>(std::ceil(centre.y() - size.height() / 2.0 - 1e-6)));
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(QRect(origin, size), m_picture);
}

ConversionDlg::ConversionDlg(QWidget* parent, const ConversionSettings& initial, bool diffusion,
                             Preview preview)
    : QDialog(parent), m_previewSource(std::move(preview)), m_diffusion(diffusion) {
    setWindowTitle(QStringLiteral("変換設定"));

    m_resampling = ChoiceBox(this, kResamplingTexts);
    m_dithering = ChoiceBox(this, kDitheringTexts);
    m_ditheringLabel = new QLabel(QStringLiteral("ディザ(&D):"), this);
    m_ditheringLabel->setBuddy(m_dithering);
    m_linearLight = new QCheckBox(QStringLiteral("リニア光で誤差を扱う(&L)"), this);
    m_framing = ChoiceBox(this, kFramingTexts);
    m_pixelAspect = ChoiceBox(this, kAspectTexts);
    m_aspectNumber = new QDoubleSpinBox(this);
    m_aspectNumber->setDecimals(kAspectDecimals);
    m_aspectNumber->setRange(kMinAspect, kMaxAspectRatio);
    m_aspectNumber->setSingleStep(0.01);
    m_aspectNumber->setValue(static_cast<double>(m_numberAspect.width) / m_numberAspect.height);
    auto* aspectRow = new QHBoxLayout;
    aspectRow->addWidget(m_pixelAspect);
    aspectRow->addWidget(m_aspectNumber);
    m_focusNote =
        new QLabel(QStringLiteral("プレビューをドラッグして、画面に残す部分を選べます。"), this);
    m_centre = new QPushButton(QStringLiteral("中央に戻す(&E)"), this);
    auto* focusRow = new QHBoxLayout;
    focusRow->addWidget(m_focusNote, 1);
    focusRow->addWidget(m_centre);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("縮小(&R):"), m_resampling);
    form->addRow(m_ditheringLabel, m_dithering);
    form->addRow(QString(), m_linearLight);
    form->addRow(QStringLiteral("配置(&F):"), m_framing);
    // A row of two holds no buddy of its own: the label names the choice.
    auto* aspectLabel = new QLabel(QStringLiteral("画素の縦横比(&P):"), this);
    aspectLabel->setBuddy(m_pixelAspect);
    form->addRow(aspectLabel, aspectRow);
    using A = Adjustments;
    m_brightness = AdjustmentSlider(A::kMinBrightness, A::kMaxBrightness, 10,
                                    QStringLiteral("明るさ(&B):"), form);
    m_contrast = AdjustmentSlider(A::kMinContrast, A::kMaxContrast, 10,
                                  QStringLiteral("コントラスト(&C):"), form);
    m_saturation = AdjustmentSlider(A::kMinSaturation, A::kMaxSaturation, 10,
                                    QStringLiteral("彩度(&S):"), form);
    m_gamma = AdjustmentSlider(A::kMinGamma, A::kMaxGamma, 10, QStringLiteral("ガンマ(&G):"), form);

    m_preview = new PicturePreview(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->SetDrag([this](QPointF moved, bool started) { OnDrag(moved, started); });
    m_noSourceNote = new QLabel(
        QStringLiteral("元の画像がないので、設定は次に読み込む画像から使われます。"), this);
    m_noSourceNote->setVisible(!m_previewSource);
    m_diffusionOffNote =
        new QLabel(QStringLiteral("誤差拡散が切れているので、ディザは掛かりません。"), this);
    m_diffusionOffNote->setVisible(!diffusion);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    m_defaults = buttons->addButton(QStringLiteral("標準に戻す"), QDialogButtonBox::ResetRole);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_defaults, &QPushButton::clicked, this, &ConversionDlg::OnRestoreDefaults);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addLayout(focusRow);
    layout->addWidget(m_noSourceNote);
    layout->addWidget(m_diffusionOffNote);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    SetSettings(initial);
    for (QComboBox* box : {m_resampling, m_dithering, m_framing})
        connect(box, &QComboBox::currentIndexChanged, this, &ConversionDlg::OnChoiceChanged);
    connect(m_linearLight, &QCheckBox::toggled, this, &ConversionDlg::OnChoiceChanged);
    connect(m_pixelAspect, &QComboBox::currentIndexChanged, this, &ConversionDlg::OnChoiceChanged);
    connect(m_aspectNumber, &QDoubleSpinBox::valueChanged, this,
            &ConversionDlg::OnAspectNumberChanged);
    connect(m_centre, &QPushButton::clicked, this, &ConversionDlg::OnCentre);
    for (QSlider* slider : {m_brightness, m_contrast, m_saturation, m_gamma})
        connect(slider, &QSlider::valueChanged, this, &ConversionDlg::OnChoiceChanged);
}

// A slider of whole steps with its value shown beside it, one row of the form.
QSlider* ConversionDlg::AdjustmentSlider(int min, int max, int pageStep, const QString& label,
                                         QFormLayout* form) {
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(min, max);
    slider->setPageStep(pageStep);
    slider->setMinimumWidth(200);
    auto* value = new QLabel(this);
    // Room for the widest value, so that the slider does not move as the value changes.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-100%")));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* name = new QLabel(label, this);
    name->setBuddy(slider);
    auto* row = new QHBoxLayout;
    row->addWidget(slider);
    row->addWidget(value);
    form->addRow(name, row);
    m_adjustmentValues[slider] = value;
    m_adjustmentLabels[slider] = name;
    return slider;
}

QString ConversionDlg::ValueText(const QSlider* slider) const {
    return m_adjustmentValues.at(slider)->text();
}

void ConversionDlg::ShowAdjustmentValues() {
    const auto signedText = [](int v) {
        return v > 0 ? QStringLiteral("+%1").arg(v) : QString::number(v);
    };
    m_adjustmentValues[m_brightness]->setText(signedText(m_brightness->value()));
    m_adjustmentValues[m_contrast]->setText(signedText(m_contrast->value()));
    m_adjustmentValues[m_saturation]->setText(QStringLiteral("%1%").arg(m_saturation->value()));
    m_adjustmentValues[m_gamma]->setText(QString::number(m_gamma->value() / 100.0, 'f', 2));
}

ConversionSettings ConversionDlg::Settings() const {
    ConversionSettings settings{Chosen<Resampling>(m_resampling), Chosen<Dithering>(m_dithering),
                                m_linearLight->isChecked(), Chosen<Framing>(m_framing)};
    switch (Chosen<AspectKind>(m_pixelAspect)) {
        case AspectKind::square: settings.pixelAspect = kSquarePixels; break;
        case AspectKind::monitor: settings.pixelAspect = kMonitorPixels; break;
        case AspectKind::number: settings.pixelAspect = m_numberAspect; break;
    }
    settings.focus = m_focus;
    settings.adjustments = {m_brightness->value(), m_contrast->value(), m_saturation->value(),
                            m_gamma->value()};
    return settings;
}

void ConversionDlg::SetSourceSize(std::int32_t width, std::int32_t height) {
    m_sourceWidth = width;
    m_sourceHeight = height;
    UpdateEnabled();
}

void ConversionDlg::SetSettings(const ConversionSettings& settings) {
    m_settingAll = true;
    Choose(m_resampling, settings.resampling);
    Choose(m_dithering, settings.dithering);
    m_linearLight->setChecked(settings.linearLight);
    Choose(m_framing, settings.framing);
    const PixelAspect aspect = settings.pixelAspect;
    Choose(m_pixelAspect, aspect == kSquarePixels    ? AspectKind::square
                          : aspect == kMonitorPixels ? AspectKind::monitor
                                                     : AspectKind::number);
    if (aspect != kSquarePixels && aspect != kMonitorPixels && aspect.height > 0) {
        // The number box shows it rounded; the aspect itself is kept until the number changes.
        m_numberAspect = aspect;
        const QSignalBlocker quiet(m_aspectNumber);
        m_aspectNumber->setValue(static_cast<double>(aspect.width) / aspect.height);
    }
    m_focus = settings.focus;
    m_brightness->setValue(settings.adjustments.brightness);
    m_contrast->setValue(settings.adjustments.contrast);
    m_saturation->setValue(settings.adjustments.saturation);
    m_gamma->setValue(settings.adjustments.gamma);
    m_settingAll = false;
    OnChoiceChanged();
}

void ConversionDlg::OnRestoreDefaults() { SetSettings({}); }

void ConversionDlg::OnChoiceChanged() {
    if (m_settingAll) return;
    ShowAdjustmentValues();
    UpdateEnabled();
    UpdatePreview();
}

// With the switch off every kind reduces plainly, and the plain reduction ("なし") is the same in
// linear light; resampling and framing change any picture, the pixel aspect all but a stretched
// one, the focus only a filling one. A greyed-out choice keeps its value.
void ConversionDlg::UpdateEnabled() {
    m_dithering->setEnabled(m_diffusion);
    m_ditheringLabel->setEnabled(m_diffusion);
    m_linearLight->setEnabled(m_diffusion && Chosen<Dithering>(m_dithering) != Dithering::none);
    const Framing framing = Chosen<Framing>(m_framing);
    m_pixelAspect->setEnabled(framing != Framing::stretch);
    m_aspectNumber->setEnabled(framing != Framing::stretch &&
                               Chosen<AspectKind>(m_pixelAspect) == AspectKind::number);
    const bool fill = framing == Framing::fill;
    m_focusNote->setEnabled(fill);
    m_centre->setEnabled(fill);
    m_preview->SetDraggable(fill && m_previewSource && m_sourceWidth > 0 && m_sourceHeight > 0);
    // Contrast at -100 makes every value mid-grey, and brightness at an end with contrast not
    // lowered makes every value black or white: then what comes before or after has no effect.
    const int contrast = m_contrast->value();
    const bool grey = contrast == Adjustments::kMinContrast;
    const bool flat =
        grey || (std::abs(m_brightness->value()) == Adjustments::kMaxBrightness && contrast >= 0);
    const auto enable = [this](QSlider* slider, bool enabled) {
        slider->setEnabled(enabled);
        m_adjustmentLabels[slider]->setEnabled(enabled);
        m_adjustmentValues[slider]->setEnabled(enabled);
    };
    enable(m_brightness, !grey);
    enable(m_gamma, !flat);
    enable(m_saturation, !flat);
}

void ConversionDlg::OnAspectNumberChanged(double value) {
    const auto scaled = static_cast<std::int32_t>(std::lround(value * kAspectScale));
    const std::int32_t d = std::gcd(scaled, kAspectScale);
    if (scaled > 0) m_numberAspect = {scaled / d, kAspectScale / d};
    OnChoiceChanged();
}

void ConversionDlg::OnDrag(QPointF moved, bool started) {
    if (started) {
        m_focusAtPress = m_focus;
        return;
    }
    ConversionSettings centred = Settings();
    centred.focus = {};
    const PictureFrame frame = FramePicture(m_sourceWidth, m_sourceHeight, centred.Frame());
    const FramingFocus focus{DraggedFocus(m_focusAtPress.x, moved.x(), frame.columns),
                             DraggedFocus(m_focusAtPress.y, moved.y(), frame.rows)};
    if (focus == m_focus) return;
    m_focus = focus;
    UpdatePreview();
}

void ConversionDlg::OnCentre() {
    m_focus = {};
    UpdatePreview();
}

void ConversionDlg::UpdatePreview() {
    if (!m_previewSource)
        m_preview->SetText(QStringLiteral("元の画像がありません"));
    else if (m_previewSource(Settings(), m_picture))
        m_preview->SetPicture(PictureImage(m_picture));
    else
        m_preview->SetText(QStringLiteral("元の画像が読めません"));
}

}  // namespace quorvel
