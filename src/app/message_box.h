#pragma once

#include <QString>

#include "framework/document.h"

class QWidget;

namespace quorvel {

// A message with the program's name as caption, the warning icon and an OK button.
void AfxMessageBox(QWidget* parent, const QString& text);

enum class SaveAnswer { yes, no, cancel };

// The save-changes question with Yes, No and Cancel.
SaveAnswer AskSaveChanges(QWidget* parent, const QString& text);

// The text that reports a failed open or save.
QString DocumentFailureMessage(const DocumentFailure& failure);

}  // namespace quorvel
