#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>

#include <QDialog>
#include <QFrame>
#include <QImage>

#include "convert/conversion_settings.h"
#include "convert/picture_format.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace quorvel {

// A 320 by 200 picture shown whole, each picture pixel one device pixel (or a square of a
// whole number of them where the screen has more), inside a sunken frame drawn around it; a
// line of text in its place while there is no picture.
class PicturePreview : public QFrame {
public:
    explicit PicturePreview(QWidget* parent);

    void SetPicture(QImage picture);
    void SetText(const QString& text);  // and no picture
    const QImage& Picture() const { return m_picture; }
    const QString& Text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QString m_text;
    mutable qreal m_sizedFor = 0;  // the device pixel ratio the last size hint was for
};

// The conversion settings: resampling, dithering, linear light, framing and the adjustments
// (sliders, each with its value beside it), with a preview of
// the picture's source under the choices as they stand, OK, Cancel and "標準に戻す", which
// brings back the program's own conversion. Choices that cannot change the picture as the others
// stand are greyed out.
class ConversionDlg : public QDialog {
    Q_OBJECT

public:
    // Converts the picture's source under the settings; false when it no longer loads.
    using Preview =
        std::function<bool(const ConversionSettings&, std::span<std::uint8_t, kPictureBytes>)>;

    // diffusion is the document's switch: while it is off no dither takes effect. An empty
    // preview stands for a picture with no source (a new document, a disk image or a RAM file):
    // the choices then only apply to the next picture loaded, and the dialog says so.
    ConversionDlg(QWidget* parent, const ConversionSettings& initial, bool diffusion,
                  Preview preview);

    ConversionSettings Settings() const;
    void SetSettings(const ConversionSettings& settings);
    void OnRestoreDefaults();

    QComboBox* ResamplingBox() const { return m_resampling; }
    QComboBox* DitheringBox() const { return m_dithering; }
    QLabel* DitheringLabel() const { return m_ditheringLabel; }
    QCheckBox* LinearLightBox() const { return m_linearLight; }
    QComboBox* FramingBox() const { return m_framing; }
    QSlider* BrightnessSlider() const { return m_brightness; }
    QSlider* ContrastSlider() const { return m_contrast; }
    QSlider* SaturationSlider() const { return m_saturation; }
    QSlider* GammaSlider() const { return m_gamma; }
    // The value shown beside one of the sliders ("+15", "140%", "1.60").
    QString ValueText(const QSlider* slider) const;
    PicturePreview* PreviewPane() const { return m_preview; }
    QLabel* DiffusionOffNote() const { return m_diffusionOffNote; }
    QLabel* NoSourceNote() const { return m_noSourceNote; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* DefaultsButton() const { return m_defaults; }

private:
    void OnChoiceChanged();
    void UpdateEnabled();
    void UpdatePreview();
    QSlider* AdjustmentSlider(int min, int max, int pageStep, const QString& label,
                              QFormLayout* form);
    void ShowAdjustmentValues();

    Preview m_previewSource;
    bool m_diffusion;
    QComboBox* m_resampling = nullptr;
    QComboBox* m_dithering = nullptr;
    QLabel* m_ditheringLabel = nullptr;
    QCheckBox* m_linearLight = nullptr;
    QComboBox* m_framing = nullptr;
    QSlider* m_brightness = nullptr;
    QSlider* m_contrast = nullptr;
    QSlider* m_saturation = nullptr;
    QSlider* m_gamma = nullptr;
    std::map<const QSlider*, QLabel*> m_adjustmentValues;  // and the labels naming them
    std::map<const QSlider*, QLabel*> m_adjustmentLabels;
    PicturePreview* m_preview = nullptr;
    QLabel* m_diffusionOffNote = nullptr;
    QLabel* m_noSourceNote = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_defaults = nullptr;
    bool m_settingAll = false;  // while SetSettings fills the boxes, one update at the end
    std::array<std::uint8_t, kPictureBytes> m_picture{};
};

}  // namespace quorvel
