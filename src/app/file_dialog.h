#pragma once

#include <QString>

class QWidget;

namespace quorvel {

enum class FileDialogKind { open, saveAs };

// The open or save-as dialog for the program's disk images; an empty result when cancelled.
QString ChooseDocumentFile(QWidget* parent, FileDialogKind kind, const QString& proposed);

}  // namespace quorvel
