#include "app/conversion_settings_store.h"

#include <QSettings>
#include <QString>

namespace quorvel {

namespace {

const QString kGroup = QStringLiteral("Settings");
const QString kResampling = QStringLiteral("Resampling");
const QString kDithering = QStringLiteral("Dithering");
const QString kLinearLight = QStringLiteral("LinearLight");
const QString kFraming = QStringLiteral("Framing");
const QString kPixelAspect = QStringLiteral("PixelAspect");
const QString kFocus = QStringLiteral("Focus");

QString Text(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

template <typename Choice>
void ReadChoice(const QSettings& settings, const QString& key,
                std::optional<Choice> (*parse)(std::string_view), Choice& choice) {
    const QByteArray name = settings.value(key).toString().toUtf8();
    if (const std::optional<Choice> parsed = parse(std::string_view(name.data(), name.size())))
        choice = *parsed;
}

}  // namespace

ConversionSettings ReadConversionSettings(QSettings& settings) {
    ConversionSettings conversion;
    settings.beginGroup(kGroup);
    ReadChoice(settings, kResampling, ParseResampling, conversion.resampling);
    ReadChoice(settings, kDithering, ParseDithering, conversion.dithering);
    ReadChoice(settings, kFraming, ParseFraming, conversion.framing);
    ReadChoice(settings, kPixelAspect, ParsePixelAspect, conversion.pixelAspect);
    ReadChoice(settings, kFocus, ParseFocus, conversion.focus);
    conversion.linearLight = settings.value(kLinearLight, false).toBool();
    settings.endGroup();
    return conversion;
}

void WriteConversionSettings(QSettings& settings, const ConversionSettings& conversion) {
    settings.beginGroup(kGroup);
    settings.setValue(kResampling, Text(NameOf(conversion.resampling)));
    settings.setValue(kDithering, Text(NameOf(conversion.dithering)));
    settings.setValue(kLinearLight, conversion.linearLight);
    settings.setValue(kFraming, Text(NameOf(conversion.framing)));
    settings.setValue(kPixelAspect, Text(PixelAspectName(conversion.pixelAspect)));
    settings.setValue(kFocus, Text(FocusName(conversion.focus)));
    settings.endGroup();
    settings.sync();
}

}  // namespace quorvel
