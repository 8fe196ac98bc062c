#pragma once

#include <memory>

#include <QMessageBox>
#include <QString>

#include "framework/document.h"

class QWidget;

namespace quorvel {

// A box with the program's name as caption, the warning icon, the text and the buttons, owned by
// parent while that is on the screen; set up but not shown.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::StandardButtons buttons);

// A message with the program's name as caption, the warning icon and an OK button.
void AfxMessageBox(QWidget* parent, const QString& text);

enum class SaveAnswer { yes, no, cancel };

// The save-changes question with Yes, No and Cancel.
SaveAnswer AskSaveChanges(QWidget* parent, const QString& text);

// The text that reports a failed open or save.
QString DocumentFailureMessage(const DocumentFailure& failure);

}  // namespace quorvel
