#include "app/file_dialog.h"

#include <QFileDialog>

#include "app/resource_text.h"

namespace quorvel {

namespace {

// Fields 3 and 4 of the template string: the filter's name and its extension.
constexpr int kFilterNameField = 3;
constexpr int kFilterExtensionField = 4;

}  // namespace

QString ChooseDocumentFile(QWidget* parent, FileDialogKind kind, const QString& proposed) {
    // Both filter names end in their patterns, as Qt's name filters do.
    const QStringList fields = ResourceText(IDR_MAINFRAME).split(QLatin1Char('\n'));
    const QString documents = fields.value(kFilterNameField);
    const QString extension = fields.value(kFilterExtensionField);
    const QString all = ResourceText(IDS_ALL_FILES_FILTER);

    const bool open = kind == FileDialogKind::open;
    QFileDialog dialog(parent, ResourceText(open ? IDS_OPEN_FILE_TITLE : IDS_SAVE_FILE_TITLE));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters({documents, all});
    dialog.setDefaultSuffix(extension.mid(1));
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const FileDialogRequest& request) {
    const bool open = request.kind == FileDialogRequest::Kind::open;
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8(request.title));
    dialog->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    // The list shows the entry's own text; the pattern rides along in Qt's notation.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(request.filterText),
                                                        QString::fromUtf8(request.filterPattern)));
    dialog->setDefaultSuffix(QString::fromUtf8(request.defaultExtension));
    return dialog;
}

QString ChooseFile(QWidget* parent, const FileDialogRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(parent, request);
    if (dialog->exec() != QDialog::Accepted) return {};
    return dialog->selectedFiles().value(0);
}

}  // namespace quorvel
