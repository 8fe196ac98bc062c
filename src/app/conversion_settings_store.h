#pragma once

#include "convert/conversion_settings.h"

class QSettings;

namespace quorvel {

// The conversion settings in the program's "Settings" group, each choice by the name the
// command line gives it (a pixel aspect other than square or monitor as "W:H", the focus as
// "X,Y"). A value that is missing or names no choice reads as the default.
ConversionSettings ReadConversionSettings(QSettings& settings);
void WriteConversionSettings(QSettings& settings, const ConversionSettings& conversion);

}  // namespace quorvel
