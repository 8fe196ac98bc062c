#include "app/file_dialog.h"

#include <QStringList>

#include "app/document_file_dialog.h"

namespace quorvel {

QString ChooseDocumentFile(QWidget* parent, FileDialogKind kind, const QString& proposed) {
    DocumentFileDialog dialog(parent, kind, proposed);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const FileDialogRequest& request) {
    const bool open = request.kind == FileDialogRequest::Kind::open;
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8(request.title));
    dialog->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    // The list shows the entries' own texts; the patterns ride along in Qt's notation.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const FileFilter& filter : request.filters)
        filters << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(filter.text),
                                                 QString::fromUtf8(filter.patterns));
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(QString::fromUtf8(request.defaultExtension));
    return dialog;
}

QString ChooseFile(QWidget* parent, const FileDialogRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(parent, request);
    if (dialog->exec() != QDialog::Accepted) return {};
    return dialog->selectedFiles().value(0);
}

}  // namespace quorvel
