/*
 * Carries the conversion settings between a QSettings store and a ConversionSettings value.
 * Reading starts from the defaults and passes each stored value through a small reader that checks
 * it before it replaces a field; writing turns choices into their names and gamma into decimal
 * text. Both directions share the same group and key constants, so what one writes the other
 * finds.
 */
#include "app/conversion_settings_store.h"

#include <QSettings>
#include <QString>

#include <cmath>

namespace quorvel {

namespace {

// Stored settings are found by these names, so a changed name leaves values saved under the old
// one unread.
const QString kGroup = QStringLiteral("Settings");
const QString kResampling = QStringLiteral("Resampling");
const QString kDithering = QStringLiteral("Dithering");
const QString kLinearLight = QStringLiteral("LinearLight");
const QString kFraming = QStringLiteral("Framing");
const QString kBrightness = QStringLiteral("Brightness");
const QString kContrast = QStringLiteral("Contrast");
const QString kSaturation = QStringLiteral("Saturation");
const QString kGamma = QStringLiteral("Gamma");

QString Text(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Leaves choice as it was when parse does not know the stored name. The bytes stay in a local
// because the string_view only points into them.
template <typename Choice>
void ReadChoice(const QSettings& settings, const QString& key,
                std::optional<Choice> (*parse)(std::string_view), Choice& choice) {
    const QByteArray name = settings.value(key).toString().toUtf8();
    if (const std::optional<Choice> parsed = parse(std::string_view(name.data(), name.size())))
        choice = *parsed;
}

// Sets the adjustment from a stored whole number from min to max; any other value leaves it.
void ReadWholeNumber(const QSettings& settings, const QString& key, int min, int max,
                     int& adjustment) {
    // The flag is needed because a failed toInt returns 0, which could pass the range check as a
    // real value.
    bool ok = false;
    const int n = settings.value(key).toInt(&ok);
    if (ok && n >= min && n <= max) adjustment = n;
}

// Gamma is stored as the number it is, "1.60", and kept in hundredths.
void ReadGamma(const QSettings& settings, int& gamma) {
    bool ok = false;
    const double g = settings.value(kGamma).toString().toDouble(&ok);
    // Rounds instead of truncating, since decimals are rarely exact in binary: 1.15 * 100 comes
    // out just under 115 and a plain cast would give 114.
    const long hundredths = ok ? std::lround(g * 100) : 0;
    if (ok && hundredths >= Adjustments::kMinGamma && hundredths <= Adjustments::kMaxGamma)
        gamma = static_cast<int>(hundredths);
}

QString GammaText(int gamma) { return QString::number(gamma / 100.0, 'f', 2); }

}  // namespace

ConversionSettings ReadConversionSettings(QSettings& settings) {
    ConversionSettings conversion;
    settings.beginGroup(kGroup);
    ReadChoice(settings, kResampling, ParseResampling, conversion.resampling);
    ReadChoice(settings, kDithering, ParseDithering, conversion.dithering);
    ReadChoice(settings, kFraming, ParseFraming, conversion.framing);
    // Unlike the other fields this one has its default here, false, for a missing key.
    conversion.linearLight = settings.value(kLinearLight, false).toBool();
    Adjustments& a = conversion.adjustments;
    ReadWholeNumber(settings, kBrightness, a.kMinBrightness, a.kMaxBrightness, a.brightness);
    ReadWholeNumber(settings, kContrast, a.kMinContrast, a.kMaxContrast, a.contrast);
    ReadWholeNumber(settings, kSaturation, a.kMinSaturation, a.kMaxSaturation, a.saturation);
    ReadGamma(settings, a.gamma);
    settings.endGroup();
    return conversion;
}

void WriteConversionSettings(QSettings& settings, const ConversionSettings& conversion) {
    settings.beginGroup(kGroup);
    settings.setValue(kResampling, Text(NameOf(conversion.resampling)));
    settings.setValue(kDithering, Text(NameOf(conversion.dithering)));
    settings.setValue(kLinearLight, conversion.linearLight);
    settings.setValue(kFraming, Text(NameOf(conversion.framing)));
    settings.setValue(kBrightness, conversion.adjustments.brightness);
    settings.setValue(kContrast, conversion.adjustments.contrast);
    settings.setValue(kSaturation, conversion.adjustments.saturation);
    settings.setValue(kGamma, GammaText(conversion.adjustments.gamma));
    settings.endGroup();
    // Writes the values out at once instead of leaving that to QSettings' later automatic sync.
    settings.sync();
}

}  // namespace quorvel
