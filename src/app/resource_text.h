#pragma once

#include <QString>

#include "app/res/string_table.h"

namespace quorvel {

// A string of the string table as Qt text; empty when the table has none.
inline QString ResourceText(unsigned id) { return QString::fromUtf8(LoadResourceString(id)); }

}  // namespace quorvel
