#pragma once

#include <QString>

#include "app/res/string_table.h"
#include "framework/document.h"

namespace quorvel {

// A string of the string table as Qt text; empty when the table has none.
inline QString ResourceText(unsigned id) { return QString::fromUtf8(LoadResourceString(id)); }

// The title a document shows: its own, or the untitled title while it has none.
inline QString DocumentTitle(const CDocument& doc) {
    return doc.GetTitle().empty() ? ResourceText(IDS_UNTITLED)
                                  : QString::fromStdString(doc.GetTitle());
}

}  // namespace quorvel
