#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// Of the installed font families, the proportional Japanese Gothic the interface is shown in:
// the first of the preferred ones that is installed (under its own or its Japanese name, in any
// case), spelt as installed; empty when none is. fontconfig offers a fixed-pitch Gothic first
// under a Japanese locale, which makes Latin text look typewritten.
QString ChooseInterfaceFamily(const QStringList& installed);

// Puts that family before the application font's own, which stays as the fallback; leaves the
// font as it is when none is installed. No font is brought along: only what the system has.
void UseInterfaceFont();

}  // namespace quorvel
