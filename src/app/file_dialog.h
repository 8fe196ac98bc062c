#pragma once

#include <memory>

#include <QString>

#include "view/file_dialog_request.h"

class QFileDialog;
class QSettings;
class QWidget;

namespace quorvel {

enum class FileDialogKind { open, saveAs };

// The open or save-as dialog for the program's disk images; an empty result when cancelled.
QString ChooseDocumentFile(QWidget* parent, FileDialogKind kind, const QString& proposed);

// Lets Qt's own dialog (not a native one) fit its list's columns to what they show each time a
// folder is listed, widening the dialog as far as the screen allows, so that no column is cut.
void FitFileDialogColumns(QFileDialog& dialog);

// The dialog that a view command asks for, set up but not shown; with settings, the filter they
// keep for the request is chosen.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const FileDialogRequest& request,
                                            const QSettings* settings = nullptr);
// Keeps the filter chosen in the dialog in settings, for the next dialog of the same request.
void RememberFilter(const QFileDialog& dialog, const FileDialogRequest& request,
                    QSettings& settings);
// Runs that dialog; the chosen file's full path, or empty when cancelled. With settings, the
// filter of a dialog that gave a file is kept for the next.
QString ChooseFile(QWidget* parent, const FileDialogRequest& request,
                   QSettings* settings = nullptr);

}  // namespace quorvel
