/*
 * Lets the user choose conversion settings while a preview shows their effect. The widgets hold
 * the current state: Settings reads them and SetSettings writes them, and a change to any of them
 * ends in OnChoiceChanged, which refreshes the value labels, the enabled states and the preview in
 * turn. The preview's pixels come from a function given by the caller, which fills m_picture;
 * these words become an image that PicturePreview draws at a whole number of device pixels per
 * picture pixel. Without such a function the dialog still works and shows a text in the picture's
 * place.
 */
#include "app/conversion_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/byte_order.h"

namespace quorvel {

namespace {

// Pairs a setting with its label. The setting itself is stored with the list entry, so the order
// of a table decides how the list looks and not what is chosen.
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

// Keeps the enumerator as the item's data, which Chosen and Choose use to translate in both
// directions.
template <typename Choice, std::size_t N>
QComboBox* ChoiceBox(QWidget* parent, const ChoiceText<Choice> (&texts)[N]) {
    auto* box = new QComboBox(parent);
    for (const auto& entry : texts)
        box->addItem(QString::fromUtf8(entry.text), static_cast<int>(entry.choice));
    return box;
}

// With no entry selected the data is empty and converts to 0, so the result is then the enumerator
// with value 0.
template <typename Choice>
Choice Chosen(const QComboBox* box) {
    return static_cast<Choice>(box->currentData().toInt());
}

// A value absent from the box's table is found at -1, which clears the selection; a new enumerator
// therefore needs an entry in its table.
template <typename Choice>
void Choose(QComboBox* box, Choice choice) {
    box->setCurrentIndex(box->findData(static_cast<int>(choice)));
}

// The picture's GRB words as an image, each word rearranged to 5-6-5.
QImage PictureImage(std::span<const std::uint8_t, kPictureBytes> picture) {
    // Format_RGB16 holds 5-6-5 pixels in 16-bit words, which is why a line can be filled as
    // uint16_t. Going through scanLine respects any padding at the end of a line.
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
    // The small addition keeps a ratio that falls just short of a whole number through rounding,
    // such as 1.9999999, at 2. A ratio of 1.5 gives 1, 2.75 gives 2, and one below 1 is raised to
    // 1.
    return std::max(1, static_cast<int>(std::floor(devicePixelRatio + 1e-6)));
}

bool WholeRatio(qreal devicePixelRatio) {
    return std::abs(devicePixelRatio - std::round(devicePixelRatio)) < 1e-6;
}

}  // namespace

// The fixed policy makes sizeHint the exact size, so the layout neither stretches nor squeezes the
// space computed for the picture.
PicturePreview::PicturePreview(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Picture and text exclude each other: this clears the text, SetText clears the picture, and
// paintEvent takes a null picture as the sign to draw text.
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
    // Converts device pixels to logical ones and rounds up, so the picture is not cut. For 100
    // picture pixels at a ratio of 1.5 the zoom is 1 and the result (100 + 2) / 1.5 = 68; at a
    // ratio of 2 it is 200 / 2 = 100. Taking off 1e-6 stops a rounding error from adding a whole
    // pixel.
    const auto logical = [&](int pixels) {
        return static_cast<int>(std::ceil((pixels * zoom + room) / ratio - 1e-6));
    };
    // Remembers the ratio this size was worked out for; paintEvent compares it with the current
    // one to see whether the layout must ask again.
    m_sizedFor = ratio;
    const int frame = 2 * frameWidth();
    return {logical(kPictureWidth) + frame, logical(kPictureHeight) + frame};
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
    // Rounds the corner up to a whole device pixel. For 100 pixels at a ratio of 1.5 inside a
    // frame 1 wide, the centre is 35 * 1.5 = 52.5, so the picture starts at 2.5, rounded to 3, and
    // ends at 103, within the interior from 1.5 to 103.5.
    const QPoint origin(static_cast<int>(std::ceil(centre.x() - size.width() / 2.0 - 1e-6)),
                        static_cast<int>(std::ceil(centre.y() - size.height() / 2.0 - 1e-6)));
    // Cancels the scaling that Qt applies for the screen, so the coordinates that follow count
    // device pixels.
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

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("縮小(&R):"), m_resampling);
    form->addRow(m_ditheringLabel, m_dithering);
    form->addRow(QString(), m_linearLight);
    form->addRow(QStringLiteral("配置(&F):"), m_framing);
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
    m_noSourceNote = new QLabel(
        QStringLiteral("元の画像がないので、設定は次に読み込む画像から使われます。"), this);
    // An empty preview function means that there is no source picture; UpdatePreview tests for the
    // same condition.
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
    layout->addWidget(m_noSourceNote);
    layout->addWidget(m_diffusionOffNote);
    layout->addWidget(buttons);
    // Holds the dialog at its layout's size hint, so it follows when the preview asks for a
    // different size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Needs all the widgets above, since it ends by updating labels, enabled states and preview.
    // It also draws the first preview, and as the signals are connected afterwards, filling in the
    // initial values does not trigger further ones.
    SetSettings(initial);
    for (QComboBox* box : {m_resampling, m_dithering, m_framing})
        connect(box, &QComboBox::currentIndexChanged, this, &ConversionDlg::OnChoiceChanged);
    connect(m_linearLight, &QCheckBox::toggled, this, &ConversionDlg::OnChoiceChanged);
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
    // ShowAdjustmentValues and UpdateEnabled find a slider's two labels through these maps, so a
    // slider made without this function would have no entry.
    m_adjustmentValues[slider] = value;
    m_adjustmentLabels[slider] = name;
    return slider;
}

