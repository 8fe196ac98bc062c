#pragma once

#include <functional>
#include <memory>

#include <QMessageBox>
#include <QString>

#include "framework/document.h"

class QWidget;

namespace quorvel {

// The frame of the program's modal boxes: a caption with the system menu and the close button,
// no minimise or maximise, a size that stays as the box sets it.
Qt::WindowFlags ModalFrameFlags();

// Folds a message into lines no wider than maxWidth as width measures them, breaking only where
// a line may end: after a space (which the break takes), after Japanese punctuation and after a
// path's separator; a stretch too wide for a line between those places also between kanji and
// hiragana. A katakana or Latin word stays whole however wide it is; the text's line feeds stay.
QString FoldMessageText(const QString& text, int maxWidth,
                        const std::function<int(const QString&)>& width);

// A box with the program's name as caption, the warning icon, the text (folded to the width
// of about 30 full-width characters) and the buttons, owned by parent while that is on the
// screen; set up but not shown.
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
