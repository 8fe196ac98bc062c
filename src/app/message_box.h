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

// A message with the program's name as caption, the warning icon and an OK button; the cause,
// when there is one, on a line of its own below the text.
void AfxMessageBox(QWidget* parent, const QString& text, const QString& cause = {});

enum class SaveAnswer { yes, no, cancel };

// The save-changes question with Yes, No and Cancel.
SaveAnswer AskSaveChanges(QWidget* parent, const QString& text);

// The text that reports a failed open or save.
QString DocumentFailureMessage(const Failure& failure);
// What that text leaves unsaid: the exact cause of a file error that is told by the text of a
// broader one (a FIFO is "access denied"), or why a picture was refused; empty otherwise.
QString DocumentFailureCause(const Failure& failure);

}  // namespace quorvel
