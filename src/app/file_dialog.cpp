#include "app/file_dialog.h"

#include "app/document_file_dialog.h"

namespace quorvel {

QString ChooseDocumentFile(QWidget* parent, FileDialogKind kind, const QString& proposed) {
    CDocumentFileDialog dialog(parent, kind, proposed);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace quorvel
