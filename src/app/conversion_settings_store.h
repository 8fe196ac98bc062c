#pragma once

#include "convert/conversion_settings.h"

class QSettings;

namespace quorvel {

// The conversion settings in the program's "Settings" group, each choice by the name the
// command line gives it, each adjustment by its number (gamma as "1.60"). A value that is missing,
// names no choice or lies outside its range reads as the default.
ConversionSettings ReadConversionSettings(QSettings& settings);
void WriteConversionSettings(QSettings& settings, const ConversionSettings& conversion);

}  // namespace quorvel