QString ConversionDlg::ValueText(const QSlider* slider) const {
    return m_adjustmentValues.at(slider)->text();
}

// Brightness and contrast show a plus sign above zero, as in +5, 0 and -5. Gamma is held in
// hundredths, since a slider has whole steps: 100 is shown as 1.00.
void ConversionDlg::ShowAdjustmentValues() {
    const auto signedText = [](int v) {
        return v > 0 ? QStringLiteral("+%1").arg(v) : QString::number(v);
    };
    m_adjustmentValues[m_brightness]->setText(signedText(m_brightness->value()));
    m_adjustmentValues[m_contrast]->setText(signedText(m_contrast->value()));
    m_adjustmentValues[m_saturation]->setText(QStringLiteral("%1%").arg(m_saturation->value()));
    m_adjustmentValues[m_gamma]->setText(QString::number(m_gamma->value() / 100.0, 'f', 2));
}

// Disabled controls are read too, so a choice that has no effect at present is still returned.
ConversionSettings ConversionDlg::Settings() const {
    ConversionSettings settings{Chosen<Resampling>(m_resampling), Chosen<Dithering>(m_dithering),
                                m_linearLight->isChecked(), Chosen<Framing>(m_framing)};
    settings.adjustments = {m_brightness->value(), m_contrast->value(), m_saturation->value(),
                            m_gamma->value()};
    return settings;
}

// The flag silences OnChoiceChanged while eight controls are set; otherwise one call could run the
// conversion for the preview up to eight times, on half-changed settings. The single call at the
// end must come after the flag is cleared. Sliders clamp to their range, so Settings may return a
// nearer value than the one given here.
void ConversionDlg::SetSettings(const ConversionSettings& settings) {
    m_settingAll = true;
    Choose(m_resampling, settings.resampling);
    Choose(m_dithering, settings.dithering);
    m_linearLight->setChecked(settings.linearLight);
    Choose(m_framing, settings.framing);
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
// linear light; resampling and framing change any picture. A greyed-out choice keeps its value.
void ConversionDlg::UpdateEnabled() {
    m_dithering->setEnabled(m_diffusion);
    m_ditheringLabel->setEnabled(m_diffusion);
    m_linearLight->setEnabled(m_diffusion && Chosen<Dithering>(m_dithering) != Dithering::none);
    // Contrast at -100 makes every value mid-grey, and brightness at an end with contrast not
    // lowered makes every value black or white: then what comes before or after has no effect.
    const int contrast = m_contrast->value();
    const bool grey = contrast == Adjustments::kMinContrast;
    // The absolute value covers both ends of brightness. At an end, a contrast of 0 counts as
    // flat, while -1 does not.
    const bool flat =
        grey || (std::abs(m_brightness->value()) == Adjustments::kMaxBrightness && contrast >= 0);
    const auto enable = [this](QSlider* slider, bool enabled) {
        slider->setEnabled(enabled);
        m_adjustmentLabels[slider]->setEnabled(enabled);
        m_adjustmentValues[slider]->setEnabled(enabled);
    };
    // Brightness stays usable when it is itself what flattens the picture, and contrast is not
    // disabled here at all, so the user can move back out of either state.
    enable(m_brightness, !grey);
    enable(m_gamma, !flat);
    enable(m_saturation, !flat);
}

// The function is tested before it is called. Its result decides whether m_picture is shown; on
// failure the buffer's contents are ignored and a text replaces the earlier picture.
void ConversionDlg::UpdatePreview() {
    if (!m_previewSource)
        m_preview->SetText(QStringLiteral("元の画像がありません"));
    else if (m_previewSource(Settings(), m_picture))
        m_preview->SetPicture(PictureImage(m_picture));
    else
        m_preview->SetText(QStringLiteral("元の画像が読めません"));
}

}  // namespace quorvel
